#include "KastrelManager.h"

#include "ManagerContext.h"
#include "SettingsManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// The manager: the helpers the other parts lean on, its state before the first opening, and
// two managers in one process apart.
class TestKastrelManager : public QObject {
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
        QCOMPARE(KastrelManager::GetDouble(text), value);
    }

    void invokeThisRunsOnTheOwnersThreadAndWaits() {
        QObject owner;
        QThread* ranOn = nullptr;
        bool done = false;
        QThread* worker = QThread::create([&] {
            manager.InvokeThis(&owner, QStringLiteral("owner"),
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
        manager.BeginInvokeThis(&owner, QStringLiteral("owner"), [&] { ++runs; });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
    }

    // A failure inside an invoke is logged with the component's name and goes no further:
    // the caller carries on with its next step, on either thread.
    void failuresInsideAnInvokeAreLoggedAndSwallowed() {
        QStringList log;
        manager.SetLogger([&log](const QString& line) { log << line; });
        QObject owner;
        manager.InvokeThis(&owner, QStringLiteral("ownerFrm"),
                           [] { throw std::runtime_error("boom"); });
        QCOMPARE(log, QStringList{QStringLiteral(
                          "Error occured while invoking 'ownerFrm'. Ivoke was required? - False. "
                          "E:boom")});

        // From another thread, waiting for the owner's: the worker still reaches its end.
        bool workerWentOn = false;
        QThread* worker = QThread::create([&] {
            manager.InvokeThis(&owner, QStringLiteral("gridFrm"), [] { throw 42; });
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
        manager.BeginInvokeThis(&owner, QStringLiteral("postFrm"),
                                [] { throw std::logic_error("late"); });
        QCOMPARE(log.size(), 2);
        QTRY_COMPARE(log.size(), 3);
        QVERIFY(log[2].contains(QStringLiteral("'postFrm'")) &&
                log[2].endsWith(QStringLiteral("E:late")));

        manager.InvokeThis(nullptr, QStringLiteral("none"), [] {});
        QCOMPARE(log.size(), 3);
        manager.SetLogger({});
    }

    // Without a window only the link's own messages are acted on; the rest wait for it.
    void messagesBeforeTheWindowExists() {
        QStringList log;
        manager.SetLogger([&log](const QString& line) { log << line; });
        manager.MessageReceived(std::make_shared<ManagerMessages::RPCUserID>());
        manager.MessageReceived(std::make_shared<ManagerMessages::RPCDriverStateChanged>());
        manager.MessageReceived(std::make_shared<ManagerMessages::StateListChanged>());
        manager.MessageReceived(std::make_shared<ManagerMessages::StateRequest>());
        manager.ConnectionStateChanged(true);
        QCOMPARE(log, (QStringList{QStringLiteral("Request for user id has been received."),
                                   QStringLiteral("Driver state change notification received.")}));
        manager.SetLogger({});
    }

    // Without a folder of its own a manager keeps its files beside the code it is linked into:
    // the library's folder, here the test's.
    void theLibraryFolderIsTheCodesFolderUnlessGiven() {
        QCOMPARE(manager.LibraryFolder(), QCoreApplication::applicationDirPath());
        QTemporaryDir dir;
        KastrelManager given(dir.path());
        QCOMPARE(given.LibraryFolder(), dir.path());
        QCOMPARE(given.Context().LibraryFolder(), dir.path());
        QCOMPARE(given.LogFilePath(), QDir(dir.path()).filePath(QStringLiteral("Manager_0.log")));
    }

    // Two managers in one process: the opening's state, the rights, the settings and their
    // file, the database values, the texts and the log of one are not the other's, whether
    // reached directly or through the context its parts are handed.
    void twoManagersKeepTheirOwnState() {
        QTemporaryDir dir;
        const QString firstFolder = dir.filePath(QStringLiteral("first"));
        const QString secondFolder = dir.filePath(QStringLiteral("second"));
        QVERIFY(QDir().mkpath(firstFolder) && QDir().mkpath(secondFolder));
        KastrelManager first(firstFolder), second(secondFolder);
        QStringList firstLog, secondLog;
        first.SetLogger([&firstLog](const QString& line) { firstLog << line; });
        second.SetLogger([&secondLog](const QString& line) { secondLog << line; });

        first.SetEventAndRegion(11, 3);
        first.SetCurrentManagerMode(ManagerMode::DriverSelection);
        first.SetUserPermissions(int64_t(1) << upChangeDriverSettings);
        second.Context().SetEventID(22);
        second.Context().SetCurrentManagerMode(ManagerMode::ZoomToObjectAndDriver);
        QCOMPARE(first.EventID(), 11);
        QCOMPARE(first.Context().EventRegionID(), 3);
        QCOMPARE(first.Context().CurrentManagerMode(), ManagerMode::DriverSelection);
        QCOMPARE(second.EventID(), 22);
        QCOMPARE(second.EventRegionID(), -1);
        QCOMPARE(second.CurrentManagerMode(), ManagerMode::ZoomToObjectAndDriver);
        QCOMPARE(second.UserPermissions(), int64_t(0));
        // The test's own manager saw none of it.
        QCOMPARE(manager.EventID(), -1);
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::None);

        const ManagerConfig fresh = second.CreateSettings()->Settings;
        ManagerConfig a = first.CreateSettings()->Settings;
        a.ServerPort = 1111;
        a.SQLServer = QStringLiteral("file:first");
        QVERIFY(first.ReplaceSettings(a));
        first.BuildConnectionString();
        second.Context().BuildConnectionString();
        QCOMPARE(first.CurrentSettings().ServerPort, 1111);
        QCOMPARE(second.Context().CurrentSettings(), fresh);
        QVERIFY(fresh.ServerPort != 1111);
        QCOMPARE(first.Context().DatabaseConnection().Server, QStringLiteral("file:first"));
        QCOMPARE(second.DatabaseConnection().Server, QString());
        QVERIFY(QFileInfo::exists(QDir(firstFolder).filePath(QStringLiteral("Kastrel.xml"))));
        QVERIFY(!QFileInfo::exists(QDir(secondFolder).filePath(QStringLiteral("Kastrel.xml"))));
        QVERIFY(!manager.Settings());

        QVERIFY(&first.Translation() != &second.Translation());
        QVERIFY(&first.Context() != &second.Context());
        first.Context().Log(QStringLiteral("one"));
        second.DoLog(QStringLiteral("two"));
        QVERIFY(firstLog.contains(QStringLiteral("one")) && !firstLog.contains("two"));
        QVERIFY(secondLog.contains(QStringLiteral("two")) && !secondLog.contains("one"));
    }

    void stateBeforeTheFirstOpening() {
        QCOMPARE(manager.EventID(), -1);
        QCOMPARE(manager.EventRegionID(), -1);
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::None);
        QVERIFY(!manager.mainWindow());
        // Nothing to do, nothing logged, nothing fails.
        manager.ShutDown();
        manager.CancelAssignment();
        manager.ReEnableWindow();
        manager.ObjectStateChange(3);
        manager.ShowObjectsOnMap("SELECT 1", 8);
        manager.CallShowObjectFilter();
        manager.SQLServerState(true);
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

QTEST_MAIN(TestKastrelManager)
#include "tst_KastrelManager.moc"
