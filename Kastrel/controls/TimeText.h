#pragma once
// A number of seconds as the time editors show it: "hh:mm:ss", the hours held to 99.

#include <QString>

#include <algorithm>

inline QString TimeText(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = (seconds - hours * 3600) / 60;
    const int rest = seconds - hours * 3600 - minutes * 60;
    return QStringLiteral("%1:%2:%3")
        .arg(std::min(hours, 99), 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}
