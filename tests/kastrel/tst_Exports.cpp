/*
 * Drives the built library through TOrvexNavManager, and partly through entry points resolved by
 * name, then checks the window, the log file of each user and the callbacks to the host. The tests
 * run in the order they are declared and share one loaded library, one window and one settings
 * file, so each starts from what the earlier ones left. Callbacks arrive as signals of the manager
 * and gather in three lists, which a test clears before it counts. Database probes run beside the
 * main thread, so their results are polled for, and the thread pool is drained where a late one
 * would spoil a check.
 */
#include "OrvexNavManager.h"
#include "Station.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The built plug-in library, loaded from a program folder of its own the way the host loads
// it, with every entry point called before and after an opening.
class TestExports : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles; // the window's map asks only these
    QString program;
    QString libraryPath;
    TOrvexNavManager* manager = nullptr;
    // Event ids in the order the callbacks came. They outlast a test, so ClearCallbacks has to run
    // before a test compares them with exact lists.
    QList<int> assigned, cancelled, finished;

    // The cast checks nothing, so T has to match the exported signature exactly. QLibrary::resolve
    // loads the library if needed and gives null for an unknown name.
    template <typename T> T Entry(const char* name) {
        return reinterpret_cast<T>(QLibrary::resolve(libraryPath, name));
    }
    // Looks the window up by object name, since the test gets no pointer to it from the library.
    // Hidden windows are in the list too: null means the window was never created, not that it is
    // closed.
    static QWidget* Window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("KastrelFrm"))
                return w;
        return nullptr;
    }
    // Reads the file afresh at each call, so it can be polled with QTRY_VERIFY. A file that does
    // not exist yet reads as empty text.
    QString Log(int user) const {
        QFile file(QDir(program).filePath(QStringLiteral("Manager_%1.log").arg(user)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Opening with WriteOnly drops the former content, so each call replaces the settings as a
    // whole. The file is closed on return, before the next opening reads it.
    void WriteSettings(const QByteArray& xml) {
        QFile file(QDir(program).filePath(QStringLiteral("Kastrel.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }
    void ClearCallbacks() {
        assigned.clear();
        cancelled.clear();
        finished.clear();
    }

private slots:
    void initTestCase() {
        program = dir.filePath(QStringLiteral("program"));
        QVERIFY(kastrel_test::InstallLibrary(dir, program));
        libraryPath = QDir(program).filePath(QStringLiteral("libKastrel.so"));
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        // This path has neither the "lib" prefix nor the ".so" suffix, while libraryPath names the
        // file in full for Entry. The test object is the parent and deletes the manager.
        manager = new TOrvexNavManager(this, QDir(program).filePath(QStringLiteral("Kastrel")));
        connect(manager, &TOrvexNavManager::EventAssigned, this,
                [this](int id) { assigned << id; });
        connect(manager, &TOrvexNavManager::EventCancelled, this,
                [this](int id) { cancelled << id; });
        connect(manager, &TOrvexNavManager::EventFinished, this,
                [this](int id) { finished << id; });
    }

    // Has to stay the first test: the window lives on once it is created, so neither its absence
    // nor the absence of log files could be checked after an opening.
    void everyExportIsHarmlessBeforeTheFirstOpening() {
        // Loading the library does nothing by itself either.
        QVERIFY(manager->BindLibrary());
        QVERIFY(manager->Bound());
        manager->ShutDown();
        manager->CancelAssignment();
        manager->ReEnableWindow();
        manager->CheckHealth(); // no settings file: sends nothing
        manager->ObjectStateChange(5);
        manager->ShowObjectsOnMap(QStringLiteral("SELECT 1"));
        // Called by name to hand over a null pointer with length -1, a pair that no real text
        // gives.
        Entry<void (*)(const char*, int32_t)>("ShowObjectsOnMap")(nullptr, -1);
        Entry<void (*)(int64_t)>("SetPermissions")(22);
        QVERIFY(!Window());
        // Nothing is logged before the first opening.
        QVERIFY(QDir(program).entryList({QStringLiteral("*.log")}).isEmpty());
    }

    void openingShowsTheWindowAndLogsAFailedDatabaseProbe() {
        // The station folder named here is never created, so the probe is bound to fail. The
        // password is there only to be searched for in the log.
        WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?><ManagerConfig>"
                      "<ServerPort>0</ServerPort><SQLServer>file:" +
                      dir.filePath(QStringLiteral("no-station")).toUtf8() +
                      "</SQLServer><SQLUserName>u</SQLUserName>"
                      "<SQLPassword>VerySecret123</SQLPassword><Language>Lietuvių</Language>"
                      "</ManagerConfig>");
        manager->OpenManager(7);
        QVERIFY(manager->Opened());
        QWidget* window = Window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The window is already visible while the probe still runs, hence the polling. The text is
        // matched letter by letter, spelling included.
        QTRY_VERIFY(Log(7).contains(
            QStringLiteral("[SQL_CONNECT] Error occured while trying to connect to database. ")));
        // Taken after the failure was logged, so the password check below also covers what the
        // library writes about the failed connection.
        const QString log = Log(7);
        QVERIFY(log.contains(QStringLiteral("Settings path is ")));
        QVERIFY(log.contains(QStringLiteral("[SETTINGS] Translation loade for 'Lietuvių'")));
        QVERIFY(!log.contains(QStringLiteral("VerySecret123")));
        // Without the multiline option ^ matches only at the very start, so this checks the time
        // stamp of the first line alone.
        QVERIFY(
            QRegularExpression(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] "))
                .match(log)
                .hasMatch());
        // Log reads the file without text conversion, so the carriage return is still there to be
        // compared.
        QVERIFY(log.endsWith(QStringLiteral("\r\n")));
        // The database indicator shows the failure; the window stays usable.
        auto* sql = window->findChild<QLabel*>(QStringLiteral("sqlStatusImg"));
        QVERIFY(sql);
        QCOMPARE(sql->toolTip(), QStringLiteral("Duomenų bazė: ryšio nėra"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("sqlStatusLab"))->text(),
                 QStringLiteral("SQL serveris:"));
    }

    void everyExportWorksAfterTheOpening() {
        QWidget* window = Window();
        QVERIFY(window);
        // Disabled by hand, so that ReEnableWindow has something to undo.
        window->setEnabled(false);
        manager->ReEnableWindow();
        QVERIFY(window->isEnabled());
        QVERIFY(Log(7).contains(QStringLiteral("Trying to enable window.")));
        // The host's text is copied at once: its buffer may go right after the call.
        auto* text = new QByteArray("SELECT id FROM objects");
        Entry<void (*)(const char*, int32_t)>("ShowObjectsOnMap")(text->constData(),
                                                                  int32_t(text->size()));
        delete text;
        Entry<void (*)(const char*, int32_t)>("ShowObjectsOnMap")("", 0);
        QVERIFY(Log(7).contains(QStringLiteral("Requested to show objects on the map.")));
        manager->ObjectStateChange(12);
        manager->CheckHealth();
        Entry<void (*)(int64_t)>("SetPermissions")(1);
        manager->CancelAssignment();
        manager->ShutDown();
        // ShutDown hides the window and does not destroy it, which is why the pointer taken at the
        // start can still be used below.
        QVERIFY(!window->isVisible());
        // The window was opened without an event, so ShutDown had no selection to report as
        // cancelled.
        QVERIFY(cancelled.isEmpty());
        manager->OpenManager(7);
        QVERIFY(window->isVisible());
        QCOMPARE(Window(), window); // one window for the life of the process
    }

    void closingDuringSelectionCancelsTheEvent() {
        ClearCallbacks();
        QVERIFY(manager->AssignEvent(42, 7, 3));
        Window()->close();
        QVERIFY(!Window()->isVisible());
        // Compared without polling: the callback has to come before close() returns.
        QCOMPARE(cancelled, QList<int>{42});
        // Closed again: no selection any more, no second callback.
        manager->OpenManager(7);
        Window()->close();
        QCOMPARE(cancelled, QList<int>{42});
    }

    void shutDownDuringSelectionCancelsTheEvent() {
        ClearCallbacks();
        QVERIFY(manager->AssignEvent(44, 7, -1));
        // Ending the selection this way is reported like a close by the user, even though the host
        // itself made the call.
        manager->ShutDown();
        QVERIFY(!Window()->isVisible());
        QCOMPARE(cancelled, QList<int>{44});
    }

    void cancelAssignmentAndFreeOpeningGiveNoCallback() {
        ClearCallbacks();
        QVERIFY(manager->AssignEvent(45, 7, -1));
        // Here the host withdraws the event itself, so it is not told. The close that follows
        // finds no selection and stays silent too.
        manager->CancelAssignment();
        Window()->close();
        QVERIFY(manager->AssignEvent(46, 7, -1));
        manager->OpenManager(7); // free mode: the event is dropped
        Window()->close();
        QVERIFY(cancelled.isEmpty());
        QVERIFY(assigned.isEmpty() && finished.isEmpty());
    }

    // The last argument is 1 in one call and null in the other, neither of them an address that
    // the library could read through.
    void eVariantsBehaveLikeTheirTwins() {
        ClearCallbacks();
        using AssignE = void (*)(int32_t, int32_t, int32_t, TEventOperation, TEventOperation,
                                 TEventOperation, int32_t, void*);
        using OpenE =
            void (*)(int32_t, TEventOperation, TEventOperation, TEventOperation, int32_t, void*);
        // The callbacks of the first opening stay; these are never called.
        Entry<AssignE>("AssignEventE")(47, 7, -1, nullptr, nullptr, nullptr,
                                       manager->SenderHandle(), reinterpret_cast<void*>(1));
        QVERIFY(Window()->isVisible());
        Window()->close();
        QCOMPARE(cancelled, QList<int>{47});
        Entry<OpenE>("OpenManager_NotModalE")(7, nullptr, nullptr, nullptr, manager->SenderHandle(),
                                              nullptr);
        QVERIFY(Window()->isVisible());
        Window()->close();
        // Still the single entry from the first close: an opening without an event adds none.
        QCOMPARE(cancelled, QList<int>{47});
    }

    void reachableDatabaseSetsTheMode() {
        // A station with its schema: the window reads its drivers and events once the database
        // answers.
        const QString station = dir.filePath(QStringLiteral("station"));
        stationdb::createStation(station, stationdb::CreateOptions{});
        // No manager server here (port 0): the link is tested against the stand-in elsewhere.
        WriteSettings(
            "<ManagerConfig><ServerPort>0</ServerPort><SQLServer>file:" + station.toUtf8() +
            "</SQLServer><Language>Lietuvių</Language></ManagerConfig>");
        // The probes of the earlier openings log into the file of the user current then.
        QThreadPool::globalInstance()->waitForDone();
        ClearCallbacks();
        QVERIFY(manager->AssignEvent(50, 9, -1));
        // The title changes only once the database has answered, so after this wait the log can be
        // searched for a connection error.
        QTRY_COMPARE(Window()->windowTitle(), QStringLiteral("Pasirinkite ekipažą įvykiui"));
        QVERIFY(!Log(9).contains(QStringLiteral("[SQL_CONNECT]")));
        // Escape gives the selection up and tells the host.
        QTest::keyClick(Window(), Qt::Key_Escape);
        QCOMPARE(cancelled, QList<int>{50});
        // The title of the free mode is back while the window stays open, so the close below has
        // no event left to cancel.
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Ekipažų valdymas"));
        Window()->close();
        QCOMPARE(cancelled, QList<int>{50});
    }

    void eachUserHasALogFile() {
        manager->OpenManager(8);
        QTRY_VERIFY(Log(8).contains(QStringLiteral("Settings path is ")));
        Window()->close();
    }

    void withoutSettingsFileTheMainProgramsValuesAreUsed() {
        // A probe still running from an earlier opening could log its error into the file of user
        // 10, where no error may appear.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(QFile::remove(QDir(program).filePath(QStringLiteral("Kastrel.xml"))));
        QSettings registry(dir.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
        registry.setValue("Software/OrvexNetClient/DBConnection/Host",
                          QStringLiteral("file:") + dir.filePath(QStringLiteral("station")));
        registry.setValue("Software/OrvexNetClient/DBConnection/UserName", "op");
        registry.setValue("Software/OrvexNetClient/DBConnection/Password", "b3A="); // earlier form
        registry.setValue("Software/OrvexNetClient/TCPConnection/Host", "127.0.0.1");
        // The language comes from the server's group of keys, the other values from the client's.
        registry.setValue("Software/OrvexNetServer/Language", "English");
        // Puts the values into the file now, not when the object goes or the event loop gets round
        // to it.
        registry.sync();
        ClearCallbacks();
        QVERIFY(manager->AssignEvent(60, 10, -1));
        // One title proves two things: its English text shows that the language was taken over,
        // and the selection mode shows that the database was reached through the host value.
        QTRY_COMPARE(Window()->windowTitle(), QStringLiteral("Select a driver for the event"));
        const QString log = Log(10);
        QVERIFY(log.contains(QStringLiteral("Settings file does not exist.")));
        // The failed probe logs "[SQL_CONNECT] Error occured", so this rules that out, while the
        // missing settings file gets only a plain notice.
        QVERIFY(!log.contains(QStringLiteral("Error occured")));
        manager->CancelAssignment();
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Patrol dispatch"));
        Window()->close();
        QVERIFY(cancelled.isEmpty());
    }

    void cleanupTestCase() {
        // Let the last database probes finish before the process goes.
        QThreadPool::globalInstance()->waitForDone();
        // Delivers what the finished probes may have posted to the main thread while the window
        // still exists.
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestExports)
#include "tst_Exports.moc"
