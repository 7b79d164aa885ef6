#pragma once
// Users, user groups and their permissions, and object groups.

#include "DialogRunner.h"
#include "UsersData.h"
#include "UsersDialog.h"
#include "Wiring.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class TUsersFrm;
}
class QAction;
class ILoginDialog;
class TSession;
class QListWidgetItem;
class QMenu;
class QStandardItemModel;
class QTableView;

// The dialog edits the station's operators (written by Save), and their groups, the groups'
// functions and receive-from rows and the object groups (each change written at once, in a
// short transaction of its own). Without code 1 it only shows.
class TUsersFrm : public QDialog {
    Q_OBJECT
public:
    // The administrator's password is asked through login before a move that needs it. The
    // dialog reads and writes on the module's main connection and tells its server of changes.
    TUsersFrm(TSession& session, ILoginDialog& login, TConnectionsModule* module,
              QWidget* parent = nullptr);
    ~TUsersFrm() override;

    // The opening: rights, lists, marks. sql::Error passes to the caller.
    void FormShow();
    // The close question and what closing writes; false keeps the dialog open.
    bool FormCloseQuery();
    // The close box and Escape: the close question first.
    void reject() override;

    // ---- users tab ----
    void UsersDbgScroll(int row);
    void NewBt1Click();
    // Checks and stores the user record; sends "ReloadUsers" after a successful write.
    bool SaveBtnClick();
    void DeleteBt1Click();
    // The group chooser closed on this item (the operator's choice).
    void UserGroupCbxSelect(int index);

    // ---- user groups tab ----
    void UserGroupsDbgScroll(int row);
    void NewBt3Click();
    void DeleteBt3Click();
    void DoNotReceiveChkClick(bool checked);
    void CheckAllMmiClick();
    void UncheckAllMmiClick();
    void LoadDefaultGroupFunctionsMmiClick();
    void SaveAsDefaultGroupFunctionsMmiClick();

    // ---- object groups tab ----
    void NewBt2Click();
    void DeleteBt2Click();

    // The record and marks of the users tab (what the operator sees there).
    const TUserRecord& EditedUser() const { return FEdit; }
    bool Changed() const { return FChanged; }
    bool PasswordChanged() const { return FPasswordChanged; }
    // The current user group's id (0 when there is none).
    qint64 CurrentUserGroupId() const;
    qint64 CurrentObjectGroupId() const;
    QMenu* FunctionsMenu() const { return FFunctionsMenu; }

    Ui::TUsersFrm* ui;

signals:
    // Closing: the event lists follow the changed groups and receive-from rows.
    void EventListsRefreshRequested();
    // ... and the object list, whose visible objects follow the groups.
    void ObjectListRefreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TSession& FSession;
    ILoginDialog& FLogin;
    TConnectionsModule* FModule;
    // UsersFrm.cpp: shell and users tab.
    void ApplyEditRights();
    void ApplyUserRights();
    void LoadUsers(qint64 selectId);
    void LoadUserGroupChooser();
    void ShowUserRecord(int row);
    void UserEdited();
    void PasswordEdited();
    void MarkChanged();
    void ClearMarks();
    bool CheckAndPostUser();
    bool Refuse(const QString& text, QWidget* focus);
    bool TooLong(const QString& text, int length, QWidget* focus);
    void ShowError(const std::exception& e);
    bool Ask(const QString& text);
    void NotifyServer();
    // After the groups changed: the users list (unless a record is being edited) and the
    // group chooser are read again.
    void RefreshUsersTab();

    // UsersFrmGroups.cpp: user groups, their functions and receive-from rows, object groups.
    void BuildFunctionsList();
    void BuildFunctionsMenu();
    void LoadUserGroups(qint64 selectId);
    void LoadObjectGroups(qint64 selectId);
    void ShowGroupLists();
    TPermissionSet CheckedFunctions() const;
    TPermissionSet Grantable() const;
    void SetFunctionChecks(TPermissionSet functions);
    void StoreFunctions(TPermissionSet functions);
    void FunctionsChkClickCheck(QListWidgetItem* item);
    void ReceiveFromChkClickCheck(QListWidgetItem* item);
    void UserGroupEdited(int row);
    bool PostUserGroupRow(int row);
    void ObjectGroupEdited(int row);
    bool PostObjectGroupRow(int row);
    void EditAgain(QTableView* grid, int row);
    const TUserGroupRecord* CurrentGroup() const;

    TUsersData FData{FSession, FModule};
    QList<TUserRecord> FUsers;
    QList<TUserGroupRecord> FUserGroups;
    QList<TObjectGroupRecord> FObjectGroups;
    QSet<qint64> FOwnObjectGroups;
    QStandardItemModel* FUsersModel;
    QStandardItemModel* FUserGroupsModel;
    QStandardItemModel* FObjectGroupsModel;
    QMenu* FFunctionsMenu = nullptr;
    TUserRecord FEdit;
    int FUserRow = -1;
    bool FLoading = false;
    bool FChanged = false;
    bool FPasswordChanged = false;
    bool FGroupsLoading = false;
    int FUserGroupRow = -1;
    int FObjectGroupRow = -1;
    int FDirtyUserGroupRow = -1;
    int FDirtyObjectGroupRow = -1;
};

// The dialog as the main window's users entry opens it, run with the runner it is handed (its
// modal loop when none).
class TUsersDialogRunner : public TWiredObject, public IUsersDialog {
    Q_OBJECT
public:
    TUsersDialogRunner(TSession& session, ILoginDialog& login, TConnectionsModule* module,
                       IDialogRunner<TUsersFrm>* dialogs, QObject* parent = nullptr)
        : TWiredObject(parent), FSession(session), FLogin(login), FModule(module),
          FDialogs(dialogs ? *dialogs : ModalDialogRunner<TUsersFrm>()) {}
    // The instance for the owner's window, made ahead of use; the first showing takes it and
    // frees it after it closed, later ones make their own.
    void MakeDialog(QWidget* owner);
    TUsersFrm* MadeAhead() const { return FMadeAhead; }
    IDialogRunner<TUsersFrm>& Dialogs() const { return FDialogs; }
    TConnectionsModule* Module() const { return FModule; }
    void ShowUsers() override;

signals:
    // After the dialog closed: the event lists are read again.
    void EventListsRefreshRequested();
    // ... and the object list, whose visible objects follow the groups.
    void ObjectListRefreshRequested();

private:
    TSession& FSession;
    ILoginDialog& FLogin;
    TConnectionsModule* FModule;
    IDialogRunner<TUsersFrm>& FDialogs;
    QPointer<TUsersFrm> FMadeAhead;
};

// Runs the dialog with the dialog runner (only for a logged-in operator holding code 0);
// afterwards it is freed. The users runner, when given, passes the dialog's requests on and
// hands over the instance it made ahead of use. The administrator's password is asked through
// login.
void ShowUsers(TSession& session, ILoginDialog& login, TConnectionsModule* module,
               IDialogRunner<TUsersFrm>& dialogs, TUsersDialogRunner* runner = nullptr);
