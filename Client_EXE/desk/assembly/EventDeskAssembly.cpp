/*
 * Builds the event road of a main window and supplies the services it works through. Small adapter
 * classes turn the road's interfaces into calls on the session, the server link, the event data
 * module and the main window. TEventDesk holds these adapters as members, so they exist before the
 * card and the road receive pointers to them, and they outlive the road. Its constructor makes the
 * card, the road, and then the patrol dispatch and forwarding, which need the road, and finally
 * joins their signals. Clicks and list refreshes travel along those connections, while the road
 * reaches the program back through the adapters.
 */
#include "EventDeskAssembly.h"

#include "ConnectionsModule.h"
#include "EventForwarding.h"
#include "EventGrid.h"
#include "EventListModel.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "InfoStackPanel.h"
#include "Language.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "PatrolDispatch.h"
#include "ProgramLog.h"
#include "ServerClock.h"
#include "Session.h"

#include "sql/Connection.h"

#include <QAction>
#include <QTabWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- the session

bool TDeskSession::MayOpenEvents() const {
    return FSession.HasPermission(pcSeeEventsWindow);
}

int TDeskSession::UserType() const {
    return int(FSession.UserType());
}

// The id comes from the event data module, while the permission and the user type come from the
// session.
QString TDeskSession::UserId() const {
    return Events->CurrentUserId();
}

bool TDeskSession::LockSingleEvent() const {
    return Events->Options().LockSingleEvent();
}

bool TDeskSession::AutoOpenEnabled() const {
    return Events->Options().ShowEventAfter();
}

int TDeskSession::AutoOpenIdleSeconds() const {
    return Events->Options().ShowEventAfterTime();
}

// ---------------------------------------------------------------- the server link

bool TDeskServerLink::Connected() const {
    // Without a connections module the station counts as not connected. The pointer is tested
    // first, and CanRead and Send answer false in the same way.
    return FLink.Module && FLink.Module->ServerLinkConnected();
}

bool TDeskServerLink::CanRead(const QString& eventId) {
    return FLink.Module && FLink.Module->CanRead(eventId);
}

bool TDeskServerLink::Send(const QString& line) {
    return FLink.Module && FLink.Module->SendCommand(line);
}

void TDeskServerLink::SendConfirmed(const QString& command) {
    if (FLink.Module)
        FLink.Module->SendCommandWithAnswer(command);
}

QDateTime TDeskServerLink::ServerNow() const {
    // While the server clock is missing or not yet set, this computer's clock stands in. Both
    // branches give local time, so a caller can treat the two results alike.
    return FLink.Clock && FLink.Clock->IsSet() ? FLink.Clock->Now().toLocalTime()
                                               : QDateTime::currentDateTime();
}

// ---------------------------------------------------------------- the operator's messages

void TDeskMessages::Warn(const QString& key, const QString& argument) {
    // The argument goes where the translated text has %s, otherwise after the text. With "42",
    // "Event %s is taken" becomes "Event 42 is taken" and "No connection" becomes "No connection
    // 42". An empty argument adds no trailing space.
    QString text = Tr(key);
    if (text.contains(QLatin1String("%s")))
        text.replace(QLatin1String("%s"), argument);
    else if (!argument.isEmpty())
        text += u' ' + argument;
    ShowPlainMessage(FSession.Boxes(), text);
}

void TDeskMessages::Log(const QString& line) {
    ProgramLog(line);
}

// ---------------------------------------------------------------- the event lists

sql::Connection* TDeskEventLists::MainConnection() {
    return Events->MainConnection();
}

bool TDeskEventLists::DatabaseOpen() {
    const sql::Connection* db = MainConnection();
    return db && db->isOpen();
}

// Row i of the new list lands at index i, the same numbering SelectNewRow hands to SetCurrentRow.
// Without a new list the result is empty.
std::vector<TEventRow> TDeskEventLists::NewRows() const {
    std::vector<TEventRow> rows;
    if (Events->NewEvents)
        for (int i = 0; i < Events->NewEvents->RowCount(); ++i)
            rows.push_back(CaptureEventRow(*Events->NewEvents, i));
    return rows;
}

void TDeskEventLists::SelectNewRow(int index) {
    if (Events->NewEvents)
        Events->NewEvents->SetCurrentRow(index);
}

void TDeskEventLists::RefreshOpenLists() {
    Events->RefreshNewEvents(false);
    Events->RefreshActiveEvents(false);
}

void TDeskEventLists::StopSound() {
    Events->StopSound(false);
}

void TDeskEventLists::ArmSound(const QString& sound) {
    Events->ArmSound(sound);
}

// ---------------------------------------------------------------- the window

TFormState TDeskWindow::FormState() const {
    // The state crosses between two enumerations by its number alone, here and in SetFormState.
    // TFormState and TMainFormState must therefore keep equal numbers for equal states; a value
    // inserted in one of them has to be inserted in the other.
    return TFormState(int(Window->Form().Get()));
}

void TDeskWindow::SetFormState(TFormState state) {
    Window->Form().Set(TMainFormState(int(state)));
}

void TDeskWindow::WidenEventPanel() {
    Window->WidenEventPanel();
}

void TDeskWindow::NarrowEventPanel() {
    Window->NarrowEventPanel();
}

bool TDeskWindow::EventsPageShown() const {
    return Window->MainPGC->currentWidget() == Window->EventsTBS;
}

void TDeskWindow::StartLateTest(const QString& id) {
    // The id is stored before the timer starts, so it is in place when the timer fires. Only one
    // id is held: a later test replaces an earlier one.
    Window->LateTestEventId = id;
    Window->TimerShowTestNotOnTimeFrm.start();
}

QString TDeskWindow::LateTestEventId() const {
    return Window->LateTestEventId;
}

void TDeskWindow::ClearLateTest() {
    Window->LateTestEventId.clear();
}

void TDeskWindow::ShowChangeTestTime(const QString& id, const QString& text) {
    // The slot may hold no dialog; the request then has no effect.
    if (ITestTimeDialog* dialog = Window->TestTimeDialog.Get())
        dialog->ShowChangeTestTime(id, text);
}

// ---------------------------------------------------------------- the assembly

TEventDesk::TEventDesk(TMainFrm* window, TEventsControlDM* events, const TSession& session,
                       const TStationLink& link)
    : QObject(window), Session(events, session), Link(link), Messages(session), Lists(events),
      WindowSide(window) {
    QWidget* panel = window->findChild<QWidget*>(QStringLiteral("EventCardPnl"));
    // A window without EventCardPnl still gets a card, because the road needs one; it is merely
    // not placed in a layout.
    FCard = new TEventCardFra(&Lists, &session, &events->Options(), events->ViewSettings(), panel);
    if (panel) {
        // A widget takes only one layout, so one the panel already has is reused.
        auto* layout = panel->layout() ? panel->layout() : new QVBoxLayout(panel);
        layout->addWidget(FCard);
    }
    FCard->UseLink(link);

    TEventRoadParts parts;
    parts.Window = window;
    parts.WindowSide = &WindowSide;
    parts.Events = events;
    parts.Card = FCard;
    // The grids are indexed by the opener's source, which lets the double-click loop below pair
    // each grid with its list.
    parts.Grids[TEventOpener::FromNew] = window->NewEventsDbg;
    parts.Grids[TEventOpener::FromActive] = window->ActiveEventsDbg;
    parts.Grids[TEventOpener::FromArchive] = window->ArchiveEventsDbg;
    parts.Services = {&Session, &Link, &Messages, &Lists, window->InfoStack};
    parts.Link = link;
    FRoad = new TEventRoad(parts);
    // The dispatch and the forwarding take the road in their constructors, so the road must exist
    // first; the two Connect calls then make them known to it.
    FPatrol = new TPatrolDispatch(FRoad, events);
    FForwarding = new TEventForwarding(window, FRoad, events);
    FRoad->Drivers.Connect(FPatrol);
    FRoad->Opener().Requests.Connect(FForwarding);

    // The card follows the new list: the object's state, its counts and its current events.
    connect(events, &TEventsControlDM::ListRefreshed, FCard, [card = FCard](int kind) {
        if (kind == 0)
            card->FollowLists();
    });
    connect(FCard, &TEventCardFra::FinishClicked, FRoad, &TEventRoad::FinishBtnClick);
    connect(FCard, &TEventCardFra::RepeatClicked, FRoad, &TEventRoad::RepeatBtnClick);
    connect(FCard, &TEventCardFra::SendDriverClicked, FPatrol,
            &TPatrolDispatch::SendDriverBtnClick);
    if (auto* item = window->findChild<QAction*>(QStringLiteral("SMSExamplesMmi")))
        connect(item, &QAction::triggered, FRoad, &TEventRoad::SMSExamplesMmiClick);
    // The source is captured by value, so each grid keeps its own. The road is the receiver, so
    // deleting it also ends these connections.
    for (auto source : {TEventOpener::FromNew, TEventOpener::FromActive, TEventOpener::FromArchive})
        if (TEventGrid* grid = parts.Grids[source])
            connect(grid, &QAbstractItemView::doubleClicked, FRoad,
                    [road = FRoad, source] { road->OpenFrom(source, true); });
    window->PlaceRoad(FRoad);
}

TEventDesk::~TEventDesk() {
    // The road and its parts use the services this object holds: they go first.
    delete FRoad;
}

bool TEventDesk::EventOpening() const {
    return FRoad->EventOpening();
}

// The desk keeps the session by reference and the event module as a plain pointer, so both must
// live as long as the desk does. The link is copied.
TEventDesk* AssembleEventDesk(TMainFrm* window, TEventsControlDM* events, const TSession& session,
                              const TStationLink& link) {
    return new TEventDesk(window, events, session, link);
}
