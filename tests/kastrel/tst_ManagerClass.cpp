/*
 * Tests the static helpers of ManagerClass: reading a number from text, running a callable on the
 * thread of an owner object, and the answers given while nothing has been opened. The owner in the
 * invoke tests is a plain QObject made in the test, so its thread is the main one. Posted work
 * therefore runs while the QTRY macros turn the main event loop.
 */
#include "ManagerClass.h"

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
        // Must be a wait that turns the event loop: InvokeThis holds the worker until the main
        // thread has run the lambda, so a plain wait() here would leave both threads waiting for
        // each other.
        QTRY_VERIFY(worker->isFinished());
        delete worker;
        QCOMPARE(ranOn, QThread::currentThread());
        QVERIFY(done);
    }

    void beginInvokeThisPosts() {
        QObject owner;
        int runs = 0;
        ManagerClass::BeginInvokeThis(&owner, QStringLiteral("owner"), [&] { ++runs; });
        // Still 0 although the caller is already on the owner's thread: the callable is left for
        // the event loop, not run on the spot.
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
    }

    void failuresInsideAnInvokeAreSwallowed() {
        QObject owner;
        ManagerClass::InvokeThis(&owner, QStringLiteral("owner"),
                                 [] { throw std::runtime_error("boom"); });
        // A null owner has to be survived too; whether the callable runs in that case is not
        // checked.
        ManagerClass::InvokeThis(nullptr, QStringLiteral("none"), [] {});
    }

    // ManagerClass is used through static calls, so its state belongs to the whole process. These
    // values hold as long as no earlier slot opens anything.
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
#include "tst_ManagerClass.moc"
