#pragma once

#include "EventAutoOpen.h"
#include "EventCardFra.h"
#include "EventFinish.h"
#include "EventOpener.h"
#include "FormState.h"
#include "ObjectCardState.h"
#include "SMSExamplesDialog.h"
#include "Wiring.h"

#include <QObject>

#include <memory>

class TEventGrid;
class TEventListModel;
class TEventsControlDM;
class TMainFrm;
class TEventForwarding;
class TPatrolDispatch;
struct TLogEntry;

// The row of an event list as the openers need it, copied out of the list.
TEventRow CaptureEventRow(const TEventListModel& list, int row);

// The road of one alarm on the main window: the three grids open events (double click and
// Enter), the card shows them, Finish and Repeat close them.
class TEventRoad : public QObject, public IEventOpening, public IEventCardDatabase {
    Q_OBJECT
public:
    TEventRoad(TMainFrm* window, TEventsControlDM* events);
    ~TEventRoad() override;

    // The object card, whose edit keeps the automatic opening from taking an event.
    TPort<IObjectCardState> ObjectCard{"EventRoad.ObjectCard"};
    // The SMS templates editor of the main menu's SMS templates item.
    TPort<ISMSExamplesDialog> SMSExamples{"EventRoad.SMSExamples"};

    TOpenResult OpenFrom(TEventOpener::TSource source, bool byMouse);
    TCloseResult FinishBtnClick();
    TCloseResult RepeatBtnClick();
    // The dispatch window finished an event for its driver: it goes to the archive as Finish
    // would take it (the open event's card closes), with no reminder.
    TCloseResult FinishAssignedEvent(const QString& eventId);
    bool CloseOpenEvent();
    // The late test waiting in the window: the test-time dialog, then the archive.
    void ShowLateTest();
    // The main menu's SMS templates: the editor, then the server reloads the templates.
    void SMSExamplesMmiClick();
    // The SMS templates item is in the menu only while an editor is connected.
    void ShowSMSExamplesItem();

    TEventCardFra* Card() const { return FCard; }
    TEventOpener& Opener() { return *FOpener; }
    TEventAutoOpen& AutoOpen() { return *FAutoOpen; }
    // Driver dispatch through the patrol-dispatch library.
    TPatrolDispatch* Patrol() const { return FPatrol; }
    // Forwarding and requesting events between operators.
    TEventForwarding* Forwarding() const { return FForwarding; }
    QString CurrentEventId() const;
    bool EventOpening() const override { return FOpener->OpeningEvent; }
    // The card reads and writes on the desk's main connection.
    sql::Connection* CardConnection() override;
    // Reminder times count from the server's clock; the workstation's until it is read.
    static QDateTime ServerNow();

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

signals:
    // The card shows another event, or none (the alarm-state banner follows it).
    void CardChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PrepareEventData(const QString& id, const QString& prefix);
    bool ObjectCardEditing() const;
    void CloseCard();
    QString LateTestText(const QString& id) const;
    void Message(const QString& key, const QString& argument);
    TEventGrid* Grid(TEventOpener::TSource source) const;
    TEventListModel* List(TEventOpener::TSource source) const;

    TMainFrm* Window;
    TEventsControlDM* Events;
    TEventCardFra* FCard = nullptr;
    std::unique_ptr<TEventOpener> FOpener;
    std::unique_ptr<TEventCloser> FCloser;
    std::unique_ptr<TEventAutoOpen> FAutoOpen;
    TPatrolDispatch* FPatrol = nullptr;
    TEventForwarding* FForwarding = nullptr;
};
