/*
 * Builds a new dispatch window for each test over one station, made once in initTestCase(), and
 * checks titles, cells, map and log after calls, clicks and position messages. Settings lead to
 * the connection string and that to the database, so they have to be set in this order. A monitor
 * in the SQL layer gathers the window's statements, which lets tests tell whether something was
 * reloaded. Manager, station and translation are shared: cleanup() resets mode and event, and
 * whatever else a test alters it must put back itself or leave to the tests after it.
 */
#include "DriverState.h"
#include "DriverTable.h"
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "MapControl.h"
#include "SettingsManager.h"
#include "Station.h"
#include "WindowMain.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"
#include "sql/Connection.h"
#include "sql/Monitor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The dispatch window on an embedded station: the mode switch with its titles and controls,
// the blinking indicators, the driver grid's cells, the operator's clicks and wheel, position
// messages, and what confirmed settings reload.
class TestWindowMain : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Made in initTestCase() and kept as a member, so it outlives the windows of all tests.
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles;
    // A connection of the test's own, for changing station rows behind an open window.
    std::unique_ptr<sql::Connection> db;
    QStringList statements; // every statement the window ran

    // Columns are those of the model, which differ from the order on the screen; the header maps
    // one to the other.
    static QString Cell(WindowMain& window, int row, int column, int role = Qt::DisplayRole) {
        return window.DriverGrid()->model()->index(row, column).data(role).toString();
    }
    // Looks the row up by driver id, so the tests do not rest on the order of the table.
    static int Row(WindowMain& window, int driverId) {
        return window.DriverList()->RowOfDriver(driverId);
    }
    // Compares whole texts. The monitor stores statements trimmed, so the caller has to trim a
    // query constant as well, or its leading or trailing blanks make the count 0.
    int Count(const QString& statement) const { return int(statements.count(statement)); }
    // Hands the event to the widget directly and returns when it has been handled. The delta is in
    // eighths of a degree: 120 is one notch, and a negative value moves to the next row down.
    static void Wheel(QWidget* widget, int delta) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent wheel(at, widget->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &wheel);
    }
    // Quality 2, the default, shows as ON in the GPSActive column and 1 as OFF. Latitude and
    // longitude both 0 make a message without a position.
    static ManagerMessages::DriverGPSChanged Gps(int driver, double lat, double lng, float speed,
                                                 int quality = 2) {
        ManagerMessages::DriverGPSChanged m;
        m.DriverID = driver;
        m.DriverName = QStringLiteral("Driver %1").arg(driver);
        m.NewLocation = {lat, lng, speed, quality};
        return m;
    }

private slots:
    // Runs once, and its order matters: the station must exist before the settings name it, the
    // connection string is built from those settings, and db is opened with that string. The
    // monitor comes last, so the statements of the set-up are not gathered.
    void initTestCase() {
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        QVERIFY(tiles->Started());
        // The translation beside the settings: a change of language loads it from there.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Language")));
        QVERIFY(QFile::copy(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel/Language/Kastrel.csv"),
                            dir.filePath(QStringLiteral("Language/Kastrel.csv"))));
        // Titles, cells and tooltips are compared in English below.
        kastrel_test::UseEnglish(manager);
        const QString station = dir.filePath(QStringLiteral("station"));
        kastrel_test::CreateDemoStation(station);
        ManagerConfig& c = kastrel_test::Settings(manager, dir.path());
        // The server name carries the path of the station's folder in place of a host.
        c.SQLServer = QStringLiteral("file:") + station;
        c.HistoryTime = 600;
        manager.BuildConnectionString();
        db = ManagerDatabase::Open(manager.DatabaseConnection());
        // Drivers 1 and 2 on line; 3 in a state of the station's own.
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET GPS = 1, GSM = 1 WHERE id IN (1, 2)"));
        // Gives driver 3 a live terminal without GPS, which the cell test expects as gsm_on beside
        // gps_off.
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET GPS = 0, GSM = 1 WHERE id = 3"));
        db->exec(QStringLiteral("INSERT INTO NavigatorStates (id, Name, Priority, Text, Time) "
                                "VALUES (6, 'Refuelling', 3, '', 0)"));
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET State = 6 WHERE id = 3"));
        // No state has the id 77, so driver 4 covers the unknown state: an empty text and the
        // colour of priority 0.
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET State = 77 WHERE id = 4"));
        // The callback is told the connection's name with each statement, and just those of the
        // window's connection are kept.
        sql::setMonitor([this](const QString& connection, const QString&, const QString& text) {
            if (connection == QLatin1String("Kastrel"))
                statements << text.trimmed();
        });
    }
    // The callback holds a pointer to this object, so it must be gone before the object is.
    void cleanupTestCase() { sql::setMonitor({}); }
    // The manager outlives each test's window. Setting the mode that is already current does
    // nothing, so a leftover Free would keep the next window from loading anything when it asks
    // for Free. The id -1 means no event and no region.
    void cleanup() {
        manager.SetCurrentManagerMode(ManagerMode::None);
        manager.SetEventAndRegion(-1, -1);
        statements.clear();
    }

    // Each step starts from the state that the step before has left, so they cannot be reordered.
    void modesSetTitlesAndControls() {
        kastrel_test::LogLines log(manager);
        WindowMain window(manager.Context());
        window.SetReady(true);
        auto* assign = window.findChild<QPushButton*>(QStringLiteral("assignDriverBtn"));
        auto* assigned = window.findChild<QTableView*>(QStringLiteral("assignedEventsGrd"));
        window.SetManagerMode(ManagerMode::Free);
        QCOMPARE(window.windowTitle(), QStringLiteral("Patrol dispatch"));
        QVERIFY(!assign->isEnabled());
        QVERIFY(window.MenuBar()->isEnabled());
        QVERIFY(log.Has(QStringLiteral("[MAIN] Setting manager mode to 'Free'.")));

        // The id goes to the manager before the mode changes. It must survive the change to
        // DriverSelection, whereas the way back to Free sets it to -1.
        manager.SetEventAndRegion(4711, -1);
        window.SetManagerMode(ManagerMode::DriverSelection);
        QCOMPARE(window.windowTitle(), QStringLiteral("Select a driver for the event"));
        QVERIFY(assign->isEnabled());
        QVERIFY(!window.MenuBar()->isEnabled());
        // The controls switch in opposite senses: while a driver is picked the assign button
        // works, and the menu and the assigned events are locked.
        QVERIFY(!assigned->isEnabled());
        QCOMPARE(manager.EventID(), 4711);

        // The same mode again changes nothing and reloads nothing.
        log.Lines.clear();
        statements.clear();
        // A title that no mode sets, so setting the mode up a second time would overwrite it and
        // be noticed.
        window.setWindowTitle(QStringLiteral("kept"));
        window.SetManagerMode(ManagerMode::DriverSelection);
        QCOMPARE(window.windowTitle(), QStringLiteral("kept"));
        QVERIFY(log.Lines.isEmpty());
        QVERIFY(statements.isEmpty());

        // Following an assigned event's driver needs a selected assigned event: without one
        // the window goes on to free work at once.
        window.SetManagerMode(ManagerMode::ZoomToObjectAndDriver);
        // The move to Free happens within the call, so there is nothing to wait for; the log still
        // names the mode asked for.
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::Free);
        QCOMPARE(window.windowTitle(), QStringLiteral("Patrol dispatch"));
        QCOMPARE(manager.EventID(), -1);
        QVERIFY(assign->isEnabled() == false && assigned->isEnabled());
        QVERIFY(window.MenuBar()->isEnabled());
        QVERIFY(log.Has(QStringLiteral("[MAIN] Setting manager mode to 'ZoomToObjectAndDriver'.")));
    }

    // A lost connection blinks between its two pictures; a live one shows the good picture
    // from the next tick. The hover text follows the picture.
    void indicatorsBlinkWhileLost() {
        kastrel_test::LogLines log(manager);
        WindowMain window(manager.Context());
        auto* server = window.findChild<QLabel*>(QStringLiteral("serverStatusImg"));
        // Phases 0 and 1 are the two pictures of a lost connection and 2 is the good one. They
        // change on a tick of the timer and not on the status call, which is why the later checks
        // wait.
        QCOMPARE(window.ServerPhase(), 0);
        QCOMPARE(server->toolTip(), QStringLiteral("Manager server: no connection"));
        window.StartStatusTimer();
        QVERIFY(window.StatusTimerRunning());
        // Seeing 1 and then 0 again shows that the blinking goes both ways; a phase that stuck at
        // 1 would run into the time limit.
        QTRY_COMPARE(window.ServerPhase(), 1);
        QTRY_COMPARE(window.ServerPhase(), 0);
        window.SetServerStatus(true);
        QTRY_COMPARE(window.ServerPhase(), 2);
        QCOMPARE(server->toolTip(), QStringLiteral("Manager server: connected"));
        QVERIFY(!server->pixmap().isNull());
        window.SetServerStatus(false);
        QTRY_COMPARE(window.ServerPhase(), 0);
        QCOMPARE(server->toolTip(), QStringLiteral("Manager server: no connection"));
        // The server's state is logged at every write, the database's only when it changes.
        window.SetServerStatus(false);
        // The two calls with false give two lines, though the second changed nothing. The lost
        // state a window starts with and the ticks of the timer add none.
        QCOMPARE(log.Lines.count(QStringLiteral("Disconnected from server")), 2);
        window.SetSQLStatus(true);
        window.SetSQLStatus(true);
        QCOMPARE(log.Lines.count(QStringLiteral("Connected to SQL server")), 1);
        window.StopStatusTimer();
        QVERIFY(!window.StatusTimerRunning());
    }

    // The cells: texts of the states, the speed, the pictures (none while the link is down),
    // the state colours, and the shown columns in their order.
    void driverGridCells() {
        WindowMain window(manager.Context());
        // Width matters for the last checks, as columns get their sizes when the shown window is
        // laid out.
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.SetReady(true);
        window.SetManagerMode(ManagerMode::Free);
        QTableView* grid = window.DriverGrid();
        // The indices 0 to 4, and the last row in the wheel test, rest on the station having five
        // active drivers.
        QCOMPARE(grid->model()->rowCount(), 5);
        const int one = Row(window, 1), three = Row(window, 3), four = Row(window, 4);
        QCOMPARE(Cell(window, one, DriverListModel::DriverState), QStringLiteral("Idle"));
        QCOMPARE(Cell(window, three, DriverListModel::DriverState), QStringLiteral("Refuelling"));
        QCOMPARE(Cell(window, four, DriverListModel::DriverState), QString()); // no such state
        QCOMPARE(Cell(window, one, DriverListModel::Speed), QStringLiteral("0.0 km/h"));
        QCOMPARE(Cell(window, one, DriverListModel::DriverRegion), QStringLiteral("Vilnius"));
        // The database holds GPS = 1 for driver 1, but without the manager server that is not
        // taken as current, so the text says unknown.
        QCOMPARE(Cell(window, one, DriverListModel::DriverGPSImage, Qt::ToolTipRole),
                 QStringLiteral("GPS: unknown (no connection to the manager server)"));
        QCOMPARE(window.DriverList()->PictureName(three, DriverListModel::DriverGSMImage),
                 QStringLiteral("gsm_none"));
        // No reload is asked for: the same rows now show the link states stored in initTestCase().
        window.SetServerStatus(true);
        QCOMPARE(window.DriverList()->PictureName(one, DriverListModel::DriverGPSImage),
                 QStringLiteral("gps_on"));
        QCOMPARE(window.DriverList()->PictureName(three, DriverListModel::DriverGPSImage),
                 QStringLiteral("gps_off"));
        QCOMPARE(window.DriverList()->PictureName(three, DriverListModel::DriverGSMImage),
                 QStringLiteral("gsm_on"));
        QCOMPARE(Cell(window, one, DriverListModel::DriverGSMImage, Qt::ToolTipRole),
                 QStringLiteral("Terminal on line"));
        // State 6 was inserted with priority 3, and the colour goes by that priority rather than
        // by the state's id.
        QCOMPARE(grid->model()->index(three, 0).data(Qt::BackgroundRole).value<QColor>(),
                 DriverState::ColorByPriority(3));
        QCOMPARE(grid->model()->index(four, 0).data(Qt::BackgroundRole).value<QColor>(),
                 DriverState::ColorByPriority(0));
        QCOMPARE(Cell(window, four, DriverListModel::GPSActive), QStringLiteral("OFF"));
        const QHeaderView* header = grid->horizontalHeader();
        // Lists model columns by their place on the screen, so entry i must have the visual index
        // i.
        const QList<int> order = DriverListModel::DisplayOrder();
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(header->visualIndex(order.at(i)), i);
        // Goes by the order of the column enum: a column added after DistanceToObj is expected to
        // be hidden as well.
        for (int c = DriverListModel::DistanceToObj; c < DriverListModel::ColumnCount; ++c)
            QVERIFY(grid->isColumnHidden(c));
        QCOMPARE(grid->model()->headerData(DriverListModel::DriverName, Qt::Horizontal),
                 QVariant(QStringLiteral("Driver")));
        // Compared as a ratio, so the check does not depend on the pixel widths of one platform's
        // font.
        QVERIFY(grid->columnWidth(DriverListModel::DriverName) >
                2 * grid->columnWidth(DriverListModel::DriverGPSImage));
    }

    // The wheel moves the selection within the rows; clicks and double clicks pan in free
    // work, the box makes a click pan.
    void clicksAndWheel() {
        kastrel_test::LogLines log(manager);
        WindowMain window(manager.Context());
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.SetReady(true);
        window.SetManagerMode(ManagerMode::Free);
        QTableView* grid = window.DriverGrid();
        Wheel(grid->viewport(), -120);
        QCOMPARE(window.SelectedDriverId(), 0); // nothing selected: nothing moves
        grid->selectRow(0);
        Wheel(grid->viewport(), -120);
        QCOMPARE(grid->selectionModel()->selectedRows().first().row(), 1);
        // Two notches up from row 1: the first reaches row 0, and the second must stay there
        // instead of wrapping to the last row.
        Wheel(grid->viewport(), 120);
        Wheel(grid->viewport(), 120);
        QCOMPARE(grid->selectionModel()->selectedRows().first().row(), 0);
        // Row 4 is the last of five, so a further notch down must leave the selection where it is.
        grid->selectRow(4);
        Wheel(grid->viewport(), -120);
        QCOMPARE(grid->selectionModel()->selectedRows().first().row(), 4);

        // Driver 1 has a marker once he reports a position.
        window.GPSChange(Gps(1, 54.70, 25.30, 20));
        // visualRect() answers in viewport coordinates, so the clicks go to the viewport and not
        // to the grid.
        const QPoint at = grid->visualRect(grid->model()->index(Row(window, 1), 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        // While the box is clear, a single click selects without panning; the double click after
        // it does pan. The log line is what tells the two apart.
        QVERIFY(!log.Has(QStringLiteral("Centering selected driver 1.")));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(log.Has(QStringLiteral("Centering selected driver 1.")));
        QCOMPARE(window.MainMap()->MainMap()->Position(), (PointLatLng{54.70, 25.30}));
        // Moves the map away first, so the check after the tick passes only if ticking the box
        // pans to the selected driver at once.
        window.MainMap()->MainMap()->SetPosition({54.0, 25.0});
        window.findChild<QCheckBox*>(QStringLiteral("autoPanChk"))->setChecked(true);
        QCOMPARE(window.MainMap()->MainMap()->Position(), (PointLatLng{54.70, 25.30}));
        // Ticked, the map follows the selected driver's positions.
        window.GPSChange(Gps(1, 54.71, 25.31, 20));
        QCOMPARE(window.MainMap()->MainMap()->Position(), (PointLatLng{54.71, 25.31}));
        // Driver 2 is not the selected one, so his position must leave the map on driver 1.
        window.GPSChange(Gps(2, 54.60, 25.20, 20));
        QCOMPARE(window.MainMap()->MainMap()->Position(), (PointLatLng{54.71, 25.31}));
    }

    // A position moves the driver's row values, his marker and his route; a driver not in the
    // table and a message without a position change nothing.
    void positionMessages() {
        WindowMain window(manager.Context());
        window.SetReady(true);
        window.SetManagerMode(ManagerMode::Free);
        MapControl& map = *window.MainMap();
        const int row = Row(window, 2);
        // Quality 1 still moves speed and marker but reads as OFF. 42.5 is exact as a float, so no
        // rounding can disturb the text.
        window.GPSChange(Gps(2, 54.65, 25.25, 42.5f, 1));
        QCOMPARE(Cell(window, row, DriverListModel::Speed), QStringLiteral("42.5 km/h"));
        QCOMPARE(Cell(window, row, DriverListModel::GPSActive), QStringLiteral("OFF"));
        // The time is not known beforehand, so its shape alone is checked: date, time with
        // milliseconds, latitude and longitude, joined by underscores. More decimals may follow
        // 54.65 and 25.25.
        QVERIFY(QRegularExpression(
                    QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d_\\d\\d:\\d\\d:\\d\\d\\.\\d{3}_"
                                   "54\\.65\\d*_25\\.25\\d*$"))
                    .match(Cell(window, row, DriverListModel::LastGPS))
                    .hasMatch());
        QCOMPARE(map.FindDriverMarker(2)->Position(), (PointLatLng{54.65, 25.25}));
        window.GPSChange(Gps(2, 54.66, 25.26, 10, 2));
        QCOMPARE(Cell(window, row, DriverListModel::GPSActive), QStringLiteral("ON"));
        QCOMPARE(map.FindDriverMarker(2)->Position(), (PointLatLng{54.66, 25.26}));
        // The route is filed under the driver's id as text; two positions have been sent, so it
        // needs at least two points.
        const auto route = map.Overlay(MapControl::HistoryOverlay)->FindRoute(QStringLiteral("2"));
        QVERIFY(route && route->Points().size() >= 2);

        // The speed of 99 must not reach the row, which keeps the 10.0 of the message before.
        window.GPSChange(Gps(2, 0.0, 0.0, 99)); // no position
        QCOMPARE(Cell(window, row, DriverListModel::Speed), QStringLiteral("10.0 km/h"));
        QCOMPARE(map.FindDriverMarker(2)->Position(), (PointLatLng{54.66, 25.26}));
        window.GPSChange(Gps(99, 54.7, 25.3, 10)); // not an active driver
        QVERIFY(!map.FindDriverMarker(99));
        // The next reload shows the stored values again.
        window.RefreshActiveDriverTable();
        // Back from 10.0 to 0.0: the messages changed the loaded table and not the station. The
        // row is looked up again, as the table has been loaded anew.
        QCOMPARE(Cell(window, Row(window, 2), DriverListModel::Speed), QStringLiteral("0.0 km/h"));
    }

    // While a driver is picked for an event, positions zoom to the event's object and its
    // nearest drivers again, at most every 5 seconds.
    void selectionZoomFollowsPositionsAtMostEveryFiveSeconds() {
        kastrel_test::LogLines log(manager);
        // Takes whichever object has a position; the event inserted next refers to it in both
        // objectdbid and relationid.
        const sql::ResultSet object = db->queryFirst(QStringLiteral(
            "SELECT TOP 1 Id FROM objects WHERE latitude IS NOT NULL AND latitude <> 0"));
        db->exec(QStringLiteral("INSERT INTO events (id, receivernr, linenr, objectnr, groupnr, "
                                "receivedtime, eventname, ObjectName, objectdbid, relationid, "
                                "reactionid, status) VALUES (9301, 1, 1, 256, 0, "
                                "'2026-12-16 10:00:00.000', 'Burglary', 'Shop', :o, :o, 1, 0)"),
                 {{"o", object.value(0, 0)}});
        WindowMain window(manager.Context());
        window.resize(900, 600);
        window.SetReady(true);
        window.SetManagerMode(ManagerMode::Free);
        // Gives driver 1 a position before the selection starts, so that the object is not alone
        // on the map.
        window.GPSChange(Gps(1, 54.70, 25.30, 20));
        manager.SetEventAndRegion(9301, -1);
        window.SetManagerMode(ManagerMode::DriverSelection);
        const QString zoom = QStringLiteral("[MAP][ZoomObjectAndDrivers] Zooming to object");
        // Zooms are seen through their log line, one line for each; every call counts the list
        // afresh.
        const auto zooms = [&] {
            return std::count_if(log.Lines.begin(), log.Lines.end(),
                                 [&](const QString& line) { return line.startsWith(zoom); });
        };
        // Entering the mode zooms once and starts the period, which is why the position right
        // after it must not zoom.
        QCOMPARE(zooms(), 1);
        window.GPSChange(Gps(1, 54.701, 25.301, 20));
        QCOMPARE(zooms(), 1);
        // Once the period is over, the next position zooms again: a short one here, so that
        // the test waits for that zoom rather than five seconds.
        window.SetMapZoomingInterval(50);
        // Each try sends another position, because a message triggers the zoom and not a timer:
        // waiting alone would bring none.
        const auto nextFixZooms = [&] {
            window.GPSChange(Gps(1, 54.702, 25.302, 20));
            return zooms() >= 2;
        };
        QTRY_VERIFY(nextFixZooms());
        // Exactly one more: tries within the 50 ms must not have zoomed, and the waiting ends with
        // the first that did.
        QCOMPARE(zooms(), 2);
        // An event whose object has no position: no zoom, now or later.
        db->exec(QStringLiteral("UPDATE objects SET latitude = 0 WHERE Id = :o"),
                 {{"o", object.value(0, 0)}});
        // The way through Free is needed, because setting DriverSelection again would do nothing.
        // Free also clears the event id, so it is set once more.
        window.SetManagerMode(ManagerMode::Free);
        manager.SetEventAndRegion(9301, -1);
        window.SetManagerMode(ManagerMode::DriverSelection);
        window.GPSChange(Gps(1, 54.703, 25.303, 20));
        // Still 2, so neither entering the mode nor the position has zoomed to an object whose
        // latitude is 0.
        QCOMPARE(zooms(), 2);
        // The station is shared with the tests that follow, so the object gets a position again.
        db->exec(QStringLiteral("UPDATE objects SET latitude = 54.7 WHERE Id = :o"),
                 {{"o", object.value(0, 0)}});
    }

    // Confirmed settings: what changed decides what is reloaded; unchanged settings are saved
    // and reload nothing.
    void confirmedSettings_data() {
        // The three numbers say how often each load query must run after ApplySettings(). More
        // history time reloads the history alone, 0 0 1, while a changed database login reloads
        // all three; a new map provider or language needs none of them.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("drivers");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("history");
        QTest::newRow("nothing") << "" << 0 << 0 << 0;
        QTest::newRow("inactive time") << "inactive" << 1 << 0 << 0;
        QTest::newRow("history time") << "history" << 0 << 0 << 1;
        QTest::newRow("tooltips") << "tooltips" << 0 << 1 << 0;
        QTest::newRow("database") << "database" << 1 << 1 << 1;
        QTest::newRow("map provider") << "provider" << 0 << 0 << 0;
        QTest::newRow("language") << "language" << 0 << 0 << 0;
    }
    void confirmedSettings() {
        QFETCH(QString, change);
        QFETCH(int, drivers);
        QFETCH(int, events);
        QFETCH(int, history);
        kastrel_test::LogLines log(manager);
        WindowMain window(manager.Context());
        window.SetReady(true);
        window.SetManagerMode(ManagerMode::Free);
        // Brings the window into its running state, with the history loaded and the database
        // reached. Clearing the statements below keeps these loads out of the counts.
        window.RefreshDriverHistory();
        QVERIFY(window.SQLStatus());
        const QString file = manager.Settings()->SettingsPath();
        // Removed so that finding it again proves a save, also in the row that changes nothing.
        QFile::remove(file);
        // A copy is edited and the manager keeps the old record, since the difference between the
        // two decides what is reloaded.
        ManagerConfig edited = manager.CurrentSettings();
        if (change == QLatin1String("inactive"))
            edited.InactiveTime += 5;
        else if (change == QLatin1String("history"))
            edited.HistoryTime += 60;
        else if (change == QLatin1String("tooltips"))
            edited.ObjectTooltipElements.ShowAddress = !edited.ObjectTooltipElements.ShowAddress;
        else if (change == QLatin1String("database"))
            edited.SQLUserName += QStringLiteral("x");
        else if (change == QLatin1String("provider"))
            edited.MapProviderIndex += 1;
        else if (change == QLatin1String("language"))
            edited.Language = QStringLiteral("Lietuvių");
        statements.clear();
        window.ApplySettings(edited);
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(manager.CurrentSettings(), edited);
        QCOMPARE(Count(ManagerQueries::GQuery_LoadActiveDriverList.trimmed()), drivers);
        QCOMPARE(Count(ManagerQueries::Query_LoadAssignedEvents.trimmed()), events);
        QCOMPARE(Count(ManagerQueries::Query_GetDriversHistory.trimmed()), history);
        QVERIFY(log.Has(QStringLiteral("New settings saved.")));
        if (change == QLatin1String("inactive"))
            QCOMPARE(window.MainMap()->MaxInactiveTime(), int(edited.InactiveTime));
        // The open window has to change its title and headers at once, with texts from the CSV
        // copied in initTestCase(). English is put back by the same way, because later tests
        // compare English texts.
        if (change == QLatin1String("language")) {
            QCOMPARE(window.windowTitle(), QStringLiteral("Ekipažų valdymas"));
            QCOMPARE(window.DriverGrid()->model()->headerData(0, Qt::Horizontal).toString(),
                     QStringLiteral("Ekipažas"));
            edited.Language = QStringLiteral("English");
            window.ApplySettings(edited);
            QCOMPARE(window.windowTitle(), QStringLiteral("Patrol dispatch"));
        }
        // The manager is shared, so the x added to the user name is taken off again. Other edits
        // stay in force, which does no harm, as each row starts from the current record.
        edited = manager.CurrentSettings();
        if (change == QLatin1String("database"))
            edited.SQLUserName.chop(1);
        // The connection string is built from the record, so it has to be built again after the
        // record is replaced.
        manager.ReplaceSettings(edited);
        manager.BuildConnectionString();
    }

    // Stopping: the map's refresh and the indicator timer end, and the free view is stored.
    void stopEndsTheBackgroundWork() {
        WindowMain window(manager.Context());
        window.SetReady(true);
        window.SetManagerMode(ManagerMode::Free);
        window.StartStatusTimer();
        // Set while the mode is Free, as that is the view to be stored; 54.75 and 13 are exact in
        // binary, so they can be compared directly.
        window.MainMap()->MainMap()->SetPositionAndZoom({54.75, 25.35}, 13);
        window.Stop();
        QVERIFY(!window.StatusTimerRunning());
        // The refresh is switched off at once, but a refresher at work may need a moment to end,
        // so the next line waits for it.
        QVERIFY(!window.MainMap()->EnabledMapRefresh());
        QTRY_VERIFY(!window.MainMap()->RefresherRunning());
        // Read from the manager's record, which shows that Stop() has put the view there.
        const ManagerConfig saved = manager.CurrentSettings();
        QCOMPARE(saved.MapLatitude, 54.75);
        QCOMPARE(saved.MapZoom, 13.0);
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

// Needs a full QApplication, as the tests show windows and send mouse and wheel events.
QTEST_MAIN(TestWindowMain)
#include "tst_WindowMain.moc"
