// The program's object graph as ProgramMain builds it: every wiring point a lower library
// declares is connected, except those listed as waiting for a feature not yet built.
#include "ProgramFixture.h"

#include "EventDeskAssembly.h"
#include "EventForwarding.h"
#include "EventRoad.h"
#include "ObjectFra.h"
#include "ObjectsFra.h"
#include "PatrolDispatch.h"
#include "Wiring.h"

#include <QPointer>

class TestAssembly : public QObject {
    Q_OBJECT
private slots:
    void everyPointIsConnectedOrWaiting() {
        ProgramFixture f;
        QVERIFY(f.start());
        QStringList waiting, pointless;
        for (const TWaitingConnection& w : WaitingConnections()) {
            QVERIFY2(!w.Feature.isEmpty(), qPrintable(w.Point));
            if (w.Point.isEmpty())
                pointless << w.Feature;
            else
                waiting << w.Point;
        }
        waiting.sort();
        QVERIFY2(waiting.size() == QSet<QString>(waiting.begin(), waiting.end()).size(),
                 "a point is listed twice");
        // A feature without a wiring point yet is listed once.
        QVERIFY2(pointless.size() == QSet<QString>(pointless.begin(), pointless.end()).size(),
                 "a feature without a point is listed twice");
        const QStringList unconnected = Wiring::Unconnected();
        QStringList notListed, connectedAfterAll;
        for (const QString& point : unconnected)
            if (!waiting.contains(point))
                notListed << point;
        for (const QString& point : waiting)
            if (!unconnected.contains(point))
                connectedAfterAll << point;
        // A new point must be connected in TProgram::Connect() or listed as waiting.
        QVERIFY2(notListed.isEmpty(), qPrintable(QStringLiteral("not connected: ") +
                                                  notListed.join(QStringLiteral(", "))));
        // A built feature takes its points off the waiting list.
        QVERIFY2(connectedAfterAll.isEmpty(),
                 qPrintable(QStringLiteral("connected but still listed as waiting: ") +
                            connectedAfterAll.join(QStringLiteral(", "))));
    }

    void theEventRoadIsJoinedToTheProgramsParts() {
        // The road's ports lead to the parts the program built: the patrol dispatch, the
        // forwarding between operators, and the desk that answers for the openers.
        ProgramFixture f;
        QVERIFY(f.start());
        TEventDesk* desk = f.program->EventDesk();
        QVERIFY(desk);
        TEventRoad* road = desk->Road();
        QCOMPARE(f.window()->Road(), road);
        const struct {
            const char* Port;
            const void* Target;
            const void* Expected;
        } joins[] = {
            {"EventRoad.Drivers", road->Drivers.Get(),
             static_cast<IDriverDispatch*>(desk->Patrol())},
            {"EventOpener.Requests", road->Opener().Requests.Get(),
             static_cast<IEventRequester*>(desk->Forwarding())},
            {"EventsControlDM.Opening", f.events()->Opening.Get(),
             static_cast<IEventOpening*>(desk)},
            {"EventRoad.ObjectCard", road->ObjectCard.Get(),
             static_cast<IObjectCardState*>(f.program->Objects()->ObjectFra1)},
        };
        for (const auto& join : joins)
            QVERIFY2(join.Target && join.Target == join.Expected, join.Port);
        // The card in the window's event panel is the road's.
        QWidget* panel = f.window()->findChild<QWidget*>(QStringLiteral("EventCardPnl"));
        QVERIFY(panel);
        QCOMPARE(panel->findChild<TEventCardFra*>(), road->Card());
    }

    // The desk's lists read the operator's session, and the desk's parts share one card state,
    // one alarm-state counter and the forwards' locks, as the program joins them.
    void theDeskSharesTheProgramsParts() {
        const int operatorAccount = 1; // the demo station's operator
        ProgramFixture f;
        QVERIFY(f.start());
        TEventsControlDM* events = f.events();
        QVERIFY(!events->LoggedIn());
        QCOMPARE(events->CurrentUserId(), QStringLiteral("0"));
        QVERIFY(f.logIn(operatorAccount));
        QVERIFY(events->LoggedIn());
        QCOMPARE(events->CurrentUserId(),
                 f.scalar(QStringLiteral("SELECT id FROM users WHERE username = :n"),
                          {{QStringLiteral("n"), f.accountName(operatorAccount)}})
                     .toString());
        // One operator for the whole program: the lists read the session the log-in filled.
        QCOMPARE(events->CurrentUserId(), f.session().UserId());
        QCOMPARE(events->UserName(), f.accountName(operatorAccount));
        QCOMPARE(&f.window()->Form(), &events->Form());
        // One set of options: the lists, their sounds and the road follow what the log-in read.
        QCOMPARE(&events->Options(), f.program->Options());
        QCOMPARE(f.window()->AlarmStates.Get(), f.program->AlarmState());
        QCOMPARE(events->ForwardLocks.Get(),
                 static_cast<IForwardLocks*>(f.program->EventDesk()->Forwarding()));
    }

    void theWholeGraphGoesAway() {
        // Nothing of a program is left behind once it is freed: no wiring point outlives it.
        QPointer<TSession> session;
        QPointer<TOptions> options;
        {
            ProgramFixture f;
            QVERIFY(f.start());
            session = f.program->Session();
            options = f.program->Options();
        }
        QCOMPARE(Wiring::Unconnected(), QStringList());
        QVERIFY(!ConnectionsModule);
        QVERIFY(!session);
        QVERIFY(!options);
        QVERIFY(!Reconnection);
    }
};

QTEST_MAIN(TestAssembly)
#include "tst_e2e_assembly.moc"
