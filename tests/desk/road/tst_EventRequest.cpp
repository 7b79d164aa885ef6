// Opening an event another operator holds: the operator is asked, and only a Yes sends the
// request line to the server, which the holder's side must confirm.
#include "Session.h"
#include "sql/Connection.h"

#include <QTemporaryDir>
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventRequest.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

class TstEventRequest : public QObject {
    Q_OBJECT
private slots:
    void requestLine_data();
    void requestLine();
};

void TstEventRequest::requestLine_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("answer"); // 6 Yes, 7 No
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("askedStart");
    QTest::addColumn<QString>("line"); // empty: nothing sent
    QTest::addColumn<bool>("result");
    const QString line = R"(ForwardEvent_ona_petras_"1 - 2 - 3"_"E 130 001"_requesting_4_55)";
    QTest::newRow("object locking, yes, confirmed")
        << false << 6 << true << "The object's events are being handled by petras." << line << true;
    QTest::newRow("single locking, yes, confirmed")
        << true << 6 << true << "The event is being handled by petras." << line << true;
    QTest::newRow("yes, no confirmation") << false << 6 << false << "The object's" << line << false;
    QTest::newRow("no: nothing sent") << false << 7 << true << "The object's" << QString() << false;
}

void TstEventRequest::requestLine() {
    QFETCH(bool, single);
    QFETCH(int, answer);
    QFETCH(bool, confirm);
    QFETCH(QString, askedStart);
    QFETCH(QString, line);
    QFETCH(bool, result);

    CurrentUserName = QStringLiteral("ona");
    CurrentUserId = QStringLiteral("4");
    QTcpServer raw;
    QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
    TConnectionsModule module;
    // The server's lines are handled only while the module's database is up: an empty one.
    QTemporaryDir dir;
    sql::ConnectionSettings settings;
    settings.host = QStringLiteral("file:") + dir.path();
    settings.createIfMissing = true;
    module.MSConnection.open(settings);
    TClientCommandHandler table(&module);
    QVERIFY(module.ConnectServerLink(QStringLiteral("127.0.0.1"), raw.serverPort(), 2000));
    QTRY_VERIFY(raw.hasPendingConnections());
    QTcpSocket* peer = raw.nextPendingConnection();
    QStringList received;
    connect(peer, &QTcpSocket::readyRead, this, [&] {
        while (peer->canReadLine()) {
            const QString l = QString::fromUtf8(peer->readLine()).trimmed();
            received << l;
            if (confirm && l.startsWith(QLatin1String("ForwardEvent_")))
                peer->write("ForwardEventOk_ona\r\n");
        }
    });

    TEventRow row;
    row.Id = "55";
    row.Locked = true;
    row.LockedBy = "petras";
    row.ObjectNr = "1 - 2 - 3 - 0";
    row.EventCode = "E 130 001";
    QString asked;
    int askedIcon = -1, askedButtons = -1;
    TEventRequest request;
    request.Translate = [](const QString& key) {
        if (key == "EventIsLockedBy")
            return QStringLiteral("The event is being handled by %s.");
        if (key == "ObjectsEventsAreLockedBy")
            return QStringLiteral("The object's events are being handled by %s.");
        return key;
    };
    request.Ask = [&](const QString& text, int icon, int buttons) {
        asked = text;
        askedIcon = icon;
        askedButtons = buttons;
        return answer;
    };
    request.Send = [&module](const QString& holder, const QString& objectNumber,
                             const QString& eventCode, const QString& eventId) {
        return module.SendRequestEvent(holder, objectNumber, eventCode, eventId);
    };
    QCOMPARE(request.Run(row, single) == TEventRequest::Requested, result);
    QVERIFY2(asked.startsWith(askedStart), qPrintable(asked));
    QVERIFY(asked.endsWith("RequestEventFromHolder"));
    QCOMPARE(askedIcon, 3);    // confirmation
    QCOMPARE(askedButtons, 3); // Yes | No
    if (line.isEmpty()) {
        QTest::qWait(50);
        QVERIFY(received.isEmpty());
    } else {
        QTRY_COMPARE(received, QStringList{line});
    }
    CurrentUserName.clear();
    CurrentUserId = QStringLiteral("0");
}

QTEST_GUILESS_MAIN(TstEventRequest)
#include "tst_EventRequest.moc"
