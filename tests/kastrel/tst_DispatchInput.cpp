/*
 * Runs the real dispatch window against a scripted manager server in the same process and checks
 * what bad, dense or unanswerable traffic does to it. Peer encodes the tests' messages onto a
 * loopback socket and collects the window's replies; the tests then compare the map, the driver
 * rows, the log and the host's callback. All tests share one window, one station database and one
 * growing list of received messages, so they measure growth rather than totals. Qt Test runs the
 * slots in the order they are declared, and that order matters: the first test answers the alarm
 * opened during set-up, and the last one cuts the link for good.
 */
#include "DriverTable.h"
#include "JsonMessageCodec.h"
#include "ManagerConnection.h"
#include "MapControl.h"
#include "MessagePopups.h"
#include "SettingsManager.h"
#include "WindowMain.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"
#include "sql/Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace ManagerMessages;

// A manager server of the test's own on 127.0.0.1: it sends what the test gives it, byte for
// byte as a real one would, and keeps what the window sends.
class Peer : public QObject {
public:
    // Declared before Decoder, whose initialiser already calls it; members are initialised in the
    // order of declaration.
    JsonMessageCodec Codec;
    QTcpServer Server;
    // The accepted socket is a child of Server; the QPointer turns null if it is deleted, which
    // GoAway and Connected check for.
    QPointer<QTcpSocket> Client;
    std::unique_ptr<MessageDecoder> Decoder = Codec.NewDecoder();
    // Grows over the whole run and is not cleared between tests. It also keeps the messages alive
    // that All hands out as plain pointers.
    QList<ManagerMessagePtr> Received;

    // Port 0 lets the system choose a free port, which the set-up reads back through serverPort()
    // for the window's settings.
    bool Listen(quint16 port = 0) {
        if (!Server.listen(QHostAddress(QStringLiteral("127.0.0.1")), port))
            return false;
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) {
                Client = socket;
                // A new connection starts with an empty decoder, so half a frame left from an
                // earlier connection cannot be joined to its first bytes.
                Decoder = Codec.NewDecoder();
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    Decoder->Feed(socket->readAll());
                    // One read may bring several frames or only a piece of one, so frames are
                    // taken until the decoder has no complete one left. Pings are dropped, as they
                    // come without any action of the operator.
                    while (auto frame = Decoder->Next())
                        if (frame->kind == DecodedFrame::Kind::Message &&
                            !dynamic_cast<const ManagerPing*>(frame->message.get()))
                            Received << frame->message;
                });
            }
        });
        return true;
    }
    // Nobody listens and the window's connection is cut.
    void GoAway() {
        // Closing the server stops new connections but leaves an accepted socket open, so that one
        // is aborted separately. After this the peer is of use only if Listen is called again.
        Server.close();
        Server.disconnect(this);
        if (Client)
            Client->abort();
    }
    bool Connected() const { return Client && Client->state() == QTcpSocket::ConnectedState; }
    // Needs a connected Client, which the set-up waits for. A failed check here returns from Send
    // alone; the calling test goes on, though it is marked as failed.
    void Send(const ManagerMessage& message) {
        QString error;
        const QByteArray frame = Codec.Encode(message, &error);
        QVERIFY2(!frame.isEmpty(), qPrintable(error));
        Client->write(frame);
    }
    // Picks the messages of one type by dynamic_cast, in the order they arrived. The pointers are
    // borrowed from Received and must not be deleted.
    template <typename M> QList<const M*> All() const {
        QList<const M*> out;
        for (const ManagerMessagePtr& m : Received)
            if (const auto* x = dynamic_cast<const M*>(m.get()))
                out << x;
        return out;
    }
};

// The dispatch window behind its manager link, against a peer that sends bad and dense
// traffic: positions no map can place, a flood of positions, assignment answers without the
// ids echoed, and a link that goes away while the operator works.
class TestDispatchInput : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles;
    QString station;
    std::unique_ptr<sql::Connection> db;
    Peer peer;
    // Guards log, which the manager's logger appends to and LogCount reads.
    QMutex logLock;
    QStringList log;
    int objectId = 0;
    int region = 0;
    // Each alarm takes the next number, so an answer to an earlier test's event cannot be mistaken
    // for one to the current event.
    int nextEvent = 9501;
    int firstEvent = 0;
    double step = 0; // of the barrier's positions
    // Static because the host's callback is a plain function without a context argument. A test
    // that expects an exact list clears it first.
    static inline QList<int> assigned;

    // Also the row count that OpenForNewEvent waits for: ids 1 to 5 come with the demo station and
    // the set-up inserts 6 to 200.
    static constexpr int Drivers = 200;
    static void KASTREL_CALL Assigned(int32_t, int32_t eventId) { assigned << eventId; }
    static void KASTREL_CALL Cancelled(int32_t, int32_t) {}

    // Counts the lines that contain the text anywhere. Include what follows a number: "driver 1"
    // alone would also count the lines of driver 11.
    int LogCount(const QString& text) {
        QMutexLocker lock(&logLock);
        return int(std::count_if(log.cbegin(), log.cend(),
                                 [&](const QString& l) { return l.contains(text); }));
    }
    WindowMain* Window() const { return manager.mainWindow(); }
    static DriverGPSChanged Fix(int driver, double lat, double lng, float speed) {
        DriverGPSChanged m;
        m.DriverID = driver;
        m.DriverName = QStringLiteral("Ekipažas %1").arg(driver);
        m.NewLocation = {lat, lng, speed, 2};
        return m;
    }
    // Looks at visible boxes only, so one that is closed but not yet deleted is not found again;
    // CloseBoxes relies on this to come to an end.
    static QMessageBox* Box() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }
    static void CloseBoxes() {
        while (QMessageBox* box = Box())
            box->close();
    }
    // The host opens the window for a new alarm; the table is there once the database
    // answered.
    int OpenForNewEvent() {
        // The alarm is stored before the manager is told of it, so the event exists in the
        // database by the time the window opens for it.
        const int event = nextEvent++;
        kastrel_test::AddAlarm(*db, event, objectId);
        manager.SetEventAndRegion(event, region);
        manager.OpenManager(1, &Assigned, &Cancelled, nullptr, 1, true);
        // The QTRY macros leave the enclosing function with a bare return, which a function
        // returning int does not allow, hence the lambda. If a wait fails, only the lambda ends
        // and the event number is still returned.
        [&] {
            QTRY_COMPARE(manager.CurrentManagerMode(), ManagerMode::DriverSelection);
            QTRY_COMPARE(Window()->DriverList()->rowCount(), Drivers);
        }();
        return event;
    }
    // Goes through the grid's selection as an operator would. It does not wait for the request to
    // reach the peer; callers that need it there wait for the count of AssignEvent messages.
    void Pick(int driverId) {
        WindowMain* window = Window();
        window->DriverGrid()->selectRow(window->DriverList()->RowOfDriver(driverId));
        window->AssignSelectedDriver();
    }
    // A position of driver 2, sent after others: once it shows, the ones before it were
    // handled.
    void Barrier() {
        // Every call moves the driver a little further, 54.6901 first and then 54.6902. With a
        // fixed position the marker would already stand there on the second call, and the wait
        // would end before anything was handled.
        step += 0.0001;
        peer.Send(Fix(2, 54.69 + step, 25.28, 10));
        const PointLatLng at{54.69 + step, 25.28};
        QTRY_VERIFY(Window()->MainMap()->FindDriverMarker(2) &&
                    Window()->MainMap()->FindDriverMarker(2)->Position() == at);
    }

private slots:
    void initTestCase() {
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        QVERIFY(tiles->Started());
        kastrel_test::UseOwnRegistry(dir);
        station = dir.filePath(QStringLiteral("station"));
        kastrel_test::CreateDemoStation(station);
        db = kastrel_test::OpenStation(station);
        // The 195 inserts, ids 6 to 200, are committed together.
        db->exec(QStringLiteral("BEGIN TRANSACTION Drivers"));
        for (int id = 6; id <= Drivers; ++id)
            db->exec(QStringLiteral("INSERT INTO NavigatorDrivers (id, Name, Password, Active, "
                                    "Object, EventId, State, GPS, GSM) VALUES (:id, :name, '', "
                                    "1, '', NULL, 1, 0, 0)"),
                     {{"id", id}, {"name", QStringLiteral("Ekipažas %1").arg(id)}});
        db->exec(QStringLiteral("COMMIT TRANSACTION Drivers"));
        // The object needs coordinates because two drivers are placed around it, and a city
        // because that becomes the region each alarm is opened with.
        const sql::ResultSet object = db->queryFirst(QStringLiteral(
            "SELECT TOP 1 Id, city, latitude, longitude FROM objects WHERE latitude IS NOT NULL "
            "AND latitude <> 0 AND city IS NOT NULL ORDER BY Id"));
        objectId = object.value(0, "Id").toInt();
        region = object.value(0, "city").toInt();
        // Drivers 1 and 2 are on line near the object: the selection's view shows them.
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET GPS = 1, GSM = 1 WHERE id IN (1, 2)"));
        const double lat = object.value(0, "latitude").toDouble();
        const double lng = object.value(0, "longitude").toDouble();
        // Driver 1 is placed 0.004 degrees north and 0.006 west of the object, driver 2 twice as
        // far, both with a record 30 seconds old. The first test needs driver 1's marker from
        // this.
        for (int driver : {1, 2})
            db->exec(
                QStringLiteral("INSERT INTO nedu_archive.dbo.NavigatorDriverGPS (DriverId, "
                               "TimeOfRecord, Latitude, Longitude) VALUES (:d, :t, :lat, "
                               ":lng)"),
                {{"d", driver},
                 {"t", sql::ResultSet::fromDateTime(QDateTime::currentDateTime().addSecs(-30))},
                 {"lat", lat + 0.004 * driver},
                 {"lng", lng - 0.006 * driver}});
        // Must come before the settings are filled in, since the port is known only once the
        // server listens.
        QVERIFY(peer.Listen());

        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Language")));
        QVERIFY(QFile::copy(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel/Language/Kastrel.csv"),
                            dir.filePath(QStringLiteral("Language/Kastrel.csv"))));
        // A reference into the manager's own settings: the lines below change them in place, and
        // they are saved before the first OpenManager.
        ManagerConfig& c = kastrel_test::Settings(manager, dir.path());
        c.ServerIP = QStringLiteral("127.0.0.1");
        c.ServerPort = peer.Server.serverPort();
        c.SQLServer = QStringLiteral("file:") + station;
        c.HistoryTime = 900;
        c.InactiveTime = 0;
        c.Language = QStringLiteral("English");
        QVERIFY(manager.Settings()->SaveSettings());
        // The logger captures this test object, so cleanupTestCase takes it away again after the
        // shutdown.
        manager.SetLogger([this](const QString& line) {
            QMutexLocker lock(&logLock);
            log << line;
        });
        // The window is first opened for an alarm, as the desk does when a driver is sent
        // before anyone opened the dispatch window.
        firstEvent = OpenForNewEvent();
        QVERIFY(Window());
        QTRY_VERIFY(Window()->Ready());
        // Peer::Send writes to Client without checking it, so no test may start before the window
        // has connected.
        QTRY_VERIFY(peer.Connected());
    }

    // The first assignment ends in free work with the map where the selection had it, not
    // at a view nobody chose.
    void theFirstAssignmentKeepsTheMapOnItsDrivers() {
        // Has to stay the first test: it answers firstEvent and expects exactly one AssignEvent in
        // all that the peer has received.
        SlippyMapWidget& map = *Window()->MainMap()->MainMap();
        QTRY_VERIFY(Window()->MainMap()->FindDriverMarker(1));
        const PointLatLng at = map.Position();
        const double zoom = map.Zoom();
        // Makes sure the selection really had markers to zoom to; otherwise an unmoved map would
        // prove nothing.
        QVERIFY(map.GetRectOfAllMarkers(MapControl::CustomZoomOverlay));
        assigned.clear();
        Pick(1);
        QTRY_COMPARE(int(peer.All<ManagerMessages::AssignEvent>().size()), 1);
        ManagerMessages::AssignEvent answer;
        answer.DriverID = 1;
        answer.EventID = firstEvent;
        answer.Result = AssignmentResult::Assigned;
        peer.Send(answer);
        // The callback shows that the answer was handled, so the mode and the view can be compared
        // right after it without waiting.
        QTRY_COMPARE(assigned, QList<int>{firstEvent});
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::Free);
        QCOMPARE(map.Position(), at);
        QCOMPARE(map.Zoom(), zoom);
        QVERIFY(QRectF(map.rect())
                    .contains(map.FromLatLngToLocal(
                        Window()->MainMap()->FindDriverMarker(1)->Position())));
    }

    void plausibleFixes_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<float>("speed");
        QTest::addColumn<bool>("plausible");
        // Every ordered comparison with NaN is false, so a check that only asks whether a value
        // lies below the minimum or above the maximum would let it through. These rows make sure
        // it is refused.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("ordinary") << 54.7 << 25.3 << 50.0f << true;
        // The limits themselves count as valid: latitude -90, longitude 180 and speed 0.
        QTest::newRow("standing at the edges") << -90.0 << 180.0 << 0.0f << true;
        QTest::newRow("latitude 95, longitude 200") << 95.0 << 200.0 << 10.0f << false;
        QTest::newRow("longitude below") << 54.7 << -180.5 << 10.0f << false;
        QTest::newRow("latitude not a number") << nan << 25.3 << 10.0f << false;
        QTest::newRow("longitude not a number") << 54.7 << nan << 10.0f << false;
        QTest::newRow("speed not a number") << 54.7 << 25.3 << float(nan) << false;
        QTest::newRow("speed infinite") << 54.7 << 25.3 << inf << false;
        QTest::newRow("speed negative") << 54.7 << 25.3 << -1.0f << false;
        // 1e30 is a finite float, so a test for infinity alone would accept it; the row calls for
        // an upper limit on speed.
        QTest::newRow("speed beyond any car") << 54.7 << 25.3 << 1e30f << false;
    }
    void plausibleFixes() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(float, speed);
        QFETCH(bool, plausible);
        QCOMPARE(ManagerConnection::IsPlausibleFix({lat, lng, speed, 2}), plausible);
    }

    // Sent over the wire (a number that is not one cannot be written in the wire's text at
    // all, so those are refused as malformed before this check).
    void badFixesAreRefusedAtTheLinkAndLoggedOnce_data() {
        // Each row has a driver of its own. The log is kept across rows and each row ends by
        // giving its driver a marker, so a second row for the same driver would fail both the
        // count and the check for no marker.
        QTest::addColumn<int>("driver");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<float>("speed");
        QTest::newRow("latitude 95, longitude 200") << 11 << 95.0 << 200.0 << 10.0f;
        QTest::newRow("latitude below") << 12 << -91.0 << 25.3 << 10.0f;
        QTest::newRow("longitude beyond") << 13 << 54.7 << 180.001 << 10.0f;
        QTest::newRow("negative speed") << 14 << 54.7 << 25.3 << -5.0f;
        QTest::newRow("huge speed") << 15 << 54.7 << 25.3 << 1e30f;
    }
    void badFixesAreRefusedAtTheLinkAndLoggedOnce() {
        QFETCH(int, driver);
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(float, speed);
        MapControl& map = *Window()->MainMap();
        DriverListModel& rows = *Window()->DriverList();
        const int row = rows.RowOfDriver(driver);
        QVERIFY(row >= 0);
        const QVariant speedBefore = rows.Value(row, QStringLiteral("Speed"));
        const QVariant gpsBefore = rows.Value(row, QStringLiteral("LastGPS"));
        // Three refusals of the same driver must leave a single log line.
        for (int i = 0; i < 3; ++i)
            peer.Send(Fix(driver, lat, lng, speed));
        // That nothing appeared cannot be waited for. Driver 2's position travels behind the three
        // bad ones on the same connection, so once it shows they have been dealt with.
        Barrier();
        QCOMPARE(LogCount(QStringLiteral("Implausible GPS data of driver %1 refused").arg(driver)),
                 1);
        // A refused position may leave no trace: no marker, no stored or drawn route, and the
        // row's speed and last GPS value as they were.
        QVERIFY(!map.FindDriverMarker(driver));
        QVERIFY(!map.History().HasRoute(driver));
        QVERIFY(!map.Overlay(MapControl::HistoryOverlay)->FindRoute(QString::number(driver)));
        QCOMPARE(rows.Value(row, QStringLiteral("Speed")), speedBefore);
        QCOMPARE(rows.Value(row, QStringLiteral("LastGPS")), gpsBefore);
        // A good position of the same driver afterwards is taken.
        peer.Send(Fix(driver, 54.7, 25.3, 20));
        Barrier();
        QVERIFY(map.FindDriverMarker(driver));
        QCOMPARE(map.FindDriverMarker(driver)->Position(), (PointLatLng{54.7, 25.3}));
    }

    // 20 000 positions of 200 drivers at once: each driver's row and marker are updated once
    // for the positions at hand, every position still joins his route, and the window's
    // loop keeps answering (how late a probe timer ran is printed, not judged).
    void aFloodOfPositionsIsFoldedPerDriver() {
        constexpr int Rounds = 100;
        WindowMain& window = *Window();
        MapControl& map = *window.MainMap();
        // Earlier tests have already given some drivers route points, so each route is judged by
        // how much it grows.
        QHash<int, int> routeBefore;
        for (int d = 1; d <= Drivers; ++d)
            routeBefore.insert(d, int(map.History().GetRouteFor(d).size()));
        const int foldedBefore = window.FoldedPositions();
        QElapsedTimer clock;
        qint64 worstLate = 0;
        QTimer probe;
        probe.setInterval(20);
        qint64 last = 0;
        connect(&probe, &QTimer::timeout, this, [&] {
            // Lateness is the time since the last tick less the interval: ticks at 100 and 150 ms
            // with an interval of 20 make 30 ms.
            const qint64 now = clock.elapsed();
            worstLate = std::max(worstLate, now - last - probe.interval());
            last = now;
        });
        clock.start();
        probe.start();
        QByteArray burst;
        // The rounds are the outer loop, so the drivers' positions arrive interleaved. Each driver
        // keeps his latitude and moves east by 0.0001 a round, which makes every position new and
        // the last one recognisable.
        for (int round = 1; round <= Rounds; ++round)
            for (int d = 1; d <= Drivers; ++d)
                burst += peer.Codec.Encode(
                    Fix(d, 54.6 + d * 0.001, 25.2 + round * 0.0001, float(round % 90)));
        // Written in one piece, so the window finds many positions waiting at once.
        peer.Client->write(burst);
        // Compares doubles exactly; the expected values come from the same expressions as the sent
        // ones. Driver 200 ends at latitude 54.6 + 0.2 and longitude 25.2 + 0.01.
        const auto atLast = [&] {
            for (int d = 1; d <= Drivers; ++d) {
                const auto marker = map.FindDriverMarker(d);
                if (!marker ||
                    marker->Position() != PointLatLng{54.6 + d * 0.001, 25.2 + Rounds * 0.0001})
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(atLast(), 60000);
        probe.stop();
        qInfo("20000 positions handled in %lld ms; the probe timer ran at most %lld ms late",
              clock.elapsed(), worstLate);
        // Shows that positions were really folded, while the route check below shows that folding
        // lost none: each route must grow by exactly 100 points.
        QVERIFY(window.FoldedPositions() > foldedBefore);
        for (int d = 1; d <= Drivers; ++d)
            QCOMPARE(map.History().GetRouteFor(d).size(), routeBefore.value(d) + Rounds);
        // The row must hold the speed of the last round, 100 % 90 = 10, and not that of some
        // earlier position.
        const int row = window.DriverList()->RowOfDriver(Drivers);
        QCOMPARE(window.DriverList()->Value(row, QStringLiteral("Speed")).toFloat(),
                 float(Rounds % 90));
    }

    // Answers to an assignment: with the ids echoed, without them while one assignment is
    // waiting, and ones that name another request or cannot be told apart.
    void assignmentAnswers_data() {
        QTest::addColumn<QList<int>>("picks");
        QTest::addColumn<int>("answerDriver"); // 0: not sent; -1: the first pick
        QTest::addColumn<int>("answerEvent");  // 0: not sent; -1: this event; else this + n
        QTest::addColumn<bool>("taken");
        QTest::newRow("both ids echoed") << QList<int>{1} << -1 << -1 << true;
        QTest::newRow("no ids, one waiting") << QList<int>{1} << 0 << 0 << true;
        QTest::newRow("driver only, one waiting") << QList<int>{1} << -1 << 0 << true;
        // Two requests for the same event are waiting, so an answer without ids could belong to
        // either and must not be taken.
        QTest::newRow("no ids, two waiting") << QList<int>{1, 3} << 0 << 0 << false;
        QTest::newRow("another driver") << QList<int>{1} << 4 << -1 << false;
        QTest::newRow("another event") << QList<int>{1} << -1 << 1000 << false;
        QTest::newRow("another driver, no event") << QList<int>{1} << 4 << 0 << false;
    }
    void assignmentAnswers() {
        QFETCH(QList<int>, picks);
        QFETCH(int, answerDriver);
        QFETCH(int, answerEvent);
        QFETCH(bool, taken);
        assigned.clear();
        const int event = OpenForNewEvent();
        // Received still holds the requests of earlier rows, so only those added after this count.
        const int before = int(peer.All<ManagerMessages::AssignEvent>().size());
        for (int driver : picks)
            Pick(driver);
        // The answer goes out only after all the requests have arrived, so they are waiting in the
        // window when it comes.
        QTRY_COMPARE(int(peer.All<ManagerMessages::AssignEvent>().size()),
                     before + int(picks.size()));
        ManagerMessages::AssignEvent answer;
        // With event 9502, the row "another event" answers for driver 1 and event 10502, and
        // "another driver" for driver 4 and event 9502. An id marked as not sent stays 0.
        answer.DriverID = answerDriver == -1 ? picks.first() : answerDriver;
        answer.EventID = answerEvent == -1 ? event : answerEvent == 0 ? 0 : event + answerEvent;
        answer.Result = AssignmentResult::Assigned;
        peer.Send(answer);
        if (taken) {
            QTRY_COMPARE(assigned, QList<int>{event});
            QCOMPARE(manager.CurrentManagerMode(), ManagerMode::Free);
            return;
        }
        // The log line is the sign that the answer was handled; only then does an unchanged mode
        // mean anything.
        QTRY_VERIFY(LogCount(QStringLiteral("Assignment answer for driver %1 and event %2 matches "
                                            "no request of this window; ignored.")
                                 .arg(answer.DriverID)
                                 .arg(answer.EventID)) > 0);
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::DriverSelection);
        // The request's own answer is still taken.
        answer.DriverID = picks.first();
        answer.EventID = event;
        peer.Send(answer);
        QTRY_COMPARE(assigned, QList<int>{event});
    }

    // The active events' columns share their grid's width, whatever size the window takes,
    // also once so many events are shown that the grid needs its scroll bar.
    void eventGridColumnsFillTheirGrid_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("events");
        QTest::newRow("small, few events") << QSize(900, 600) << 0;
        QTest::newRow("large, few events") << QSize(1600, 1000) << 0;
        QTest::newRow("small, a scroll bar of events") << QSize(900, 600) << 40;
    }
    void eventGridColumnsFillTheirGrid() {
        QFETCH(QSize, size);
        QFETCH(int, events);
        // With 40 events this takes drivers 100 to 139, clear of the low ids the other tests
        // assign and below the total of 200.
        constexpr int FirstBusy = 100;
        for (int d = FirstBusy; d < FirstBusy + events; ++d) {
            const int event = nextEvent++;
            kastrel_test::AddAlarm(*db, event, objectId);
            db->exec(QStringLiteral("INSERT INTO NavigatorEvents (OrvexEventId, AssignedDriverId) "
                                    "VALUES (:e, :d)"),
                     {{"e", event}, {"d", d}});
            // MAX(id) is the assignment inserted just above, so nothing else may add to
            // NavigatorEvents between the two statements.
            db->exec(QStringLiteral("UPDATE NavigatorDrivers SET EventId = (SELECT MAX(id) FROM "
                                    "NavigatorEvents), State = 3 WHERE id = :d"),
                     {{"d", d}});
        }
        WindowMain& window = *Window();
        // A maximised window would not take the size given next.
        window.showNormal();
        window.resize(size);
        // The rows were written straight to the database, so the window is told to read them
        // again.
        window.RefreshAssignedEventsTable();
        QTableView* grid = window.AssignedGrid();
        const auto used = [grid] {
            int sum = 0;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    sum += grid->columnWidth(c);
            return sum;
        };
        const auto shown = [grid] {
            int n = 0;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                n += grid->isColumnHidden(c) ? 0 : 1;
            return n;
        };
        QTRY_VERIFY(shown() > 0 && grid->model()->rowCount() >= events);
        // The scroll bar takes its width from the viewport, so the columns are measured only once
        // it is there.
        if (events > 0)
            QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
        // Allows for widths rounded down to whole pixels, less than one pixel lost per column:
        // with 7 columns in 700 pixels, sums from 694 to 700 pass.
        QTRY_VERIFY2(
            used() <= grid->viewport()->width() && used() > grid->viewport()->width() - shown(),
            qPrintable(
                QStringLiteral("%1 of %2 pixels").arg(used()).arg(grid->viewport()->width())));
        // Frees the drivers again, so that the tests after this one find them without an event.
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET EventId = NULL, State = 1 WHERE id "
                                ">= :d"),
                 {{"d", FirstBusy}});
    }

    // With the link down, Assign says why nothing happens and sends nothing, and an Allow
    // that cannot reach the driver says so.
    void withTheLinkDownAssignAndAllowSaySo() {
        // Has to stay the last test: the peer does not listen again after GoAway. Boxes left by
        // earlier tests are closed first, as Box would return them in place of the expected one.
        CloseBoxes();
        OpenForNewEvent();
        StateRequest request;
        request.DriverID = 3;
        request.DriverName = QStringLiteral("Ekipažas 13");
        request.StateID = 2;
        request.NewStateID = 4;
        request.StateName = QStringLiteral("On the way");
        // The request must be on screen before the link is cut, because its Allow button is
        // pressed afterwards.
        peer.Send(request);
        const auto popup = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<StateRequestMessageFrm*>(w); p && p->isVisible())
                    return p;
            // The cast gives both returns the same type, which the lambda's deduced return type
            // requires.
            return static_cast<StateRequestMessageFrm*>(nullptr);
        };
        QTRY_VERIFY(popup());
        const int before = int(peer.All<ManagerMessages::AssignEvent>().size());
        peer.GoAway();
        // The window learns of the cut through its event loop, so Assign is tried only once its
        // connection knows about it.
        QTRY_VERIFY(!manager.Connection()->Connected());

        Pick(1);
        QTRY_VERIFY(Box());
        QCOMPARE(Box()->text(), QStringLiteral("The manager server is not connected.\nThe driver "
                                               "cannot be assigned until the connection is "
                                               "back."));
        QCOMPARE(Box()->windowTitle(), QStringLiteral("Cannot assign"));
        QCOMPARE(int(peer.All<ManagerMessages::AssignEvent>().size()), before);
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::DriverSelection);
        // The first message must be gone, or the wait after Allow would find it at once.
        CloseBoxes();

        popup()->FirstButton()->click();
        QTRY_VERIFY(Box());
        QCOMPARE(Box()->text(), QStringLiteral("The manager server is not connected: the answer "
                                               "was not sent to the driver."));
        CloseBoxes();
        manager.CancelAssignment();
    }

    void cleanupTestCase() {
        // The window and its link stop first, then the logger is removed. Pool jobs still running
        // are waited for, and a last round of events delivers what they posted while the test's
        // members still exist.
        manager.ShutDown();
        manager.SetLogger({});
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

// Creates the QApplication that the window needs. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDispatchInput)
#include "tst_DispatchInput.moc"
