#pragma once

#include "Wiring.h"

#include <QDateTime>
#include <QString>

namespace sql {
class Connection;
}

// The operator's session: who is logged in, with which rights, since when.
extern QString CurrentUserName;        // users.username as the database spells it; empty when out
extern qint8 CurrentUserType;          // usergroups.type: 0 operator, 1 technician, -1 none
extern QString CurrentUserId;          // users.id as decimal text; "0" when nobody is logged in
extern quint32 CurrentUserPermissions; // bit n = permission code n; empty when logged out
extern QDateTime LoginTime;
extern QString LoginTimeText; // LoginTime as "yyyy-MM-dd hh:mm:ss"
extern bool LoggedIn;
// True while the object card report's preview, started from the print options, is open: the
// main window's activation does nothing meanwhile.
extern bool PrintPreviewShown;

// Permission codes the session and the main window test (the users dialog names them).
enum TPermissionCode : int {
    pcSeeServerConfiguration = 0,
    pcChangeServerConfiguration = 1,
    pcChangeObjectsSettings = 3,
    pcGenerateReports = 4,
    pcManageBackups = 6,
    pcSeeEventsWindow = 7,
    pcSeeObjectsWindow = 8,
    pcSeeAllObjects = 19,
    pcSeeObjectInfoChanges = 20,
    pcChangeTechnicianData = 21,
    pcKastrelAssign = 22,
};
bool HasPermission(int code);

// Which objects an operator sees: all of them with "See all objects" (the log-in gives the
// administrator every right), else those of no group (0) and of the groups his user group
// receives from. As an SQL condition on the objects row named `alias`; the object search, the
// report's object list and the object picker all ask it.
QString VisibleObjectsCondition(const QString& alias, qint64 userId, bool seesAll);

// The typed password matches the stored users.password: its protected form, or the Base64
// text earlier installations stored (an empty stored password is the Base64 of "").
bool UserPasswordMatches(const QString& typed, const QString& stored);

// What the log-in asks of the server link and the database (the connection module gives it).
class ISessionLink {
public:
    virtual ~ISessionLink() = default;
    // The main database connection, nullptr while it is down.
    virtual sql::Connection* Database() = 0;
    // The two server questions of the log-in; each waits for its answer a while.
    virtual bool CheckIfReadyForWork() = 0;
    virtual bool CheckIfConnected(const QString& userName, int userType) = 0;
    virtual bool SendCommand(const QString& line) = 0;
};

// The operator's session as the rest of the program meets it: the steps of the log-in and the
// log-off that belong to the windows leave it as signals, in the order the routines run them.
class TSession : public TWiredObject {
    Q_OBJECT
public:
    explicit TSession(QObject* parent = nullptr);
    ~TSession() override;

    TPort<ISessionLink> Link{"Session.Link"};

signals:
    // The log-in found the database down: the manual database dialog.
    void DatabaseDialogRequested();
    // Menus, tool bar and tabs follow CurrentUserPermissions.
    void PermissionsApplied();
    // The desk's part of the after-log-in routine (layouts, options shown, lists, tabs, sound
    // timer, patrol menu, object frame, map view). Runs after the permissions are applied.
    void LoginCompleted();
    // What the log-off stores while the operator is still logged in (grid layouts, filter
    // fields, pending forwards, the object card's control groups).
    void LogoffStoring();
    // What the log-off resets afterwards (pages hidden, panel proportions stored, lists
    // emptied, sound timer stopped). CurrentUserName still holds the operator then.
    void LogoffReset();
};

// The program's session (made by the assembly); the routines below work through it.
extern TSession* Session;

enum class TLoginCheck {
    Ok,
    EmptyName,
    NoDatabase,
    ServerNotReady,
    WrongUserOrPassword,
    Refused,
};

// The log-in check: the server must be ready, the user must exist with a matching password,
// and the server must accept the user here. Shows the refusal's message; fills the session
// on success (LoggedIn stays False until CompleteLogin).
TLoginCheck CheckLoginCredentials(const QString& typedName, const QString& password);
// The password re-check of a fixed user (shows the refusal's message).
bool CheckUserPassword(const QString& userName, const QString& password);

// The after-log-in routine and the log-off.
void CompleteLogin();
void PerformLogoff();

// "SET CONTEXT_INFO " for a user id; the id must be a number (anything else gives 0x).
QString UserContextInfo(const QString& userId);
