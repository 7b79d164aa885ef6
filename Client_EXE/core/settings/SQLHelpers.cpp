/*
 * Runs the client's SQL on a connection the caller supplies: queries, scripts, transactions, the
 * variables table, permission sets and the version check. Statements go through TMSQuery, which
 * keeps one result set for reading, or straight to the connection. Helpers that use Require throw
 * on a null connection, while the transaction helpers return false and report caught exceptions.
 * Reads and writes of variables choose their row in the same way, so a write lands on the row that
 * the next read of that owner returns.
 */
#include "SQLHelpers.h"

#include "Globals.h"
#include "Language.h"

#include "crash.h"
#include "ProgramLog.h"

#include <optional>

namespace {
// Turns a null pointer into an exception, so the callers can go on with a reference and need no
// check of their own.
sql::Connection& Require(sql::Connection* connection) {
    if (!connection)
        throw sql::Error("no database connection");
    return *connection;
}

// The permission and version reads keep the trace name of the module's working query.
const QString MainQueryName = QStringLiteral("MSMainQuery");

// The first row's first column as text, or nothing when no row came back.
std::optional<QVariantList> FirstRow(sql::Connection& connection, const QString& text,
                                     const sql::Params& params, const QString& component) {
    const sql::ResultSet rows = connection.queryFirst(text, params, {}, component);
    if (rows.isEmpty())
        return std::nullopt;
    // The list keeps the column order of the SELECT and callers index it by position: in
    // ReadVariable 0 is text and 1 is val1.
    return rows.row(0).toList();
}

QString Text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// A station row may carry NULL or an empty login, so both are matched. Rows that WriteVariable
// inserts for the station get NULL.
const QString GlobalRow = QStringLiteral("(login IS NULL OR login = '')");

bool ReadVariable(sql::Connection& c, const QString& title, QString* text, QString* val1,
                  bool global, const QString& login) {
    const QString columns = val1 ? QStringLiteral("text, val1") : QStringLiteral("text");
    sql::Params params{{QStringLiteral("title"), title}};
    QString where;
    if (global) {
        where = GlobalRow;
    } else {
        where = QStringLiteral("login = :login");
        params.insert(QStringLiteral("login"), login);
    }
    // With several rows for one title the lowest id wins, say 7 over 12. WriteVariable sorts the
    // same way; changing the order in one place alone would send writes to a row that reads do not
    // return.
    const auto row =
        FirstRow(c,
                 QStringLiteral("SELECT ") + columns +
                     QStringLiteral(" FROM nedu.dbo.variables WHERE title = :title AND ") + where +
                     QStringLiteral(" ORDER BY id"),
                 params, QStringLiteral("GetVariable"));
    if (!row)
        return false;
    *text = Text(row->value(0));
    // Position 1 exists only when val1 was asked for, because the column list is built from the
    // same pointer.
    if (val1)
        *val1 = Text(row->value(1));
    return true;
}

void WriteVariable(sql::Connection& c, const QString& title, const QString& text,
                   const QString* val1, bool global, const QString& user) {
    // Nobody logged in has no row of his own to write.
    if (!global && user.isEmpty())
        return;
    sql::Params params{{QStringLiteral("title"), title}, {QStringLiteral("text"), text}};
    if (val1)
        params.insert(QStringLiteral("val1"), *val1);
    QString where = GlobalRow;
    if (!global) {
        where = QStringLiteral("login = :login");
        params.insert(QStringLiteral("login"), user);
    }
    const auto row =
        FirstRow(c,
                 QStringLiteral("SELECT id FROM nedu.dbo.variables WHERE title = :title AND ") +
                     where + QStringLiteral(" ORDER BY id"),
                 params, QStringLiteral("SetVariable"));
    if (!row) {
        // A station row has no login parameter to bind, so NULL is written into the statement
        // itself; an operator's row uses the placeholder.
        const QString login = global ? QStringLiteral("NULL") : QStringLiteral(":login");
        if (val1)
            c.exec(QStringLiteral("INSERT INTO nedu.dbo.variables (title, login, text, val1) "
                                  "VALUES (:title, ") +
                       login + QStringLiteral(", :text, :val1)"),
                   params, {}, QStringLiteral("SetVariable"));
        else
            c.exec(QStringLiteral("INSERT INTO nedu.dbo.variables (title, login, text) "
                                  "VALUES (:title, ") +
                       login + QStringLiteral(", :text)"),
                   params, {}, QStringLiteral("SetVariable"));
        return;
    }
    // The update goes by id alone, so further rows with the same title stay as they are.
    params.insert(QStringLiteral("id"), row->value(0));
    c.exec(val1 ? QStringLiteral(
                      "UPDATE nedu.dbo.variables SET text = :text, val1 = :val1 WHERE id = :id")
                : QStringLiteral("UPDATE nedu.dbo.variables SET text = :text WHERE id = :id"),
           params, {}, QStringLiteral("SetVariable"));
}

bool EnsureOpen(sql::Connection& c) {
    // A closed connection is opened again with the settings it already holds.
    if (!c.isOpen())
        c.open(c.settings());
    return true;
}

// Shared by begin and rollback. An exception from opening or from the statement ends here: it is
// reported under failureClass and becomes false, so a caller learns of the failure from the result
// alone.
bool Transaction(sql::Connection* connection, const QString& statement, const char* failureClass) {
    if (!connection)
        return false;
    try {
        EnsureOpen(*connection);
        connection->runScript(statement);
        return true;
    } catch (const std::exception& e) {
        ReportHandledException(QString::fromLatin1(failureClass), QString::fromUtf8(e.what()));
        return false;
    }
}

QString WithName(const QString& statement, const QString& name) {
    return name.isEmpty() ? statement : statement + u' ' + name;
}
} // namespace

// ---- query component ----

TMSQuery::TMSQuery(sql::Connection* connection, QString name)
    : Connection(connection), Name(std::move(name)) {}

void TMSQuery::Run() {
    // The old result goes before the new query runs. If the query throws, the object is left
    // closed instead of showing rows of the previous statement.
    Close();
    const QList<sql::ResultSet> results = Require(Connection).query(SQL, Params, {}, Name);
    for (const sql::ResultSet& r : results) {
        // A batch can bring several results. The last count that is not negative is kept: 3, -1, 5
        // leaves 5. The data, in contrast, comes from the first result that has columns.
        if (r.rowsAffected >= 0)
            FRowsAffected = r.rowsAffected;
        if (!FActive && !r.columns.isEmpty()) {
            FData = r;
            FActive = true;
        }
    }
    // Inside the loop the flag means that data has been taken. Set here, it also marks a statement
    // without a result set, such as a DELETE, as run.
    FActive = true;
}

void TMSQuery::Open() {
    Run();
}
void TMSQuery::Execute() {
    Run();
}

void TMSQuery::Close() {
    FData = sql::ResultSet();
    // -1 stands for no count reported, which keeps it apart from a statement that touched 0 rows.
    FRowsAffected = -1;
    FRow = 0;
    FActive = false;
}

QVariant TMSQuery::FieldValue(const QString& field) const {
    return FData.value(FRow, field);
}

QString TMSQuery::FieldAsString(const QString& field) const {
    return Text(FieldValue(field));
}

// ---- plain helpers ----

void ReportHandledException(const QString& className, const QString& message) {
    ProgramLog(QStringLiteral("[Handled exception] %1: %2").arg(className, message));
    crash::reportHandled(className, message);
}

// Replaces the text and the whole parameter set, so nothing bound for an earlier statement carries
// over when a query object is used again. ExecSQL does the same, which the insert loop in
// SaveGroupPermissions relies on.
void OpenSQL(TMSQuery& query, const QString& text, const sql::Params& params) {
    query.Close();
    query.SQL = text;
    query.Params = params;
    query.Open();
}

void ExecSQL(TMSQuery& query, const QString& text, const sql::Params& params) {
    query.Close();
    query.SQL = text;
    query.Params = params;
    query.Execute();
}

void ExecScript(const QString& text, sql::Connection* connection) {
    Require(connection).runScript(text, {}, {}, QStringLiteral("MSScript"));
}

void RunScript(sql::Connection* connection, const QString& scriptName, const QString& text,
               bool raiseErrors) {
    try {
        // Require stands inside the try, so a missing connection follows raiseErrors just as a
        // failing script does.
        Require(connection).runScript(text, {}, {}, scriptName);
    } catch (const std::exception& e) {
        if (raiseErrors)
            throw;
        ReportHandledException(QStringLiteral("sql::Error"), QString::fromUtf8(e.what()));
    }
}

bool SQLHasRecords(const QString& text, sql::Connection* connection, const sql::Params& params) {
    TMSQuery query(&Require(connection), QStringLiteral("SQLHasRecords"));
    ExecSQL(query, text, params);
    return !query.IsEmpty();
}

QString EscapeSQLQuotes(const QString& text) {
    QString result = text;
    // O'Neil becomes O''Neil, the form SQL expects inside a literal in single quotes. The
    // surrounding quotes are left to the caller.
    return result.replace(u'\'', QStringLiteral("''"));
}

// ---- transactions ----

bool BeginTransaction(sql::Connection* connection) {
    return BeginNamedTransaction(connection, {});
}

bool BeginNamedTransaction(sql::Connection* connection, const QString& name) {
    // An empty name gives the bare statement; the name save1 gives BEGIN TRANSACTION save1.
    return Transaction(connection, WithName(QStringLiteral("BEGIN TRANSACTION"), name),
                       "EOrvexBeginTransaction");
}

bool CommitTransaction(sql::Connection* connection, bool onlyIfOpen) {
    if (!connection)
        return false;
    try {
        // A closed session holds no transaction: there is nothing to commit.
        if (!connection->isOpen())
            return true;
        if (onlyIfOpen) {
            // SQL Server raises an error for a COMMIT without an open transaction. Asking for the
            // count on the same session lets the caller treat that case as success.
            const auto row = FirstRow(*connection, QStringLiteral("SELECT @@TRANCOUNT"), {},
                                      QStringLiteral("CommitTransaction"));
            if (!row || row->value(0).toInt() == 0)
                return true;
        }
        // In nested transactions this ends one level: a count of 2 drops to 1, and the work
        // becomes permanent with the outermost commit.
        connection->runScript(QStringLiteral("COMMIT TRANSACTION"));
        return true;
    } catch (const std::exception& e) {
        ReportHandledException(QStringLiteral("EOrvexCommitTransaction"),
                               QString::fromUtf8(e.what()));
        return false;
    }
}

bool RollbackTransaction(sql::Connection* connection) {
    return RollbackNamedTransaction(connection, {});
}

bool RollbackNamedTransaction(sql::Connection* connection, const QString& name) {
    return Transaction(connection, WithName(QStringLiteral("ROLLBACK TRANSACTION"), name),
                       "EOrvexRollbackTransaction");
}

// ---- settings store ----

bool GetVariable(const QString& title, QString& text, bool global, const QString& login,
                 sql::Connection* connection) {
    sql::Connection& c = Require(connection);
    QString value;
    // An operator without a row of his own sees the station's value. The fallback reads on the
    // same session, so a caller inside a transaction sees its own changes and waits on nothing.
    if (ReadVariable(c, title, &value, nullptr, global, login) ||
        (!global && ReadVariable(c, title, &value, nullptr, true, login))) {
        // The output is written on success alone, so a caller's preset text survives a false
        // result.
        text = value;
        return true;
    }
    return false;
}

bool GetVariableWithValue(const QString& title, QString& text, QString& val1, bool global,
                          const QString& login, sql::Connection* connection) {
    // There is no fallback to the station's row here, unlike in GetVariable: an operator without a
    // row of his own gets false, and both outputs stay untouched.
    QString t, v;
    if (!ReadVariable(Require(connection), title, &t, &v, global, login))
        return false;
    text = t;
    val1 = v;
    return true;
}

void SetVariable(const QString& title, const QString& text, bool global, const QString& login,
                 sql::Connection* connection) {
    // The nullptr leaves val1 of an existing row as it is; SetVariableWithValue passes a pointer
    // and overwrites it, even with an empty text.
    WriteVariable(Require(connection), title, text, nullptr, global, login);
}

void SetVariableWithValue(const QString& title, const QString& text, const QString& val1,
                          bool global, const QString& login, sql::Connection* connection) {
    WriteVariable(Require(connection), title, text, &val1, global, login);
}

// ---- permissions and version ----

namespace {
constexpr TPermissionSet Bit(int code) {
    return TPermissionSet(1) << code;
}
// One bit for each code from 0 up: a count of 4 would give 16 - 1 = 15, bits 0 to 3. The count has
// to stay below the width of TPermissionSet, or the shift is undefined.
constexpr TPermissionSet AllCodes = (TPermissionSet(1) << PermissionCodeCount) - 1;
// Codes 2 and 5 carry no function and are never assigned to a group.
constexpr TPermissionSet AssignableCodes = AllCodes & ~Bit(2) & ~Bit(5);
// Bits 3, 4 and 8 make 8 + 16 + 256 = 280.
constexpr TPermissionSet TechnicianCodes = Bit(3) | Bit(4) | Bit(8);

TPermissionSet FuncBits(const sql::ResultSet& rows, const QString& column) {
    TPermissionSet set = 0;
    const int index = rows.columnIndex(column);
    for (const sql::ResultSet::Row row : rows.rows()) {
        bool ok = false;
        const int code = row.value(index).toInt(&ok);
        // The range is checked before the shift, so NULL, text and codes out of range are skipped.
        // Repeated codes do no harm: 3, 3 and 4 give 8 | 16 = 24.
        if (ok && code >= 0 && code < PermissionCodeCount)
            set |= Bit(code);
    }
    return set;
}
} // namespace

TPermissionSet GetUserPermissions(sql::Connection& connection, const QString& userId) {
    TMSQuery query(&connection, MainQueryName);
    OpenSQL(query, QStringLiteral("SELECT p.func, g.type FROM nedu.dbo.[users] u "
                               "LEFT JOIN nedu.dbo.[usergroups] g ON g.id = u.usergroup "
                               "JOIN nedu.dbo.[permissions] p ON p.groupid = g.id "
                               "WHERE u.id = :userid"),
                {{QStringLiteral("userid"), userId}});
    const sql::ResultSet& rows = query.Data();
    // The join repeats the group's type on each permission row, so the first one is enough. A user
    // without a group, or with a group that has no permission rows, brings no rows and counts as
    // type 0.
    const int groupType = rows.isEmpty() ? 0 : rows.value(0, QStringLiteral("type")).toInt();
    // User "1" gets the full set whatever the rows say, yet the cut for group type 1 below still
    // applies to him. Another user of such a group with codes 3, 4 and 9 keeps 3 and 4.
    TPermissionSet set =
        userId == QLatin1String("1") ? AllCodes : FuncBits(rows, QStringLiteral("func"));
    if (groupType == 1)
        set &= TechnicianCodes;
    return set;
}

TPermissionSet GetGroupPermissions(sql::Connection& connection, const QString& groupId) {
    TMSQuery query(&connection, MainQueryName);
    OpenSQL(
        query,
        QStringLiteral("SELECT p.func FROM nedu.dbo.[permissions] p WHERE p.groupid = :groupid"),
        {{QStringLiteral("groupid"), groupId}});
    // The mask drops codes 2 and 5 even if the table holds them. GetUserPermissions does not apply
    // it, so the two functions can differ on those codes.
    return FuncBits(query.Data(), QStringLiteral("func")) & AssignableCodes;
}

void SaveGroupPermissions(sql::Connection& connection, const QString& groupId,
                          TPermissionSet permissions) {
    TMSQuery query(&connection, MainQueryName);
    const sql::Params id{{QStringLiteral("groupid"), groupId}};
    // The old rows go first, so a code that was taken away disappears and no pair is stored twice.
    // The set 24 then inserts codes 3 and 4; the set 0 leaves the group without rows.
    ExecSQL(query, QStringLiteral("DELETE FROM nedu.dbo.[permissions] WHERE (groupid = :groupid)"),
            id);
    for (int code = 0; code < PermissionCodeCount; ++code)
        if (permissions & Bit(code))
            ExecSQL(
                query,
                QStringLiteral(
                    "INSERT INTO nedu.dbo.[permissions] (groupid, func) VALUES (:groupid, :func)"),
                {{QStringLiteral("groupid"), groupId}, {QStringLiteral("func"), code}});
}

bool CheckDatabaseVersion(sql::Connection& connection) {
    TMSQuery q(&connection, MainQueryName);
    ExecSQL(q, QStringLiteral("SELECT COUNT(*) AS dbVerCount FROM [nedu].[dbo].[variables] "
                              "WHERE title LIKE 'dbversion%'"));
    // The count covers rows of any login. A fifth title that starts with dbversion fails the check
    // even when the four expected ones match, so a new version row needs this number and the table
    // below changed together.
    if (q.IsEmpty() || q.FieldValue(QStringLiteral("dbVerCount")).toInt() != 4)
        return false;
    static const std::pair<const char*, const char*> Expected[] = {{"dbversion", "89"},
                                                                   {"dbversion2.33", "100"},
                                                                   {"dbversion2.34", "110"},
                                                                   {"dbversion2.35", "35"}};
    for (const auto& [title, text] : Expected) {
        QString stored;
        // The texts must be equal, not just high enough: "90" for dbversion fails as "88" does.
        if (!GetVariable(QString::fromLatin1(title), stored, true, QString(), q.Connection) ||
            stored != QLatin1String(text))
            return false;
    }
    return true;
}

// True when the event's description and at least one contact person both have SendSMS set to Yes.
// If object 10 shares its persons and has MainSubId 4, the persons of object 4 are checked; with
// MainSubId NULL it falls back to 10.
bool EventHasSMSRecipient(const QString& eventId, sql::Connection* connection) {
    bool ok = false;
    // " 42 " becomes the number 42. Text that is no number ends in false before the connection is
    // used, so a null connection throws only for a readable id.
    const qint64 id = eventId.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    // The contact persons are the main subgroup's when the object shares them.
    return SQLHasRecords(
        QStringLiteral(
            "SELECT TOP 1 1 FROM nedu.dbo.events ev "
            "JOIN nedu.dbo.objects ob ON ob.Id = ev.objectdbid "
            "JOIN nedu.dbo.eventsdescription d ON d.Id = ev.eventdescid "
            "JOIN nedu.dbo.corresppersons cp ON cp.objectid = CASE WHEN ob.MainSubPersons = "
            "'Yes' THEN ISNULL(ob.MainSubId, ob.Id) ELSE ob.Id END "
            "WHERE ev.id = :id AND d.SendSMS = 'Yes' AND cp.SendSMS = 'Yes'"),
        connection, {{QStringLiteral("id"), id}});
}
