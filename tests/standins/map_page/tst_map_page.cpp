// The stand-in's map page over loopback HTTP: the markers, followed objects and tracks a client
// sends on the line protocol come back as the page's JSON for that operator only, decoded; the
// page loads Leaflet from the stand-in's folder and nothing outside it.
#include "MonitoringServer.h"
#include "Peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using monitoring_server::Server;

namespace {
// Feeds a running server through one socket and reads the result through another: lines go in over
// a Peer, and a small HTTP reader fetches JSON, files and the page. Server, peer and Leaflet
// folder are set up once for the whole run, so what one test leaves on the board is still there
// when the next begins. Writes and reads travel on separate connections, so a test first waits for
// the version number in operator 7's JSON to rise, and only then looks at the data.
struct HttpAnswer {
    QByteArray status;
    QByteArray type;
    QByteArray body;
};

// Makes one blocking request on a connection of its own. If it can't connect within two seconds
// the answer is empty, and the caller's comparison of the status fails.
HttpAnswer get(quint16 port, const QByteArray& path) {
    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, port);
    if (!http.waitForConnected(2000))
        return {};
    http.write("GET " + path + " HTTP/1.0\r\n\r\n");
    QByteArray reply;
    QDeadlineTimer deadline(5000);
    // Content-Length is not looked at: the reply is complete when the server closes the
    // connection. The 200 ms slices let the five-second deadline be checked even if nothing
    // arrives.
    while (http.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        if (http.waitForReadyRead(200))
            reply += http.readAll();
    // Bytes that came together with the close are still buffered when the loop ends, and would be
    // lost without this read.
    reply += http.readAll();
    const qsizetype end = reply.indexOf("\r\n\r\n");
    HttpAnswer a;
    a.status = reply.left(reply.indexOf("\r\n"));
    const qsizetype type = reply.indexOf("Content-Type: ");
    // 14 is the length of "Content-Type: ". The check against end keeps the same words in a body
    // from being taken for the header, and leaves the type empty when the reply has no blank line.
    if (type >= 0 && type < end)
        a.type = reply.mid(type + 14, reply.indexOf("\r\n", type) - type - 14);
    a.body = end >= 0 ? reply.mid(end + 4) : QByteArray();
    return a;
}
} // namespace

class TestMapPage : public QObject {
    Q_OBJECT
    QTemporaryDir leaflet;
    // Sits between the folder and the peer so that destruction, which runs in reverse, closes the
    // peer first, then the server, and removes the folder last.
    std::unique_ptr<Server> server;
    Peer peer;

    // The operator's id goes into the path unescaped, so pass plain ids only. A reply that isn't
    // JSON gives an empty object, whose version reads as 0 and whose lists read as empty.
    QJsonObject state(const QByteArray& user) {
        return QJsonDocument::fromJson(get(server->httpPort(), "/markers?id=" + user).body)
            .object();
    }
    // Sends the line and waits until the board took it.
    bool sendAndWait(const QByteArray& line) {
        // Must be read before the send: read afterwards it might already count the line, and the
        // wait would then run out.
        const double before = state("7").value("version").toDouble();
        peer.send(line);
        return QTest::qWaitFor([&] { return state("7").value("version").toDouble() > before; },
                               3000);
    }

private slots:
    void initTestCase() {
        QVERIFY(leaflet.isValid());
        // QFile does not create missing folders, so without this the icon could not be opened for
        // writing.
        QDir(leaflet.path()).mkdir("images");
        for (const char* name : {"leaflet.js", "leaflet.css", "images/marker-icon.png"}) {
            QFile f(leaflet.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each file holds its own name, so a body comparison also shows which file was served.
            f.write(QByteArray("content of ") + name);
        }
        monitoring_server::Options o;
        // Port 0 lets the system choose a free port, which is why the tests ask the server for its
        // ports after start.
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        o.leafletDir = leaflet.path();
        server = std::make_unique<Server>(o);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        QVERIFY(peer.open(server->port()));
    }

    // Markers as the client encodes them: the label and the balloon's lines come back as text,
    // whatever characters the object's name, address and notes hold.
    void alarmMarkersAreServedDecoded_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("balloon");
        QTest::addColumn<QVariantList>("numbers"); // lat, lon, status, priority, id, dynamic
        // Semicolons part the fields and bars part the records, so inside a text they travel as
        // character codes: &#0059 is ";", &#0124 is "|" and &#0260 is "Ą". Each <br /> starts a
        // new balloon entry, while the coded line feed &#0010 stays within its entry, giving
        // "a|b\nc".
        QTest::newRow("quotes, <, ; and Lithuanian letters")
            << QByteArray("1-1-00A-1 &#0260&#0382uolas&#0059 \"Vartai\" <b>;54.6872;25.2797;"
                          "Name: 1-1-00A-1 &#0260&#0382uolas&#0059 \"Vartai\" <b><br />"
                          "Address: Gedimino pr. 1&#0059 Vilnius<br />Notes: a&#0124b&#0010c;"
                          "1;3;42;0;")
            << QString::fromUtf8("1-1-00A-1 Ąžuolas; \"Vartai\" <b>")
            << QStringList{QString::fromUtf8("Name: 1-1-00A-1 Ąžuolas; \"Vartai\" <b>"),
                           "Address: Gedimino pr. 1; Vilnius", "Notes: a|b\nc"}
            << QVariantList{54.6872, 25.2797, 1, 3, 42, false};
        QTest::newRow("a dynamic object in handling, no priority")
            << QByteArray("1-2-1F-0 Car;54.7;25.3;Name: 1-2-1F-0 Car<br />Address: <br />"
                          "Notes: ;3;1;7;1;")
            << QString("1-2-1F-0 Car")
            << QStringList{"Name: 1-2-1F-0 Car", "Address: ", "Notes: "}
            << QVariantList{54.7, 25.3, 3, 1, 7, true};
        // The semicolon here ends the field, not the code. A decoder that took just four digits
        // would give character 1234 followed by a "5".
        QTest::newRow("five-digit character")
            << QByteArray("&#12345;1;2;x;1;1;5;0;") << QString(QChar(12345))
            << QStringList{"x"} << QVariantList{1.0, 2.0, 1, 1, 5, false};
    }
    void alarmMarkersAreServedDecoded() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, label);
        QFETCH(QStringList, balloon);
        QFETCH(QVariantList, numbers);
        QVERIFY(sendAndWait("AlarmObjectMarkers_7_" + payload));
        const QJsonArray markers = state("7").value("alarmMarkers").toArray();
        // The rows run one after another on the same board, so a single marker also shows that a
        // new line replaces the earlier markers instead of adding to them.
        QCOMPARE(markers.size(), 1);
        const QJsonObject m = markers.first().toObject();
        QCOMPARE(m.value("label").toString(), label);
        QStringList lines;
        for (const QJsonValue& v : m.value("balloon").toArray())
            lines << v.toString();
        QCOMPARE(lines, balloon);
        QCOMPARE(m.value("lat").toDouble(), numbers[0].toDouble());
        QCOMPARE(m.value("lon").toDouble(), numbers[1].toDouble());
        QCOMPARE(m.value("status").toInt(), numbers[2].toInt());
        QCOMPARE(m.value("priority").toInt(), numbers[3].toInt());
        QCOMPARE(m.value("objectId").toInt(), numbers[4].toInt());
        QCOMPARE(m.value("dynamic").toBool(), numbers[5].toBool());
    }

    // Several records, the followed objects and the tracks; another operator's page shows none
    // of it; "clear" empties each part; a payload that cannot be read leaves what was shown.
    void eachPartFollowsItsLine() {
        // The last record has no bar after it, while the tracks line below ends with one. The
        // counts of 3 and 2 hold only if the empty piece after a closing bar is not taken for a
        // record.
        QVERIFY(sendAndWait("AlarmObjectMarkers_7_A;54.1;25.1;a;1;1;1;0;|B;54.2;25.2;b;1;2;2;0;|"
                            "C;54.3;25.3;c;3;1;3;1;"));
        QVERIFY(sendAndWait("TrackedObjects_7_;1;2;3;"));
        QVERIFY(sendAndWait("ObjectTracks_7_3;54.30;25.30;2026-12-18 10:00:00|3;54.31;25.31;"
                            "2026-12-18 10:01:00|"));
        QVERIFY(sendAndWait("ObjectMarkers_7_D;54.4;25.4;d;0;1;4;0;"));
        QJsonObject s = state("7");
        QCOMPARE(s.value("alarmMarkers").toArray().size(), 3);
        QCOMPARE(s.value("objectMarkers").toArray().size(), 1);
        QCOMPARE(s.value("tracked").toArray(), (QJsonArray{1, 2, 3}));
        const QJsonArray tracks = s.value("tracks").toArray();
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[1].toObject().value("lat").toDouble(), 54.31);
        QCOMPARE(tracks[1].toObject().value("date").toString(), QString("2026-12-18 10:01:00"));
        QCOMPARE(state("8").value("alarmMarkers").toArray().size(), 0);

        // Lines are taken in order: once another operator's line is in, the broken one was
        // read too.
        peer.send("AlarmObjectMarkers_7_broken;x;y;");
        // The wait watches operator 7's version while the line is for operator 9, so it counts on
        // one version number shared by all operators.
        QVERIFY(sendAndWait("TrackedObjects_9_;1;"));
        QCOMPARE(state("7").value("alarmMarkers").toArray().size(), 3);
        for (const char* line : {"AlarmObjectMarkers_7_clear", "TrackedObjects_7_clear",
                                 "ObjectTracks_7_clear", "ObjectMarkers_7_clear"})
            QVERIFY(sendAndWait(line));
        s = state("7");
        for (const char* part : {"alarmMarkers", "objectMarkers", "tracked", "tracks"})
            QVERIFY2(s.value(part).toArray().isEmpty(), part);
    }

    // The page names its operator (escaped) and loads Leaflet and the board from this server;
    // Leaflet's files come from its folder, nothing else does.
    void thePageAndLeafletsFiles_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("script") << QByteArray("/leaflet/leaflet.js") << QByteArray("200 OK")
                                << QByteArray("application/javascript")
                                << QByteArray("content of leaflet.js");
        QTest::newRow("style") << QByteArray("/leaflet/leaflet.css") << QByteArray("200 OK")
                               << QByteArray("text/css") << QByteArray("content of leaflet.css");
        QTest::newRow("icon") << QByteArray("/leaflet/images/marker-icon.png")
                              << QByteArray("200 OK") << QByteArray("image/png")
                              << QByteArray("content of images/marker-icon.png");
        QTest::newRow("missing") << QByteArray("/leaflet/leaflet-src.js")
                                 << QByteArray("404 Not Found") << QByteArray("text/plain")
                                 << QByteArray("not found\n");
        // get() sends the dots as written, without tidying the path, and the name ends in .js, so
        // a look at the ending alone would let it through.
        QTest::newRow("out of the folder")
            << QByteArray("/leaflet/../../etc/passwd.js") << QByteArray("404 Not Found")
            << QByteArray("text/plain") << QByteArray("not found\n");
        QTest::newRow("another kind of file")
            << QByteArray("/leaflet/images") << QByteArray("404 Not Found")
            << QByteArray("text/plain") << QByteArray("not found\n");
        QTest::newRow("another path") << QByteArray("/admin") << QByteArray("404 Not Found")
                                      << QByteArray("text/plain") << QByteArray("not found\n");
    }
    void thePageAndLeafletsFiles() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        const HttpAnswer a = get(server->httpPort(), path);
        QCOMPARE(a.status, "HTTP/1.0 " + status);
        QCOMPARE(a.type, type);
        QCOMPARE(a.body, body);
    }
    void thePageLoadsLeafletAndItsOperatorsState() {
        // The id decodes to a quote, a closing bracket and 7. Copied raw into data-user it would
        // end the attribute and the tag, so the page must hold &quot;&gt;7.
        const HttpAnswer a = get(server->httpPort(), "/?id=%22%3E7");
        QCOMPARE(a.status, QByteArray("HTTP/1.0 200 OK"));
        QVERIFY(a.body.contains("<script src=\"/leaflet/leaflet.js\"></script>"));
        QVERIFY(a.body.contains("href=\"/leaflet/leaflet.css\""));
        QVERIFY(a.body.contains("'/tiles/{z}/{x}/{y}.png'"));
        QVERIFY(a.body.contains("'/markers?id=' + encodeURIComponent(user)"));
        QVERIFY(a.body.contains("data-user=\"&quot;&gt;7\""));
    }
};

QTEST_GUILESS_MAIN(TestMapPage)
#include "tst_map_page.moc"
