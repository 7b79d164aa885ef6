/*
 * Names the station's databases and produces the SQL statements that create them. The DDL scripts
 * first get their shared event columns filled in and are then cut into single statements by a
 * splitter that relies on line layout. Indexes added later are kept in a separate list, which is
 * appended to the main database's statements here and is also usable for bringing existing
 * databases up to date. For audited tables, a log table, its index and three triggers are
 * generated from the column names passed in.
 */
#include "Schema.h"

namespace stationdb {

QString databaseName(Database db, const QDate& month) {
    switch (db) {
    case Database::Nedu:
        return QStringLiteral("nedu");
    case Database::Archive:
        return QStringLiteral("nedu_archive");
    case Database::ArchivePrev:
        return QStringLiteral("nedu_archive_prev");
    case Database::MonthlyArchive:
        // Only this case uses the month. Four digits of year followed by two of month make the
        // names sort in time order.
        return QStringLiteral("nedu_archive_") + month.toString(QStringLiteral("yyyyMM"));
    case Database::VevOV:
        return QStringLiteral("VevOV");
    }
    return {};
}

QString databaseFileName(Database db, const QDate& month) {
    return databaseName(db, month) + QStringLiteral(".db");
}

// Cuts a script at line ends, not by parsing SQL. A statement ends with a line whose last
// character is a semicolon, so a comment after that semicolon would join the statement to the next
// one. Blank lines and comment lines are dropped between statements but kept inside them.
QStringList splitStatements(const QString& script) {
    QStringList out;
    QString current;
    bool inTrigger = false;
    const QStringList lines = script.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (current.isEmpty() && (line.isEmpty() || line.startsWith(QLatin1String("--"))))
            continue;
        // The first line decides the kind. The body of a trigger has semicolons of its own, so
        // only a line holding nothing but "END;" closes it.
        if (current.isEmpty())
            inTrigger = line.startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive);
        current += raw + u'\n';
        const bool ends = inTrigger ? line.compare(QLatin1String("END;"), Qt::CaseInsensitive) == 0
                                    : line.endsWith(u';');
        if (ends) {
            out.append(current.trimmed());
            current.clear();
        }
    }
    // A last statement without its semicolon is still returned.
    if (!current.trimmed().isEmpty())
        out.append(current.trimmed());
    return out;
}

namespace {

// A database's script with the shared event tables put in their places.
QString expandShared(QString script) {
    // The same columns serve both kinds of event table and differ only in the status put in, 0 or
    // 2. Each replacement works on a copy, so the marker is still there for the second. A script
    // without these markers comes through unchanged.
    const QString columns = QString::fromUtf8(ddl::eventColumns);
    script.replace(QLatin1String("@event_columns_0@"),
                   QString(columns).replace(QLatin1String("@status@"), QLatin1String("0")));
    script.replace(QLatin1String("@event_columns_2@"),
                   QString(columns).replace(QLatin1String("@status@"), QLatin1String("2")));
    script.replace(QLatin1String("@eventsnotes@"), QString::fromUtf8(ddl::eventsNotes));
    return script;
}

} // namespace

// The table and index names are compared exactly with those in sqlite_master, so they must be
// spelled as the schema spells them. The statement must create the index under the listed name, or
// it would be tried again at each opening.
const QList<AddedIndex>& addedIndexes() {
    // Opening an object card releases the operator's edit lock by Locked: a full scan of the
    // objects without it.
    static const QList<AddedIndex> indexes = {
        {"ix_objects_locked", "objects", "CREATE INDEX ix_objects_locked ON objects (Locked);"},
    };
    return indexes;
}

QStringList schemaStatements(Database db) {
    QString script;
    switch (db) {
    case Database::Nedu:
        script = QString::fromUtf8(ddl::neduSecurityAndEvents) +
                 QString::fromUtf8(ddl::neduObjects) + QString::fromUtf8(ddl::neduDictionaries);
        break;
    case Database::Archive:
        script = QString::fromUtf8(ddl::archiveEvents) + QString::fromUtf8(ddl::archiveOnly);
        break;
    case Database::ArchivePrev:
    case Database::MonthlyArchive:
        script = QString::fromUtf8(ddl::archiveEvents);
        break;
    case Database::VevOV:
        script = QString::fromUtf8(ddl::vevov);
        break;
    }
    QStringList statements = splitStatements(expandShared(script));
    // Appended last, so the tables exist by the time their indexes are created.
    if (db == Database::Nedu)
        for (const AddedIndex& index : addedIndexes())
            statements.append(QString::fromLatin1(index.statement));
    return statements;
}

// Each pair is a table and the column whose value identifies the changed row in its log.
const QList<AuditedTable>& auditedTables() {
    static const QList<AuditedTable> tables = {
        {"objects", "Id"},  {"eventsdescription", "Id"}, {"corresppersons", "id"},
        {"sheduler", "id"}, {"objecttypes", "id"},       {"objectimages", "Id"},
    };
    return tables;
}

namespace {

// A value as the log's text: blobs as X'..' literals, everything cut to 8000 characters.
QString logText(const QString& ref) {
    // A blob is quoted because casting it to text would take its bytes for characters. NULL passes
    // through as NULL, and the cut matches the width of the log's old and new columns.
    return QStringLiteral("substr(CASE typeof(%1) WHEN 'blob' THEN quote(%1) ELSE CAST(%1 AS TEXT) "
                          "END, 1, 8000)")
        .arg(ref);
}

const char* const now = "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";

// Builds one trigger with a SELECT per column, joined by UNION ALL; an update that changes two
// fields adds two log rows, and one that changes nothing adds none. The column list must not be
// empty, since the INSERT would then have no source. The action is 0 for update, 1 for insert and
// 2 for delete.
QString logTrigger(const QString& table, const QString& key, const QStringList& columns,
                   const QString& when, int action) {
    // One log row per field: changed fields on update, every non-NULL field on insert and delete.
    const QString row = action == 1 ? QStringLiteral("NEW") : QStringLiteral("OLD");
    QStringList selects;
    for (const QString& c : columns) {
        const QString oldRef = QStringLiteral("OLD.\"%1\"").arg(c);
        const QString newRef = QStringLiteral("NEW.\"%1\"").arg(c);
        QString oldText = action == 1 ? QStringLiteral("NULL") : logText(oldRef);
        QString newText = action == 2 ? QStringLiteral("NULL") : logText(newRef);
        QString cond;
        // IS NOT also compares NULL: a change from NULL to a value is logged, whereas <> would
        // give NULL and drop it.
        if (action == 0)
            cond = QStringLiteral("%1 IS NOT %2").arg(oldRef, newRef);
        else
            cond = QStringLiteral("%1 IS NOT NULL").arg(action == 1 ? newRef : oldRef);
        // The first arg() call fills %1 to %6. The time format brings in percent signs, but
        // letters follow them, so the later calls still find only %7 and %8.
        selects.append(
            QStringLiteral("SELECT %1.\"%2\", '%3', %4, %5, orvex_context_info(), %6, %7 WHERE %8")
                .arg(row, key, c, oldText, newText, QLatin1String(now))
                .arg(action)
                .arg(cond));
    }
    return QStringLiteral("CREATE TRIGGER %1_log_%2 AFTER %3 ON %1\nBEGIN\n"
                          "    INSERT INTO %1_log (\"rowid\", fieldname, old, new, userid, "
                          "modtime, action)\n    %4;\nEND;")
        .arg(table, when.toLower(), when, selects.join(QStringLiteral("\n    UNION ALL ")));
}

} // namespace

QStringList auditStatements(const AuditedTable& audited, const QStringList& columns) {
    const QString table = QString::fromLatin1(audited.table);
    const QString key = QString::fromLatin1(audited.key);
    // The order matters: the log table must exist before its index. The quoted "rowid" is an
    // ordinary column that holds the key of the audited row and hides SQLite's built-in rowid; the
    // log's own key is logid.
    return {
        QStringLiteral("CREATE TABLE %1_log (\n"
                       "    logid INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "    \"rowid\" INTEGER,\n"
                       "    fieldname VARCHAR(128) COLLATE ORVEX_CI,\n"
                       "    old VARCHAR(8000) COLLATE ORVEX_CI,\n"
                       "    new VARCHAR(8000) COLLATE ORVEX_CI,\n"
                       "    userid INTEGER,\n"
                       "    modtime DATETIME,\n"
                       "    action INTEGER\n);")
            .arg(table),
        QStringLiteral("CREATE INDEX ix_%1_log_rowid ON %1_log (\"rowid\", modtime);").arg(table),
        logTrigger(table, key, columns, QStringLiteral("UPDATE"), 0),
        logTrigger(table, key, columns, QStringLiteral("INSERT"), 1),
        logTrigger(table, key, columns, QStringLiteral("DELETE"), 2),
    };
}

} // namespace stationdb
