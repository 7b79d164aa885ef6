/*
 * Runs the library against a manager server in the same process and follows the link between them:
 * a brief one before any opening, a lasting one with the window, its loss and recovery, its end
 * and its return. The tests depend on their order, since each takes over the link as the one
 * before left it. The server keeps the messages it received, and a test that counts them clears
 * that record first where older ones would count as well. Both ends work through events, so
 * results are polled for.
 */
#include "ManagerServer.h"
#include "OrvexNavManager.h"
#include "Station.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

// The built plug-in library, loaded the way the host loads it, and its manager link against
// the manager-server stand-in on 127.0.0.1: what the entry points do with the link.
class TestExportsLink : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles; // the window's map asks only these
    QString program;
    TOrvexNavManager* manager = nullptr;
    std::unique_ptr<manager_server::Server> server;

    static QWidget* Window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("KastrelFrm"))
                return w;
        return nullptr;
    }
    // Gives empty text while there is no window or label, so it can be polled at any time.
    static QString ServerIndicator() {
        QWidget* window = Window();
        auto* label =
            window ? window->findChild<QLabel*>(QStringLiteral("serverStatusImg")) : nullptr;
        return label ? label->toolTip() : QString();
    }
    QString Log(int user) const {
        QFile file(QDir(program).filePath(QStringLiteral("Manager_%1.log").arg(user)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase() {
        program = dir.filePath(QStringLiteral("program"));
        QVERIFY(kastrel_test::InstallLibrary(dir, program));
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());

        manager_server::Options options;
        // Port 0 lets the system choose a free port. The real number is known only after start(),
        // so the settings are written after it.
        options.port = 0;
        server = std::make_unique<manager_server::Server>(options);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));

        QFile settings(QDir(program).filePath(QStringLiteral("Kastrel.xml")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The database named here does not exist: the tests of the link have to pass without one.
        settings.write("<ManagerConfig><ServerIP>127.0.0.1</ServerIP><ServerPort>" +
                       QByteArray::number(server->port()) + "</ServerPort><SQLServer>file:" +
                       dir.filePath(QStringLiteral("no-station")).toUtf8() +
                       "</SQLServer><Language>English</Language></ManagerConfig>");
        // Closing writes out the buffered text. The object itself lives to the end of the
        // function, past the binding of the library.
        settings.close();
        manager = new TOrvexNavManager(this, QDir(program).filePath(QStringLiteral("Kastrel")));
        QVERIFY(manager->BindLibrary());
    }

    // Before any opening the message goes on a link of its own, closed once it is out.
    void checkHealthBeforeAnyOpening() {
        manager->CheckHealth();
        QTRY_COMPARE(server->received("CheckHealth").size(), 1);
        // Only meaningful after the wait for the message: the count is also 0 before the link is
        // made.
        QTRY_COMPARE(server->clientCount(), 0);
        QVERIFY(!Window());
    }

    void openingConnectsAndAnswersTheUserId() {
        manager->OpenManager(7);
        QVERIFY(Window());
        QTRY_COMPARE(server->clientCount(), 1);
        // The server asks for the id over the link and gets the user given to OpenManager.
        QTRY_COMPARE(server->userIds(), QList<int>{7});
        QTRY_COMPARE(ServerIndicator(), QStringLiteral("Manager server: connected"));
        // Stricter than the five seconds that QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(!server->received("ManagerPing").isEmpty(), 3000);
        const QString log = Log(7);
        QVERIFY(log.contains(QStringLiteral("Connected to server")));
        QVERIFY(log.contains(QStringLiteral("Request for user id has been received.")));
    }

    void checkHealthTravelsOnTheLink() {
        // Drops the CheckHealth of the earlier test, which would already satisfy the count below.
        server->clearLog();
        manager->CheckHealth();
        QTRY_COMPARE(server->received("CheckHealth").size(), 1);
        // Still one client: with the window's link up, the message needs no second one.
        QCOMPARE(server->clientCount(), 1);
    }

    void theLinkFollowsTheServer() {
        server->stop();
        QTRY_COMPARE(ServerIndicator(), QStringLiteral("Manager server: no connection"));
        QTRY_VERIFY_WITH_TIMEOUT(Log(7).contains(QStringLiteral("Failed to connect to server. ")),
                                 3000);
        QString error;
        // The settings are not written again, so the server has to come back on the port it had
        // for the library to find it.
        QVERIFY2(server->start(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 3000);
        QTRY_COMPARE(ServerIndicator(), QStringLiteral("Manager server: connected"));
    }

    void shutDownClosesTheLinkForGood() {
        manager->ShutDown();
        QVERIFY(!Window()->isVisible());
        QTRY_COMPARE(server->clientCount(), 0);
        QVERIFY(Log(7).contains(QStringLiteral("Hiding Kastrel window.")));
        // No reconnection, no pings and CheckHealth finds the link down.
        server->clearLog();
        // Unlike before the first opening, CheckHealth now makes no link of its own.
        manager->CheckHealth();
        // An absence cannot be polled for. The fixed wait keeps the event loop running, so a
        // reconnection or a ping would have time to show.
        QTest::qWait(2500);
        QCOMPARE(server->clientCount(), 0);
        QVERIFY(server->received().isEmpty());
    }

    void reopeningConnectsAgainAndThePingsResume() {
        manager->OpenManager(7);
        QTRY_COMPARE(server->clientCount(), 1);
        server->clearLog();
        // Two pings, not one, show that they repeat and are not just sent once on connecting.
        QTRY_VERIFY_WITH_TIMEOUT(server->received("ManagerPing").size() >= 2, 4000);
        // Closing the window by its close box closes the link as well.
        Window()->close();
        QTRY_COMPARE(server->clientCount(), 0);
    }

    // The states dialog from the Manage menu: a save that wrote something is announced to
    // the manager server, one that wrote nothing is not.
    void savedStatesAreAnnounced() {
        const QString station = dir.filePath(QStringLiteral("station"));
        stationdb::createStation(station, stationdb::CreateOptions{});
        // Written while the window is closed. The opening below has to read the file afresh, or it
        // would stay with the database that does not exist.
        QFile settings(QDir(program).filePath(QStringLiteral("Kastrel.xml")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("<ManagerConfig><ServerIP>127.0.0.1</ServerIP><ServerPort>" +
                       QByteArray::number(server->port()) +
                       "</ServerPort><SQLServer>file:" + station.toUtf8() +
                       "</SQLServer><Language>English</Language></ManagerConfig>");
        settings.close();
        manager->OpenManager(7);
        // The announcement travels on this link, so it has to be up before anything is saved.
        QTRY_COMPARE(server->clientCount(), 1);
        QAction* states = Window()->findChild<QAction*>(QStringLiteral("manageStatesMnu"));
        QVERIFY(states);
        // The dialog is modal, so trigger() returns only once it is closed. The work inside it is
        // therefore queued first and runs in the dialog's own event loop. An empty time leaves the
        // grid untouched, so that save has nothing to write.
        const auto save = [&](const QString& time) {
            QTimer::singleShot(0, this, [time] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (!dialog || dialog->objectName() != QLatin1String("manageStatesFrm"))
                    return;
                if (!time.isEmpty()) {
                    auto* grid = dialog->findChild<QTableView*>(QStringLiteral("defaultStatesGrd"));
                    // Rows and columns count from 0, so index(3, 4) is the fourth row and the
                    // fifth column.
                    grid->model()->setData(grid->model()->index(3, 4), time); // "Time" of state 4
                }
                dialog->findChild<QAbstractButton*>(QStringLiteral("saveBtn"))->click();
            });
            states->trigger();
        };
        server->clearLog();
        save(QStringLiteral("00:07:00")); // the empty table also gets the built-in states
        QTRY_COMPARE(server->received("StateListChanged").size(), 1);
        save(QString());
        // A wrong second announcement would arrive only after the save, so it gets time to come in
        // before the count is compared again.
        QTest::qWait(300);
        QCOMPARE(server->received("StateListChanged").size(), 1);
        QVERIFY(Log(7).contains(QStringLiteral("State list managment window closed.")));
        Window()->close();
        QTRY_COMPARE(server->clientCount(), 0);
    }

    void cleanupTestCase() {
        // Probes still running could use the window and the library, so they end first. What they
        // posted is delivered after that.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestExportsLink)
#include "tst_ExportsLink.moc"
