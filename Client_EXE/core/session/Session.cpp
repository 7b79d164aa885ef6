/*
 * Keeps the state of the logged-in operator and runs the log-in and the log-off.
 * CheckLoginCredentials verifies the user against the database and the server link and fills in
 * the name, type, id and permissions. After it returns Ok, CompleteLogin marks the session as
 * logged in, loads the operator's settings and frees locks left from an earlier session.
 * PerformLogoff stores and releases in turn, then clears the operator. Windows take part through
 * the signals, whose position between the steps matters.
 */
#include "Session.h"

#include "Globals.h"
#include "Language.h"
#include "OperatorMessages.h"
#include "Options.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "secret/UserPassword.h"
#include "sql/Connection.h"

TSession::TSession(QObject* parent) : TWiredObject(parent) {
    setObjectName(QStringLiteral("Session"));
}

TSession::TSession(TOptions& options, TGlobals* viewSettings, QObject* parent) : TSession(parent) {
    FOptions = &options;
    FViewSettings = viewSettings;
}

TSession::~TSession() = default;

bool TSession::HasPermission(int code) const {
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined. Code 19, for example, tests bit 19, which is 524288.
    return code >= 0 && code < 32 && (FPermissions & (1u << code)) != 0;
}

void TSession::SetUserName(const QString& name) {
    // Setting the same value again stays silent. The new value is stored before the signal, so a
    // listener that reads it back sees the current one.
    if (FUserName == name)
        return;
    FUserName = name;
    emit Changed();
}

void TSession::SetUserType(qint8 type) {
    if (FUserType == type)
        return;
    FUserType = type;
    emit Changed();
}

void TSession::SetUserId(const QString& id) {
    if (FUserId == id)
        return;
    FUserId = id;
    emit Changed();
}

void TSession::SetPermissions(quint32 permissions) {
    if (FPermissions == permissions)
        return;
    FPermissions = permissions;
    emit Changed();
}

void TSession::SetLoginTime(const QDateTime& time) {
    // Unlike the other setters this one has no equality test, so it signals on every call. The
    // text is derived here and must change together with the time.
    FLoginTime = time;
    FLoginTimeText = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    emit Changed();
}

void TSession::SetLoggedIn(bool in) {
    if (FLoggedIn == in)
        return;
    FLoggedIn = in;
    // Listeners of the specific signal run before those of the general one, and both already see
    // the new state.
    emit LoggedInChanged(in);
    emit Changed();
}

void TSession::SetPrintPreviewShown(bool shown) {
    if (FPrintPreviewShown == shown)
        return;
    FPrintPreviewShown = shown;
    emit Changed();
}

void TSession::ClearOperator() {
    // These are separate setters, so up to four Changed signals go out, and a listener may see an
    // operator that is half cleared.
    SetUserName(QString());
    SetUserType(-1);
    SetUserId(QStringLiteral("0"));
    SetPermissions(0);
}

// An unconnected link, a missing connection and a closed one all give nullptr, so callers need a
// single test.
sql::Connection* TSession::Database() const {
    sql::Connection* c = Link.Get() ? Link.Get()->Database() : nullptr;
    return c && c->isOpen() ? c : nullptr;
}

// Best effort: without a link the command is dropped, and the result of sending is not reported.
void TSession::Send(const QString& line) const {
    if (ISessionLink* link = Link.Get())
        link->SendCommand(line);
}

namespace {

QString TypeLogText(int type) {
    switch (type) {
    case -1:
        return QStringLiteral("[Logon] Logged in user type is NONE");
    case 1:
        return QStringLiteral("[Logon] Logged in user type is TECHNICIAN");
    default:
        return QStringLiteral("[Logon] Logged in user type is USER");
    }
}

// Unlocks what this user still holds: the objects its list locked and, for the events, the
// ones it had taken. Events left in work (status 3) by a session that ended without a log-off
// go back to the active list, so none stays stuck on a user nobody can act for.
void ReleaseUserLocks(sql::Connection& db, const QString& userId, bool events) {
    // Text that is not a number converts to 0, which matches only objects that are already
    // unlocked.
    const sql::Params id{{QStringLiteral("id"), userId.toLongLong()}};
    db.exec(QStringLiteral("UPDATE objects SET Locked = 0 WHERE Locked = :id"), id, {},
            QStringLiteral("MSHelperQuery"));
    // The log-in passes false here because ReleaseStuckEvents then deals with the events and also
    // resets their status.
    if (events)
        db.exec(QStringLiteral("UPDATE events SET LockedBy = 0 WHERE LockedBy = :id"), id, {},
                QStringLiteral("MSHelperQuery"));
}

// Returns the number of events changed; CompleteLogin uses it to decide whether a refresh has to
// be sent.
qint64 ReleaseStuckEvents(sql::Connection& db, const QString& userId) {
    return db.exec(QStringLiteral("UPDATE events SET status = 1, LockedBy = 0 "
                                  "WHERE status = 3 AND LockedBy = :id"),
                   {{QStringLiteral("id"), userId.toLongLong()}}, {},
                   QStringLiteral("MSHelperQuery"));
}

// A password stored as Base64 by an earlier installation is stored again in the protected form
// once its user proved it. Only that exact old value is replaced, so a password set meanwhile
// elsewhere stays; a failure leaves the old value and the log-in goes on.
void ProtectLegacyPassword(sql::Connection& db, const QVariant& userId, const QString& stored,
                           const QString& password) {
    // An empty value means a user without a password and is left alone, as is a value already in
    // the protected form.
    if (stored.isEmpty() || secret::isProtectedUserPassword(stored))
        return;
    try {
        const qint64 changed =
            db.exec(QStringLiteral("UPDATE users SET password = :protected WHERE id = :id AND "
                                   "password = :old"),
                    {{QStringLiteral("protected"), secret::hashUserPassword(password)},
                     {QStringLiteral("id"), userId},
                     {QStringLiteral("old"), stored}},
                    {}, QStringLiteral("MSHelperQuery"));
        // Zero rows means that the stored value changed after it was read, so nothing was
        // converted and nothing is logged.
        if (changed > 0)
            ProgramLog(QStringLiteral("[Logon] The user's password is now stored protected."));
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Logon] The user's password could not be stored protected: ") +
                   QString::fromUtf8(e.what()));
    }
}

} // namespace

QString VisibleObjectsCondition(const QString& alias, qint64 userId, bool seesAll) {
    if (seesAll)
        return QStringLiteral("(1 = 1)");
    // Only numbers enter the statement: the alias is the caller's own text.
    return QStringLiteral("(%1.groupid = 0 OR %1.groupid IN (SELECT vrf.objectgroupid FROM "
                          "receivefrom vrf JOIN users vu ON vu.usergroup = vrf.usergroupid WHERE "
                          "vu.id = %2))")
        .arg(alias)
        .arg(userId);
}

bool UserPasswordMatches(const QString& typed, const QString& stored) {
    // A user saved without a password: its Base64 text is empty too.
    if (stored.isEmpty())
        return typed.isEmpty();
    return secret::verifyUserPassword(typed, stored);
}

QString UserContextInfo(const QString& userId) {
    bool ok = false;
    // The number is parsed and printed again, so none of the caller's text enters the statement.
    // "42" gives "SET CONTEXT_INFO 42", while "0", "abc" and an empty id give the empty value 0x.
    const qint64 id = userId.toLongLong(&ok);
    if (!ok || id <= 0)
        return QStringLiteral("SET CONTEXT_INFO 0x");
    return QStringLiteral("SET CONTEXT_INFO ") + QString::number(id);
}

// The checks run from the local ones to the server's final word, and each refusal returns before
// any setter is called, so a failed attempt leaves the session's values as they were. The server
// is asked to accept the user only after the password has matched.
TLoginCheck TSession::CheckLoginCredentials(const QString& typedName, const QString& password) {
    if (typedName.isEmpty()) {
        TellOperator(Messages, Tr(QStringLiteral("Iveskite prisijungimo varda")), QString(),
                     miError, mbOk);
        return TLoginCheck::EmptyName;
    }
    sql::Connection* db = Database();
    if (!db) {
        ProgramLog(QStringLiteral("[Logon] There is no connection to the SQL server."));
        TellOperatorPlain(Messages, Tr(QStringLiteral("CanNotConnectToDatabase")));
        emit DatabaseDialogRequested();
        return TLoginCheck::NoDatabase;
    }
    if (!Link.Get() || !Link.Get()->CheckIfReadyForWork()) {
        ProgramLog(QStringLiteral("[Logon] The server is not ready or not responding."));
        TellOperatorPlain(Messages, Tr(QStringLiteral("ServerNotReady")));
        return TLoginCheck::ServerNotReady;
    }
    // The LEFT JOIN keeps a user whose group is missing; the type is then null and counts as 0
    // below.
    const sql::ResultSet row = db->queryFirst(
        QStringLiteral("SELECT u.id, u.username, u.password, g.type FROM users u "
                       "LEFT JOIN usergroups g ON g.id = u.usergroup WHERE u.username = :name"),
        {{QStringLiteral("name"), typedName}}, {}, QStringLiteral("MSHelperQuery"));
    if (row.rowCount() == 0 ||
        !UserPasswordMatches(password, row.value(0, QStringLiteral("password")).toString())) {
        // What was typed as the name may be a password typed into the wrong box: only a
        // user of the station is named.
        const QString named = row.rowCount() == 0
                                  ? QStringLiteral("an unknown user name")
                                  : row.value(0, QStringLiteral("username")).toString();
        ProgramLog(
            QStringLiteral("[Logon] Tried to log in with %1 but it does not exist or passwords "
                           "didn't match.")
                .arg(named));
        // An unknown name and a wrong password give the same message, so the operator is not told
        // which of the two was wrong.
        TellOperatorPlain(Messages,
                          Tr(QStringLiteral("Neteisingas vartotojo vardas arba slaptazodis")));
        return TLoginCheck::WrongUserOrPassword;
    }
    const QString storedName = row.value(0, QStringLiteral("username")).toString();
    const QVariant groupType = row.value(0, QStringLiteral("type"));
    const int type = groupType.isNull() ? 0 : groupType.toInt();
    // The server keeps the name as the database spells it, as every later command does.
    if (!Link.Get() || !Link.Get()->CheckIfConnected(storedName, type)) {
        ProgramLog(QStringLiteral("[Logon] Server returned: User is already logged in."));
        TellOperatorPlain(Messages,
                          Tr(QStringLiteral("UserAllreadyConnected")) + QStringLiteral("!!!"));
        return TLoginCheck::Refused;
    }
    // Waits until the password has matched and the server has accepted the user. This is also the
    // moment when the typed password is at hand to be hashed.
    ProtectLegacyPassword(*db, row.value(0, QStringLiteral("id")),
                          row.value(0, QStringLiteral("password")).toString(), password);
    SetUserName(storedName);
    ProgramLog(QStringLiteral("[Logon] Logged in with user name ") + FUserName);
    // The session knows only 0 and 1 here, although the server was given the group's type
    // unchanged: a type of 5 is sent as 5 and kept as 0.
    SetUserType(qint8(type == 1 ? 1 : 0));
    ProgramLog(TypeLogText(FUserType));
    // Must precede the permissions, which are looked up by FUserId.
    SetUserId(row.value(0, QStringLiteral("id")).toString());
    ProgramLog(QStringLiteral("[Logon] Logged in user id is ") + FUserId);
    SetPermissions(GetUserPermissions(*db, FUserId));
    SetLoginTime(QDateTime::currentDateTime());
    return TLoginCheck::Ok;
}

// Changes nothing in the session. A database that is down counts as a mismatch and shows the same
// message.
bool TSession::CheckUserPassword(const QString& userName, const QString& password) {
    sql::Connection* db = Database();
    bool ok = false;
    if (db) {
        const sql::ResultSet row = db->queryFirst(
            QStringLiteral("SELECT password FROM users WHERE username = :name"),
            {{QStringLiteral("name"), userName}}, {}, QStringLiteral("MSHelperQuery"));
        ok = row.rowCount() > 0 &&
             UserPasswordMatches(password, row.value(0, QStringLiteral("password")).toString());
    }
    if (!ok)
        TellOperatorPlain(Messages,
                          Tr(QStringLiteral("Neteisingas vartotojo vardas arba slaptazodis")));
    return ok;
}

void TSession::CompleteLogin() {
    // May be null if the connection dropped after the check. The log-in still completes then,
    // without the context and the lock clean-up.
    sql::Connection* db = Database();
    // SQL Server keeps this value for the connection, so it is set before the steps below, and
    // what they run on this connection carries the operator's id.
    if (db)
        db->exec(UserContextInfo(FUserId), {}, {}, QStringLiteral("MSScript"));
    SetLoggedIn(true);
    if (FViewSettings)
        FViewSettings->LoadUserSettings();
    emit PermissionsApplied();
    // The station's options for this operator, read before the desk shows anything.
    if (FOptions) {
        FOptions->LoadEventOptions();
        FOptions->LoadSoundOptions();
        FOptions->LoadHistoryRepeated();
        FOptions->LoadHistoryViewAll();
        FOptions->LoadEventLocking();
        if (FOptions->IsClearScreenOnLogin())
            FOptions->ClearArchiveList();
    }
    emit LoginCompleted();
    // The clean-up comes after LoginCompleted, so the desk may already list the events; that is
    // why a refresh is sent when some of them go back.
    if (!db)
        return;
    ReleaseUserLocks(*db, FUserId, false);
    const qint64 released = ReleaseStuckEvents(*db, FUserId);
    if (released > 0) {
        ProgramLog(QStringLiteral("[Logon] %1 event(s) left in work by this user went back to the "
                           "active list.")
                .arg(released));
        Send(QStringLiteral("Refresh1"));
    }
}

void TSession::PerformLogoff() {
    ProgramLog(QStringLiteral("[Logoff] Initiating logoff."));
    sql::Connection* db = Database();
    // With nobody logged in there is nothing to store or release, but the resets further down
    // still run.
    if (FLoggedIn) {
        if (FViewSettings)
            FViewSettings->SaveUserSettings();
        // Comes before the locks are released, so the listeners store their data while the
        // operator still holds them.
        emit LogoffStoring();
        if (db)
            ReleaseUserLocks(*db, FUserId, true);
        Send(QStringLiteral("Refresh0"));
        Send(QStringLiteral("Refresh1"));
    }
    // Removes the operator's id from the connection, which stays open for the next log-in; later
    // statements would otherwise still carry it.
    if (db)
        db->exec(QStringLiteral("SET CONTEXT_INFO 0x"), {}, {}, QStringLiteral("MSScript"));
    // The operator's name and id are still set at this point, so listeners of LoggedInChanged and
    // LogoffReset can tell who is leaving.
    SetLoggedIn(false);
    // The archive list starts from nothing again for the next operator.
    if (FOptions)
        FOptions->SetArchiveStartTime(TOptions::NoArchiveStart());
    emit LogoffReset();
    // Nothing may act with the last operator's id or rights while nobody is logged in.
    ClearOperator();
    ProgramLog(QStringLiteral("[Logoff] Finished."));
}
