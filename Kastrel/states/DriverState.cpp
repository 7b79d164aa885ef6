/*
 * Holds a state's priority and time as text, as the dialog edits them, and turns them into numbers
 * for the database and the colours. Unreadable text raises no error: a priority falls back to 1
 * and a piece of a time to 0.
 */
#include "DriverState.h"

#include "Pictures.h"
#include "TimeText.h"

#include <QStringList>

#include <algorithm>

// The numbers become text here, so operator== can compare loaded rows with edited ones.
DriverState::DriverState(int id, const QString& name, int priority, const QString& text,
                         int seconds)
    : ID(id), Name(name), Priority(QString::number(priority)), Text(text),
      Time(TimeToString(seconds)) {}

DriverState::DriverState(int id, const QString& name, const QString& priority, const QString& text,
                         const QString& time)
    : ID(id), Name(name), Priority(priority), Text(text), Time(time) {}

bool DriverState::Equals(const DriverState* a, const DriverState* b) {
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

int DriverState::PriorityValue() const {
    bool ok = false;
    const int value = Priority.trimmed().toInt(&ok);
    return ok ? value : 1;
}

QString DriverState::DefaultName(int id) {
    switch (id) {
    case 1:
        return QStringLiteral("idle");
    case 2:
        return QStringLiteral("waitingForConfirmation");
    case 3:
        return QStringLiteral("movingToObject");
    case 4:
        return QStringLiteral("arrivedToObject");
    case 5:
        return QStringLiteral("confirmCompletion");
    default:
        return QString();
    }
}

DriverState DriverState::DefaultState(int id) {
    // Index 0 only pads the table so that an id is its own index; ids outside 1 to 5 never reach
    // it and get 0 seconds. DefaultState(3) has priority 5 and 600 seconds.
    static const int seconds[] = {0, 0, 30, 600, 300, 0};
    return DriverState(id, DefaultName(id), id == 1 ? 1 : 5, QString(),
                       IsDefault(id) ? seconds[id] : 0);
}

// A missing piece, or one that is not a whole number, counts 0; each piece is held to its range.
int DriverState::TimeToInt(const QString& time) {
    if (time.isEmpty())
        return 0;
    const QStringList parts = time.split(QLatin1Char(':'));
    const auto piece = [&parts](int index, int maximum) {
        if (index >= parts.size())
            return 0;
        bool ok = false;
        const int value = parts.at(index).trimmed().toInt(&ok);
        return ok ? std::clamp(value, 0, maximum) : 0;
    };
    // Pieces count from the left, so "5:30" is 5 hours 30 minutes, 19800 seconds; "1:75:10" has
    // its minutes held to 59 and gives 7150.
    return piece(0, 99) * 3600 + piece(1, 59) * 60 + piece(2, 59);
}

QString DriverState::TimeToString(int seconds) {
    return TimeText(seconds);
}

QColor DriverState::ColorByPriority(int priority) {
    return Pictures::PriorityColor(priority);
}
