// The desk's map in the real main window, with a browser that records what it loads and the
// stand-in server: where the operator's setting puts the map, that it is hidden with an empty
// page for a technician and after the log-off, what the card's "Show on map" sends, and the
// picture the server asks for.
#include "CardDeskFixture.h"
#include "ConnectionInfo.h"
#include "DeskMap.h"
#include "EventCardFra.h"
#include "MapFra.h"
#include "MapFrm.h"
#include "RecordingMap.h"
#include "StationFixture.h"
#include "TestTexts.h"

#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
// Drives the window's map through its public calls and checks what comes out: which place shows
// the map, which pages the browser loaded, which lines the server received and which rows the
// station holds afterwards. Each test starts its own MapDesk on the shared station, writes the
// setting rows it needs, then acts on the window, the card, the map or the server. Placement and
// page loads are compared right after the call, but anything that travels to or from the server is
// waited for.
const QString Address = QStringLiteral("http://127.0.0.1:8780/?id=1");

// The window is handed the addresses of these members, so start() has to run on the very object
// the test goes on using.
struct MapDesk : CardDesk {
    TConnectionRecords records;
    RecordingMapFactory browsers;
    AnsweredMapImageFile files;

    // The base start comes first because the window, module and server used below are its work; a
    // false result is for the caller's QVERIFY.
    bool start(StationFixture& fixture) {
        if (!CardDesk::start(fixture))
            return false;
        // The same host stands in Address, the page the tests expect; change both together.
        records.Server.Host = QStringLiteral("127.0.0.1");
        window->UseLink({module.get(), clock, stationData.get(), commands, &records});
        // The factory and the file dialog are joined before a test first places the map, so
        // browsers.Made and files.Asked count from zero and miss nothing.
        window->Map()->Controls.Connect(&browsers);
        window->Map()->ImageFile.Connect(&files);
        // As the program joins them.
        QObject::connect(commands, &TClientCommandHandler::HistoryImageSaveRequested,
                         window->Map(), &TDeskMap::SaveHistoryImage);
        // Tests start logged in; theMapsPlace overrides this for its row with nobody logged in.
        session.SetLoggedIn(true);
        return true;
    }
    TDeskMap* map() const { return window->Map(); }
    // Asks whether the tab can be seen in the bar, not whether its page is in front. theMapsPlace
    // depends on the difference: there the tab is shown while its page still waits to be opened.
    bool tabShown() const {
        QWidget* page = window->MainPGC->findChild<QWidget*>(QStringLiteral("MapSht"));
        return window->MainPGC->isTabVisible(window->MainPGC->indexOf(page));
    }
    // The window may not exist yet, so the pointer is tested first. A minimized window still
    // counts as shown, since Qt calls it visible.
    bool windowShown() const { return map()->Window() && map()->Window()->isVisible(); }
    // A row with a login is the operator's own, one without is the station's. A null argument
    // means no such row.
    void setMode(const char* operatorRow, const char* globalRow) {
        // Clears the rows of every login, including one the program wrote itself, so each call
        // leaves exactly the rows it was given.
        db.exec("DELETE FROM variables WHERE title = 'gpsmapmode'");
        if (operatorRow)
            db.exec("INSERT INTO variables (title, text, login) VALUES ('gpsmapmode', :t, "
                    "'administrator')",
                    {{"t", QString(operatorRow)}});
        if (globalRow)
            db.exec("INSERT INTO variables (title, text) VALUES ('gpsmapmode', :t)",
                    {{"t", QString(globalRow)}});
    }
    // Returns a list instead of one value so that a missing row and a doubled row both show up in
    // the comparison.
    QStringList operatorRows() {
        QStringList rows;
        for (const QVariantList& r :
             db.queryFirst("SELECT text FROM variables WHERE title = 'gpsmapmode' AND login = "
                           "'administrator'")
                 .rowLists())
            rows << r.value(0).toString();
        return rows;
    }
    // Each placement of the map sends both requests, so the expected sum grows by two: 2 after the
    // first placement, 4 after the map moves to its window.
    int zoneRequests() const {
        return int(server->received().count("GetDislocationZones_1") +
                   server->received().count("GetDriverZones_1"));
    }
    // The lines sent for the map, in order, once the three have arrived.
    QStringList mapLines() {
        // Filters by prefix because other requests, such as those for the zones, reach the same
        // log.
        const auto lines = [this] {
            QStringList out;
            for (const QString& l : server->received())
                if (l.startsWith("AlarmObjectMarkers_") || l.startsWith("TrackedObjects_") ||
                    l.startsWith("ObjectTracks_"))
                    out << l;
            return out;
        };
        // The result of the wait is dropped on purpose: after three seconds without the three
        // lines the caller gets what did arrive, and its QCOMPARE shows the difference. Clear the
        // server's log before the action, or older lines are counted too.
        QTest::qWaitFor([&] { return lines().size() >= 3; }, 3000);
        return lines();
    }
};
} // namespace

class TestDeskMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        fixture.create();
        // The picture test compares a whole English message, so the texts must be loaded before it
        // runs.
        QVERIFY(english.Load());
    }

    void theMapsPlace_data() {
        // 0 is an operator, 1 a technician; -1 also makes the test log the session out.
        QTest::addColumn<int>("userType");
        QTest::addColumn<QString>("operatorRow"); // "-": none
        QTest::addColumn<QString>("globalRow");
        QTest::addColumn<bool>("tab");
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::newRow("operator, his tab") << 0 << "0" << "1" << true << false << Address
                                           << QStringList{"0"};
        QTest::newRow("operator, his window") << 0 << "1" << "0" << false << true << Address
                                              << QStringList{"1"};
        // The station's row decides here and the operator gets no row of his own, unlike the next
        // case.
        QTest::newRow("the station's window") << 0 << "-" << "1" << false << true << Address
                                              << QStringList{};
        // With neither row present, placing the map writes the operator's own "0", which is why
        // rowsAfter is not empty.
        QTest::newRow("no row: his own, the tab")
            << 0 << "-" << "-" << true << false << Address << QStringList{"0"};
        // Both rows ask for the window, yet nothing is shown and the operator's row stays as it
        // was.
        QTest::newRow("technician") << 1 << "1" << "1" << false << false << BlankMapAddress()
                                    << QStringList{"1"};
        QTest::newRow("nobody logged in") << -1 << "-" << "-" << false << false
                                          << BlankMapAddress() << QStringList{};
    }
    // The view placed when the window is activated after a log-in; the zones are asked for
    // whenever the map is placed; the browser loads the page once it is attached.
    void theMapsPlace() {
        QFETCH(int, userType);
        QFETCH(QString, operatorRow);
        QFETCH(QString, globalRow);
        QFETCH(bool, tab);
        QFETCH(bool, window);
        QFETCH(QString, address);
        QFETCH(QStringList, rowsAfter);
        MapDesk desk;
        QVERIFY(desk.start(fixture));
        // User type and log-in state are set before the update, which decides from them whether
        // the map is placed at all.
        desk.session.SetUserType(qint8(userType));
        desk.session.SetLoggedIn(userType >= 0);
        desk.setMode(operatorRow == "-" ? nullptr : qPrintable(operatorRow),
                     globalRow == "-" ? nullptr : qPrintable(globalRow));
        desk.window->UpdateMapView(true, false);
        QCOMPARE(desk.tabShown(), tab);
        QCOMPARE(desk.windowShown(), window);
        QCOMPARE(desk.map()->MapAddress(), address);
        QCOMPARE(desk.operatorRows(), rowsAfter);
        // From here the row's two flags stand for one fact: a placed map means two zone requests,
        // one browser and one page load, and a map not placed means none of them.
        const bool placed = tab || window;
        QTRY_COMPARE(desk.zoneRequests(), placed ? 2 : 0);
        if (tab) {
            // The page waits for the tab to be shown.
            QCOMPARE(desk.map()->TabFrame()->PendingAddress(), Address);
            QCOMPARE(desk.browsers.Made, 0);
            // Opening the tab is what makes the browser: Made is 0 just above and 1 at the end.
            // The window case gets its browser without this step.
            desk.window->ShowMapTab();
            QVERIFY(desk.map()->TabFrame()->HoldsControl());
        }
        QCOMPARE(desk.browsers.Loads, placed ? QStringList{Address} : QStringList{});
        QCOMPARE(desk.browsers.Made, placed ? 1 : 0);
    }

    // Updates with nothing changed do nothing; a forced one moves the map when the setting
    // changed; the log-off hides it with an empty page and a technician's log-in keeps it so.
    void updatesMoveTheMapOnlyWhenSomethingChanged() {
        MapDesk desk;
        QVERIFY(desk.start(fixture));
        desk.setMode("0", nullptr);
        desk.window->UpdateMapView(true, false);
        desk.window->ShowMapTab();
        QTRY_COMPARE(desk.zoneRequests(), 2);
        // Two updates with the setting unchanged, the second one forced; neither may load a page
        // or ask for the zones again.
        desk.window->UpdateMapView(true, false);
        desk.window->UpdateMapView(true, true);
        desk.setMode("1", nullptr);
        // The setting now says window, but without the forcing argument the map stays on its tab.
        desk.window->UpdateMapView(true, false);
        QVERIFY(desk.tabShown());
        QCOMPARE(desk.browsers.Loads, QStringList{Address});
        desk.window->UpdateMapView(true, true);
        QVERIFY(!desk.tabShown());
        QVERIFY(desk.windowShown());
        QVERIFY(desk.map()->Window()->MapFra1->HoldsControl());
        // The second load is the same address again: the browser loads its page anew once it is
        // attached to the window.
        QCOMPARE(desk.browsers.Loads, (QStringList{Address, Address}));
        QTRY_COMPARE(desk.zoneRequests(), 4);
        // The one browser was carried from the tab to the window, not made a second time.
        QCOMPARE(desk.browsers.Made, 1);

        desk.window->HideMapForLogoff();
        QVERIFY(!desk.windowShown());
        QCOMPARE(desk.browsers.Loads.last(), BlankMapAddress());
        desk.session.SetUserType(1);
        // The stored mode is still "1" and the update is forced, so only the user type can keep
        // the map hidden.
        desk.window->UpdateMapView(true, true);
        QVERIFY(!desk.windowShown());
        QVERIFY(!desk.tabShown());
        QCOMPARE(desk.map()->MapAddress(), BlankMapAddress());
        // Closing the window only puts it aside.
        desk.session.SetUserType(0);
        desk.window->UpdateMapView(true, true);
        QVERIFY(desk.windowShown());
        desk.map()->Window()->close();
        // Close leaves the window visible and minimized, so both checks are needed: isVisible()
        // alone would also hold if the close had done nothing.
        QVERIFY(desk.map()->Window()->isVisible());
        QVERIFY(desk.map()->Window()->isMinimized());
    }

    // The card's button: one marker record for the held event's object (its name, address and
    // notes encoded), the object followed from the event's time, its track since then.
    void showOnMapSendsTheHeldObjects() {
        MapDesk desk;
        QVERIFY(desk.start(fixture));
        desk.setMode("0", nullptr);
        desk.window->UpdateMapView(true, false);
        const QString id = desk.Prepare();
        // These columns make up the number in the label: 1, 2, 26 and 0 become "1-2-1A-0", with 26
        // written in hexadecimal as 1A. The name, address and notes each hold a character that
        // would break the record if sent as it is.
        desk.db.exec("UPDATE objects SET name = :n, address = :a, notes = :no, latitude = "
                     "54.6872, longitude = 25.2797, receivernr = '1', linenr = '2', objectid = "
                     "26, subgroup = 0, dynamic = 0 WHERE Id = :o",
                     {{"n", QString::fromUtf8("Ąžuolas; \"Vartai\" <b>")},
                      {"a", "Gedimino pr. 1|2"},
                      {"no", "Gate\ncode"},
                      {"o", desk.objectId}});
        const QDateTime received(QDate(2026, 12, 18), QTime(10, 0));
        desk.db.exec("UPDATE events SET receivedtime = :t WHERE id = :id",
                     {{"t", received}, {"id", id}});
        // The points fall at 09:59:00, 10:00:00 and 10:02:30. The first lies before the event and
        // must be missing from the track; the second, at the very moment of the event, belongs to
        // it.
        for (int seconds : {-60, 0, 150})
            desk.db.exec("INSERT INTO nedu_archive.dbo.object_coord_history (object_id, lat, "
                         "lon, date) VALUES (:o, 54.7, 25.3, :d)",
                         {{"o", desk.objectId}, {"d", received.addSecs(seconds)}});
        QVERIFY(desk.Open(id));
        auto* button = W<QPushButton>(desk.card(), "ShowOnMapBtn");
        QVERIFY(button->isVisible());
        QVERIFY(button->isEnabled());
        // Drops what placing the map and opening the card sent, so the lines read later come from
        // the click alone.
        desk.server->clearLog();
        button->click();
        const QString o = QString::number(desk.objectId);
        // The priority comes from the event's reaction; an event without one gives an empty text
        // here, and the record is then expected to carry "1".
        const QString priority =
            StationFixture::scalar(desk.db,
                                   "SELECT rea.priority FROM events ev LEFT JOIN reactions rea "
                                   "ON rea.Id = ev.reactionid WHERE ev.id = :id",
                                   {{"id", id}})
                .toString();
        // Letters beyond ASCII and the semicolon become decimal codes of at least four digits: Ą
        // is 260, so "&#0260", and ";" is 59, so "&#0059". Quotes and angle brackets pass
        // unchanged.
        const QString label = "1-2-1A-0 &#0260&#0382uolas&#0059 \"Vartai\" <b>";
        QCOMPARE(desk.mapLines(),
                 (QStringList{"AlarmObjectMarkers_1_" + label + ";54.6872;25.2797;Name: " +
                                  label + "<br />Address: Gedimino pr. 1&#01242<br />Notes: "
                                          "Gate&#0010code;3;" +
                                  (priority.isEmpty() ? QString("1") : priority) + ";" + o +
                                  ";0;",
                              "TrackedObjects_1_;" + o + ";",
                              "ObjectTracks_1_" + o + ";54.7;25.3;2026-12-18 10:00:00|" + o +
                                  ";54.7;25.3;2026-12-18 10:02:30|"}));
        // The map tab is where the markers are.
        QCOMPARE(desk.window->MainPGC->currentWidget()->objectName(), QString("MapSht"));
    }

    // An archived event shows its own object, with nothing followed; without coordinates the
    // page is cleared.
    void anArchivedEventsObject_data() {
        QTest::addColumn<bool>("coordinates");
        QTest::newRow("with coordinates") << true;
        QTest::newRow("without coordinates") << false;
    }
    void anArchivedEventsObject() {
        QFETCH(bool, coordinates);
        MapDesk desk;
        QVERIFY(desk.start(fixture));
        desk.setMode("0", nullptr);
        // MIN(Id) picks one object that is not a subgroup. No reaction is given, so the marker
        // below carries priority 1, and its status 2 is the one stored here.
        desk.db.exec("INSERT INTO nedu_archive.dbo.events (id, objectdbid, status, lockedby, "
                     "receivedtime, receivernr, linenr, objectnr, groupnr) SELECT 900001, MIN(Id), "
                     "2, 5, '2026-12-18 10:00:00', 1, 1, 1, 0 FROM objects WHERE MainSubId IS "
                     "NULL");
        const qint64 object = StationFixture::scalar(desk.db,
                                                     "SELECT objectdbid FROM "
                                                     "nedu_archive.dbo.events WHERE id = 900001")
                                  .toLongLong();
        // Only the latitude is taken away in the second case; the longitude stays 25.5, so one
        // missing coordinate is enough to clear the page.
        desk.db.exec("UPDATE objects SET MainSubInfo = 'No', name = 'Shop', address = 'Main "
                     "st.', notes = NULL, receivernr = '1', linenr = '1', objectid = 1, "
                     "subgroup = 0, dynamic = 0, latitude = :lat, longitude = 25.5 WHERE Id = :o",
                     {{"o", object}, {"lat", coordinates ? QVariant(54.5) : QVariant()}});
        desk.server->clearLog();
        // The map was never placed in this test, yet the lines are sent. The event is in the
        // archive only, so its id is passed with the archive flag set.
        desk.map()->ShowEventObjectsOnMap(true, "900001");
        const QString o = QString::number(object);
        QCOMPARE(desk.mapLines(),
                 coordinates
                     ? (QStringList{"AlarmObjectMarkers_1_1-1-1-0 Shop;54.5;25.5;Name: 1-1-1-0 "
                                    "Shop<br />Address: Main st.<br />Notes: ;2;1;" +
                                        o + ";0;",
                                    "TrackedObjects_1_clear", "ObjectTracks_1_clear"})
                     : (QStringList{"AlarmObjectMarkers_1_clear", "TrackedObjects_1_clear",
                                    "ObjectTracks_1_clear"}));
    }

    // The server's "saveHistoryImage_" for this operator saves the map in use as a bitmap
    // where he says; another operator's changes nothing; a file that cannot be written is told.
    void theServerAsksForThePicture_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("file"); // in the test's folder; "": cancelled
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("told");
        QTest::newRow("mine") << "saveHistoryImage_1" << "map.bmp" << true << true << false;
        QTest::newRow("any name, a bitmap")
            << "saveHistoryImage_1" << "map.png" << true << true << false;
        QTest::newRow("another operator's")
            << "saveHistoryImage_2" << "map.bmp" << false << false << false;
        QTest::newRow("cancelled") << "saveHistoryImage_1" << "" << true << false << false;
        QTest::newRow("a folder that is not there")
            << "saveHistoryImage_1" << "missing/map.bmp" << true << false << true;
    }
    void theServerAsksForThePicture() {
        QFETCH(QString, line);
        QFETCH(QString, file);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        QFETCH(bool, told);
        MapDesk desk;
        QVERIFY(desk.start(fixture));
        desk.setMode("0", nullptr);
        desk.window->UpdateMapView(true, false);
        // The picture is taken from the browser in use, and opening the tab makes one.
        desk.window->ShowMapTab();
        QTemporaryDir dir;
        const QString path = file.isEmpty() ? QString() : dir.filePath(file);
        // The request that follows is answered with Cancel.
        desk.files.Paths = asked ? QStringList{path} : QStringList{};
        // A broadcast reaches only clients already connected, so the desk's connection is awaited
        // first.
        QTRY_COMPARE(desk.server->clientCount(), 1);
        desk.server->broadcast(line);
        // A request of this operator's after it shows that the first line was handled.
        desk.server->broadcast("saveHistoryImage_1");
        // Worked through: for "mine" the first line takes the one path and the second finds the
        // list empty, so 2; for another operator's only the closing request asks, so 1.
        QTRY_COMPARE(desk.files.Asked, asked ? 2 : 1);
        if (written) {
            QImage image;
            QVERIFY(image.load(path, "BMP"));
            QCOMPARE(image.size(), QSize(40, 30));
            // Size and colour are those RecordingMapControl paints in Snapshot().
            QCOMPARE(image.pixelColor(5, 5), QColor(200, 10, 20));
        } else if (!path.isEmpty()) {
            // A cancelled dialog leaves no path to look for, so that case is judged by the missing
            // message alone.
            QVERIFY(!QFile::exists(path));
        }
        const QString message = QString("The map picture could not be saved to %1.")
                                    .arg(QDir::toNativeSeparators(path));
        // Checked for all rows, so a message after a successful save or a cancel fails as well.
        QCOMPARE(desk.boxes.Texts().contains(message), told);
    }

private:
    StationFixture fixture;
    ProgramEnglish english;
};

// The tests show real widgets, so they need the main that creates a QApplication.
QTEST_MAIN(TestDeskMap)
#include "tst_DeskMap.moc"
