// The event's object from the desk: the grids' "Go to object" and the card's Object button show
// it on the objects tab; the card's O and E buttons send the new events of the object, or of
// the event's code, to the archive in one go; its D button disables the event's code for the
// object, its S button sets the object's temporary special state.
#include "MainFrm.h"

#include "ConnectionsModule.h"
#include "EventCardFra.h"
#include "EventListModel.h"
#include "EventNotes.h"
#include "EventRoad.h"
#include "EventStatus.h"
#include "EventsControlDM.h"
#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "Session.h"

#include "sql/Connection.h"

#include <QTabWidget>

// PlaceRoad calls this once it has set FRoad. Calling it again for the same card would connect the
// buttons twice, and one click would then act twice.
void TMainFrm::BuildObjectActions() {
    if (!FRoad)
        return;
    TEventCardFra* card = FRoad->Card();
    connect(card, &TEventCardFra::ObjectClicked, this, &TMainFrm::ObjectBtnClick);
    connect(card, &TEventCardFra::MoveObjectsClicked, this, &TMainFrm::MoveObjectsBtnClick);
    connect(card, &TEventCardFra::MoveEventsClicked, this, &TMainFrm::MoveEventsBtnClick);
    connect(card, &TEventCardFra::DisableThisEventClicked, this,
            &TMainFrm::DisableThisEventBtnClick);
    connect(card, &TEventCardFra::TempSpecialStateClicked, this,
            &TMainFrm::tempSpecialStateBtnClick);
    ConnectMapButton();
}

// Selecting the page that is already in front emits no change signal, so in that case
// MainPGCChange is called by hand. Either way the frame has been prepared before the object is
// handed over.
void TMainFrm::ShowDeskObject(const TDeskObject& object, const QString& customNote) {
    QWidget* page = MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS"));
    if (!page)
        return;
    // The tab's change handler prepares the list (and drops a custom object of another
    // event) before the object is looked for in it.
    if (MainPGC->currentWidget() != page)
        MainPGC->setCurrentWidget(page);
    else
        MainPGCChange(MainPGC->indexOf(page));
    if (IObjectsTab* tab = ObjectsTab.Get())
        tab->ShowDeskObject(object, customNote);
}

// PopupGrid was stored by ShowGridMenu when the menu opened. The object is taken from the current
// row of that grid's list, not from the point that was clicked.
void TMainFrm::gotoObjectPmiClick() {
    // The lists are numbered the other way round from the popups: archive 1 gives List(2), active
    // 2 gives List(1), new 3 gives List(0). Another number gives no list, and the method ends.
    TEventListModel* list =
        FEvents && PopupGrid >= 1 && PopupGrid <= 3 ? FEvents->List(3 - PopupGrid) : nullptr;
    if (!list || !list->IsOpen())
        return;
    const int row = list->CurrentRow();
    bool numeric = false;
    const qint64 objectId =
        list->Value(row, QStringLiteral("objectid_")).toString().trimmed().toLongLong(&numeric);
    // An empty or non-numeric field clears the flag, and 0 stands for an event without an object;
    // neither is worth a query.
    if (!numeric || objectId == 0)
        return;
    sql::Connection* db = FEvents->MainConnection();
    if (!db || !db->isOpen())
        return;
    // Declared outside the try block because the row is read after it; a failed query is logged
    // and leaves before that.
    sql::ResultSet found;
    try {
        // ISNULL makes an object without a main one its own main object: Id 12 with no MainSubId
        // gives id 12, with MainSubId 7 it gives 7.
        found = db->queryFirst(
            QStringLiteral("SELECT ISNULL(MainSubId, Id) AS id, relationid, receivernr, linenr, "
                           "objectid FROM nedu.dbo.objects WHERE Id = :id"),
            {{QStringLiteral("id"), objectId}}, {}, QStringLiteral("MSTmpQuery"));
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Objects] Go to object: ") + QString::fromUtf8(e.what()));
        return;
    }
    // Deleted meanwhile: there is nothing to show.
    if (found.rowCount() != 1)
        return;
    // Id is the object of the chosen row, while MainSubId may name a different one. The subgroup
    // comes from the list because the query does not select it.
    TDeskObject object;
    object.Id = int(objectId);
    object.MainSubId = found.value(0, QStringLiteral("id")).toInt();
    object.RelationId = found.value(0, QStringLiteral("relationid")).toInt();
    object.Subgroup = list->Value(row, QStringLiteral("subgroup")).toInt();
    object.NumberText = ObjectNumberTextNoSubgroup(
        found.value(0, QStringLiteral("receivernr")).toString(),
        found.value(0, QStringLiteral("linenr")).toString(),
        found.value(0, QStringLiteral("objectid")).toLongLong(), QStringLiteral("-"));
    ShowDeskObject(object, QStringLiteral("Custom object will be opened by clicking context menu "
                                          "at the event grids."));
}

// Builds the same description as gotoObjectPmiClick, but wholly from the data on the card, without
// asking the database. An event without an object, id 0, leads nowhere.
void TMainFrm::ObjectBtnClick() {
    if (!FRoad || FRoad->CurrentEventId().isEmpty())
        return;
    const TEventCardData& data = FRoad->Card()->Shown();
    if (data.IsEmpty() || data.ObjectId() == 0)
        return;
    TDeskObject object;
    object.Id = int(data.ObjectId());
    object.MainSubId = data.Event.value(QStringLiteral("MainSubId")).toInt();
    object.RelationId = data.Event.value(QStringLiteral("relationid_")).toInt();
    object.Subgroup = data.Event.value(QStringLiteral("subgroup")).toInt();
    object.NumberText = data.Field("objectnr_no_sub_");
    ShowDeskObject(object, QStringLiteral("Custom object will be opened by clicking Object button "
                                          "at the event card."));
}

// Goes by the object's id when the event has one. Otherwise the object is named by its receiver,
// line, group and object numbers together.
void TMainFrm::MoveObjectsBtnClick() {
    if (!FEvents || !FRoad || FRoad->CurrentEventId().isEmpty())
        return;
    const TEventCardData& data = FRoad->Card()->Shown();
    if (data.IsEmpty())
        return;
    const QString question =
        FormatText(Tr(QStringLiteral("QuestionMoveAllFromObject")), {data.Field("objectnr")});
    // Anything but an explicit yes, closing the box included, leaves the events where they are.
    if (ShowMessageBox(FSession.Boxes(), question, QString(), miConfirm, this, mbYes | mbNo) !=
        mrYes)
        return;
    // Only new events move: the open one is taken and stays on the card.
    if (data.ObjectId() != 0)
        FEvents->SetObjectEventsToArchive(QString::number(data.ObjectId()));
    else
        FEvents->SetObjectEventsToArchive(data.Field("receivernr_"), data.Field("linenr_"),
                                          data.Field("groupnr_"), data.Field("objectnr_"));
    // The move takes rows from the new list and adds them to the archive, so these two are
    // refreshed and the active list is not asked for.
    FEvents->SendRefreshCommand(rlNew | rlArchive);
}

// Works by the event's code, where MoveObjectsBtnClick works by the object. The object is not
// passed on, so the move is not limited to the one on the card.
void TMainFrm::MoveEventsBtnClick() {
    if (!FEvents || !FRoad || FRoad->CurrentEventId().isEmpty())
        return;
    const TEventCardData& data = FRoad->Card()->Shown();
    if (data.IsEmpty())
        return;
    // "E 130 001": classifier, code and zone.
    const QString code = data.Field("eventcode");
    const QString question = FormatText(Tr(QStringLiteral("QuestionMoveAllThisEvent")), {code});
    if (ShowMessageBox(FSession.Boxes(), question, QString(), miConfirm, this, mbYes | mbNo) !=
        mrYes)
        return;
    // The parts are cut by fixed positions: from "E 130 001" come "E" at 0, "130" at 2 and "001"
    // at 6, with the spaces at 1 and 5 skipped. A change in the layout of eventcode has to be
    // followed here.
    FEvents->SetEventsToArchive(code.mid(0, 1), code.mid(2, 3), code.mid(6, 3));
    FEvents->SendRefreshCommand(rlNew | rlArchive);
}

// Both the shown event and its object are needed, since a code is disabled for one object; an
// event with object id 0 is turned away before the question.
void TMainFrm::DisableThisEventBtnClick() {
    if (!FRoad || FRoad->CurrentEventId().isEmpty())
        return;
    const TEventCardData& data = FRoad->Card()->Shown();
    if (data.IsEmpty() || data.ObjectId() == 0)
        return;
    // The id and the code are copied before the first box opens, so the question, the dialog and
    // the server's reload all speak of the same object even if the card changes meanwhile.
    const qint64 objectId = data.ObjectId();
    const QString code = data.Field("eventcode");
    const QString question = FormatText(Tr(QStringLiteral("QuestionDisableThisEvent")), {code});
    if (ShowMessageBox(FSession.Boxes(), question, QString(), miConfirm, this, mbYes | mbNo) !=
        mrYes)
        return;
    try {
        // A missing dialog does not hold back the reload below, but an exception from it does, as
        // both stand in the same try block.
        if (IDisableEventDialog* dialog = DisableEventDialog.Get())
            dialog->ShowDisableEventForm(objectId, code, this);
        // Told whatever the operator chose: the server's list is read anew either way.
        if (FLink.Module)
            FLink.Module->SendReloadObjectDisabledEvents(objectId);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Objects] Disable this event: ") + QString::fromUtf8(e.what()));
    }
}

// Unlike disabling an event, this asks no question of its own: the dialog is where the operator
// decides or backs out.
void TMainFrm::tempSpecialStateBtnClick() {
    if (!FRoad || FRoad->CurrentEventId().isEmpty())
        return;
    TEventCardFra* card = FRoad->Card();
    const TEventCardData& data = card->Shown();
    if (data.IsEmpty() || data.ObjectId() == 0)
        return;
    ISpecialStateDialog* dialog = SpecialStateDialog.Get();
    if (!dialog)
        return;
    // The card is told only when the dialog reports success, so a cancelled dialog leaves it as it
    // was.
    if (dialog->ShowSetSpecialState(this, data.ObjectId()))
        card->TempSpecialStateSet();
}
