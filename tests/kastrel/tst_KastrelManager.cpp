#include "KastrelManager.h"

#include <QThread>
#include <QtTest>

// The shared helpers other parts of the library lean on.
class TestManagerClass : public QObject {
    Q_OBJECT
private slots:
    void getDouble_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("point") << "54.6872" << 54.6872;
        QTest::newRow("comma") << "25,2797" << 25.2797;
        QTest::newRow("negative") << " -1,5 " << -1.5;
        QTest::newRow("empty") << "" << 0.0;
    }
    void getDouble() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(ManagerClass::GetDouble(text), value);
    }

    void invokeThisRunsOnTheOwnersThreadAndWaits() {
        QObject owner;
        QThread* ranOn = nullptr;
        bool done = false;
        QThread* worker = QThread::create([&] {
            ManagerClass::InvokeThis(&owner, QStringLiteral("owner"),
                                     [&] { ranOn = QThread::currentThread(); });
            done = ranOn != nullptr; // set before InvokeThis returned
        });
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        delete worker;
        QCOMPARE(ranOn, QThread::currentThread());
        QVERIFY(done);
    }

    void beginInvokeThisPosts() {
        QObject owner;
        int runs = 0;
        ManagerClass::BeginInvokeThis(&owner, QStringLiteral("owner"), [&] { ++runs; });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
    }

    // A failure inside an invoke is logged with the component's name and goes no further:
    // the caller carries on with its next step, on either thread.
    void failuresInsideAnInvokeAreLoggedAndSwallowed() {
        QStringList log;
        ManagerClass::SetLogger([&log](const QString& line) { log << line; });
        QObject owner;
        ManagerClass::InvokeThis(&owner, QStringLiteral("ownerFrm"),
                                 [] { throw std::runtime_error("boom"); });
        QCOMPARE(log, QStringList{QStringLiteral(
                          "Error occured while invoking 'ownerFrm'. Ivoke was required? - False. "
                          "E:boom")});

        // From another thread, waiting for the owner's: the worker still reaches its end.
        bool workerWentOn = false;
        QThread* worker = QThread::create([&] {
            ManagerClass::InvokeThis(&owner, QStringLiteral("gridFrm"), [] { throw 42; });
            workerWentOn = true;
        });
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        delete worker;
        QVERIFY(workerWentOn);
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[1], QStringLiteral("Error occured while invoking 'gridFrm'. Ivoke was "
                                        "required? - True. E:unknown failure"));

        // Posted: the failure comes later and is logged the same way.
        ManagerClass::BeginInvokeThis(&owner, QStringLiteral("postFrm"),
                                      [] { throw std::logic_error("late"); });
        QCOMPARE(log.size(), 2);
        QTRY_COMPARE(log.size(), 3);
        QVERIFY(log[2].contains(QStringLiteral("'postFrm'")) &&
                log[2].endsWith(QStringLiteral("E:late")));

        ManagerClass::InvokeThis(nullptr, QStringLiteral("none"), [] {});
        QCOMPARE(log.size(), 3);
        ManagerClass::SetLogger({});
    }

    // Without a window only the link's own messages are acted on; the rest wait for it.
    void messagesBeforeTheWindowExists() {
        QStringList log;
        ManagerClass::SetLogger([&log](const QString& line) { log << line; });
        ManagerClass::MessageReceived(std::make_shared<ManagerMessages::RPCUserID>());
        ManagerClass::MessageReceived(std::make_shared<ManagerMessages::RPCDriverStateChanged>());
        ManagerClass::MessageReceived(std::make_shared<ManagerMessages::StateListChanged>());
        ManagerClass::MessageReceived(std::make_shared<ManagerMessages::StateRequest>());
        ManagerClass::ConnectionStateChanged(true);
        QCOMPARE(log, (QStringList{QStringLiteral("Request for user id has been received."),
                                   QStringLiteral("Driver state change notification received.")}));
        ManagerClass::SetLogger({});
    }

    void stateBeforeTheFirstOpening() {
        QCOMPARE(ManagerClass::EventID(), -1);
        QCOMPARE(ManagerClass::EventRegionID(), -1);
        QCOMPARE(ManagerClass::CurrentManagerMode(), ManagerMode::None);
        QVERIFY(!ManagerClass::mainWindow());
        // Nothing to do, nothing logged, nothing fails.
        ManagerClass::ShutDown();
        ManagerClass::CancelAssignment();
        ManagerClass::ReEnableWindow();
        ManagerClass::ObjectStateChange(3);
        ManagerClass::ShowObjectsOnMap("SELECT 1", 8);
        ManagerClass::CallShowObjectFilter();
        ManagerClass::SQLServerState(true);
    }
};

QTEST_MAIN(TestManagerClass)
#include "tst_KastrelManager.moc"
