#pragma once
// The event road of a main window as the program assembles it: the card, the road, the patrol
// dispatch and the forwarding between operators, and the implementations of the services they
// use (the session, the server link, the operator's messages, the event lists, the window).

#include "EventCardFra.h"
#include "EventRoadServices.h"
#include "FormState.h"
#include "StationLink.h"

#include <QObject>

class TEventForwarding;
class TEventRoad;
class TEventsControlDM;
class TMainFrm;
class TPatrolDispatch;
class TSession;

// The operator logged in and the station's options, as the session and the settings hold them.
class TDeskSession : public IDeskSession {
public:
    TDeskSession(TEventsControlDM* events, const TSession& session)
        : Events(events), FSession(session) {}
    bool MayOpenEvents() const override;
    int UserType() const override;
    QString UserId() const override;
    bool LockSingleEvent() const override;
    bool AutoOpenEnabled() const override;
    int AutoOpenIdleSeconds() const override;

private:
    TEventsControlDM* Events;
    const TSession& FSession;
};

// The connections module's server link and the server clock.
class TDeskServerLink : public IEventServerLink {
public:
    explicit TDeskServerLink(const TStationLink& link) : FLink(link) {}
    bool Connected() const override;
    bool CanRead(const QString& eventId) override;
    bool Send(const QString& line) override;
    void SendConfirmed(const QString& command) override;
    QDateTime ServerNow() const override;

private:
    TStationLink FLink;
};

// Message boxes in the program's language, and the program log.
class TDeskMessages : public IEventWarnings {
public:
    // The boxes are the operator's, as the session has them when a warning comes.
    explicit TDeskMessages(const TSession& session) : FSession(session) {}
    void Warn(const QString& key, const QString& argument) override;
    void Log(const QString& line) override;

private:
    const TSession& FSession;
};

// The event data module: its lists, its main connection and its alarm sound.
class TDeskEventLists : public IEventLists, public IEventCardDatabase {
public:
    explicit TDeskEventLists(TEventsControlDM* events) : Events(events) {}
    sql::Connection* MainConnection() override;
    bool DatabaseOpen() override;
    std::vector<TEventRow> NewRows() const override;
    void SelectNewRow(int index) override;
    void RefreshOpenLists() override;
    void StopSound() override;
    void ArmSound(const QString& sound) override;
    // The card reads and writes on the desk's main connection.
    sql::Connection* CardConnection() override { return MainConnection(); }

private:
    TEventsControlDM* Events;
};

// The main window's state, event panel, late-test timer and test-time dialog.
class TDeskWindow : public IEventWindow {
public:
    explicit TDeskWindow(TMainFrm* window) : Window(window) {}
    TFormState FormState() const override;
    void SetFormState(TFormState state) override;
    void WidenEventPanel() override;
    void NarrowEventPanel() override;
    bool EventsPageShown() const override;
    void StartLateTest(const QString& id) override;
    QString LateTestEventId() const override;
    void ClearLateTest() override;
    void ShowChangeTestTime(const QString& id, const QString& text) override;

private:
    TMainFrm* Window;
};

// The window's event road and everything it is made of; owned by the window.
class TEventDesk : public QObject, public IEventOpening {
    Q_OBJECT
public:
    TEventDesk(TMainFrm* window, TEventsControlDM* events, const TSession& session,
               const TStationLink& link);
    ~TEventDesk() override;

    TEventRoad* Road() const { return FRoad; }
    TEventCardFra* Card() const { return FCard; }
    // Driver dispatch through the patrol-dispatch library.
    TPatrolDispatch* Patrol() const { return FPatrol; }
    // Forwarding and requesting events between operators.
    TEventForwarding* Forwarding() const { return FForwarding; }

    // An event is being opened by one of the road's openers.
    bool EventOpening() const override;

private:
    TDeskSession Session;
    TDeskServerLink Link;
    TDeskMessages Messages;
    TDeskEventLists Lists;
    TDeskWindow WindowSide;
    TEventCardFra* FCard = nullptr;
    TEventRoad* FRoad = nullptr;
    TPatrolDispatch* FPatrol = nullptr;
    TEventForwarding* FForwarding = nullptr;
};

// Builds the window's event road with its parts and services, connects them, and places the
// road in the window. The program calls it once its main window is made; so do tests of the
// window.
// The session is the operator's the road and the card work for; the link is the program's
// connection module, server clock and station data.
TEventDesk* AssembleEventDesk(TMainFrm* window, TEventsControlDM* events, const TSession& session,
                              const TStationLink& link);
