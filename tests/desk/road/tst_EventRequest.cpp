// Opening an event another operator holds: the request dialog is shown, and only its request
// button sends the request line to the server, which the holder's side must confirm; a request
// already pending for the same key is told, not added twice.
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
    QTest::addColumn<bool>("request"); // the dialog's request button, else its OK
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("pending"); // a notice with the key is already shown
    QTest::addColumn<QString>("line"); // empty: nothing sent
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("noticeKey"); // empty: no notice added
    const QString line = R"(ForwardEvent_ona_petras_"1 - 2 - 3"_"E 130 001"_requesting_4_55)";
    QTest::newRow("object locking, requested, confirmed")
        << false << true << true << false << line << int(TEventRequest::Requested) << "1 - 2 - 3";
    QTest::newRow("single locking, requested, confirmed")
        << true << true << true << false << line << int(TEventRequest::Requested) << "55";
    QTest::newRow("requested, no confirmation")
        << false << true << false << false << line << int(TEventRequest::NotRelayed) << QString();
    QTest::newRow("not requested: nothing sent")
        << false << false << true << false << QString() << int(TEventRequest::NotAsked)
        << QString();
    QTest::newRow("already requested")
        << false << true << true << true << line << int(TEventRequest::AlreadyAsked) << QString();
}

void TstEventRequest::requestLine() {
    QFETCH(bool, single);
    QFETCH(bool, request);
    QFETCH(bool, confirm);
    QFETCH(bool, pending);
    QFETCH(QString, line);
    QFETCH(int, result);
    QFETCH(QString, noticeKey);

    TSession session;
    session.SetUserName(QStringLiteral("ona"));
    session.SetUserId(QStringLiteral("4"));
    QTcpServer raw;
    QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
    TConnectionsModule module(&session);
    // The server's lines are handled only while the module's database is up: an empty one.
    QTemporaryDir dir;
    sql::ConnectionSettings settings;
    settings.host = QStringLiteral("file:") + dir.path();
    settings.createIfMissing = true;
    module.MSConnection.open(settings);
    TClientCommandHandler table(&module, &session);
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
    // The forwarding's side, recorded; the request goes through the real server link.
    struct Host : IEventRequestHost {
        TConnectionsModule* Module = nullptr;
        bool Request = false, Pending = false, Single = false;
        QStringList Shown; // what the request dialog was given
        QStringList Errors;
        QString Added;
        QString Translate(const QString& key) const override { return key; }
        bool ShowRequest(const TEventRow& r, const QString& objectNumber) override {
            Shown << r.Id << r.LockedBy << r.EventCode << objectNumber;
            return Request;
        }
        int Ask(const QString& text, int icon, int buttons) override {
            Errors << QStringLiteral("%1|%2|%3").arg(text).arg(icon).arg(buttons);
            return 1;
        }
        bool SendRequest(const QString& holder, const QString& objectNumber,
                         const QString& eventCode, const QString& eventId) override {
            return Module->SendRequestEvent(holder, objectNumber, eventCode, eventId);
        }
        bool NoticeExists(const QString&) const override { return Pending; }
        void AddNotice(const QString&, const TForwardInfo& info) override {
            if (info.IsRequest)
                Added = Single ? info.EventId : info.ObjectNr;
        }
    } host;
    host.Module = &module;
    host.Request = request;
    host.Pending = pending;
    host.Single = single;
    const TEventRequest run(&host);
    QCOMPARE(int(run.Run(row, single)), result);
    // The dialog shows the event's holder and the object number without its subgroup.
    QCOMPARE(host.Shown, (QStringList{"55", "petras", "E 130 001", "1 - 2 - 3"}));
    QCOMPARE(host.Added, noticeKey);
    QCOMPARE(host.Errors, pending ? QStringList{"alreadyRequestingEvents|1|4"} : QStringList());
    if (line.isEmpty()) {
        QTest::qWait(50);
        QVERIFY(received.isEmpty());
    } else {
        QTRY_COMPARE(received, QStringList{line});
    }
}

QTEST_GUILESS_MAIN(TstEventRequest)
#include "tst_EventRequest.moc"
