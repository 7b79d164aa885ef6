#pragma once

#include "OperatorMessages.h"
#include "VariablesOwner.h"
#include "Wiring.h"

#include <QDateTime>
#include <QString>

namespace sql {
class Connection;
}
class TGlobals;
class TOptions;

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

enum class TLoginCheck {
    Ok,
    EmptyName,
    NoDatabase,
    ServerNotReady,
    WrongUserOrPassword,
    Refused,
};

// The operator's session: who is logged in, with which rights, since when; the log-in and the
// log-off. The program owns one and hands it to whoever asks who the operator is. The steps of
// the log-in and the log-off that belong to the windows leave it as signals, in the order the
// routines run them.
class TSession : public TWiredObject, public IVariablesOwner {
    Q_OBJECT
public:
    // A session without options (a test's): the log-in reads none and the log-off resets none.
    explicit TSession(QObject* parent = nullptr);
    // The log-in reads the operator's options into `options`; the log-off restarts their
    // archive list. The log-in also reads the operator's view settings into `viewSettings` and
    // the log-off stores them; without it there are none. Both must outlive the session.
    explicit TSession(TOptions& options, TGlobals* viewSettings = nullptr,
                      QObject* parent = nullptr);
    ~TSession() override;

    TPort<ISessionLink> Link{"Session.Link"};
    // The view settings the log-in reads and the log-off stores; nullptr: none.
    TGlobals* ViewSettings() const { return FViewSettings; }
    // The operator's message boxes: the log-in's refusals, and what the windows that work for
    // this operator tell. Unconnected, a message is only logged.
    TOperatorMessagesPort Messages{"Session.Messages"};
    IOperatorMessages* Boxes() const { return ConnectedBoxes(Messages); }

    // users.username as the database spells it; empty when nobody is logged in.
    const QString& UserName() const { return FUserName; }
    // usergroups.type: 0 operator, 1 technician, -1 none.
    qint8 UserType() const { return FUserType; }
    // users.id as decimal text; "0" when nobody is logged in.
    const QString& UserId() const { return FUserId; }
    // bit n = permission code n; empty when logged out.
    quint32 Permissions() const { return FPermissions; }
    bool HasPermission(int code) const;
    const QDateTime& LoginTime() const { return FLoginTime; }
    // LoginTime as "yyyy-MM-dd hh:mm:ss".
    const QString& LoginTimeText() const { return FLoginTimeText; }
    bool LoggedIn() const { return FLoggedIn; }
    // True while the object card report's preview, started from the print options, is open:
    // the main window's activation does nothing meanwhile.
    bool PrintPreviewShown() const { return FPrintPreviewShown; }
    QString VariablesLogin() const override { return FUserName; }

    // Who is logged in; the log-in check sets them, a test sets an operator of its own.
    void SetUserName(const QString& name);
    void SetUserType(qint8 type);
    void SetUserId(const QString& id);
    void SetPermissions(quint32 permissions);
    void SetLoginTime(const QDateTime& time);
    void SetLoggedIn(bool in);
    void SetPrintPreviewShown(bool shown);
    // Nobody: no name, id "0", type -1, no rights (LoggedIn is left as it is).
    void ClearOperator();

    // The log-in check: the server must be ready, the user must exist with a matching
    // password, and the server must accept the user here. Shows the refusal's message; fills
    // the session on success (LoggedIn stays false until CompleteLogin).
    TLoginCheck CheckLoginCredentials(const QString& typedName, const QString& password);
    // The password re-check of a fixed user (shows the refusal's message).
    bool CheckUserPassword(const QString& userName, const QString& password);
    // The after-log-in routine and the log-off.
    void CompleteLogin();
    void PerformLogoff();

signals:
    // Any of the values above changed.
    ORVEX_NOTICE void Changed();
    ORVEX_NOTICE void LoggedInChanged(bool loggedIn);
    // The log-in found the database down: the manual database dialog.
    void DatabaseDialogRequested();
    // Menus, tool bar and tabs follow the permissions.
    void PermissionsApplied();
    // The desk's part of the after-log-in routine (layouts, options shown, lists, tabs, sound
    // timer, patrol menu, object frame, map view). Runs after the permissions are applied.
    void LoginCompleted();
    // What the log-off stores while the operator is still logged in (grid layouts, filter
    // fields, pending forwards, the object card's control groups).
    void LogoffStoring();
    // What the log-off resets afterwards (pages hidden, panel proportions stored, lists
    // emptied, sound timer stopped). UserName() still holds the operator then.
    void LogoffReset();

private:
    sql::Connection* Database() const;
    void Send(const QString& line) const;

    QString FUserName;
    qint8 FUserType = -1;
    QString FUserId = QStringLiteral("0");
    quint32 FPermissions = 0;
    QDateTime FLoginTime;
    QString FLoginTimeText;
    bool FLoggedIn = false;
    bool FPrintPreviewShown = false;
    TOptions* FOptions = nullptr;
    TGlobals* FViewSettings = nullptr;
};

// "SET CONTEXT_INFO " for a user id; the id must be a number (anything else gives 0x).
QString UserContextInfo(const QString& userId);
