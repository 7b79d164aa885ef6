// Which object the objects tab shows: the list selection, the pending and current objects, the
// subgroup tabs with their state pictures, the advisory edit lock and the custom object.
#include "ObjectsFra.h"

#include "CommandHandler.h"
#include "ObjectServer.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectPermissions.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

// ---------------------------------------------------------------- selection

QString TObjectsFra::ObjectsInGroupsStatement() {
    // The state shown for a subgroup that follows the main subgroup's open/close schedule is
    // gated by the main subgroup's tracking.
    return QStringLiteral(
        "SELECT obj.Id id, obj.subgroup groupnr, obj.mainsubgroup main, obj.MainSubId mainId, "
        "obj.reacttoeachevent, "
        "CASE WHEN (CASE WHEN obj.MainSubOpenClose = 'Yes' THEN om.OpenCloseSeekState ELSE "
        "obj.OpenCloseSeekState END) = 0 THEN 0 ELSE obj.objectstate END objectstate, "
        "CASE WHEN (CASE WHEN obj.MainSubOpenClose = 'Yes' THEN om.OpenCloseSeekState ELSE "
        "obj.OpenCloseSeekState END) IN (0, 1) THEN 2 ELSE obj.objectstatus END objectstatus "
        "FROM &table obj LEFT JOIN objects om ON om.relationid = obj.relationid AND "
        "om.MainSubId IS NULL "
        "WHERE obj.relationid = :relationid ORDER BY groupnr");
}

// Settles which object is current. PendingObject wins over the list's row, and the list's row over
// CurrentObject. State 1 marks a selection just taken over, 0 one that is settled. The returns for
// an unchanged object come before LockObject, so a repeated call writes nothing to the database.
// Nothing moves while the card is being edited.
void TObjectsFra::SyncSelection() {
    if (CardEditing())
        return;
    const std::optional<TSelectedObject>& listed = ObjectFilterFrm1->SelectedObject;
    if (!PendingObject && !CurrentObject && !listed)
        return;
    if (!PendingObject && CurrentObject) {
        // The list still points at the current object, so the lock already taken stays as it is.
        if (listed && listed->RelationId == CurrentObject->RelationId &&
            listed->Subgroup == CurrentObject->Subgroup) {
            CurrentObject->State = 0;
            return;
        }
        // The list has no row selected: the current object is dropped, a visible custom object
        // goes back to its clickable form, and relation "0" makes LockObject release without
        // locking anew.
        if (!listed) {
            CurrentObject.reset();
            ParkCustomObject();
            LockObject(QStringLiteral("0"));
            return;
        }
        // With subgroups listed, every row is a choice of its own and replaces the current object.
        // Without them only another relation does: current relation 7, subgroup 3 against listed
        // relation 7, subgroup 1 keeps subgroup 3.
        if (ObjectFilterFrm1->SubgroupsChecked() || listed->RelationId != CurrentObject->RelationId)
            CurrentObject = *listed;
        // Otherwise the same object with another subgroup chosen on the tabs stays.
        CurrentObject->State = 1;
    } else if (PendingObject && CurrentObject) {
        const TSelectedObject& p = *PendingObject;
        // State takes part in the comparison. A custom object arrives with State 2 while a loaded
        // one has 0, so choosing it again does not end here but goes on to the lock.
        if (p.State == CurrentObject->State && p.RelationId == CurrentObject->RelationId &&
            p.Subgroup == CurrentObject->Subgroup && p.MainSubId == CurrentObject->MainSubId) {
            CurrentObject->State = 0;
            PendingObject.reset();
            return;
        }
        // The full match was ruled out above, so these three being equal leaves MainSubId as the
        // difference. Such an object gets State 1; otherwise the pending object's own State is
        // kept, for example 0 from a tab change.
        const bool onlyMainSubIdDiffers = p.State == CurrentObject->State &&
                                          p.RelationId == CurrentObject->RelationId &&
                                          p.Subgroup == CurrentObject->Subgroup;
        CurrentObject = p;
        if (onlyMainSubIdDiffers)
            CurrentObject->State = 1;
        PendingObject.reset();
    } else if (PendingObject) {
        CurrentObject = *PendingObject;
        CurrentObject->State = 1;
        PendingObject.reset();
    } else {
        CurrentObject = *listed;
        CurrentObject->State = 1;
    }
    // The result is not needed here: LoadSelectedObject asks IsLockedByOther again and passes the
    // answer to the card.
    LockObject(QString::number(CurrentObject->RelationId));
}

// Rebuilds the tabs from the current relation's subgroups and may correct CurrentObject to the
// main subgroup. It therefore has to run after SyncSelection and before LoadSelectedObject, which
// shows CurrentObject's Id.
void TObjectsFra::LoadSubgroupTabs() {
    if (CardEditing() || !CurrentObject || !FDb)
        return;
    if (FSubgroupsOpen &&
        (FSubgroupsRelation != CurrentObject->RelationId || CurrentObject->State == 1))
        FSubgroupsOpen = false;
    // From here the object counts as settled. A tab change builds its pending object with State 0
    // too, so choosing the subgroup already shown compares as equal in SyncSelection.
    CurrentObject->State = 0;
    FSubgroupsRelation = CurrentObject->RelationId;
    FSubgroups = FDb->queryFirst(ObjectsInGroupsStatement(),
                                 {{QStringLiteral("relationid"), CurrentObject->RelationId}},
                                 {{QStringLiteral("table"), QStringLiteral("objects")}},
                                 QStringLiteral("MSObjectsInGroupsQuery"));
    FSubgroupsOpen = true;

    // Adding, removing and selecting tabs would emit currentChanged. Blocked until the method
    // returns, the rebuild cannot be taken for a choice by the operator.
    const QSignalBlocker blocker(GroupsTabBar);
    GroupsTabControl->setUpdatesEnabled(false);
    // Existing tabs are reused and only the difference in number is removed or added at the end;
    // the loop below then rewrites each tab's text, data and colour.
    while (GroupsTabBar->count() > FSubgroups.rowCount())
        GroupsTabBar->removeTab(GroupsTabBar->count() - 1);
    while (GroupsTabBar->count() < FSubgroups.rowCount())
        GroupsTabBar->addTab(QString());
    int current = -1;
    MainTabIndex = -1;
    for (int i = 0; i < FSubgroups.rowCount(); ++i) {
        const auto value = [&](const char* column) {
            return FSubgroups.value(i, QString::fromLatin1(column));
        };
        // Two upper-case hexadecimal digits: subgroup 10 becomes "0A", 26 becomes "1A". The text
        // is also the store of the number, read back with base 16 here and in
        // NoLangSubgroupsTabControlChange, so both sides must change together.
        GroupsTabBar->setTabText(
            i,
            QStringLiteral("%1").arg(value("groupnr").toInt(), 2, 16, QLatin1Char('0')).toUpper());
        // The row's id travels with the tab, so a tab change finds its object without going back
        // to FSubgroups.
        GroupsTabBar->setTabData(i, value("id"));
        PaintSubgroupTabImage(i, value("objectstate").toInt(), value("objectstatus").toInt(),
                              value("reacttoeachevent").toInt());
        const bool main = value("main").toString() == QLatin1String("Yes");
        // The main subgroup's tab stands out.
        GroupsTabBar->setTabTextColor(i, main ? QColor(0, 0, 160)
                                              : palette().color(QPalette::WindowText));
        if (main)
            MainTabIndex = i;
        if (value("id").toInt() == CurrentObject->Id)
            current = i;
    }
    if (current >= 0 || MainTabIndex >= 0) {
        // The current object's id is not among the rows read, for example because its subgroup is
        // gone. The main subgroup takes its place, and CurrentObject must follow or the card would
        // show another object than the selected tab. MainTabIndex is valid here, since current is
        // negative and the outer test passed.
        if (GroupsTabBar->currentIndex() >= 0 && current < 0) {
            CurrentObject->Subgroup = GroupsTabBar->tabText(MainTabIndex).toInt(nullptr, 16);
            CurrentObject->Id = GroupsTabBar->tabData(MainTabIndex).toInt();
        }
        const int select = current >= 0 ? current : MainTabIndex;
        if (select != GroupsTabBar->currentIndex())
            GroupsTabBar->setCurrentIndex(select);
    }
    // The tabs stay whole however narrow the card side is.
    GroupsTabBar->setMinimumWidth(GroupsTabBar->sizeHint().width());
    GroupsTabControl->setUpdatesEnabled(true);
}

// Leaves the tab's icon alone until the colours are read, and ignores an index outside the present
// tabs.
void TObjectsFra::PaintSubgroupTabImage(int index, int state, int status, int guard) {
    if (!Colors.Read || index < 0 || index >= GroupsTabBar->count())
        return;
    GroupsTabBar->setTabIcon(
        index, QIcon(QPixmap::fromImage(SubgroupTabImage(Colors, state, status, guard))));
}

// Turns the chosen tab into a pending object of the same relation and runs it through
// SyncSelection and LoadSelectedObject. The tabs are not read again, as the relation does not
// change.
void TObjectsFra::NoLangSubgroupsTabControlChange(int index) {
    if (index < 0 || !CurrentObject || CardEditing())
        return;
    TSelectedObject pending;
    pending.NumberText = CurrentObject->NumberText;
    pending.RelationId = CurrentObject->RelationId;
    pending.MainSubId = CurrentObject->MainSubId;
    pending.Id = GroupsTabBar->tabData(index).toInt();
    pending.Subgroup = GroupsTabBar->tabText(index).toInt(nullptr, 16);
    pending.GroupId = 0;
    pending.State = 0;
    PendingObject = pending;
    // LoadSelectedObject returns early while the custom object's panel is up and FCustomShown is
    // 1. Clearing the flag for the call lets another subgroup of the custom object load;
    // afterwards it is restored.
    const int shown = FCustomShown;
    FCustomShown = 0;
    SyncSelection();
    LoadSelectedObject();
    FCustomShown = shown;
    // With subgroups listed the list follows the tab, without telling anyone it moved.
    if (ObjectFilterFrm1->SubgroupsChecked() && ObjectFilterFrm1->IsListOpen() && CurrentObject)
        ObjectFilterFrm1->LocateObjectQuietly(CurrentObject->Id);
}

// Only notes the saved object as pending; the next SyncSelection takes it over. A RelationId of 0
// is filled in first where it can be derived.
void TObjectsFra::ObjectSaved(const TSelectedObject& saved) {
    TSelectedObject pending = saved;
    if (saved.RelationId == 0) {
        // The saved row shares the current object's main subgroup or has the current object as its
        // main one, so it belongs to the same relation. With current Id 40, relation 40, a saved
        // Id 55 with MainSubId 40 gets relation 40.
        if (CurrentObject &&
            (CurrentObject->MainSubId == saved.MainSubId || CurrentObject->Id == saved.MainSubId))
            pending.RelationId = CurrentObject->RelationId;
        else if (!CurrentObject)
            pending.RelationId = saved.Id;
    }
    PendingObject = pending;
}

// Fills the card from CurrentObject and sets the Delete and Print buttons by the list's rules.
// Callers showing a custom object must disable Delete again afterwards. A custom object already in
// the card is not loaded a second time.
void TObjectsFra::LoadSelectedObject() {
    if (CardEditing() || !CurrentObject || (!CustomObjectPnl->isHidden() && FCustomShown == 1)) {
        return;
    }
    ProgramLog(QStringLiteral("[Object] Loading..."));
    const bool locked = IsLockedByOther(QString::number(CurrentObject->RelationId));
    ObjectFilterFrm1->DeleteButton()->setEnabled(FSession.HasPermission(opChangeObjectsSettings) &&
                                                 !locked && !ListEmpty());
    ObjectFra1->ShowObjectFrm(QString::number(CurrentObject->Id), locked);
    ObjectFilterFrm1->PrintButton()->setEnabled(!ListEmpty() &&
                                                FSession.HasPermission(opGenerateReports));
    ProgramLog(QStringLiteral("[Object] OK"));
}

void TObjectsFra::SelectFirstObject() {
    // Comes first because a visible custom object with FCustomShown at 1 would make
    // LoadSelectedObject refuse the list's object.
    HideCustomObject();
    if (ObjectFilterFrm1->IsListOpen() && !ListEmpty()) {
        // Already on the first row the list does not move: its object is shown again.
        if (ObjectFilterFrm1->Grid()->currentIndex().row() == 0)
            ListAfterScroll(true);
        else
            ObjectFilterFrm1->MoveToFirst();
        return;
    }
    ShowCard(false);
    PageControl1->hide();
    ObjectStatusTimer.stop();
    CurrentObject.reset();
}

// ---------------------------------------------------------------- the edit lock

bool TObjectsFra::LockObject(const QString& relationId) {
    if (!FDb)
        return false;
    const qint64 me = UserId().toLongLong();
    // Every lock of this operator is released before a new one is sought, so he holds at most one
    // relation. If the new one is refused, the old one is gone as well.
    FDb->exec(QStringLiteral("UPDATE objects SET Locked = 0 where Locked = :uid"),
              {{QStringLiteral("uid"), me}}, {}, QStringLiteral("MSTmpQuery"));
    if (relationId == QLatin1String("0"))
        return false;
    if (IsLockedByOther(relationId)) {
        ObjectFilterFrm1->DeleteButton()->setEnabled(false);
        return false;
    }
    // Only an operator who may change something on the card holds the object.
    for (int code :
         {int(opChangeObjectsSettings), int(opChangeObjectsPhone), int(opChangeObjectsGPS),
          int(opChangeObjectsNotes), int(opChangeObjectsState), int(opChangeObjectsBigNotes)})
        if (FSession.HasPermission(code)) {
            // Written by relation, so all subgroups of the object are locked together. One
            // matching permission is enough, hence the break.
            FDb->exec(
                QStringLiteral("UPDATE objects SET Locked = :uid where relationid = :rel"),
                {{QStringLiteral("uid"), me}, {QStringLiteral("rel"), relationId.toLongLong()}}, {},
                QStringLiteral("MSTmpQuery"));
            break;
        }
    ObjectFilterFrm1->DeleteButton()->setEnabled(FSession.HasPermission(opChangeObjectsSettings));
    // True means that no other operator holds the object, not that a lock was written: without any
    // of the permissions above the row stays unlocked.
    return true;
}

// A lock counts only if its holder is another user, still exists and is reported as connected by
// the server. Any missing piece, including no connection or no server, gives false, so a lock left
// behind by a closed client does not block the object.
bool TObjectsFra::IsLockedByOther(const QString& relationId) {
    ProgramLog(QStringLiteral("Checking if object (relation %1) is locked.").arg(relationId));
    const auto result = [](bool locked) {
        ProgramLog(QStringLiteral("The requested object is ") +
                   (locked ? QStringLiteral("Locked") : QStringLiteral("Unlocked")));
        return locked;
    };
    if (!FDb)
        return result(false);
    const sql::ResultSet lock = FDb->queryFirst(
        QStringLiteral("SELECT Locked FROM nedu.dbo.objects WHERE relationid = :rel"),
        {{QStringLiteral("rel"), relationId.toLongLong()}}, {}, QStringLiteral("MSTmpQuery"));
    if (lock.isEmpty()) {
        ProgramLog(QStringLiteral("Query returned no results."));
        return result(false);
    }
    const QString holder = lock.value(0, 0).toString();
    ProgramLog(QStringLiteral("Locked user id: %1, currently requesting user id: %2")
                   .arg(holder, UserId()));
    if (holder == UserId() || holder.isEmpty() || holder == QLatin1String("0"))
        return result(false);
    // The lock stores a user id but the server is asked by name, so the name has to be looked up
    // first.
    const sql::ResultSet user = FDb->queryFirst(
        QStringLiteral("SELECT [username] FROM nedu.dbo.users WHERE id = :holder"),
        {{QStringLiteral("holder"), holder.toLongLong()}}, {}, QStringLiteral("MSTmpQuery"));
    if (user.isEmpty()) {
        ProgramLog(QStringLiteral(
            "The user which has locked the object was not found in the system. Deleted?"));
        return result(false);
    }
    const QString name = user.value(0, 0).toString();
    // Whether the holder is still connected, as the server tells.
    if (FServer && FServer->IsUserConnected(name)) {
        ProgramLog(QStringLiteral("Object is locked by [%1] and this user is currently online.")
                       .arg(name));
        return result(true);
    }
    // The stale entry is not cleared here; LockObject overwrites it when it takes the object.
    ProgramLog(
        QStringLiteral("Object was locked by [%1] but this user is no longer online.").arg(name));
    return result(false);
}

// ---------------------------------------------------------------- the custom object

void TObjectsFra::SetCustomObject(const QString& caption, int relationId, int subgroup,
                                  int objectId, int mainSubId) {
    ObjectFra1->setUpdatesEnabled(false);
    // An empty caption keeps the custom object and its label and only places the panels again.
    if (!caption.isEmpty()) {
        TSelectedObject custom;
        // The caption carries padding and arrows for display; the number is what remains, so "
        // 1234 >>   " gives "1234".
        custom.NumberText =
            QString(caption).remove(QStringLiteral(">>")).remove(QStringLiteral("<<")).trimmed();
        custom.Id = objectId;
        custom.MainSubId = mainSubId;
        custom.Subgroup = subgroup;
        custom.RelationId = relationId;
        custom.State = 2;
        FCustomObject = custom;
        CustomObjectLab->setText(caption);
        // The panels need their new size before PlaceCustomPanels, which computes their positions
        // from their widths.
        CustomObjectPnl->adjustSize();
        customObjectDescPnl->adjustSize();
    }
    PlaceCustomPanels();
    ObjectFra1->setUpdatesEnabled(true);
}

void TObjectsFra::PlaceCustomPanels() {
    if (!CustomObjectPnl || !Panel1)
        return;
    // The panels are placed by hand, right-aligned at the height of the filter's pages. With
    // Panel1 800 wide, a custom panel of 150 starts at 648 and a description panel of 100 at 546.
    const int top = ObjectFilterFrm1->PageControl()->mapTo(Panel1, QPoint(0, 0)).y();
    CustomObjectPnl->move(Panel1->width() - CustomObjectPnl->width() - 2, top);
    customObjectDescPnl->move(CustomObjectPnl->x() - customObjectDescPnl->width() - 2, top + 1);
}

void TObjectsFra::ShowCustomObjectPanel() {
    PlaceCustomPanels();
    CustomObjectPnl->show();
    customObjectDescPnl->show();
    CustomObjectPnl->raise();
    customObjectDescPnl->raise();
}

// Takes the custom object through the same path as a list selection: pending, current, tabs, card.
// FCustomShown is set last, since LoadSelectedObject would otherwise return without filling the
// card.
void TObjectsFra::LoadCustomObject() {
    if (!FCustomObject)
        return;
    PendingObject = *FCustomObject;
    SyncSelection();
    LoadSubgroupTabs();
    LoadSelectedObject();
    FCustomShown = 1;
}

void TObjectsFra::HideCustomObject() {
    // isHidden speaks of this panel alone; isVisible would also be false while the whole tab is
    // not on screen.
    if (!!CustomObjectPnl->isHidden())
        return;
    CustomObjectPnl->hide();
    FCustomObject.reset();
    customObjectDescPnl->hide();
    FCustomShown = 0;
}

// Keeps the custom object and its panel but takes the arrows out of the caption. That makes the
// label clickable again, as CustomObjectLabClick reads a ">" as already shown.
void TObjectsFra::ParkCustomObject() {
    if (!!CustomObjectPnl->isHidden() || !FCustomObject)
        return;
    const TSelectedObject custom = *FCustomObject;
    SetCustomObject(CustomObjectLab->text().remove(u'>'), custom.RelationId, custom.Subgroup,
                    custom.Id, custom.MainSubId);
    FCustomShown = 0;
}

void TObjectsFra::CustomObjectLabClick() {
    if (CustomObjectLab->text().contains(u'>') || !FCustomObject)
        return;
    // If the operator stays with his edit, nothing has been touched yet and the caption remains
    // clickable.
    if (CardEditing() && !ObjectFra1->ConfirmLeave())
        return;
    const TSelectedObject custom = *FCustomObject;
    // Puts the arrows back, which marks the object as shown and makes further clicks do nothing.
    SetCustomObject(QStringLiteral("     ") + CustomObjectLab->text().trimmed() +
                        QStringLiteral(" >>   "),
                    custom.RelationId, custom.Subgroup, custom.Id, custom.MainSubId);
    ObjectFilterFrm1->DeleteButton()->setEnabled(false);
    ObjectFilterFrm1->PrintButton()->setEnabled(FSession.HasPermission(opGenerateReports));
    PendingObject = *FCustomObject;
    SyncSelection();
    LoadSubgroupTabs();
    LoadSelectedObject();
    FCustomShown = 1;
    // Delete acts on the list's object, not on the one shown.
    ObjectFilterFrm1->DeleteButton()->setEnabled(false);
    ShowCard(true);
    PageControl1->show();
    ObjectStatusTimer.start();
}

void TObjectsFra::ShowCustomObject(const QString& numberText, int relationId, int subgroup,
                                   int objectId, int mainSubId) {
    // An edit with changes is settled first: the card never drops them silently.
    if (CardEditing() && !ObjectFra1->ConfirmLeave())
        return;
    // The object is shown even when the lock is refused; LoadSelectedObject then tells the card
    // that it is locked.
    LockObject(QString::number(relationId));
    SetCustomObject(QStringLiteral("     ") + numberText + QStringLiteral(" >>   "), relationId,
                    subgroup, objectId, mainSubId);
    ShowCustomObjectPanel();
    ObjectFilterFrm1->DeleteButton()->setEnabled(false);
    ObjectFilterFrm1->PrintButton()->setEnabled(FSession.HasPermission(opGenerateReports));
    // An earlier custom object may still be in the card with the flag at 1, which would keep
    // LoadSelectedObject from loading the new one.
    FCustomShown = 0;
    LoadCustomObject();
    // Delete acts on the list's object, not on the one shown.
    ObjectFilterFrm1->DeleteButton()->setEnabled(false);
    ShowCard(true);
}

// A parked custom object still counts, as its panel stays visible; 0 means there is none.
int TObjectsFra::CustomObjectRelationId() const {
    return !CustomObjectPnl->isHidden() && FCustomObject ? FCustomObject->RelationId : 0;
}

bool TObjectsFra::eventFilter(QObject* watched, QEvent* event) {
    // QLabel has no clicked signal, so the release of the mouse button stands in for it. The event
    // is still passed on to the label.
    if (watched == CustomObjectLab && event->type() == QEvent::MouseButtonRelease)
        CustomObjectLabClick();
    return QWidget::eventFilter(watched, event);
}
