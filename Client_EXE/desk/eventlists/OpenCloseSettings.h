#pragma once

#include <QColor>
#include <QString>

namespace sql {
class Connection;
}

// MSOpenCloseSettingsQuery: the colours and names of an object's arming state, as the station
// keeps them in the rows "ObjectColors" and "ObjectColorsNames" (val1 open, val2 closed, val3
// unknown). Indexed here by the state: 0 unknown, 1 open, 2 closed.
struct TOpenCloseSettings {
    bool Read = false;
    QColor Colors[3] = {Qt::black, Qt::black, Qt::black};
    QString Names[3];

    // Throws sql::Error; a missing row leaves black and no names.
    void Load(sql::Connection& db);
};
