// The users dialog's user groups (their functions and receive-from rows) and object groups.
// Each change is written at once, in a transaction of its own, and the server is told.
#include "UsersFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramFunctions.h"
#include "Session.h"

#include "ui_UsersFrm.h"

#include <QComboBox>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {
// IdRole carries a group's database id on name cells and receive-from items; CodeRole carries the
// function code on items of the functions list. Readers go through these roles because row numbers
// change with each reload.
constexpr int IdRole = Qt::UserRole + 1;
constexpr int CodeRole = Qt::UserRole + 2;

// Any value other than ugtTechnician is named as an ordinary user group, the same fallback
// PostUserGroupRow applies when it reads the cell back.
QString GroupTypeName(int type) {
    return type == ugtTechnician ? Tr(QStringLiteral("TechnicianGroupTypeName"))
                                 : Tr(QStringLiteral("UserGroupTypeName"));
}

// The type column shows the translated type names and stores 0 or 1.
class TGroupTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell holds a number, and just its display is translated, so reading the type back does
    // not depend on the language in use.
    QString displayText(const QVariant& value, const QLocale&) const override {
        return GroupTypeName(value.toInt());
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("NoLangGroupTypeCbx"));
        // The type number travels as the entry's data, so setEditorData and setModelData do not
        // depend on the order of the entries.
        combo->addItem(GroupTypeName(ugtOperator), int(ugtOperator));
        combo->addItem(GroupTypeName(ugtTechnician), int(ugtTechnician));
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // A stored number that matches neither entry gives index -1 and an empty box; currentData
        // is then invalid and reads as 0 when the editor closes.
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toInt()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const int type = static_cast<QComboBox*>(editor)->currentData().toInt();
        // Opening the editor and leaving the type as it was does not touch the model, so no edit
        // is reported and nothing is written.
        if (index.data(Qt::EditRole).toInt() != type)
            model->setData(index, type, Qt::EditRole);
    }
};

bool Checked(const QListWidgetItem* item) {
    return item->checkState() == Qt::Checked;
}
} // namespace

// Must run before BuildFunctionsList, which looks up one of these actions through FFunctionsMenu,
// a null pointer until it is set here.
void TUsersFrm::BuildFunctionsMenu() {
    // A view does not take ownership of its delegate, so the grid is given as parent to free it.
    ui->UserGroupsDbg->setItemDelegateForColumn(1, new TGroupTypeDelegate(ui->UserGroupsDbg));
    FFunctionsMenu = new QMenu(this);
    FFunctionsMenu->setObjectName(QStringLiteral("NoLangFunctionsMenu"));
    const auto add = [this](const char* name, const QString& text, void (TUsersFrm::*slot)()) {
        QAction* action = FFunctionsMenu->addAction(text);
        // The object name is what BuildFunctionsList searches for; the action is found there
        // because addAction makes it a child of the menu.
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("CheckAllMmi", Tr(QStringLiteral("CheckAll")), &TUsersFrm::CheckAllMmiClick);
    add("UncheckAllMmi", Tr(QStringLiteral("UncheckAll")), &TUsersFrm::UncheckAllMmiClick);
    FFunctionsMenu->addSeparator();
    add("LoadDefaultGroupFunctionsMmi", Tr(QStringLiteral("LoadDefaultGroupFunctions")),
        &TUsersFrm::LoadDefaultGroupFunctionsMmiClick);
    add("SaveAsDefaultGroupFunctionsMmi", Tr(QStringLiteral("SaveAsDefaultGroupFunctions")),
        &TUsersFrm::SaveAsDefaultGroupFunctionsMmiClick);
    connect(ui->FunctionsChk, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // For a scroll area the requested position is in viewport coordinates, so it is the
        // viewport, not the list, that maps it to the screen.
        FFunctionsMenu->popup(ui->FunctionsChk->viewport()->mapToGlobal(p));
    });
}

void TUsersFrm::BuildFunctionsList() {
    // The guard is up because items join the list when constructed, and each later setData or
    // setCheckState is signalled as a change that would otherwise look like the operator's click.
    FGroupsLoading = true;
    ui->FunctionsChk->clear();
    for (int code = 0; code < PermissionCodeCount; ++code) {
        const QString name = ProgramFunctionName(code);
        // Codes without a name get no row, so the row number and the code can differ; CodeRole
        // holds the real code.
        if (name.isEmpty())
            continue;
        auto* item = new QListWidgetItem(name, ui->FunctionsChk);
        item->setData(CodeRole, code);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    FGroupsLoading = false;
    // The default set is the administrator's to keep.
    if (QAction* save =
            FFunctionsMenu->findChild<QAction*>(QStringLiteral("SaveAsDefaultGroupFunctionsMmi")))
        save->setEnabled(OperatorIsAdministrator(FSession.UserId()));
}

// The pointer leads into FUserGroups and is valid until that list is replaced or extended, so it
// must not be used after LoadUserGroups. The record may have no id yet, when a new row has not
// been written.
const TUserGroupRecord* TUsersFrm::CurrentGroup() const {
    return FUserGroupRow >= 0 && FUserGroupRow < FUserGroups.size() ? &FUserGroups[FUserGroupRow]
                                                                    : nullptr;
}

// Gives 0 when no row is current; a new row that is not yet written also has no positive id.
// Callers therefore test for id <= 0 before they store anything.
qint64 TUsersFrm::CurrentUserGroupId() const {
    const TUserGroupRecord* group = CurrentGroup();
    return group ? group->Id : 0;
}

qint64 TUsersFrm::CurrentObjectGroupId() const {
    return FObjectGroupRow >= 0 && FObjectGroupRow < FObjectGroups.size()
               ? FObjectGroups[FObjectGroupRow].Id
               : 0;
}

// The functions the operator may switch for the current group. The empty set, returned for no
// group, an unwritten group or a missing right, makes SetFunctionChecks disable the whole list.
// The group's type takes part too, so the answer can change when the type is edited.
TPermissionSet TUsersFrm::Grantable() const {
    const TUserGroupRecord* group = CurrentGroup();
    if (!group || group->Id <= 0 || !FSession.HasPermission(pcChangeServerConfiguration))
        return 0;
    return GrantableFunctions(FSession.Permissions(), group->Type);
}

// Collects checked items whether enabled or not, so functions the operator cannot switch stay in
// the set that the callers go on to store.
TPermissionSet TUsersFrm::CheckedFunctions() const {
    TPermissionSet set = 0;
    for (int i = 0; i < ui->FunctionsChk->count(); ++i) {
        const QListWidgetItem* item = ui->FunctionsChk->item(i);
        if (Checked(item))
            set |= PermissionBit(item->data(CodeRole).toInt());
    }
    return set;
}

void TUsersFrm::SetFunctionChecks(TPermissionSet functions) {
    // The former guard value is put back, not simply false, because ShowGroupLists calls this in
    // the middle of its own filling, and the rest of that filling must stay muted.
    const bool loading = FGroupsLoading;
    FGroupsLoading = true;
    // Depends on FUserGroupRow, so the current row has to be set before the checks are shown.
    const TPermissionSet grantable = Grantable();
    for (int i = 0; i < ui->FunctionsChk->count(); ++i) {
        QListWidgetItem* item = ui->FunctionsChk->item(i);
        const TPermissionSet bit = PermissionBit(item->data(CodeRole).toInt());
        // An operator grants only functions he holds; a disabled item keeps its check.
        item->setFlags((bit & grantable) ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                                         : Qt::ItemIsUserCheckable);
        item->setCheckState((functions & bit) ? Qt::Checked : Qt::Unchecked);
    }
    FGroupsLoading = loading;
}

// Fills everything that depends on the current user group: the do-not-receive box, the function
// checks and the receive-from list. It reads the database and lets errors pass to the caller. With
// no written group it reads nothing and shows all checks cleared.
void TUsersFrm::ShowGroupLists() {
    const TUserGroupRecord* group = CurrentGroup();
    const qint64 id = group ? group->Id : 0;
    const bool loading = FGroupsLoading;
    FGroupsLoading = true;
    ui->DoNotReceiveChk->setChecked(group && group->DoNotReceive);
    SetFunctionChecks(id > 0 ? FData.GroupFunctions(id) : 0);
    const QSet<qint64> receives = id > 0 ? FData.ReadReceiveFrom(id) : QSet<qint64>();
    const bool can = id > 0 && FSession.HasPermission(pcChangeServerConfiguration);
    const bool administrator = OperatorIsAdministrator(FSession.UserId());
    ui->ReceiveFromChk->clear();
    for (const TObjectGroupRecord& objectGroup : std::as_const(FObjectGroups)) {
        // An object group without an id cannot be referred to by a receive-from row, so it is left
        // out until it has been written.
        if (objectGroup.Id <= 0)
            continue;
        auto* item = new QListWidgetItem(objectGroup.Name, ui->ReceiveFromChk);
        item->setData(IdRole, objectGroup.Id);
        // A disabled item still shows its check, and ReceiveFromChkClickCheck still counts it, so
        // rows the operator may not change survive his saving of the others.
        item->setFlags(
            can && ReceiveFromItemEnabled(objectGroup.Id, administrator, FOwnObjectGroups)
                ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                : Qt::ItemIsUserCheckable);
        item->setCheckState(receives.contains(objectGroup.Id) ? Qt::Checked : Qt::Unchecked);
    }
    FGroupsLoading = loading;
}

// ---------------------------------------------------------------- user groups

void TUsersFrm::LoadUserGroups(qint64 selectId) {
    // Rebuilds the list and the grid together so that row r means the same group in both. While
    // the guard is up, UserGroupsDbgScroll and UserGroupEdited ignore what the rebuilding sets
    // off.
    FGroupsLoading = true;
    FUserGroups = FData.ReadUserGroups();
    FUserGroupsModel->clear();
    FUserGroupsModel->setHorizontalHeaderLabels(
        {Tr(QStringLiteral("GroupName")), Tr(QStringLiteral("GroupType"))});
    // The first row is chosen when selectId is not found. With ids 4, 7 and 9, selectId 7 gives
    // row 1 and selectId 0 gives row 0; an empty list gives -1.
    int select = FUserGroups.isEmpty() ? -1 : 0;
    for (int r = 0; r < FUserGroups.size(); ++r) {
        const TUserGroupRecord& g = FUserGroups.at(r);
        auto* name = new QStandardItem(g.Name);
        name->setData(g.Id, IdRole);
        auto* type = new QStandardItem();
        // Stored as a number under the edit role; TGroupTypeDelegate turns it into text for
        // display.
        type->setData(g.Type, Qt::EditRole);
        FUserGroupsModel->appendRow({name, type});
        if (g.Id == selectId)
            select = r;
    }
    // The rows now come from the database, so an edit that was still pending is gone and its mark
    // must go with it.
    FDirtyUserGroupRow = -1;
    // Set by hand, since the scroll handler returns early under the guard; for the same reason
    // ShowGroupLists is called explicitly at the end.
    FUserGroupRow = select;
    if (select >= 0)
        ui->UserGroupsDbg->setCurrentIndex(FUserGroupsModel->index(select, 0));
    FGroupsLoading = false;
    ui->DeleteBt3->setEnabled(FSession.HasPermission(pcChangeServerConfiguration) && select >= 0);
    ShowGroupLists();
}

void TUsersFrm::UserGroupsDbgScroll(int row) {
    if (FGroupsLoading || row == FUserGroupRow)
        return;
    // A dirty row remains only when its writing was refused or failed, because a successful write
    // reloads the grid and clears the mark.
    if (FDirtyUserGroupRow >= 0 && FDirtyUserGroupRow != row) {
        // The row being edited is written before another becomes current.
        const qint64 target = row >= 0 && row < FUserGroups.size() ? FUserGroups[row].Id : 0;
        // The target was taken as an id, not a row, because posting reloads the list and rows may
        // move. Posting leaves the edited group current, so a second load goes on to the one the
        // operator chose. If the row is refused, the cursor has already been put back on it and
        // the move is dropped.
        if (PostUserGroupRow(FDirtyUserGroupRow) && target > 0)
            LoadUserGroups(target);
        return;
    }
    FUserGroupRow = row;
    try {
        ShowGroupLists();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TUsersFrm::EditAgain(QTableView* grid, int row) {
    // The row stays in editing: current, with its name open for a new try.
    FGroupsLoading = true;
    const QModelIndex index = grid->model()->index(row, 0);
    // Moved under the guard, so the row handlers do not take this for the operator leaving the
    // row. The guard is down again before the editor opens, because what he types next must count
    // as an edit.
    grid->setCurrentIndex(index);
    FGroupsLoading = false;
    grid->setFocus();
    grid->edit(index);
}

void TUsersFrm::UserGroupEdited(int row) {
    if (FGroupsLoading)
        return;
    // Marked before the attempt: if the row is refused the mark stays, and UserGroupsDbgScroll
    // tries again when the operator moves away. Success clears it through LoadUserGroups.
    FDirtyUserGroupRow = row;
    PostUserGroupRow(row);
}

// True means the row is settled: written, cancelled or not there at all. False means it is still
// being edited, with the operator already told why and the name open again; callers must then
// leave the current row alone.
bool TUsersFrm::PostUserGroupRow(int row) {
    if (row < 0 || row >= FUserGroups.size() || row >= FUserGroupsModel->rowCount())
        return true;
    // The checks work on a copy, so FUserGroups keeps the values last read until the reload after
    // a successful write.
    TUserGroupRecord group = FUserGroups.at(row);
    group.Name = FUserGroupsModel->item(row, 0)->text();
    group.Type = FUserGroupsModel->item(row, 1)->data(Qt::EditRole).toInt() == ugtTechnician
                     ? ugtTechnician
                     : ugtOperator;
    try {
        // For a row that was never written the reload also removes it from the grid, since the
        // database does not know it.
        if (group.Name.isEmpty()) {
            // An emptied name cancels the edit.
            LoadUserGroups(group.Id);
            return true;
        }
        // A name of exactly UserGroupNameLength characters still passes; the message shows the
        // limit in place of %d.
        if (group.Name.size() > UserGroupNameLength) {
            ShowMessageBox(FSession.Boxes(),
                           Tr(QStringLiteral("TextTooLong"))
                               .replace(QLatin1String("%d"), QString::number(UserGroupNameLength)),
                           QString(), miError, this, mbOk);
            EditAgain(ui->UserGroupsDbg, row);
            return false;
        }
        if (FData.UserGroupNameTaken(group.Name, group.Id)) {
            ShowMessageBox(FSession.Boxes(), Tr(QStringLiteral("alreadyExists")), QString(),
                           miError, this, mbOk);
            EditAgain(ui->UserGroupsDbg, row);
            return false;
        }
        // The id decides between changing and adding. The id of an added group is kept so that the
        // reload can find its row.
        if (group.Id > 0)
            FData.UpdateUserGroup(group);
        else
            group.Id = FData.InsertUserGroup(group.Name, group.Type);
    } catch (const std::exception& e) {
        ShowError(e);
        EditAgain(ui->UserGroupsDbg, row);
        return false;
    }
    // Reached only after the write succeeded. The rereading has its own try block, so a failure
    // there is shown but does not report the stored row as refused.
    NotifyServer();
    try {
        LoadUserGroups(group.Id);
        RefreshUsersTab();
    } catch (const std::exception& e) {
        ShowError(e);
    }
    return true;
}

void TUsersFrm::NewBt3Click() {
    FGroupsLoading = true;
    TUserGroupRecord group;
    group.Name = Tr(QStringLiteral("New group"));
    // The record goes into the list and the row into the grid, because PostUserGroupRow reads both
    // by the same row number and ignores a row missing from either.
    FUserGroups.append(group);
    auto* type = new QStandardItem();
    type->setData(int(ugtOperator), Qt::EditRole);
    FUserGroupsModel->appendRow({new QStandardItem(group.Name), type});
    const int row = FUserGroupsModel->rowCount() - 1;
    ui->UserGroupsDbg->setCurrentIndex(FUserGroupsModel->index(row, 0));
    FUserGroupRow = row;
    FGroupsLoading = false;
    FDirtyUserGroupRow = row;
    // The group is written at once under its default name, through the same checks as a typed one.
    // If that name is already taken, the row stays in editing for another name.
    if (!PostUserGroupRow(row))
        return;
    // The new group: in editing, with no function checked.
    SetFunctionChecks(0);
    // FUserGroupRow is used instead of row, because the reload inside the posting may have put the
    // new group elsewhere in the list.
    EditAgain(ui->UserGroupsDbg, FUserGroupRow);
}

void TUsersFrm::DeleteBt3Click() {
    const TUserGroupRecord* group = CurrentGroup();
    if (!group)
        return;
    try {
        // A row not yet written has nothing to delete in the database; reading the groups again
        // drops it from the grid.
        if (group->Id <= 0) {
            LoadUserGroups(0);
            return;
        }
        // A group that still has members is not deleted. With 3 members the message shows 3 in
        // place of %d, and the method ends without writing.
        const int members = FData.UserGroupMemberCount(group->Id);
        if (members > 0) {
            ShowMessageBox(FSession.Boxes(),
                           Tr(QStringLiteral("cannotDeleteGroup"))
                               .replace(QLatin1String("%d"), QString::number(members)),
                           Tr(QStringLiteral("Confirm")), miNone, this, mbOk);
            return;
        }
        FData.DeleteUserGroup(group->Id);
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    NotifyServer();
    try {
        // Id 0 matches no written group, so the first remaining one becomes current.
        LoadUserGroups(0);
        RefreshUsersTab();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TUsersFrm::DoNotReceiveChkClick(bool checked) {
    if (FGroupsLoading || FUserGroupRow < 0 || FUserGroupRow >= FUserGroups.size() ||
        FUserGroups[FUserGroupRow].Id <= 0)
        return;
    // The whole record is updated, so name and type are taken from the list as last read. A name
    // still being typed in the grid is not written along with this box.
    TUserGroupRecord group = FUserGroups[FUserGroupRow];
    group.DoNotReceive = checked;
    try {
        FData.UpdateUserGroup(group);
    } catch (const std::exception& e) {
        ShowError(e);
        // Nothing was stored, so the box goes back to its former state, which the record in
        // FUserGroups still has.
        ui->DoNotReceiveChk->setChecked(!checked);
        return;
    }
    // The list is changed only after the write succeeded, which keeps it equal to the database
    // without a reload.
    FUserGroups[FUserGroupRow].DoNotReceive = checked;
    NotifyServer();
}

// ---------------------------------------------------------------- functions

void TUsersFrm::StoreFunctions(TPermissionSet functions) {
    // Every change to the current group's functions ends here, from a single click as well as from
    // the menu. The id is taken once, so the save and the rereading concern the same group.
    const qint64 id = CurrentUserGroupId();
    if (id <= 0)
        return;
    try {
        FData.SaveGroupFunctions(id, functions);
        // Skipped when the save throws, so the server is told only about functions that were
        // really stored.
        NotifyServer();
    } catch (const std::exception& e) {
        ShowError(e);
    }
    // The checks show what the database holds, whatever happened.
    try {
        SetFunctionChecks(FData.GroupFunctions(id));
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TUsersFrm::FunctionsChkClickCheck(QListWidgetItem* item) {
    if (FGroupsLoading || !item)
        return;
    const int code = item->data(CodeRole).toInt();
    const TPermissionSet grantable = Grantable();
    // The item already shows its new state here, so flipping the clicked bit gives the set before
    // the click. With codes 2 and 5 checked and 7 just ticked, this holds 2, 5 and 7, and before
    // holds 2 and 5.
    const TPermissionSet wanted = CheckedFunctions();
    // The set as the rule allows it: a code the operator may not grant keeps its old state.
    const TPermissionSet before = wanted ^ PermissionBit(code);
    StoreFunctions(ToggleFunction(before, code, Checked(item), grantable));
}

void TUsersFrm::CheckAllMmiClick() {
    // The present checks and the grantable set go in together, and the result takes the same
    // store-and-reread path as a single click.
    StoreFunctions(CheckAllFunctions(CheckedFunctions(), Grantable()));
}

void TUsersFrm::UncheckAllMmiClick() {
    StoreFunctions(UncheckAllFunctions(CheckedFunctions(), Grantable()));
}

void TUsersFrm::LoadDefaultGroupFunctionsMmiClick() {
    if (CurrentUserGroupId() <= 0)
        return;
    TPermissionSet defaults = 0;
    try {
        // The default set is kept under the id DefaultGroupFunctions and read like that of any
        // group. If reading fails, the current group keeps its functions; going on with an empty
        // set would pass for an empty default.
        defaults = FData.GroupFunctions(DefaultGroupFunctions);
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    // The defaults are combined with the present checks and the grantable set, not stored as they
    // are, so the operator's own rights count here too.
    StoreFunctions(LoadDefaultFunctions(CheckedFunctions(), defaults, Grantable()));
}

void TUsersFrm::SaveAsDefaultGroupFunctionsMmiClick() {
    // The question stands last, so it is asked only when the operator is the administrator and a
    // written group is current.
    if (!OperatorIsAdministrator(FSession.UserId()) || CurrentUserGroupId() <= 0 ||
        !Ask(Tr(QStringLiteral("Issaugoti kaip pagrindines grupes funkcijas?"))))
        return;
    try {
        // Stores the checks as shown, the disabled ones included. The current group itself does
        // not change, so its list is not read again.
        FData.SaveGroupFunctions(DefaultGroupFunctions, CheckedFunctions());
        NotifyServer();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

// ---------------------------------------------------------------- receive-from rows

void TUsersFrm::ReceiveFromChkClickCheck(QListWidgetItem* item) {
    if (FGroupsLoading || !item)
        return;
    const qint64 id = CurrentUserGroupId();
    if (id <= 0)
        return;
    // The complete set is saved, not just the clicked row. If groups 3 and 8 were checked and 5 is
    // now ticked, 3, 5 and 8 are passed on.
    QSet<qint64> checked;
    for (int i = 0; i < ui->ReceiveFromChk->count(); ++i) {
        const QListWidgetItem* it = ui->ReceiveFromChk->item(i);
        if (Checked(it))
            checked.insert(it->data(IdRole).toLongLong());
    }
    try {
        FData.SaveReceiveFrom(id, checked);
        NotifyServer();
    } catch (const std::exception& e) {
        ShowError(e);
    }
    try {
        // Read again after success and failure alike, so a check that could not be stored falls
        // back to what the database holds.
        ShowGroupLists();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

// ---------------------------------------------------------------- object groups

void TUsersFrm::LoadObjectGroups(qint64 selectId) {
    // Works like LoadUserGroups, with the same guard and the same fallback to the first row, or -1
    // for an empty list.
    FGroupsLoading = true;
    FObjectGroups = FData.ReadObjectGroups();
    FObjectGroupsModel->clear();
    FObjectGroupsModel->setHorizontalHeaderLabels({Tr(QStringLiteral("GroupName"))});
    int select = FObjectGroups.isEmpty() ? -1 : 0;
    for (int r = 0; r < FObjectGroups.size(); ++r) {
        auto* name = new QStandardItem(FObjectGroups.at(r).Name);
        name->setData(FObjectGroups.at(r).Id, IdRole);
        FObjectGroupsModel->appendRow(name);
        if (FObjectGroups.at(r).Id == selectId)
            select = r;
    }
    FDirtyObjectGroupRow = -1;
    // Set directly because the guard mutes the row handling, and DeleteBt2Click relies on this row
    // to find its group.
    FObjectGroupRow = select;
    if (select >= 0)
        ui->ObjectGroupsDbg->setCurrentIndex(FObjectGroupsModel->index(select, 0));
    FGroupsLoading = false;
    ui->DeleteBt2->setEnabled(FSession.HasPermission(pcChangeServerConfiguration) && select >= 0);
    // The receive-from list follows the object groups.
    ShowGroupLists();
}

void TUsersFrm::ObjectGroupEdited(int row) {
    if (FGroupsLoading)
        return;
    // Marked before posting, so a refused name stays marked as pending; a successful reload clears
    // it.
    FDirtyObjectGroupRow = row;
    PostObjectGroupRow(row);
}

// Follows PostUserGroupRow, with the same meaning of the result: false leaves the row open in
// editing, true means there is nothing left to write.
bool TUsersFrm::PostObjectGroupRow(int row) {
    if (row < 0 || row >= FObjectGroups.size() || row >= FObjectGroupsModel->rowCount())
        return true;
    TObjectGroupRecord group = FObjectGroups.at(row);
    group.Name = FObjectGroupsModel->item(row, 0)->text();
    try {
        if (group.Name.isEmpty()) {
            // An emptied name cancels the edit: the old name comes back, or the row disappears if
            // it was never written.
            LoadObjectGroups(group.Id);
            return true;
        }
        if (group.Name.size() > ObjectGroupNameLength) {
            ShowMessageBox(
                FSession.Boxes(),
                Tr(QStringLiteral("TextTooLong"))
                    .replace(QLatin1String("%d"), QString::number(ObjectGroupNameLength)),
                QString(), miError, this, mbOk);
            EditAgain(ui->ObjectGroupsDbg, row);
            return false;
        }
        if (FData.ObjectGroupNameTaken(group.Name, group.Id)) {
            ShowMessageBox(FSession.Boxes(), Tr(QStringLiteral("alreadyExists")), QString(),
                           miError, this, mbOk);
            EditAgain(ui->ObjectGroupsDbg, row);
            return false;
        }
        if (group.Id > 0) {
            FData.UpdateObjectGroup(group);
        } else {
            group.Id = FData.InsertObjectGroup(group.Name);
            // Read before LoadObjectGroups below, whose refill of the receive-from list uses this
            // set to decide which items are enabled; with the old set the new group would be
            // judged by outdated rows.
            FOwnObjectGroups = FData.ReadOwnReceiveFrom();
        }
    } catch (const std::exception& e) {
        ShowError(e);
        EditAgain(ui->ObjectGroupsDbg, row);
        return false;
    }
    NotifyServer();
    try {
        LoadObjectGroups(group.Id);
    } catch (const std::exception& e) {
        ShowError(e);
    }
    return true;
}

void TUsersFrm::NewBt2Click() {
    FGroupsLoading = true;
    TObjectGroupRecord group;
    group.Name = Tr(QStringLiteral("New group"));
    // List and grid grow together, as in NewBt3Click, so that the posting finds the same row in
    // both.
    FObjectGroups.append(group);
    FObjectGroupsModel->appendRow(new QStandardItem(group.Name));
    const int row = FObjectGroupsModel->rowCount() - 1;
    ui->ObjectGroupsDbg->setCurrentIndex(FObjectGroupsModel->index(row, 0));
    FObjectGroupRow = row;
    FGroupsLoading = false;
    FDirtyObjectGroupRow = row;
    // Posting reloads the grid, so the new group is opened for naming at FObjectGroupRow, where
    // the reload found it. After a refusal the posting has already reopened the row.
    if (PostObjectGroupRow(row))
        EditAgain(ui->ObjectGroupsDbg, FObjectGroupRow);
}

void TUsersFrm::DeleteBt2Click() {
    if (FObjectGroupRow < 0 || FObjectGroupRow >= FObjectGroups.size())
        return;
    // The id is copied, because the loads below replace FObjectGroups and the row could then mean
    // another group.
    const qint64 id = FObjectGroups[FObjectGroupRow].Id;
    try {
        if (id <= 0) {
            LoadObjectGroups(0);
            return;
        }
        // The group's objects go to no group: every user group will see them.
        const int objects = FData.ObjectGroupObjectCount(id);
        // Unlike a user group with members, an object group that still has objects can be deleted;
        // the operator is shown their number and has to agree first.
        if (!Ask(
                Tr(QStringLiteral("Ar tikrai norite istrinti sia grupe? Grupei priklauso objektu:"))
                    .replace(QLatin1String("%d"), QString::number(objects))))
            return;
        FData.DeleteObjectGroup(id);
        // Deleting changes which receive-from rows exist, so the operator's own set is refreshed
        // before LoadObjectGroups redraws the list that depends on it.
        FOwnObjectGroups = FData.ReadOwnReceiveFrom();
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    // The delete is already done here, so a failure while reading the lists again is only shown
    // and the server has still been told.
    NotifyServer();
    try {
        LoadObjectGroups(0);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}
