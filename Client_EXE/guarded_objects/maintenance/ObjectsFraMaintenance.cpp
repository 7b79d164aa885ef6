// The objects tab's maintenance commands: a new object, deleting an object, the subgroup tabs'
// popup (renumber, make main, add, delete) and the card's copy. Every command writes its rows in
// one transaction and tells the server only after it is committed.
#include "ObjectsFra.h"
#include "ui_ObjectFra.h"

#include "ObjectServer.h"
#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "NewObjectNrFrm.h"
#include "ObjectCopyFrm.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectMaintenance.h"
#include "ObjectPermissions.h"
#include "ProgramLog.h"
#include "Session.h"
#include "SubgroupFrm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

// Meant to run once, after the tab bar and the card exist: a second run would make another menu
// and connect the signals again.
void TObjectsFra::BuildMaintenance() {
    // A dialog the owner handed no runner for runs its modal loop.
    if (!FDialogs.NewObjectNumber)
        FDialogs.NewObjectNumber = &ModalDialogRunner<TNewObjectNrFrm>();
    if (!FDialogs.Subgroup)
        FDialogs.Subgroup = &ModalDialogRunner<TSubgroupFrm>();
    if (!FDialogs.ObjectCopy)
        FDialogs.ObjectCopy = &ModalDialogRunner<TObjectCopyFrm>();
    SubgroupsPopupMenu = new QMenu(this);
    SubgroupsPopupMenu->setObjectName(QStringLiteral("SubgroupsPopupMenu"));
    // A popup has no caption of its own; its items are translated.
    SubgroupsPopupMenu->setProperty("noLang", true);
    // The action's object name less its last three characters is its text and translation key:
    // "AddNewSubgroupPmi" gives "AddNewSubgroup".
    const auto item = [this](const char* name, void (TObjectsFra::*handler)()) {
        auto* action = new QAction(QLatin1String(name).chopped(3), SubgroupsPopupMenu);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        SubgroupsPopupMenu->addAction(action);
        return action;
    };
    ChangeSubgroupNrPmi = item("ChangeSubgroupNrPmi", &TObjectsFra::ChangeSubgroupNrPmiClick);
    SetAsDefaultSubgroupPmi =
        item("SetAsDefaultSubgroupPmi", &TObjectsFra::SetAsDefaultSubgroupPmiClick);
    SubgroupsPopupMenu->addSeparator();
    AddNewSubgroupPmi = item("AddNewSubgroupPmi", &TObjectsFra::AddNewSubgroupPmiClick);
    DeleteSubgroupPmi = item("DeleteSubgroupPmi", &TObjectsFra::DeleteSubgroupPmiClick);
    // With this policy Qt emits customContextMenuRequested instead of opening a menu itself.
    GroupsTabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GroupsTabBar, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The texts are set at each opening, so they follow the current language. The key comes
        // from the object name because the text has already been replaced by a translation.
        for (QAction* action : SubgroupsPopupMenu->actions())
            if (!action->isSeparator())
                action->setText(Tr(action->objectName().chopped(3)));
        // Must come before exec, which blocks until the menu closes: this is where the items are
        // enabled or disabled for the row on the card.
        SubgroupsPopupMenuPopup();
        SubgroupsPopupMenu->exec(GroupsTabBar->mapToGlobal(at));
    });
    connect(ObjectFra1->Form()->CopyBtn, &QPushButton::clicked, this,
            &TObjectsFra::ObjectFra1CopyBtnClick);
}

// The subgroup numbers in use, handed to the dialog that asks for a number. Empty when the
// subgroups are not open.
QList<int> TObjectsFra::TabSubgroups() const {
    QList<int> numbers;
    if (FSubgroupsOpen)
        for (int row = 0; row < FSubgroups.rowCount(); ++row)
            numbers << FSubgroups.value(row, QStringLiteral("groupnr")).toInt();
    return numbers;
}

// Shared end of a failed command: logs the error and shows it to the operator. The result is false
// in every case; the callers return by themselves.
bool TObjectsFra::MaintenanceFailed(const char* what, const std::exception& e) {
    // Nothing was written and nothing sent: the station is as it was.
    ProgramLog(QStringLiteral("[OBJECTS] [%1] Failed: ").arg(QLatin1String(what)) +
               QString::fromUtf8(e.what()));
    ShowPlainMessage(FSession.Boxes(), Tr(QStringLiteral("ObjectMaintenanceFailed")) +
                                           QStringLiteral("\n") + QString::fromUtf8(e.what()));
    return false;
}

// Searches by filling in the filter form and pressing its find button, so the search takes the
// same path as the operator's own.
void TObjectsFra::FindNumber(const QString& receiverNr, const QString& lineNr, qint64 objectId) {
    TObjectFilterFrm* filter = ObjectFilterFrm1;
    const auto edit = [filter](const char* name) {
        return filter->findChild<QLineEdit*>(QLatin1String(name));
    };
    // Criteria left from an earlier search would narrow this one and could hide the object.
    filter->ClearCriteria();
    if (QLineEdit* receiver = edit("ReceiverNrEdt"))
        receiver->setText(UnderscoresToQuestionMarks(receiverNr));
    if (QLineEdit* line = edit("LineNrEdt"))
        line->setText(UnderscoresToQuestionMarks(lineNr));
    // The filter takes the object number as upper-case hexadecimal: 300 is entered as 12C.
    if (QLineEdit* object = edit("ObjectIDEdt"))
        object->setText(QString::number(objectId, 16).toUpper());
    if (auto* find = filter->findChild<QPushButton*>(QStringLiteral("findBtn")))
        find->click();
}

// Opens the card on a new row and saves it at once. Empty subgroup and mainSubId mean a new
// object; AddNewSubgroupPmiClick passes both. Nothing is returned about the save, so the callers
// ask CardEditing() afterwards: still editing means the row was not saved.
void TObjectsFra::ShowNewRow(const QString& receiverNr, const QString& lineNr,
                             const QString& objectId, const QString& subgroup,
                             const QString& mainSubId) {
    ShowCard(true);
    PageControl1->show();
    if (!ObjectFra1->ShowObjectFrm(QString(), false, receiverNr, lineNr, objectId, subgroup,
                                   mainSubId))
        return;
    ObjectFra1->SetStates(false);
    // The new row is saved at once: it tells the server, and the list shows it.
    ObjectFra1->ApplyBtnClick();
}

// ---------------------------------------------------------------- new and delete

void TObjectsFra::ObjectFilterFrm1newBtnClick() {
    ProgramLog(QStringLiteral("[OBJECTS] [NEW] Button clicked."));
    // A card being edited blocks the command, since the new row would take its place.
    if (!FSession.HasPermission(opChangeObjectsSettings) || CardEditing())
        return;
    QString receiverNr, lineNr, objectId;
    if (!ShowNewObjectNumberDialog(*FDialogs.NewObjectNumber, receiverNr, lineNr, objectId, FDb,
                                   FSession.Boxes(), this)) {
        ProgramLog(
            QStringLiteral("[OBJECTS] [NEW] User cancelled out from new object creation window."));
        return;
    }
    // Cleared so that the code below can tell whether the save made an object current; the
    // previous one would look like a success.
    CurrentObject.reset();
    ShowNewRow(receiverNr, lineNr, objectId, QString(), QString());
    if (CardEditing())
        return; // not saved: the new row waits on the card for Apply or Cancel
    if (ObjectFilterFrm1->IsListOpen() && !CurrentObject) {
        ProgramLog(QStringLiteral("[OBJECTS] [NEW] object creation completed."));
        return;
    }
    // True only when the list is open and the new object was found in it. With the list closed, or
    // the object outside the present filter, the number is searched for instead.
    const bool listed = ObjectFilterFrm1->IsListOpen() && CurrentObject &&
                        ObjectFilterFrm1->LocateObject(CurrentObject->Id);
    if (!listed) {
        PendingObject.reset();
        FindNumber(receiverNr, lineNr, objectId.toLongLong());
    }
    QTableView* grid = ObjectFilterFrm1->Grid();
    grid->scrollTo(grid->currentIndex());
    if (GroupsTabControl->isVisible())
        ObjectStatusTimer.start();
    ProgramLog(QStringLiteral("[OBJECTS] [NEW] object creation completed."));
}

// Handles the list's delete button. A main row is deleted here with its subgroups after a
// question; any other row goes to DeleteSubgroupPmiClick, which asks its own question.
void TObjectsFra::ObjectFilterFrm1deleteBtnClick() {
    ProgramLog(QStringLiteral("[OBJECTS] [DELETE] Button clicked."));
    if (CardEditing() || !FDb)
        return;
    if (ListEmpty() || !ObjectFilterFrm1->SelectedObject) {
        ProgramLog(QStringLiteral("[OBJECTS] [DELETE] List is empty."));
        return;
    }
    // With an object from outside the list on the card, the list's object is not the one
    // the operator sees: nothing is deleted.
    if (!CustomObjectPnl->isHidden() && FCustomShown == 1) {
        ProgramLog(QStringLiteral("[OBJECTS] [DELETE] A custom object is shown; nothing is "
                                  "deleted."));
        return;
    }
    // Taken as a copy, because the list's selection changes once the row is removed.
    const TSelectedObject selected = *ObjectFilterFrm1->SelectedObject;
    // In a selection a main row has its own id as MainSubId, whereas in the database its MainSubId
    // is NULL. Id 50 with MainSubId 50 is the object; id 51 with MainSubId 50 is one of its
    // subgroups.
    if (selected.Id != selected.MainSubId) {
        DeleteSubgroupPmiClick();
        return;
    }
    if (ShowMessageBox(FSession.Boxes(),
                       Tr(QStringLiteral("Ar tikrai norite ištrinti šį objekta?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes) {
        ProgramLog(
            QStringLiteral("[OBJECTS] [DELETE] User cancelled out from object deletion window."));
        return;
    }
    const qint64 id = selected.Id;
    const qint64 group = selected.GroupId;
    try {
        ObjectMaintenance::DeleteObject(*FDb, id, UserId());
    } catch (const std::exception& e) {
        MaintenanceFailed("DELETE", e);
        return;
    }
    // Reached only after DeleteObject has returned without an error; a failure leaves both the
    // list and the server untouched.
    ObjectFilterFrm1->DeleteCurrentObject();
    if (IObjectServer* server = FServer) {
        server->SendObjectNotice(QStringLiteral("RemoveObjectAndSubgroups_"), id);
        server->SendObjectEdited(id, group, QStringLiteral("DeletedYes"));
    }
    ObjectFilterFrm1->NewButton()->setEnabled(FSession.HasPermission(opChangeObjectsSettings));
    if (ListEmpty())
        RefreshObjectList();
    ProgramLog(QStringLiteral("[OBJECTS] [DELETE] Deletion completed."));
}

// ---------------------------------------------------------------- the subgroup popup

void TObjectsFra::SubgroupsPopupMenuPopup() {
    // Decides from the card's row, not from the tab under the mouse. An empty or unsaved row, or a
    // card in edit mode, leaves all four commands disabled.
    const TObjectRow& row = ObjectFra1->Session().Row();
    const bool shown = !row.IsEmpty() && !row.IsNew();
    const bool editing = CardEditing();
    const bool main = row.Text(QStringLiteral("mainsubgroup")) == QLatin1String("Yes");
    // The main subgroup can be neither deleted alone nor made main again, so these two commands
    // need a row that is not main.
    DeleteSubgroupPmi->setEnabled(shown && !main && !editing);
    SetAsDefaultSubgroupPmi->setEnabled(shown && !main && !editing);
    AddNewSubgroupPmi->setEnabled(shown && !editing);
    ChangeSubgroupNrPmi->setEnabled(shown && !editing);
    // Another operator's lock counts here whether or not he is connected.
    bool refused = !FSession.HasPermission(opChangeObjectsSettings) || !FDb;
    // The lock is queried at each opening of the menu, and only when the permission and the
    // connection would allow the commands.
    if (!refused && shown)
        refused = ObjectMaintenance::LockedByOther(
            *FDb, row.Value(QStringLiteral("relationid")).toLongLong(), UserId());
    if (refused)
        for (QAction* action :
             {DeleteSubgroupPmi, SetAsDefaultSubgroupPmi, AddNewSubgroupPmi, ChangeSubgroupNrPmi})
            action->setEnabled(false);
}

// Gives the row on the card a new subgroup number. The dialog receives the numbers in use and the
// present one, and hands the chosen number back in `subgroup`; cancelling leaves everything as it
// was.
void TObjectsFra::ChangeSubgroupNrPmiClick() {
    if (!CurrentObject || !FDb || CardEditing())
        return;
    const TObjectRow& row = ObjectFra1->Session().Row();
    const qint64 id = row.Id();
    QString subgroup = row.Value(QStringLiteral("subgroup")).toString();
    if (!ShowSubgroupDialog(*FDialogs.Subgroup, TabSubgroups(),
                            row.Text(QStringLiteral("receivernr")),
                            row.Text(QStringLiteral("linenr")),
                            row.Text(QStringLiteral("objectid")), subgroup, FSession.Boxes(), this))
        return;
    try {
        ObjectMaintenance::RenumberSubgroup(*FDb, id, subgroup.toInt(), UserId());
    } catch (const std::exception& e) {
        MaintenanceFailed("RENUMBER", e);
        return;
    }
    // The object is first taken off the server and then loaded again, so that it comes back with
    // the new number.
    if (IObjectServer* server = FServer) {
        server->SendObjectNotice(QStringLiteral("RemoveObjectFromTestControl_"), id);
        server->SendObjectNotice(QStringLiteral("RemoveObject_"), id);
        server->SendObjectNotice(QStringLiteral("ReloadObject_"), id);
        server->SendObjectNotice(QStringLiteral("ReloadObjectInformation_"), id);
    }
    // The selection to return to: the same object under its new number. It has to be set before
    // ShowAgainAfter, which loads the view again.
    TSelectedObject pending = *CurrentObject;
    pending.Subgroup = subgroup.toInt();
    pending.State = 1;
    PendingObject = pending;
    // The list is read again only if it is open and can contain this row, that is, for a main row
    // or with subgroups listed. Otherwise the tabs and the card are reloaded.
    ShowAgainAfter("RENUMBER", (CurrentObject->Id == CurrentObject->MainSubId ||
                                ObjectFilterFrm1->SubgroupsChecked()) &&
                                   ObjectFilterFrm1->IsListOpen());
}

// Makes the row on the card the main subgroup of its object. A row that is main already is left
// alone, so no write and no notices follow.
void TObjectsFra::SetAsDefaultSubgroupPmiClick() {
    if (!CurrentObject || !FDb || CardEditing())
        return;
    const TObjectRow& row = ObjectFra1->Session().Row();
    const qint64 id = row.Id();
    if (row.Text(QStringLiteral("mainsubgroup")) == QLatin1String("Yes"))
        return;
    // The ids behind the tabs. The change touches the sibling rows as well as the chosen one, so a
    // reload notice is sent for each of them below.
    QList<qint64> tabRows;
    for (int i = 0; i < GroupsTabBar->count(); ++i)
        tabRows << GroupsTabBar->tabData(i).toLongLong();
    try {
        ObjectMaintenance::SetMainSubgroup(
            *FDb, id, row.Value(QStringLiteral("subgroup")).toInt(),
            row.Text(QStringLiteral("receivernr")), row.Text(QStringLiteral("linenr")),
            row.Value(QStringLiteral("objectid")).toLongLong(), UserId());
    } catch (const std::exception& e) {
        MaintenanceFailed("MAIN SUBGROUP", e);
        return;
    }
    TSelectedObject pending = *CurrentObject;
    // Equal ids mark the main row in a selection, so the pending object is already described as
    // main.
    pending.MainSubId = pending.Id;
    // The group goes to the server with the edit notice, so a missing one is taken from the card's
    // row.
    if (pending.GroupId == 0)
        pending.GroupId = row.Value(QStringLiteral("groupid")).toInt();
    PendingObject = pending;
    if (IObjectServer* server = FServer) {
        server->SendObjectNotice(QStringLiteral("RemoveObjectFromTestControl_"), id);
        server->SendObjectNotice(QStringLiteral("RemoveObjectAndSubgroups_"), id);
        server->SendObjectNotice(QStringLiteral("ReloadObjectAndSubgroups_"), id);
        for (qint64 tabRow : std::as_const(tabRows))
            server->SendObjectNotice(QStringLiteral("ReloadObjectInformation_"), tabRow);
        server->SendObjectEdited(id, pending.GroupId, QStringLiteral("DeletedYes"));
    }
    // An open list is read again whether or not it shows subgroups, because the row that stands
    // for the object has changed.
    ShowAgainAfter("MAIN SUBGROUP", ObjectFilterFrm1->IsListOpen());
}

void TObjectsFra::AddNewSubgroupPmiClick() {
    if (!GroupsTabControl->isVisible() || !FDb || CardEditing())
        return;
    // A copy, not a reference: ShowNewRow puts the new row on the card, and the old row's numbers
    // are still needed for the search afterwards.
    const TObjectRow row = ObjectFra1->Session().Row();
    if (row.IsEmpty() || row.IsNew())
        return;
    QString subgroup;
    if (!ShowSubgroupDialog(*FDialogs.Subgroup, TabSubgroups(),
                            row.Text(QStringLiteral("receivernr")),
                            row.Text(QStringLiteral("linenr")),
                            row.Text(QStringLiteral("objectid")), subgroup, FSession.Boxes(), this))
        return;
    // New subgroups hang on the main row, whichever tab is open. From main row 50, whose MainSubId
    // is NULL, the parent is 50; from subgroup 51 with MainSubId 50 it is 50 as well.
    const qint64 mainId = row.IsNull(QStringLiteral("MainSubId"))
                              ? row.Id()
                              : row.Value(QStringLiteral("MainSubId")).toLongLong();
    ShowNewRow(row.Text(QStringLiteral("receivernr")), row.Text(QStringLiteral("linenr")),
               row.Text(QStringLiteral("objectid")), subgroup, QString::number(mainId));
    if (CardEditing())
        return; // not saved: the new row waits on the card
    const int chosen = subgroup.toInt();
    if (ObjectFilterFrm1->IsListOpen() && ObjectFilterFrm1->SubgroupsChecked() && CurrentObject) {
        // If the present list lacks the row, the object's number is searched for, with the object
        // pending as the selection, and then located in the new list.
        if (!ObjectFilterFrm1->LocateObject(CurrentObject->Id)) {
            PendingObject = *CurrentObject;
            FindNumber(row.Text(QStringLiteral("receivernr")), row.Text(QStringLiteral("linenr")),
                       row.Value(QStringLiteral("objectid")).toLongLong());
            ObjectFilterFrm1->LocateObject(CurrentObject->Id);
        }
    } else if (FCustomObject && CurrentObject) {
        // For an object shown from outside the list, the selection is put together by hand: the id
        // comes from the row now on the card and the number from the dialog.
        TSelectedObject pending = *CurrentObject;
        pending.Id = int(ObjectFra1->Session().Row().Id());
        // A MainSubId of 0 means no parent is recorded, so the object that was current serves as
        // the parent.
        if (CurrentObject->MainSubId == 0)
            pending.MainSubId = CurrentObject->Id;
        pending.Subgroup = chosen;
        PendingObject = pending;
        // The pending object has to become the selection first, since the tabs and the card are
        // loaded after it.
        SyncSelection();
        LoadSubgroupTabs();
        LoadSelectedObject();
    }
}

// Deletes the row on the card, not the list's selection. The menu disables this for a main
// subgroup, and if one gets here through the list's button, DeleteSubgroup throws and nothing is
// deleted.
void TObjectsFra::DeleteSubgroupPmiClick() {
    if (!FDb || CardEditing())
        return;
    const TObjectRow& row = ObjectFra1->Session().Row();
    if (row.IsEmpty() || row.IsNew())
        return;
    if (ShowMessageBox(FSession.Boxes(),
                       Tr(QStringLiteral("Ar tikrai norite ištrinti šį objekta?")),
                       Tr(QStringLiteral("Delete?")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    const qint64 id = row.Id();
    // The tab shown next: the one before, or the one after when the first goes.
    const int index = GroupsTabBar->currentIndex();
    // With three tabs, index 2 gives 1 and index 0 gives 1. A single tab has no neighbour, so
    // `next` stays at 0, the tab itself.
    int next = index > 0 ? index - 1 : 0;
    if (next == index && index + 1 < GroupsTabBar->count())
        next = index + 1;
    // Caption and id are read now, before the tabs are loaded again without the deleted row.
    const QString nextCaption = GroupsTabBar->tabText(next);
    const int nextId = GroupsTabBar->tabData(next).toInt();
    try {
        ObjectMaintenance::DeleteSubgroup(*FDb, id, UserId());
    } catch (const std::exception& e) {
        MaintenanceFailed("DELETE SUBGROUP", e);
        return;
    }
    if (IObjectServer* server = FServer)
        server->SendObjectNotice(QStringLiteral("RemoveObject_"), id);
    ObjectFilterFrm1->NewButton()->setEnabled(FSession.HasPermission(opChangeObjectsSettings));
    // True when the list itself shows subgroups; then reading it again is enough, and no selection
    // has to be prepared.
    const bool listShows = ObjectFilterFrm1->SubgroupsChecked() && ObjectFilterFrm1->IsListOpen();
    if (!listShows && !CurrentObject)
        return;
    if (!listShows) {
        TSelectedObject pending = *CurrentObject;
        // Tab captions are hexadecimal: "A" is subgroup 10. A caption that is no number gives 0.
        pending.Subgroup = nextCaption.toInt(nullptr, 16);
        pending.Id = nextId;
        PendingObject = pending;
    }
    ShowAgainAfter("DELETE SUBGROUP", listShows);
}

// Runs after the command has been committed. A failure to show the result is therefore logged and
// not reported as a failed command, which would suggest that nothing was written.
void TObjectsFra::ShowAgainAfter(const char* what, bool readList) {
    try {
        if (readList) {
            RefreshObjectList();
        } else {
            // The selection is settled first, then its tabs are loaded, and the card last.
            SyncSelection();
            LoadSubgroupTabs();
            LoadSelectedObject();
        }
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[OBJECTS] [%1] The list was not shown again: ")
                       .arg(QLatin1String(what)) +
                   QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- the card's copy

void TObjectsFra::ObjectFra1CopyBtnClick() {
    TObjectFra* card = ObjectFra1;
    // A copy, because the card is loaded again after the dialog while the row as it was before is
    // still consulted.
    const TObjectRow row = card->Session().Row();
    if (!FDb || card->EditMode() || row.IsEmpty() || row.IsNew())
        return;
    // The columns the card's row holds, as their origins.
    QSet<QString> origins;
    // The condition 1 = 2 brings no rows but still the column names. They are stored in lower case
    // with the table in front, as in "dbo.objects.city", and matched against the card's fields
    // when the tree is built.
    for (const QString& column :
         FDb->queryFirst(QStringLiteral("SELECT * FROM objects WHERE 1 = 2"), {}, {},
                         QStringLiteral("MSClientQuery"))
             .columns)
        origins.insert(QStringLiteral("dbo.objects.") + column.toLower());
    const qint64 target = row.Id();
    const qint64 group = row.Value(QStringLiteral("groupid")).toLongLong();
    // False after a cancelled or failed copy; the card then stays as it is. The server has been
    // told by the time this returns true.
    if (!ShowObjectCopyDialog(*FDialogs.ObjectCopy, target, group, card->ObjectPageControl(),
                              origins, FDb, FSession, FServer, this))
        return;
    const bool main = row.Text(QStringLiteral("mainsubgroup")) == QLatin1String("Yes");
    const bool customShown = !CustomObjectPnl->isHidden() && FCustomShown == 1;
    // A subgroup is not in a list that leaves subgroups out, so loading it on the card again is
    // enough. A main row, or a list with subgroups, also needs the list brought up to date.
    if (!ObjectFilterFrm1->SubgroupsChecked() && !main) {
        LoadSelectedObject();
    } else {
        Ui::TObjectFra* form = card->Form();
        // Describes the target in the form of a selection. The number text is read from the card's
        // own fields, and the remaining values come from the row as it was before the copy.
        TSelectedObject saved;
        saved.NumberText = form->ReceiverNrMed->text() + u'-' + form->LineNrMed->text() + u'-' +
                           form->ObjectIDMed->text();
        saved.Id = int(target);
        saved.Subgroup = row.Value(QStringLiteral("subgroup")).toInt();
        saved.RelationId = row.Value(QStringLiteral("relationid")).toInt();
        // The same rule as in the list: a NULL MainSubId means a main row, which carries its own
        // id in a selection.
        saved.MainSubId = row.IsNull(QStringLiteral("MainSubId"))
                              ? int(target)
                              : row.Value(QStringLiteral("MainSubId")).toInt();
        saved.GroupId = int(group);
        ObjectSaved(saved);
        RefreshObjectList();
    }
    // A card the list does not drive shows the copied data itself.
    if ((!ObjectFilterFrm1->IsListOpen() || customShown) && !card->EditMode() &&
        card->Session().Row().Id() == target)
        card->ShowObjectFrm(QString::number(target), card->ReadOnlyCard);
}
