#include "MonitoringServer.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace monitoring_server {

namespace {
const QByteArray DiscoveryRequest = QByteArrayLiteral("OrvexNETv2.35");
constexpr int MaxLine = 64 * 1024;

const QStringList& confirmedNames() {
    static const QStringList names{"ReloadObjectInformation_",
                                   "RemoveObjectFromTestControl_",
                                   "SettingsUpdated_",
                                   "RemoveObject_",
                                   "ReloadObjectData_",
                                   "ReloadObject_",
                                   "ReloadObjectDesc_",
                                   "RemoveObjectAndSubgroups_",
                                   "ReloadObjectAndSubgroups_",
                                   "ReloadObjectDisabledEvents_",
                                   "ReloadObjectStatusSchedule_",
                                   "ObjectEdited_",
                                   "ReloadEventDescriptionExample_",
                                   "RemoveEventDescriptionExample_",
                                   "ReloadUsers_",
                                   "ReloadGeneratedEvents_",
                                   "ReloadReactions_",
                                   "ReloadSMS_",
                                   "ReloadCelebratingDays_",
                                   "AddToRemindersList_",
                                   "SheduleObjectStatusRestore_"};
    return names;
}

// Lines passed on to the other clients unchanged: forwarding between operators.
const QStringList& relayedNames() {
    static const QStringList names{"ForwardEvent_",         "ForwardEventOk_",
                                   "ForwardEventAccepted_", "ForwardEventDeclined_",
                                   "ForwardEventCanceled_", "EventNoteAdded_"};
    return names;
}

QString htmlEscape(const QString& text) {
    return text.toHtmlEscaped();
}
} // namespace

struct Server::Client {
    QTcpSocket* socket = nullptr;
    QByteArray pending;
    bool discarding = false;
    QString userName;
};

Server::Server(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_lines(new QTcpServer(this)),
      m_http(new QTcpServer(this)), m_discovery(new QUdpSocket(this)),
      m_time(new TimeService(this)) {
    connect(m_lines, &QTcpServer::newConnection, this, &Server::onConnection);
    connect(m_http, &QTcpServer::newConnection, this, &Server::onHttp);
    connect(m_discovery, &QUdpSocket::readyRead, this, &Server::onDiscovery);
}

Server::~Server() {
    for (Client* c : std::as_const(m_clients)) {
        c->socket->disconnect(this);
        c->socket->abort();
        delete c;
    }
}

bool Server::start(QString* error) {
    auto fail = [error](const QString& what, const QString& why) {
        if (error)
            *error = what + QStringLiteral(": ") + why;
        return false;
    };
    if (!m_lines->listen(m_options.address, m_options.port))
        return fail(QStringLiteral("line port"), m_lines->errorString());
    m_port = m_lines->serverPort();
    if (!m_discovery->bind(m_options.address, m_options.discoveryPort))
        return fail(QStringLiteral("discovery port"), m_discovery->errorString());
    if (!m_time->listen(m_options.address, m_options.timePort))
        return fail(QStringLiteral("time port"), QStringLiteral("cannot listen"));
    if (!m_http->listen(m_options.address, m_options.httpPort))
        return fail(QStringLiteral("http port"), m_http->errorString());
    QString why;
    if (!m_options.stationDir.isEmpty() && !m_station.open(m_options.stationDir, &why))
        return fail(QStringLiteral("station"), why);
    return true;
}

bool Server::writeDemoAlarm(QString* error) {
    if (!m_station.writeDemoAlarm(m_random, error))
        return false;
    broadcast(QStringLiteral("Refresh0"));
    return true;
}

bool Server::startDemoAlarms(double perMinute) {
    if (!m_station.isOpen())
        return false;
    if (!m_demoTimer) {
        m_demoTimer = new QTimer(this);
        connect(m_demoTimer, &QTimer::timeout, this, [this] {
            QString error;
            if (!writeDemoAlarm(&error))
                qWarning("orvex-monitoring-server: demo alarm not written: %s", qPrintable(error));
        });
    }
    m_demoTimer->stop();
    if (perMinute > 0) {
        m_demoTimer->start(qMax(100, int(60000.0 / perMinute)));
    }
    return true;
}

quint16 Server::port() const {
    return m_port;
}
quint16 Server::discoveryPort() const {
    return m_discovery->localPort();
}
quint16 Server::timePort() const {
    return m_time->port();
}
quint16 Server::httpPort() const {
    return m_http->serverPort();
}
int Server::clientCount() const {
    return int(m_clients.size());
}

void Server::clearLog() {
    m_received.clear();
    m_confirmationsSent.clear();
}

bool Server::isConfirmedName(const QString& key) {
    return confirmedNames().contains(key);
}

void Server::setRefuseAccept(bool refuse) {
    if (refuse)
        m_lines->close();
    else if (!m_lines->isListening())
        m_lines->listen(m_options.address, m_port);
}

void Server::disconnectAll() {
    const auto clients = m_clients;
    m_clients.clear();
    for (Client* c : clients) {
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
        delete c;
    }
}

void Server::send(QTcpSocket* socket, const QString& line) {
    QStringEncoder encoder(m_options.codePage.toLatin1().constData());
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(line)) : line.toLatin1();
    socket->write(bytes + "\r\n");
}

void Server::broadcast(const QString& line) {
    for (Client* c : std::as_const(m_clients))
        send(c->socket, line);
}

void Server::relayToOthers(Client* from, const QString& line) {
    for (Client* c : std::as_const(m_clients))
        if (c != from)
            send(c->socket, line);
}

void Server::reply(Client* client, const QString& line, int delayMs) {
    if (delayMs <= 0) {
        send(client->socket, line);
        return;
    }
    QPointer<QTcpSocket> socket(client->socket);
    QTimer::singleShot(delayMs, this, [this, socket, line] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            send(socket, line);
    });
}

void Server::onConnection() {
    while (QTcpSocket* socket = m_lines->nextPendingConnection()) {
        auto* client = new Client;
        client->socket = socket;
        m_clients << client;
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { onReadyRead(client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, client] {
            if (!m_clients.removeOne(client))
                return;
            client->socket->deleteLater();
            delete client;
        });
    }
}

void Server::onReadyRead(Client* client) {
    QStringDecoder decoder(m_options.codePage.toLatin1().constData());
    client->pending += client->socket->readAll();
    qsizetype lf;
    while ((lf = client->pending.indexOf('\n')) >= 0) {
        QByteArray line = client->pending.left(lf);
        client->pending.remove(0, lf + 1);
        const bool skip = client->discarding;
        client->discarding = false;
        if (skip)
            continue;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        handleLine(client,
                   decoder.isValid() ? QString(decoder.decode(line)) : QString::fromLatin1(line));
        if (!m_clients.contains(client))
            return; // a fault closed it meanwhile
    }
    if (client->pending.size() > MaxLine) {
        client->pending.clear();
        client->discarding = true;
    }
}

bool Server::handleConfirmed(Client* client, const QString& line) {
    static const QRegularExpression numbered(QStringLiteral("^([A-Za-z]+_)(\\d{6})(.*)$"));
    const auto m = numbered.match(line);
    if (!m.hasMatch() || !isConfirmedName(m.captured(1)))
        return false;
    const QString key = m.captured(1);
    const QString number = m.captured(2);
    if (key == QLatin1String("ObjectEdited_"))
        relayToOthers(client, key + m.captured(3)); // the notice for the other operators
    if (faults.dropConfirmations > 0 && m_random.generateDouble() < faults.dropConfirmations)
        return true;
    const QString ack = key + number + QStringLiteral("OK");
    m_confirmationsSent << key + number;
    reply(client, ack, faults.confirmationDelayMs);
    if (faults.confirmTwice)
        reply(client, ack, faults.confirmationDelayMs);
    return true;
}

void Server::handleLine(Client* client, const QString& line) {
    m_received << line;
    emit lineReceived(line);
    if (handleConfirmed(client, line))
        return;
    const qsizetype us = line.indexOf(u'_');
    const QString key = us >= 0 ? line.left(us + 1) : line;
    const QStringList f = us >= 0 ? line.mid(us + 1).split(u'_') : QStringList();

    if (line == QLatin1String("PING"))
        return;
    if (line == QLatin1String("Refresh0") || line == QLatin1String("Refresh1") ||
        line == QLatin1String("Refresh2")) {
        broadcast(line);
    } else if (line == QLatin1String("CheckIfReadyForWork")) {
        reply(client,
              faults.readyForWork ? QStringLiteral("ReadyForWorkYes")
                                  : QStringLiteral("ReadyForWorkNo"),
              faults.replyDelayMs);
    } else if (line.startsWith(QLatin1String("CheckIfConnected"))) {
        const QString rest = line.mid(16);
        const QString name = rest.left(rest.lastIndexOf(u'_'));
        bool taken = false;
        for (Client* c : std::as_const(m_clients))
            taken |= c != client && !name.isEmpty() && c->userName == name;
        // With a station, only its users may log in; "___" is the name-less check after a
        // reconnection.
        const bool known =
            !m_station.isOpen() || name == QLatin1String("___") || m_station.userExists(name);
        const bool yes = faults.canLogin && !taken && known;
        if (yes && name != QLatin1String("___"))
            client->userName = name;
        reply(client, yes ? QStringLiteral("CanLoginYes") : QStringLiteral("CanLoginNo_"),
              faults.replyDelayMs);
    } else if (key == QLatin1String("CanRead_")) {
        const QString eventId = f.value(0), userId = f.value(1);
        QString answer = faults.canReadAnswer;
        if (answer.isEmpty()) {
            const QString holder = m_readers.value(eventId);
            answer =
                holder.isEmpty() || holder == userId ? QStringLiteral("Yes") : QStringLiteral("No");
            if (answer == QLatin1String("Yes"))
                m_readers[eventId] = userId;
        }
        reply(client, QStringLiteral("CanRead") + answer, faults.replyDelayMs);
    } else if (key == QLatin1String("FinishedReading_")) {
        m_readers.remove(f.value(0));
    } else if (key == QLatin1String("SendingUserName_")) {
        client->userName = f.value(0);
    } else if (key == QLatin1String("GetConnectedUsers_")) {
        QStringList names;
        for (Client* c : std::as_const(m_clients))
            if (!c->userName.isEmpty())
                names << c->userName;
        reply(client, QStringLiteral("ConnectedUsers_") + f.value(0) + QStringLiteral("_\"") +
                          names.join(u' ') + u'"');
    } else if (key == QLatin1String("IsWorkTime_")) {
        reply(client,
              QStringLiteral("IsWorkTime_%1_%2_Yes_%3").arg(f.value(0), f.value(1), f.value(2)));
    } else if (line == QLatin1String("RefreshDriverList")) {
        reply(client, QStringLiteral("RefreshDriverList")); // the stand-in has no patrol drivers
    } else if (key == QLatin1String("AcquireDriver_")) {
        QString userId = f.value(0);
        userId.remove(u'"');
        reply(client, QStringLiteral("DriverNotAcquired_") + userId);
    } else if (relayedNames().contains(key)) {
        relayToOthers(client, line);
    }
}

QString Server::advertisedHost() const {
    return m_options.advertisedHost.isEmpty() ? m_options.address.toString()
                                              : m_options.advertisedHost;
}

void Server::onDiscovery() {
    while (m_discovery->hasPendingDatagrams()) {
        const QNetworkDatagram request = m_discovery->receiveDatagram();
        if (request.data() != DiscoveryRequest)
            continue;
        // The embedded station needs no database password: a placeholder goes in its place, so
        // no secret ever travels in the clear on the network.
        const QString dbHost = m_station.isOpen() ? m_station.databaseHost() : advertisedHost();
        const QStringList lines{QStringLiteral("DB"),   dbHost,
                                QStringLiteral("nedu"), QStringLiteral("orvex"),
                                QStringLiteral("LQ=="), QStringLiteral("Srv"),
                                advertisedHost(),       QString::number(m_port)};
        m_discovery->writeDatagram(
            (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
            request.senderAddress(), request.senderPort());
    }
}

void Server::onHttp() {
    while (QTcpSocket* socket = m_http->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            const QByteArray request = socket->readAll();
            const QByteArray first = request.left(request.indexOf('\n'));
            QString id;
            const qsizetype at = first.indexOf("id=");
            if (at >= 0)
                id = QString::fromLatin1(first.mid(at + 3).split(' ').value(0)).left(32);
            const QByteArray body =
                QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orvex "
                               "map</title></head>"
                               "<body><div id=\"map\">Map of user %1</div></body></html>")
                    .arg(htmlEscape(id))
                    .toUtf8();
            socket->write(
                "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
}

} // namespace monitoring_server
