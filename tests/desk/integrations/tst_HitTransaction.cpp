// The event passed to its object group's alarm receiver: the XML text with its fields escaped,
// the receiver's address, the sending to a listener on loopback (received, refused, never
// answered), what is read for an event, and the card's button with its notes and message.
#include "CardDeskFixture.h"
#include "EventCardFra.h"
#include "HitTransaction.h"
#include "TestTexts.h"

#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

// Checks the path of one THitTransaction from database row to bytes on a socket. Small tests call
// HitTransactionXml, ParseHitAddress and THitSender directly with a fixed sample, while the card
// tests prepare an event and its object group in the database, open the event and click the
// button. Both kinds use local listeners, so a sending can be followed to its end within the test
// process. The station fixture is created once and shared, and the group's row has to be written
// before the card opens the event.
Q_DECLARE_METATYPE(THitTransaction)
Q_DECLARE_METATYPE(THitAddress)

namespace {
// A listener on loopback that keeps every byte each connection sent.
struct RecordingReceiver {
    // Lives in the test's own thread, so its handlers run only while an event loop is turning
    // there.
    QTcpServer server;
    QList<QByteArray> received; // one entry per connection, complete once it closed
    // Sockets whose disconnection has not been handled yet; the server owns them, this list just
    // tracks them.
    QList<QTcpSocket*> open;

    bool listen() {
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // The handlers keep an index, not a reference: a later append may move the list's
                // storage, but entries are never removed, so the index stays right.
                const qsizetype at = received.size();
                received << QByteArray();
                open << s;
                QObject::connect(s, &QTcpSocket::readyRead, s,
                                 [this, s, at] { received[at] += s->readAll(); });
                // Bytes still buffered at the close are taken first and the socket leaves the open
                // list last, so an empty list means that the entries are complete.
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s, at] {
                    received[at] += s->readAll();
                    open.removeAll(s);
                });
            }
        });
        // Port 0 lets the system pick a free port, so address() is meaningful only after this has
        // succeeded.
        return server.listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }
    bool closedOnce() {
        // Waiting this way runs the event loop that the accept and read handlers need. A second
        // connection makes the size 2, so a text sent twice ends in a failure after three seconds.
        return QTest::qWaitFor([this] { return received.size() == 1 && open.isEmpty(); }, 3000);
    }
};

// The address stays unset because it is not part of the XML; tests that send fill it in
// themselves.
THitTransaction Sample() {
    THitTransaction t;
    t.Time = QStringLiteral("2016.03.05T14:07:09");
    t.Receiver = QStringLiteral("1A");
    t.Line = QStringLiteral("3");
    t.Account = QStringLiteral("FFF");
    t.Code = QStringLiteral("130");
    t.Area = QStringLiteral("0");
    t.Zone = QStringLiteral("001");
    t.Classifier = QStringLiteral("E");
    return t;
}

// Has to match Sample() field by field, including the order of elements, the two-space indent and
// the CRLF after each line, since it is compared byte for byte.
const char* const SampleXml = "<transaction>\r\n"
                              "  <time>2016.03.05T14:07:09</time>\r\n"
                              "  <receiver>1A</receiver>\r\n"
                              "  <line>3</line>\r\n"
                              "  <account>FFF</account>\r\n"
                              "  <code>130</code>\r\n"
                              "  <area>0</area>\r\n"
                              "  <zone>001</zone>\r\n"
                              "  <classificator>E</classificator>\r\n"
                              "</transaction>\r\n";
} // namespace

class TestHitTransaction : public QObject {
    Q_OBJECT

    StationFixture fixture;

    // The card's open alarm passed on to a receiver at the address (its group enabled).
    struct HitDesk : CardDesk {
        // Empty until OpenAlarm has run; NoteTypes reads the notes of this event.
        QString id;
        // Writes the time, the group and the reaction first and opens the card last, so the card
        // meets the finished rows. An empty receivedTime keeps the one that Prepare stored.
        bool OpenAlarm(const QString& hitAddress, bool enabled = true, bool alarm = true,
                       const QString& receivedTime = QString()) {
            id = Prepare();
            if (!receivedTime.isEmpty())
                db.exec(QStringLiteral("UPDATE events SET receivedtime = :t WHERE id = :id"),
                        {{"t", receivedTime}, {"id", id}});
            // The demo objects are in group 0, which has no row of its own: it gets one.
            const QVariant group = StationFixture::scalar(
                db, QStringLiteral("SELECT groupid FROM objects WHERE id = :o"), {{"o", objectId}});
            // A row already there for this group would clash with the insert or keep old settings,
            // so it is removed first.
            db.exec(QStringLiteral("DELETE FROM objectgroups WHERE id = :g"), {{"g", group}});
            db.nativeQuery(QStringLiteral("INSERT INTO objectgroups (id, groupname, hit_address, "
                                          "hit_enabled) VALUES (:g, 'Receiver group', :a, :e)"),
                           {{"g", group}, {"a", hitAddress}, {"e", enabled ? 1 : 0}});
            // The alarm mark belongs to the reaction, not to the event, so this changes it for
            // every event in the database that shares the reaction.
            db.exec(QStringLiteral("UPDATE reactions SET is_alarm = :y WHERE id = (SELECT "
                                   "reactionid FROM events WHERE id = :id)"),
                    {{"y", alarm ? "Yes" : "No"}, {"id", id}});
            return Open(id);
        }
        // Column 4 of a note's row is its type; the order of the notes is kept, so tests can check
        // which came first.
        QList<int> NoteTypes() {
            QList<int> types;
            for (const QVariantList& n : Notes(id))
                types << n.at(4).toInt();
            return types;
        }
    };

private slots:
    void initTestCase() {
        qRegisterMetaType<THitTransaction>();
        fixture.create();
    }

    void xmlEscapesEveryField_data() {
        QTest::addColumn<THitTransaction>("transaction");
        QTest::addColumn<QString>("xml");
        QTest::newRow("plain") << Sample() << QString::fromLatin1(SampleXml);
        THitTransaction odd = Sample();
        odd.Code = QStringLiteral("<1&2>");
        odd.Zone = QStringLiteral("\"a\" 'b'");
        // CR and LF each become one blank, which gives the two blanks expected after E, and the
        // closing tag is escaped, so a field cannot end the transaction early.
        odd.Classifier = QStringLiteral("E\r\n</transaction>");
        odd.Account = QStringLiteral("Šilas");
        QTest::newRow("markup, quotes, line breaks, letters")
            << odd
            << QString::fromUtf8("<transaction>\r\n"
                                 "  <time>2016.03.05T14:07:09</time>\r\n"
                                 "  <receiver>1A</receiver>\r\n"
                                 "  <line>3</line>\r\n"
                                 "  <account>Šilas</account>\r\n"
                                 "  <code>&lt;1&amp;2&gt;</code>\r\n"
                                 "  <area>0</area>\r\n"
                                 "  <zone>&quot;a&quot; &apos;b&apos;</zone>\r\n"
                                 "  <classificator>E  &lt;/transaction&gt;</classificator>\r\n"
                                 "</transaction>\r\n");
    }
    void xmlEscapesEveryField() {
        QFETCH(THitTransaction, transaction);
        QFETCH(QString, xml);
        QCOMPARE(HitTransactionXml(transaction), xml);
    }

    void addressIsSplit_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host and port") << "127.0.0.1:5001" << "127.0.0.1" << 5001;
        QTest::newRow("no port") << "10.0.0.7" << "10.0.0.7" << 0;
        QTest::newRow("port not a number") << "10.0.0.7:abc" << "10.0.0.7" << 0;
        // Just the first five characters after the colon count: 123456 is read as 12345, which
        // still fits a port.
        QTest::newRow("five characters of the port") << "10.0.0.7:123456" << "10.0.0.7" << 12345;
        // 70000 has five characters but exceeds 65535, so the result is 0, the same as for a
        // missing port.
        QTest::newRow("port too large") << "10.0.0.7:70000" << "10.0.0.7" << 0;
        QTest::newRow("blanks") << " 10.0.0.7 : 80 " << "10.0.0.7" << 80;
        QTest::newRow("empty") << "" << "" << 0;
    }
    void addressIsSplit() {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(ParseHitAddress(address), (THitAddress{host, quint16(port)}));
    }

    // The receiver gets the text once and the connection is closed.
    void theReceiverGetsTheText() {
        RecordingReceiver receiver;
        QVERIFY(receiver.listen());
        THitTransaction t = Sample();
        t.Address = receiver.address();
        QString error;
        QVERIFY2(THitSender(2000).Send(t, &error), qPrintable(error));
        QVERIFY(receiver.closedOnce());
        QCOMPARE(receiver.received.first(), QByteArray(SampleXml));
    }

    void unreachableReceiversFail_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("no port") << "127.0.0.1";
        QTest::newRow("port 0") << "127.0.0.1:0";
        QTest::newRow("no host") << ":5000";
        // The word is a marker, not an address: the test swaps it for a port found at run time.
        QTest::newRow("nobody listening") << "closed";
    }
    void unreachableReceiversFail() {
        QFETCH(QString, address);
        if (address == QLatin1String("closed")) {
            // Listening for a moment yields a port number that was free; the server is destroyed
            // at the end of the block, so connecting there is refused.
            QTcpServer once;
            QVERIFY(once.listen(QHostAddress::LocalHost, 0));
            address = QStringLiteral("127.0.0.1:%1").arg(once.serverPort());
        }
        THitTransaction t = Sample();
        t.Address = address;
        QString error;
        QVERIFY(!THitSender(2000).Send(t, &error));
        QVERIFY(!error.isEmpty());
    }

    // A receiver that never takes the connection: the sending gives up after its time-out
    // instead of waiting on. (A listener whose queue is full drops further connection requests.)
    void aSilentReceiverTimesOut() {
        QTcpServer silent;
        silent.setListenBacklogSize(0);
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // Nothing is taken out of the queue from here on, so the connections made below stay in it
        // and fill it.
        silent.pauseAccepting();
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        // The results of the waits are ignored, as later sockets may find the queue already full.
        // The vector keeps all four alive until the sending has been tried.
        for (int i = 0; i < 4; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QHostAddress::LocalHost, silent.serverPort());
            fillers.back()->waitForConnected(200);
        }
        THitTransaction t = Sample();
        t.Address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        QString error;
        QVERIFY(!THitSender(300).Send(t, &error));
        // The text tells a time-out from a refusal, which would also make Send return false.
        QVERIFY2(error.contains(QStringLiteral("timed out")), qPrintable(error));
    }

    // The open alarm whose group passes events on: the button offers it; the receiver gets the
    // event's own fields and the card notes the press and the sending.
    void theCardPassesTheAlarmOn() {
        ProgramEnglish texts;
        QVERIFY(texts.Load());
        RecordingReceiver receiver;
        QVERIFY(receiver.listen());
        HitDesk d;
        QVERIFY(d.start(fixture));
        QVERIFY(d.OpenAlarm(receiver.address(), true, true,
                            QStringLiteral("2016-03-05 14:07:09")));
        TEventCardFra* card = d.card();
        QCOMPARE(card->VideoButtonTag(), 2);
        auto* button = W<QPushButton>(card, "openfrontelViewerBtn");
        QVERIFY(!W<QWidget>(card, "NoLangFrontelContainerPnl")->isHidden());
        QVERIFY(card->HitTransaction());
        // Copied before the click, so the comparison does not depend on what the card holds
        // afterwards.
        const THitTransaction expected = *card->HitTransaction();
        QCOMPARE(expected.Time, QStringLiteral("2016.03.05T14:07:09"));
        QCOMPARE(expected.Address, receiver.address());
        button->click();
        QVERIFY(receiver.closedOnce());
        QCOMPARE(QString::fromUtf8(receiver.received.first()), HitTransactionXml(expected));
        // Type 25 notes the press and comes first, 26 a sending that worked; a failed one gives 27
        // instead.
        QCOMPARE(d.NoteTypes(), (QList<int>{25, 26}));
        const QString user = d.session.UserName();
        QCOMPARE(d.Notes(d.id).at(0).at(2).toString(),
                 Tr(QStringLiteral("hitUserClicked")).arg(user));
        QCOMPARE(d.Notes(d.id).at(1).at(2).toString(), Tr(QStringLiteral("hitSendOk")).arg(user));
        QVERIFY(d.messages.isEmpty());
        QVERIFY2(texts.Missing().isEmpty(), qPrintable(texts.Missing().join(u',')));
    }

    // A receiver nobody listens at: the failure note and the message; the event stays open.
    void aFailedSendingIsNotedAndTold_data() {
        QTest::addColumn<bool>("withPort");
        QTest::newRow("nobody listening") << true;
        QTest::newRow("address without a port") << false;
    }
    void aFailedSendingIsNotedAndTold() {
        QFETCH(bool, withPort);
        ProgramEnglish texts;
        QVERIFY(texts.Load());
        QString address = QStringLiteral("127.0.0.1");
        // With a port the connection is refused, without one the address itself is unusable; both
        // must end in the same notes and message.
        if (withPort) {
            QTcpServer once;
            QVERIFY(once.listen(QHostAddress::LocalHost, 0));
            address += QStringLiteral(":%1").arg(once.serverPort());
        }
        HitDesk d;
        QVERIFY(d.start(fixture));
        QVERIFY(d.OpenAlarm(address));
        // Has to be set before the click, which starts the sending.
        d.card()->SetHitConnectTimeout(1000);
        W<QPushButton>(d.card(), "openfrontelViewerBtn")->click();
        QCOMPARE(d.NoteTypes(), (QList<int>{25, 27}));
        QCOMPARE(d.Notes(d.id).at(1).at(2).toString(),
                 Tr(QStringLiteral("hitSendFail")).arg(d.session.UserName()));
        QCOMPARE(d.messages, QStringList{Tr(QStringLiteral("hitUnableToSend"))});
        QCOMPARE(d.card()->EventId(), d.id);
        QVERIFY2(texts.Missing().isEmpty(), qPrintable(texts.Missing().join(u',')));
    }

    // Only an alarm of a group that passes events on offers the receiver: the button stays
    // hidden otherwise, whatever the group says.
    void onlyEnabledAlarmsAreOffered_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("offered");
        QTest::newRow("enabled alarm") << true << true << true;
        QTest::newRow("enabled, not an alarm") << true << false << false;
        QTest::newRow("alarm, group not enabled") << false << true << false;
    }
    void onlyEnabledAlarmsAreOffered() {
        QFETCH(bool, enabled);
        QFETCH(bool, alarm);
        QFETCH(bool, offered);
        HitDesk d;
        QVERIFY(d.start(fixture));
        // Nothing listens at this address and nothing needs to: the button is never pressed here.
        QVERIFY(d.OpenAlarm(QStringLiteral("127.0.0.1:5000"), enabled, alarm));
        QCOMPARE(d.card()->VideoButtonTag(), offered ? 2 : 0);
        QCOMPARE(!W<QWidget>(d.card(), "NoLangFrontelContainerPnl")->isHidden(), offered);
        QCOMPARE(bool(d.card()->HitTransaction()), offered);
    }

    // What is read for the event: its received time, code and classifier, and the object
    // number's parts from the card in hexadecimal.
    void theEventsFieldsAreRead() {
        HitDesk d;
        QVERIFY(d.start(fixture));
        QVERIFY(d.OpenAlarm(QStringLiteral("10.1.2.3:5100")));
        // The row changes after the card has opened the event, so the values expected below show
        // that time, code and classifier are read from the database, not from the card's map.
        d.db.exec(QStringLiteral("UPDATE events SET receivedtime = '2016-03-05 14:07:09', "
                                 "clasificator = 'R', eventcode = '401' WHERE id = :id"),
                  {{"id", d.id}});
        QVariantMap event = d.card()->Shown().Event;
        // Expected in hexadecimal: 26 becomes 1A and, below, 4095 becomes FFF. The map is a copy,
        // so the card's own event is unchanged.
        event[QStringLiteral("receivernr_")] = 26;
        event[QStringLiteral("linenr_")] = 3;
        event[QStringLiteral("objectnr_")] = 4095;
        event[QStringLiteral("subgroup")] = 0;
        // The zone is text and passes through as it is, leading zeros included.
        event[QStringLiteral("zonenr_")] = QStringLiteral("007");
        const std::optional<THitTransaction> t = ReadHitTransaction(d.db, event);
        // Checked before the value is used, because reading an empty optional is undefined.
        QVERIFY(t);
        THitTransaction expected;
        expected.Address = QStringLiteral("10.1.2.3:5100");
        expected.Time = QStringLiteral("2016.03.05T14:07:09");
        expected.Receiver = QStringLiteral("1A");
        expected.Line = QStringLiteral("3");
        expected.Account = QStringLiteral("FFF");
        expected.Area = QStringLiteral("0");
        expected.Code = QStringLiteral("401");
        expected.Zone = QStringLiteral("007");
        expected.Classifier = QStringLiteral("R");
        QCOMPARE(*t, expected);
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestHitTransaction)
#include "tst_HitTransaction.moc"
