#pragma once
// What the options dialog reads and writes: the settings rows of its table, the lookup lists
// its choices offer and the three lists of the patrol drivers' terminals. Everything is read
// once; a save writes only what changed, in one transaction, and leaves the tables as they were
// when any statement fails.

#include "SettingRows.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace sql {
class Connection;
}

// One list of the drivers' terminals (table, its text column): the rows as read and as edited.
// An edited row with id 0 is new.
struct TTerminalList {
    const char* Table;
    const char* Column;
    QList<QPair<qint64, QString>> Loaded;
    QList<QPair<qint64, QString>> Rows;
    bool Pending() const { return Loaded != Rows; }
};

using TIdNames = QList<QPair<qint64, QString>>;

class TOptionsData {
public:
    // login: the operator whose rows the operator's settings are.
    TOptionsData(sql::Connection& db, const QString& login);

    // Reads every row of the table, the lookups and the lists; throws sql::Error.
    void Load();
    // The row as read (empty cells and id 0 when it does not exist).
    TSettingCells Cells(const TSettingRow& row) const;
    // Writes the changed rows (by SettingKey) and the lists' pending changes in one transaction:
    // a row that exists is updated, a missing one is created (the operator's rows for the
    // operator). On a failure everything is rolled back and sql::Error passes on.
    void Save(const QMap<QString, TSettingCells>& changed);

    TIdNames Reactions;
    TIdNames SmsTemplates;
    TTerminalList CustomResponses{"TelvanoCustomResponses", "response", {}, {}};
    TTerminalList QuickMessages{"TelvanoQuickMessages", "text", {}, {}};
    TTerminalList DriverStatuses{"TelvanoDriverStatus", "status", {}, {}};
    QList<TTerminalList*> Lists() { return {&CustomResponses, &QuickMessages, &DriverStatuses}; }

private:
    TSettingCells ReadRow(const QString& title, TSettingScope scope) const;
    void WriteRow(const TSettingRow& row, const TSettingCells& cells);
    void WriteList(TTerminalList& list);

    sql::Connection& FDb;
    QString FLogin;
    QMap<QString, TSettingCells> FValues; // by SettingKey
};
