#pragma once

#include "EventAutoOpen.h"
#include "EventCardFra.h"
#include "EventFinish.h"
#include "EventOpener.h"
#include "EventRoadServices.h"
#include "ObjectCardState.h"
#include "SMSExamplesDialog.h"
#include "StationLink.h"
#include "Wiring.h"

#include <QObject>

class TEventGrid;
class TEventListModel;
class TEventsControlDM;
struct TLogEntry;

// The row of an event list as the openers need it, copied out of the list.
TEventRow CaptureEventRow(const TEventListModel& list, int row);

// What the road works with, made and connected by the program's assembly.
struct TEventRoadParts {
    QWidget* Window = nullptr;          // the main window: the SMS items, the road's parent
    IEventWindow* WindowSide = nullptr; // the window's state, panels and late-test timer
    TEventsControlDM* Events = nullptr;
    TEventCardFra* Card = nullptr;
    TEventGrid* Grids[3] = {}; // the new, active and archive lists
    TEventRoadServices Services;
    // The server link (the SMS templates' reload) and the station data (the driver held).
    TStationLink Link;
};

// The road of one alarm on the main window: the three grids open events (double click and
// Enter), the card shows them, Finish and Repeat close them.
class TEventRoad : public QObject, public IEventDesk {
    Q_OBJECT
public:
    explicit TEventRoad(const TEventRoadParts& parts);
    ~TEventRoad() override;

    // The object card, whose edit keeps the automatic opening from taking an event.
    TPort<IObjectCardState> ObjectCard{"EventRoad.ObjectCard"};
    // The SMS templates editor of the main menu's SMS templates item.
    TPort<ISMSExamplesDialog> SMSExamples{"EventRoad.SMSExamples"};
    // The patrol dispatch, told of each event opened into the card.
    TPort<IDriverDispatch> Drivers{"EventRoad.Drivers"};

    TOpenResult OpenFrom(TEventOpener::TSource source, bool byMouse);
    TCloseResult FinishBtnClick();
    TCloseResult RepeatBtnClick();
    // The dispatch window finished an event for its driver: it goes to the archive as Finish
    // would take it (the open event's card closes), with no reminder.
    TCloseResult FinishAssignedEvent(const QString& eventId);
    // The late test waiting in the window: the test-time dialog, then the archive.
    void ShowLateTest();
    // The main menu's SMS templates: the editor, then the server reloads the templates when
    // one was stored or deleted.
    void SMSExamplesMmiClick();
    // The SMS templates item is in the menu only while an editor is connected.
    void ShowSMSExamplesItem();

    TEventCardFra* Card() const { return FCard; }
    // The server link and station data the road was given.
    const TStationLink& Link() const { return FLink; }
    TEventOpener& Opener() { return FOpener; }
    TEventAutoOpen& AutoOpen() { return FAutoOpen; }
    QString CurrentEventId() const;
    bool EventOpening() const { return FOpener.OpeningEvent; }

    // ---- what the server and the reconnection ask of the open card ----
    // "IsWorkTime_" for the object whose contacts are listed.
    void WorkTimeAnswered(const QString& objectId, const QString& eventId, bool yes);
    // "ReloadEventLocking_": back to whole-object locking ("0"), the open event's object is
    // held again before the lists are re-read with the station's mode.
    void ReloadEventLocking(const QString& argument);
    // "DriverAction_": the open event's entry goes to its driver history, another event is
    // marked in the active list.
    void DriverActionReceived(const QString& eventId, const TLogEntry& entry);
    // "objectStatusUpdated_": the open card's object state is read again when its object is
    // among the ",id," list.
    void ObjectStatusUpdated(const QString& objectIds);
    // After a reconnection or a refused re-check: the open event goes back to the active list.
    void ReturnOpenEvent();

    // ---- the desk as the openers see it ----
    TFormState FormState() const override;
    void SetFormState(TFormState state) override;
    QString ShownEventId() const override { return CurrentEventId(); }
    bool CloseOpenEvent() override;
    bool ShowEvent(const QString& id, const QString& prefix) override;
    void StartLateTest(const QString& id) override;
    bool ObjectCardEditing() const override;
    void OpenNewEvent(const TEventRow& row) override;

signals:
    // The card shows another event, or none (the alarm-state banner follows it).
    void CardChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PrepareEventData(const QString& id, const QString& prefix);
    void CloseCard();
    QString LateTestText(const QString& id) const;
    void Message(const QString& key, const QString& argument);
    TEventGrid* Grid(TEventOpener::TSource source) const;
    TEventListModel* List(TEventOpener::TSource source) const;

    QWidget* Window;
    IEventWindow* WindowSide;
    TEventsControlDM* Events;
    TEventCardFra* FCard;
    TEventGrid* FGrids[3];
    TEventRoadServices Services;
    TStationLink FLink;
    TEventOpener FOpener;
    TEventCloser FCloser;
    TEventAutoOpen FAutoOpen;
};
