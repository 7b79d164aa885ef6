/*
 * Moves the dialog's settings between nedu.dbo.variables and memory, together with the lookup
 * lists and the drivers' terminal lists. Load fills FValues by SettingKey, and Cells answers from
 * that map without a query, so before Load it gives empty cells. Save hands the changed cells to
 * WriteRow and the edited lists to WriteList inside one transaction, then calls Load again so that
 * new rows are known by their ids. An id of 0 means a row not yet in the table, and the choice
 * between insert and update rests on it.
 */
#include "OptionsData.h"

#include "sql/Connection.h"

namespace {
QString Text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

TIdNames ReadIdNames(sql::Connection& db, const QString& select) {
    TIdNames names;
    const sql::ResultSet rows = db.queryFirst(select);
    for (int r = 0; r < rows.rowCount(); ++r)
        names << qMakePair(rows.value(r, 0).toLongLong(), Text(rows.value(r, 1)));
    return names;
}

// The titles in the order a save writes them.
QList<const TSettingRow*> RowsInSaveOrder() {
    QList<const TSettingRow*> ordered;
    // Table rows that share a SettingKey stand for one stored row, so the first one taken
    // represents them and the row is written once.
    const auto take = [&ordered](const TSettingRow& row) {
        for (const TSettingRow* done : ordered)
            if (SettingKey(*done) == SettingKey(row))
                return;
        ordered << &row;
    };
    for (const QString& title : SettingSaveOrder())
        for (const TSettingRow& row : SettingRows())
            if (title.compare(QLatin1String(row.Title), Qt::CaseInsensitive) == 0)
                take(row);
    // alarmStateSettings is held back to the end, unless SettingSaveOrder names it and the loop
    // above has already taken it.
    const TSettingRow* last = nullptr;
    for (const TSettingRow& row : SettingRows()) {
        if (QLatin1String(row.Title) == QLatin1String("alarmStateSettings"))
            last = &row;
        else
            take(row);
    }
    if (last)
        take(*last);
    return ordered;
}
} // namespace

TOptionsData::TOptionsData(sql::Connection& db, const QString& login) : FDb(db), FLogin(login) {}

TSettingCells TOptionsData::ReadRow(const QString& title, TSettingScope scope) const {
    // With station set, the query finds the row whose login is NULL or empty; otherwise it finds
    // the row of FLogin.
    const auto read = [this, &title](bool station) {
        TSettingCells cells;
        sql::Params params{{QStringLiteral("title"), title}};
        QString where = QStringLiteral("(login IS NULL OR login = '')");
        if (!station) {
            where = QStringLiteral("login = :login");
            params.insert(QStringLiteral("login"), FLogin);
        }
        // Should a title have several matching rows, the lowest id wins, and a later update goes
        // to that same id.
        const sql::ResultSet rows = FDb.queryFirst(
            QStringLiteral("SELECT id, login, text, val1, val2, val3 FROM nedu.dbo.variables "
                           "WHERE title = :title AND ") +
                where + QStringLiteral(" ORDER BY id"),
            params, {}, QStringLiteral("OptionsRow"));
        if (rows.rowCount() == 0)
            return cells;
        cells.Id = rows.value(0, 0).toLongLong();
        cells.Login = Text(rows.value(0, 1));
        cells.Text = Text(rows.value(0, 2));
        cells.Val1 = Text(rows.value(0, 3));
        cells.Val2 = Text(rows.value(0, 4));
        cells.Val3 = Text(rows.value(0, 5));
        return cells;
    };
    switch (scope) {
    case TSettingScope::Station:
        return read(true);
    case TSettingScope::OperatorOnly:
        return read(false);
    case TSettingScope::Operator: {
        TSettingCells own = read(false);
        if (own.Exists())
            return own;
        // The station's values show until the operator keeps his own; a save writes his row.
        TSettingCells station = read(true);
        // With the station's id kept, WriteRow would update the station's row and change the value
        // for everyone. If the station's row has id 7, the operator gets its values with id 0, and
        // a save inserts a row under his own login.
        station.Id = 0;
        station.Login = FLogin;
        return station;
    }
    }
    return {};
}

void TOptionsData::Load() {
    FValues.clear();
    for (const TSettingRow& row : SettingRows()) {
        const QString key = SettingKey(row);
        if (!FValues.contains(key))
            FValues.insert(key, ReadRow(QString::fromUtf8(row.Title), row.Scope));
    }
    Reactions = ReadIdNames(FDb, QStringLiteral("SELECT Id, name FROM reactions ORDER BY name"));
    SmsTemplates =
        ReadIdNames(FDb, QStringLiteral("SELECT ID, Name FROM nedu.dbo.smsmessages ORDER BY Name"));
    for (TTerminalList* list : Lists()) {
        // Table and column names cannot be bound as SQL parameters, so they are put into the text;
        // they come from the literals in the TTerminalList members.
        list->Loaded =
            ReadIdNames(FDb, QStringLiteral("SELECT id, %1 FROM %2 ORDER BY %1")
                                 .arg(QLatin1String(list->Column), QLatin1String(list->Table)));
        // Equal copies make Pending() false until the dialog edits Rows.
        list->Rows = list->Loaded;
    }
}

TSettingCells TOptionsData::Cells(const TSettingRow& row) const {
    return FValues.value(SettingKey(row));
}

void TOptionsData::WriteRow(const TSettingRow& row, const TSettingCells& cells) {
    const sql::Params values{{QStringLiteral("text"), cells.Text},
                             {QStringLiteral("val1"), cells.Val1},
                             {QStringLiteral("val2"), cells.Val2},
                             {QStringLiteral("val3"), cells.Val3}};
    // The update goes by id alone and leaves title and login as they are.
    if (cells.Exists()) {
        sql::Params params = values;
        params.insert(QStringLiteral("id"), cells.Id);
        FDb.exec(QStringLiteral("UPDATE nedu.dbo.variables SET text = :text, val1 = :val1, "
                                "val2 = :val2, val3 = :val3 WHERE id = :id"),
                 params, {}, QStringLiteral("OptionsSave"));
        return;
    }
    sql::Params params = values;
    params.insert(QStringLiteral("title"), QString::fromUtf8(row.Title));
    // A null QVariant stores login as NULL, which is what ReadRow looks for when it reads the
    // station's row.
    params.insert(QStringLiteral("login"),
                  row.Scope == TSettingScope::Station ? QVariant() : QVariant(FLogin));
    FDb.exec(QStringLiteral("INSERT INTO nedu.dbo.variables (title, login, text, val1, val2, val3) "
                            "VALUES (:title, :login, :text, :val1, :val2, :val3)"),
             params, {}, QStringLiteral("OptionsSave"));
}

// Compares ids, not texts: a loaded id no longer in Rows is deleted, an id of 0 is inserted, and
// other rows are left untouched, so a changed text under an old id would not be written. With ids
// 4 and 5 loaded and 5 and 0 in Rows, 4 is deleted and the new row inserted.
void TOptionsData::WriteList(TTerminalList& list) {
    const QString table = QLatin1String(list.Table);
    for (const auto& loaded : std::as_const(list.Loaded)) {
        bool kept = false;
        for (const auto& row : std::as_const(list.Rows))
            kept = kept || row.first == loaded.first;
        if (!kept)
            FDb.exec(QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(table),
                     {{QStringLiteral("id"), loaded.first}}, {}, QStringLiteral("OptionsSave"));
    }
    for (const auto& row : std::as_const(list.Rows))
        if (row.first == 0)
            FDb.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:text)")
                         .arg(table, QLatin1String(list.Column)),
                     {{QStringLiteral("text"), row.second}}, {}, QStringLiteral("OptionsSave"));
}

void TOptionsData::Save(const QMap<QString, TSettingCells>& changed) {
    FDb.exec(QStringLiteral("BEGIN TRANSACTION"));
    try {
        bool listsWritten = false;
        for (const TSettingRow* row : RowsInSaveOrder()) {
            // The terminal lists follow the first group of rows, as the server expects them.
            if (!listsWritten && !SettingSaveOrder().contains(QLatin1String(row->Title))) {
                for (TTerminalList* list : Lists())
                    if (list->Pending())
                        WriteList(*list);
                // A second pass would insert the id 0 rows again, because Loaded and Rows stay
                // unchanged until Load runs.
                listsWritten = true;
            }
            const QString key = SettingKey(*row);
            if (changed.contains(key))
                WriteRow(*row, changed.value(key));
        }
        FDb.exec(QStringLiteral("COMMIT TRANSACTION"));
    } catch (...) {
        // A rollback that fails too, as on a lost connection, is swallowed so that the throw below
        // passes on the error that stopped the save.
        try {
            FDb.exec(QStringLiteral("ROLLBACK TRANSACTION"));
        } catch (...) {
        }
        throw;
    }
    // What is stored now, with the ids of the rows just made, is what the next save compares
    // with.
    Load();
}
