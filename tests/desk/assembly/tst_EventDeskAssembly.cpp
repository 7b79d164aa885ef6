// The window's event road as the assembly builds it: the road takes its place in the window,
// its ports lead to the parts built beside it, and the desk's state is the window's.
#include "EventDeskAssembly.h"
#include "EventForwarding.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "MainFrm.h"
#include "PatrolDispatch.h"
#include "Session.h"

#include <QtTest>

class TestEventDeskAssembly : public QObject {
    Q_OBJECT
private slots:
    void formStateIsTheWindows_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("empty") << int(TFormState::Empty);
        QTest::newRow("active event") << int(TFormState::ActiveEvent);
        QTest::newRow("archive event") << int(TFormState::ArchiveEvent);
        QTest::newRow("settings") << int(TFormState::Settings);
        QTest::newRow("closing") << int(TFormState::Closing);
    }
    void formStateIsTheWindows() {
        // The openers' state and the window's are one: a state set through either is read
        // back the same through both.
        QFETCH(int, state);
        TEventsControlDM dm;
        TSession session;
        TMainFrm window(session, nullptr, &dm);
        TDeskWindow side(&window);
        side.SetFormState(TFormState(state));
        QCOMPARE(int(window.Form().Get()), state);
        window.Form().Set(TMainFormState::Empty);
        QCOMPARE(side.FormState(), TFormState::Empty);
        window.Form().Set(TMainFormState(state));
        QCOMPARE(int(side.FormState()), state);
    }

    void theRoadJoinsTheWindow() {
        TEventsControlDM dm;
        TSession session;
        TMainFrm window(session, nullptr, &dm);
        // The window builds no road of its own.
        QVERIFY(!window.Road());
        TEventDesk* desk = AssembleEventDesk(&window, &dm, session, TStationLink{});
        TEventRoad* road = desk->Road();
        QVERIFY(road);
        QCOMPARE(window.Road(), road);
        QWidget* panel = window.findChild<QWidget*>(QStringLiteral("EventCardPnl"));
        QVERIFY(panel);
        QCOMPARE(panel->findChild<TEventCardFra*>(), road->Card());
        QCOMPARE(desk->Card(), road->Card());
        // The ports the road's parts need are connected to the parts built beside it.
        QCOMPARE(road->Drivers.Get(), static_cast<IDriverDispatch*>(desk->Patrol()));
        QCOMPARE(road->Opener().Requests.Get(), static_cast<IEventRequester*>(desk->Forwarding()));
        // The lists ask the desk whether an event is being opened: the road's openers answer.
        QVERIFY(!desk->EventOpening());
        road->Opener().OpeningEvent = true;
        QVERIFY(desk->EventOpening());
        road->Opener().OpeningEvent = false;
    }
};

QTEST_MAIN(TestEventDeskAssembly)
#include "tst_EventDeskAssembly.moc"
