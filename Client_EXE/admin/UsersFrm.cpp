// The users dialog: its shell (opening, closing, the wheel) and the users tab.
#include "UsersFrm.h"

#include "ConnectionsModule.h"
#include "InputBoxFrm.h"
#include "Language.h"
#include "LoginFrm.h"
#include "MessageBoxFrm.h"
#include "ProgramFunctions.h"
#include "ProgramLog.h"
#include "Session.h"
#include "WidgetHelpers.h"

#include "ui_UsersFrm.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QWheelEvent>

#include <memory>

namespace {
// The column order of the users grid. The header labels and the row texts in LoadUsers follow it,
// and NewBt1Click counts up to ucGroup, so a new column has to be added in all these places.
enum TUserColumn { ucUserName, ucFirstName, ucLastName, ucGroup };

} // namespace

// Sets up the widgets and their connections but loads no data; that waits for FormShow, so the
// dialog can be built long before it is used. The three models are children of the dialog and are
// deleted with it.
TUsersFrm::TUsersFrm(TSession& session, ILoginDialog& login, TConnectionsModule* module,
                     QWidget* parent)
    : QDialog(parent), ui(new Ui::TUsersFrm), FSession(session), FLogin(login), FModule(module),
      FUsersModel(new QStandardItemModel(this)), FUserGroupsModel(new QStandardItemModel(this)),
      FObjectGroupsModel(new QStandardItemModel(this)) {
    ui->setupUi(this);
    // The models must be set before the connections below: setModel gives a view a new selection
    // model, and a connection to the earlier one would no longer report row changes.
    ui->UsersDbg->setModel(FUsersModel);
    ui->UserGroupsDbg->setModel(FUserGroupsModel);
    ui->ObjectGroupsDbg->setModel(FObjectGroupsModel);
    for (QTableView* grid : {ui->UsersDbg, ui->UserGroupsDbg, ui->ObjectGroupsDbg}) {
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
    }
    BuildFunctionsMenu();

    connect(ui->UsersDbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { UsersDbgScroll(current.row()); });
    // textChanged also fires when the program fills the fields, which is why UserEdited and
    // PasswordEdited ignore it while FLoading is set.
    for (QLineEdit* edit : {ui->FirstNameEdt, ui->LastNameEdt, ui->UserNameEdt})
        connect(edit, &QLineEdit::textChanged, this, &TUsersFrm::UserEdited);
    connect(ui->PasswordEdt, &QLineEdit::textChanged, this, &TUsersFrm::PasswordEdited);
    // The password and its repetition stop at the same length, with the length message.
    LimitTypedLength(ui->PasswordEdt, PasswordTypedLength, FSession.Boxes());
    // activated comes only from the operator's choice, so setting the index in code does not start
    // the rights check in UserGroupCbxSelect.
    connect(ui->UserGroupCbx, &QComboBox::activated, this, &TUsersFrm::UserGroupCbxSelect);
    connect(ui->NewBt1, &QPushButton::clicked, this, &TUsersFrm::NewBt1Click);
    connect(ui->SaveBtn, &QPushButton::clicked, this, &TUsersFrm::SaveBtnClick);
    connect(ui->DeleteBt1, &QPushButton::clicked, this, &TUsersFrm::DeleteBt1Click);

    connect(ui->UserGroupsDbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { UserGroupsDbgScroll(current.row()); });
    connect(FUserGroupsModel, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem* item) { UserGroupEdited(item->row()); });
    connect(ui->DoNotReceiveChk, &QCheckBox::clicked, this, &TUsersFrm::DoNotReceiveChkClick);
    connect(ui->NewBt3, &QPushButton::clicked, this, &TUsersFrm::NewBt3Click);
    connect(ui->DeleteBt3, &QPushButton::clicked, this, &TUsersFrm::DeleteBt3Click);
    connect(ui->FunctionsChk, &QListWidget::itemChanged, this, &TUsersFrm::FunctionsChkClickCheck);
    connect(ui->ReceiveFromChk, &QListWidget::itemChanged, this,
            &TUsersFrm::ReceiveFromChkClickCheck);

    connect(ui->ObjectGroupsDbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // An edited object group is written when the current row moves off it. Without the
                // dirty-row test, merely walking through the list would write each row passed.
                if (previous.isValid() && previous.row() == FDirtyObjectGroupRow &&
                    current.row() != previous.row())
                    PostObjectGroupRow(previous.row());
                FObjectGroupRow = current.row();
            });
    connect(FObjectGroupsModel, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem* item) { ObjectGroupEdited(item->row()); });
    connect(ui->NewBt2, &QPushButton::clicked, this, &TUsersFrm::NewBt2Click);
    connect(ui->DeleteBt2, &QPushButton::clicked, this, &TUsersFrm::DeleteBt2Click);
}

TUsersFrm::~TUsersFrm() {
    delete ui;
}

// ---------------------------------------------------------------- opening and closing

void TUsersFrm::FormShow() {
    // Errors of the reads below are not caught here; they reach ShowUsers, which reports them and
    // does not run the dialog.
    ApplyEditRights();
    BuildFunctionsList();
    // Read once for each opening, so a change to the operator's own links shows up here at the
    // next opening at the latest.
    FOwnObjectGroups = FData.ReadOwnReceiveFrom();
    LoadUsers(0);
    LoadUserGroups(0);
    LoadObjectGroups(0);
    // Comes after the loads, so a dialog used before does not open with old change marks and a
    // locked list.
    ClearMarks();
    ui->SaveBtn->setEnabled(false);
    ui->UsersPGC->setCurrentWidget(ui->UsersInformationSht);
}

// Decides whether the dialog may close. Unsaved user data is offered for saving: a save that is
// refused or fails keeps the dialog open, while answering no only drops the marks. Group rows
// still being edited are posted afterwards without a question.
bool TUsersFrm::FormCloseQuery() {
    if (FChanged) {
        if (Ask(Tr(QStringLiteral("Issaugoti pakeitimus?")))) {
            if (!CheckAndPostUser())
                return false;
        } else {
            ClearMarks();
        }
    }
    // A group row still being edited is written (or dropped when its name was emptied).
    if (FDirtyUserGroupRow >= 0)
        PostUserGroupRow(FDirtyUserGroupRow);
    if (FDirtyObjectGroupRow >= 0)
        PostObjectGroupRow(FDirtyObjectGroupRow);
    // Sent at every permitted close, whether or not anything was changed.
    emit EventListsRefreshRequested();
    emit ObjectListRefreshRequested();
    return true;
}

// QDialog leads both Escape and the window's close button here, so neither gets past the question
// about unsaved changes.
void TUsersFrm::reject() {
    if (FormCloseQuery())
        QDialog::reject();
}

void TUsersFrm::ApplyEditRights() {
    // The users grid is left out of the list below, so an operator without this right can still
    // browse the users; only its editing fields are switched off.
    const bool can = FSession.HasPermission(pcChangeServerConfiguration);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->FirstNameEdt, ui->LastNameEdt, ui->UserNameEdt, ui->PasswordEdt, ui->UserGroupCbx,
             ui->NewBt1, ui->DeleteBt1, ui->NewBt2, ui->DeleteBt2, ui->NewBt3, ui->DeleteBt3,
             ui->UserGroupsDbg, ui->DoNotReceiveChk, ui->FunctionsChk, ui->ReceiveFromChk,
             ui->ObjectGroupsDbg})
        w->setEnabled(can);
    ui->DeleteBt3->setEnabled(can && FUserGroupsModel->rowCount() > 0);
    ui->DeleteBt2->setEnabled(can && FObjectGroupsModel->rowCount() > 0);
}

// The wheel moves the current row of the list in front, one row a notch.
bool TUsersFrm::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the whole application, so the active window is checked: with a message
    // box in front the wheel keeps its normal effect.
    if (event->type() == QEvent::Wheel && QApplication::activeWindow() == this) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && isAncestorOf(focus)) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // The key goes to the widget with the focus, not to the one under the pointer. A notch
            // away from the user has a positive delta and becomes Up. The key press passes this
            // filter again, but as it is no wheel event it goes straight through.
            QKeyEvent press(QEvent::KeyPress,
                            wheel->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down,
                            Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &press);
            // Stops the wheel event itself, or the widget under the pointer would scroll in
            // addition.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TUsersFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The filter sees every event of the application, so it is installed only while the dialog is
    // visible and hideEvent takes it off again.
    qApp->installEventFilter(this);
}

void TUsersFrm::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void TUsersFrm::ShowError(const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    ProgramLog(QStringLiteral("[Users] ") + text);
    ShowMessageBox(FSession.Boxes(), text, QString(), miError, this, mbOk);
}

bool TUsersFrm::Ask(const QString& text) {
    return ShowMessageBox(FSession.Boxes(), text, Tr(QStringLiteral("Confirm")), miConfirm, this,
                          mbYes | mbNo) == mrYes;
}

void TUsersFrm::RefreshUsersTab() {
    // A full reload would overwrite the user being edited, so during an edit only the group
    // chooser is filled again. Otherwise the list is reloaded with the same user selected.
    if (FChanged) {
        LoadUserGroupChooser();
        return;
    }
    LoadUsers(FEdit.Id);
}

void TUsersFrm::NotifyServer() {
    // Called after a change has been stored, so that the server reloads data that is already
    // committed. Without a connection module nothing is sent.
    if (FModule)
        FModule->SendReloadUsers();
}

// ---------------------------------------------------------------- users tab

void TUsersFrm::LoadUsers(qint64 selectId) {
    // Filling the model and the chooser sets off change and selection signals; the flag keeps the
    // handlers from taking them for the operator's work.
    FLoading = true;
    FUsers = FData.ReadUsers();
    FUsersModel->clear();
    // clear() removes the header labels along with the rows, so they are set again at each load.
    FUsersModel->setHorizontalHeaderLabels(
        {Tr(QStringLiteral("UserName")), Tr(QStringLiteral("FirstName")),
         Tr(QStringLiteral("LastName")), Tr(QStringLiteral("UserGroup"))});
    // The first user is selected when selectId is not found, as with 0; an empty list gives -1.
    int select = FUsers.isEmpty() ? -1 : 0;
    for (int r = 0; r < FUsers.size(); ++r) {
        const TUserRecord& u = FUsers.at(r);
        QList<QStandardItem*> row;
        for (const QString& text : {u.UserName, u.FirstName, u.LastName, u.GroupName})
            row << new QStandardItem(text);
        FUsersModel->appendRow(row);
        if (u.Id == selectId)
            select = r;
    }
    // The chooser is filled before the record is shown, since ShowUserRecord looks up the user's
    // group in it.
    LoadUserGroupChooser();
    FLoading = false;
    // Forgets the shown row, so that UsersDbgScroll does not skip the new record just because it
    // has the same row number as the old one.
    FUserRow = -1;
    if (select >= 0)
        ui->UsersDbg->setCurrentIndex(FUsersModel->index(select, 0));
    // Needed for an empty list, where no row becomes current and the fields still have to be
    // cleared.
    ShowUserRecord(select);
}

void TUsersFrm::LoadUserGroupChooser() {
    // LoadUsers calls this with the flag already set. The earlier value is put back at the end, so
    // the flag is not cleared while the caller still relies on it.
    const bool loading = FLoading;
    FLoading = true;
    ui->UserGroupCbx->clear();
    for (const TUserGroupRecord& g : FData.ReadUserGroups())
        ui->UserGroupCbx->addItem(g.Name, g.Id);
    // findData gives -1 for a group that is not listed, which leaves the chooser without a
    // selection.
    ui->UserGroupCbx->setCurrentIndex(ui->UserGroupCbx->findData(FEdit.Group));
    FLoading = loading;
}

void TUsersFrm::UsersDbgScroll(int row) {
    // Selection changes made while loading are ignored, and so is a signal for the row already
    // shown, which would otherwise refill the fields.
    if (FLoading || row == FUserRow)
        return;
    ShowUserRecord(row);
}

void TUsersFrm::ShowUserRecord(int row) {
    FLoading = true;
    FUserRow = row;
    // FEdit is a copy, so edits do not touch FUsers. A row out of range gives an empty record with
    // id 0, which the rest of the dialog treats as not stored.
    FEdit = row >= 0 && row < FUsers.size() ? FUsers.at(row) : TUserRecord();
    ui->FirstNameEdt->setText(FEdit.FirstName);
    ui->LastNameEdt->setText(FEdit.LastName);
    ui->UserNameEdt->setText(FEdit.UserName);
    // A stored password never comes back into a control.
    ui->PasswordEdt->clear();
    ui->UserGroupCbx->setCurrentIndex(ui->UserGroupCbx->findData(FEdit.Group));
    FLoading = false;
    // Clearing the control is not a password change; left set, the flag would make the next save
    // remove the stored password.
    FPasswordChanged = false;
    ApplyUserRights();
}

// Works out the state of the users tab from the operator's right, the shown record and FChanged.
// The later steps override the earlier ones, so their order matters: the general right first, then
// the administrator's exceptions, then the limits during an edit.
void TUsersFrm::ApplyUserRights() {
    const bool can = FSession.HasPermission(pcChangeServerConfiguration);
    const bool exists = FUserRow >= 0 && FEdit.Id > 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->FirstNameEdt, ui->LastNameEdt, ui->UserNameEdt,
                                         ui->PasswordEdt, ui->UserGroupCbx, ui->NewBt1})
        w->setEnabled(can);
    ui->DeleteBt1->setEnabled(can && exists);
    // The administrator keeps his user name and cannot be deleted.
    if (IsAdministrator(FEdit.Id)) {
        ui->UserNameEdt->setEnabled(false);
        ui->DeleteBt1->setEnabled(false);
    }
    // The list is locked while changes are open, so FEdit keeps belonging to the current row until
    // it is saved.
    ui->UsersDbg->setEnabled(!FChanged);
    if (FChanged) {
        ui->NewBt1->setEnabled(false);
        ui->DeleteBt1->setEnabled(false);
    }
    ui->SaveBtn->setEnabled(can && FChanged);
}

void TUsersFrm::UserEdited() {
    if (FLoading)
        return;
    MarkChanged();
}

void TUsersFrm::PasswordEdited() {
    if (FLoading)
        return;
    // Set by any edit, so typing something and deleting it again also counts as a change, and
    // saving then means no password.
    FPasswordChanged = true;
    MarkChanged();
}

void TUsersFrm::MarkChanged() {
    FChanged = true;
    ApplyUserRights();
}

// Resets the flags and the controls' states only; text already typed stays in the fields until a
// record is shown again.
void TUsersFrm::ClearMarks() {
    FChanged = false;
    FPasswordChanged = false;
    ApplyUserRights();
}

// Accepts a new group only after comparing its codes with the operator's own. If the move needs
// the administrator, his login is asked for; a refused login or any error puts the old group back.
// An accepted group is only noted in FEdit and reaches the database with the save.
void TUsersFrm::UserGroupCbxSelect(int index) {
    if (FLoading)
        return;
    const qint64 chosen = ui->UserGroupCbx->itemData(index).toLongLong();
    const qint64 remembered = FEdit.Group;
    // Choosing the group the user already has passes without reading any rights.
    bool accepted = chosen == remembered;
    if (!accepted) {
        try {
            const TPermissionSet codes = FData.GroupFunctions(chosen);
            if (GroupMoveNeedsAdministrator(FEdit.Id, codes, FSession.Permissions())) {
                const QString administrator = FData.AdministratorName();
                // A station without an administrator name has nobody to confirm the move, so it is
                // refused without showing a login.
                accepted =
                    !administrator.isEmpty() && FLogin.ShowLogin(administrator, true);
            } else {
                accepted = true;
            }
        } catch (const std::exception& e) {
            // Without the comparison nobody can tell what the move would grant: refused.
            ProgramLog(QStringLiteral("** Klaida tikrinant vartotoju grupes. ") +
                       QString::fromUtf8(e.what()));
            accepted = false;
        }
    }
    if (!accepted) {
        FLoading = true;
        ui->UserGroupCbx->setCurrentIndex(ui->UserGroupCbx->findData(remembered));
        FLoading = false;
        return;
    }
    FEdit.Group = chosen;
    FEdit.GroupName = ui->UserGroupCbx->itemText(index);
    MarkChanged();
}

void TUsersFrm::NewBt1Click() {
    FLoading = true;
    // The list and the model grow together, because a row number is used as an index into both.
    // With 4 users the new one gets row 4 in each.
    FUsers.append(TUserRecord());
    QList<QStandardItem*> row;
    for (int c = 0; c <= ucGroup; ++c)
        row << new QStandardItem();
    FUsersModel->appendRow(row);
    // Selected while FLoading is still set, so UsersDbgScroll stays out and the record is shown
    // once, by the call below.
    ui->UsersDbg->setCurrentIndex(FUsersModel->index(FUsers.size() - 1, 0));
    FLoading = false;
    ShowUserRecord(int(FUsers.size()) - 1);
    // Marks the empty user as changed at once, which enables saving and disables the list and the
    // New button, so a second empty row cannot be started before this one is settled.
    MarkChanged();
    ui->UsersPGC->setCurrentWidget(ui->UsersInformationSht);
    ui->FirstNameEdt->setFocus();
}

// Always gives false, so a check can show its message and fail in one return statement. The tab is
// brought to the front first, as a field on a hidden page could not take the focus visibly.
bool TUsersFrm::Refuse(const QString& text, QWidget* focus) {
    ui->UsersPGC->setCurrentWidget(ui->UsersInformationSht);
    ShowMessageBox(FSession.Boxes(), text, QString(), miError, this, mbOk);
    focus->setFocus();
    return false;
}

bool TUsersFrm::TooLong(const QString& text, int length, QWidget* focus) {
    // A text of exactly the allowed length passes: with 31 allowed, 31 characters are accepted and
    // 32 are refused.
    if (text.size() <= length)
        return false;
    ui->UsersPGC->setCurrentWidget(ui->UsersInformationSht);
    ShowMessageBox(
        FSession.Boxes(),
        Tr(QStringLiteral("TextTooLong")).replace(QLatin1String("%d"), QString::number(length)),
        QString(), miError, this, mbOk);
    focus->setFocus();
    return true;
}

// Checks the fields and stores the user; true means stored. The checks without database access
// come first, then the name lookup, then the questions to the operator, so nobody repeats a
// password for a record that would be refused anyway. Until the save succeeds, FEdit and the
// change marks stay as they are and the operator can correct the input.
bool TUsersFrm::CheckAndPostUser() {
    // The copy brings the id and the chosen group, which are not read from the controls here.
    TUserRecord user = FEdit;
    user.FirstName = ui->FirstNameEdt->text();
    user.LastName = ui->LastNameEdt->text();
    user.UserName = ui->UserNameEdt->text();
    const QString password = ui->PasswordEdt->text();
    if (user.UserName.isEmpty())
        return Refuse(Tr(QStringLiteral("Iveskite prisijungimo varda")), ui->UserNameEdt);
    // The columns hold 31 characters: a longer text is refused, never cut.
    if (TooLong(user.UserName, UserTextLength, ui->UserNameEdt) ||
        TooLong(user.FirstName, UserTextLength, ui->FirstNameEdt) ||
        TooLong(user.LastName, UserTextLength, ui->LastNameEdt) ||
        TooLong(password, PasswordTypedLength, ui->PasswordEdt))
        return false;
    try {
        if (FData.UserNameTaken(user.UserName, user.Id))
            return Refuse(
                Tr(QStringLiteral("Toks vartotojo vardas vardas jau yra. Iveskite kita.")),
                ui->UserNameEdt);
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    // An edited password field decides by its content. Untouched, a new user has no password, and
    // a stored one has whatever HasPassword says, so changing only the name of a user with a
    // password raises no question.
    const bool noPassword =
        FPasswordChanged ? password.isEmpty() : (user.Id <= 0 || !user.HasPassword);
    if (noPassword && !Ask(Tr(QStringLiteral("Palikti prisijungima be slaptazodzio?")))) {
        ui->UsersPGC->setCurrentWidget(ui->UsersInformationSht);
        ui->PasswordEdt->setFocus();
        return false;
    }
    if (FPasswordChanged && !password.isEmpty()) {
        QString repeated;
        if (!ShowInputBox(FSession.Boxes(), Tr(QStringLiteral("Confirm")),
                          Tr(QStringLiteral("Pakartokite slaptazodi")), repeated, true,
                          PasswordTypedLength))
            return false;
        if (repeated != password)
            return Refuse(Tr(QStringLiteral("Neteisingai pakartotas slaptazodis")),
                          ui->PasswordEdt);
    }
    qint64 id = 0;
    try {
        // A new user is saved as if the password had been changed, even when the field was not
        // touched.
        id = FData.SaveUser(user, FPasswordChanged || user.Id <= 0, password);
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    NotifyServer();
    // The marks go before the reload, so the reload ends with the list unlocked.
    ClearMarks();
    // The user is already stored here, so a failing reload is only reported and the result stays
    // true.
    try {
        LoadUsers(id);
    } catch (const std::exception& e) {
        ShowError(e);
    }
    return true;
}

bool TUsersFrm::SaveBtnClick() {
    return CheckAndPostUser();
}

void TUsersFrm::DeleteBt1Click() {
    // A row not stored yet has nothing to delete. The administrator is refused here as well, not
    // only through the disabled button, and in both cases no question is shown.
    if (FEdit.Id <= 0 || IsAdministrator(FEdit.Id) ||
        !Ask(Tr(QStringLiteral("Ar tikrai norite istrinti si vartotoja?"))))
        return;
    try {
        FData.DeleteUser(FEdit.Id);
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    NotifyServer();
    // Kept before the reload, which selects the first row and so changes FUserRow.
    const int row = FUserRow;
    ClearMarks();
    try {
        LoadUsers(0);
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    // The row that takes the deleted one's place becomes current.
    const int next = qMin(row, int(FUsers.size()) - 1);
    if (next >= 0) {
        ui->UsersDbg->setCurrentIndex(FUsersModel->index(next, 0));
        ShowUserRecord(next);
    }
}

// ---------------------------------------------------------------- runner

void TUsersDialogRunner::MakeDialog(QWidget* owner) {
    // Only builds the dialog and keeps it for ShowUsers; no data is read until it is opened.
    FMadeAhead = new TUsersFrm(FSession, FLogin, FModule, owner);
}

void TUsersDialogRunner::ShowUsers() {
    ::ShowUsers(FSession, FLogin, FModule, FDialogs, this);
}

// Opens the dialog for one use: checks the operator's right, takes the dialog made ahead or builds
// one, loads it and runs it. A missing right is only logged, without a message to the operator.
void ShowUsers(TSession& session, ILoginDialog& login, TConnectionsModule* module,
               IDialogRunner<TUsersFrm>& dialogs, TUsersDialogRunner* runner) {
    if (!session.LoggedIn() || !session.HasPermission(pcSeeServerConfiguration)) {
        ProgramLog(QStringLiteral("[Users] The users dialog is not for this operator."));
        return;
    }
    TUsersFrm* madeAhead = runner ? runner->MadeAhead() : nullptr;
    // From here on the dialog belongs to this function and is deleted at its end, the one made
    // ahead included.
    std::unique_ptr<TUsersFrm> dialog(
        madeAhead ? madeAhead : new TUsersFrm(session, login, module, qApp->activeWindow()));
    // Connected before the dialog runs, because the two refresh signals are sent while it is
    // closing, when it is about to be deleted.
    if (runner) {
        QObject::connect(dialog.get(), &TUsersFrm::EventListsRefreshRequested, runner,
                         &TUsersDialogRunner::EventListsRefreshRequested);
        QObject::connect(dialog.get(), &TUsersFrm::ObjectListRefreshRequested, runner,
                         &TUsersDialogRunner::ObjectListRefreshRequested);
    }
    TranslateForm(dialog.get());
    ProgramLog(QStringLiteral("[Users] Users window open."));
    bool opened = false;
    try {
        dialog->FormShow();
        opened = true;
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Users] ") + text);
        ShowMessageBox(session.Boxes(), text, QString(), miError, nullptr, mbOk);
    }
    // After a failed load the dialog is never run; the error has been shown, and the closing line
    // is still logged to match the opening one.
    if (opened) {
        dialogs.Run(*dialog);
    }
    ProgramLog(QStringLiteral("[Users] Users window closed."));
}
