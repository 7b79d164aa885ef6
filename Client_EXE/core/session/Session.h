#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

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

// Permission codes the session and the main window test (the users dialog names them).
enum TPermissionCode : int {
    pcSeeServerConfiguration = 0,
    pcChangeServerConfiguration = 1,
    pcChangeObjectsSettings = 3,
    pcGenerateReports = 4,
    pcManageBackups = 6,
    pcSeeEventsWindow = 7,
    pcSeeObjectsWindow = 8,
    pcSeeObjectInfoChanges = 20,
    pcChangeTechnicianData = 21,
    pcKastrelAssign = 22,
};
bool HasPermission(int code);

// The typed password matches the stored users.password: its protected form, or the Base64
// text earlier installations stored (an empty stored password is the Base64 of "").
bool UserPasswordMatches(const QString& typed, const QString& stored);

// What the session needs from the connections and from the windows. The connection bootstrap
// fills the first group, the main window and the later windows the rest; an empty hook is
// skipped.
struct TSessionHooks {
    // The main database connection, nullptr while it is down.
    std::function<sql::Connection*()> Database;
    // The two server questions of the log-in; each waits up to ServerAnswerMs.
    std::function<bool()> CheckIfReadyForWork;
    std::function<bool(const QString& userName, int userType)> CheckIfConnected;
    std::function<bool(const QString& line)> SendCommand;
    // The permission set of a user (bit n = code n); GetUserPermissions when empty.
    std::function<quint32(const QString& userId)> UserPermissions;
    // The manual database dialog, shown when the log-in finds the database down.
    std::function<void()> ShowDatabaseDialog;

    // Main window: menus, tool bar and tabs from CurrentUserPermissions.
    std::function<void()> ApplyMenuPermissions;
    // Main window: the desk's part of the after-log-in routine (layouts, options, lists, tabs,
    // sound timer, patrol menu, object frame, map view). Runs after the permissions are applied.
    std::function<void()> CompleteLoginDesk;
    // Main window: what the log-off stores while the operator is still logged in (grid
    // layouts, filter fields, pending forwards, the object card's control groups).
    std::function<void()> LogoffStoreDesk;
    // Main window: what the log-off resets afterwards (pages hidden, panel proportions stored,
    // lists emptied, sound timer stopped). CurrentUserName still holds the operator then.
    std::function<void()> LogoffResetDesk;
};
TSessionHooks& SessionHooks();

// How long the log-in waits for each server answer (tests shorten it).
extern int ServerAnswerMs;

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
