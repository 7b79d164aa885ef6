/*
 * Runs a monitoring server on one Qt event loop: a TCP line protocol, UDP discovery, a time
 * service and an HTTP map page. Nothing listens until start() has opened the ports and, when a
 * directory is given, the station. Bytes from a client collect in its Client record, onReadyRead()
 * cuts them into lines, and handleLine() logs each line and passes it to the first handler that
 * takes it. Answers and relayed lines go back through send(), which cuts off a client that falls
 * too far behind. Demo alarms and reminders run from timers, write through m_station and then
 * broadcast "Refresh0" so that clients reload.
 */
#include "MonitoringServer.h"

#include "HttpService.h"
#include "MapPage.h"
#include "net/BoundedWrite.h"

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
// onDiscovery() compares the whole datagram with these bytes, so a request with even a trailing
// line break gets no answer.
const QByteArray DiscoveryRequest = QByteArrayLiteral("OrvexNETv2.35");
// Bounds the unfinished rest of the input, not finished lines: onReadyRead() checks it only after
// every complete line in the buffer has been handled.
constexpr int MaxLine = 64 * 1024;

// Command names that handleConfirmed() acknowledges. The match is exact, with case, spelling and
// the final underscore, so a respelled entry would no longer be confirmed.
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

// The requests carried out for an operator, with the number of fields each takes and which of
// them must be whole numbers.
struct RequestShape {
    // The exact count splitFields() must return; one field more or less makes the request
    // malformed.
    int fields;
    // Zero-based field positions, each of which must parse as a 64-bit integer.
    QList<int> numbers;
};
const QHash<QString, RequestShape>& requestShapes() {
    static const QHash<QString, RequestShape> shapes{
        {QStringLiteral("SendSMSMessageFor_"), {5, {0, 1, 4}}},
        {QStringLiteral("SendMailMessageFor_"), {5, {0, 1, 4}}},
        {QStringLiteral("SendCustomSMSMessage_"), {10, {0, 1, 4, 5}}},
        {QStringLiteral("CallNumber_"), {3, {0}}}};
    return shapes;
}

// The logs a test reads keep the recent lines only: a flood must not fill the memory.
constexpr qsizetype MaxLoggedLines = 100000;
// Trims a tenth at a time, so the costly shift of the list happens once in about ten thousand
// lines rather than on each one. At 100000 lines the oldest 10000 go, and the list continues at
// 90001 with the new line.
void keepRecent(QStringList& log, const QString& line) {
    if (log.size() >= MaxLoggedLines)
        log.remove(0, MaxLoggedLines / 10);
    log << line;
}

// Counts the space and every character below it, such as tab or CR, as a blank; a non-breaking
// space does not count.
bool endsUnquoted(QChar c) {
    return c.unicode() <= ' ';
}

// A reminder whose event is not archived yet (or could not be written) is tried again this
// often, and given up after this many tries.
constexpr int ReminderRetryMs = 1000;
// With a try each second this comes to about a minute: failures 1 to 60 are put off, and the 61st
// makes serveDueReminders() give up.
constexpr int ReminderMaxWaits = 60;
constexpr int ReminderLookMs = 250;
// Demo-alarm troubles are told at most this often.
constexpr qint64 DemoNoticeEveryMs = 5000;
} // namespace

// One connected socket and its protocol state. The record belongs to m_clients and is deleted by
// the socket's disconnected handler, disconnectAll() or the destructor, so a Client pointer must
// not be kept across a return to the event loop without looking it up again.
struct Server::Client {
    QTcpSocket* socket = nullptr;
    // Raw bytes after the last line feed. A line may arrive in several reads, and it is decoded
    // only once it is whole.
    QByteArray pending;
    // Set when an overlong line was thrown away: what still arrives of it, up to the next line
    // feed, must not be taken for a new command.
    bool discarding = false;
    // Empty until a name is accepted. It is also the address by which relayToAddressee() finds
    // this client.
    QString userName;
    bool loggedIn = false; // a log-in check was answered yes
    bool dropped = false;  // too far behind: being disconnected, nothing more is queued
};

// The leaflet directory is read from m_options because the parameter has already been moved from.
// The services are children of this object, and the initialisers rely on the declaration order:
// m_map and m_station exist before the HTTP service and the driver fleet receive them.
Server::Server(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_lines(new QTcpServer(this)),
      m_http(new HttpService(m_map,
                             m_options.leafletDir.isEmpty() ? mappage::defaultLeafletDir()
                                                            : m_options.leafletDir,
                             this)), m_discovery(new QUdpSocket(this)),
      m_time(new TimeService(this)), m_reminderTimer(new QTimer(this)),
      m_drivers(new DriverFleet(&m_station, this)) {
    connect(m_drivers, &DriverFleet::broadcast, this, &Server::broadcast);
    connect(m_drivers, &DriverFleet::notice, this, &Server::notice);
    m_demoClock.start();
    m_reminderTimer->setSingleShot(true);
    connect(m_reminderTimer, &QTimer::timeout, this, [this] { serveDueReminders(); });
    connect(m_lines, &QTcpServer::newConnection, this, &Server::onConnection);
    connect(m_discovery, &QUdpSocket::readyRead, this, &Server::onDiscovery);
}

// The signals are cut before abort(), which emits disconnected at once; the handler would
// otherwise remove and delete the client while this loop is still using it. The sockets are
// children of m_lines and go with it.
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
    // Kept apart from the options because a requested port of 0 becomes a real one here.
    // setRefuseAccept() reopens this same port, and discovery answers name it even while the
    // listener is closed.
    m_port = m_lines->serverPort();
    if (!m_discovery->bind(m_options.address, m_options.discoveryPort))
        return fail(QStringLiteral("discovery port"), m_discovery->errorString());
    if (!m_time->listen(m_options.address, m_options.timePort))
        return fail(QStringLiteral("time port"), QStringLiteral("cannot listen"));
    if (QString reason; !m_http->listen(m_options.address, m_options.httpPort, &reason))
        return fail(QStringLiteral("http port"), reason);
    QString why;
    if (!m_options.stationDir.isEmpty() && !m_station.open(m_options.stationDir, &why))
        return fail(QStringLiteral("station"), why);
    // Reminders registered before a restart wait in the archive rows.
    if (m_station.isOpen()) {
        // Reading the waiting reminders can throw; the exception is turned into an ordinary start
        // failure so that it does not leave start().
        try {
            for (const auto& [id, due] : m_station.pendingReminders())
                m_reminders.insert(id, Reminder{due, 0});
        } catch (const std::exception& e) {
            return fail(QStringLiteral("station"), QString::fromLocal8Bit(e.what()));
        }
        // Reminders that fell due while the server was down give a wait of 0, so they are served
        // from the event loop soon after start() returns.
        armReminderTimer();
    }
    // The drivers are the station's registered terminals, or a few of the stand-in's own.
    m_drivers->loadDrivers();
    return true;
}

// Bypasses m_pace, so alarms written here are not counted by demoAlarmsWritten().
bool Server::writeDemoAlarm(QString* error) {
    if (!m_station.writeAlarms(1, m_random, error))
        return false;
    broadcast(QStringLiteral("Refresh0"));
    return true;
}

qint64 Server::demoNow() const {
    return demoClockMs ? demoClockMs() : m_demoClock.elapsed();
}

bool Server::startDemoAlarms(double perMinute) {
    // Written as !(perMinute >= 0) so that NaN is refused too; perMinute < 0 would let it through.
    // A refused call leaves demo alarms that are already running as they were.
    if (!m_station.isOpen() || !(perMinute >= 0) || perMinute > MaxDemoAlarmsPerMinute)
        return false;
    // The timer is created and connected once and then reused; connecting on every call would run
    // several ticks per timeout.
    if (!m_demoTimer) {
        m_demoTimer = new QTimer(this);
        connect(m_demoTimer, &QTimer::timeout, this, &Server::demoAlarmTick);
    }
    m_demoTimer->stop();
    m_droppedReported = 0;
    // -1 means that nothing has been told yet, so the first trouble of a new run is reported
    // without waiting.
    m_lastDemoNoticeMs = -1;
    if (perMinute > 0) {
        m_pace.start(perMinute, demoNow());
        m_demoTimer->start(DemoAlarmTickMs);
    } else {
        m_pace.stop();
    }
    return true;
}

void Server::demoAlarmTick() {
    const qint64 now = demoNow();
    const int owed = m_pace.owed(now);
    // Both notices below share this one time limit, as a tick comes every 100 ms and would
    // otherwise repeat the same trouble. After a notice at 12000 ms the next may go out at 17000
    // ms.
    const bool mayTell = m_lastDemoNoticeMs < 0 || now - m_lastDemoNoticeMs >= DemoNoticeEveryMs;
    if (m_pace.dropped() > m_droppedReported && mayTell) {
        emit notice(QStringLiteral("the station cannot keep up with %1 demo alarms a minute: %2 "
                                   "written, %3 given up so far")
                        .arg(m_pace.perMinute())
                        .arg(m_pace.written())
                        .arg(m_pace.dropped()));
        // Moves on only when a notice is really sent, so alarms given up during the quiet time
        // still trigger the next one.
        m_droppedReported = m_pace.dropped();
        m_lastDemoNoticeMs = now;
    }
    if (owed <= 0)
        return;
    QString error;
    if (!m_station.writeAlarms(owed, m_random, &error)) {
        if (mayTell) {
            emit notice(QStringLiteral("demo alarms not written: ") + error);
            m_lastDemoNoticeMs = now;
        }
        return;
    }
    // Counted only after the station accepted the batch; a failed write returns above without
    // reaching this line.
    m_pace.wrote(owed);
    broadcast(QStringLiteral("Refresh0"));
}

void Server::addReminder(qint64 eventId) {
    if (!m_station.isOpen())
        return;
    const std::optional<QDateTime> due = m_station.reminderTime(eventId);
    if (!due || !due->isValid()) {
        emit notice(QStringLiteral("reminder of event %1 ignored: the event has no pending "
                                   "reminder")
                        .arg(eventId));
        return;
    }
    // The id is the key, so a second request replaces the entry: the due time is what the station
    // holds now and the count of tries begins again at 0.
    m_reminders.insert(eventId, Reminder{*due, 0}); // a resent request changes nothing
    armReminderTimer();
}

// Wakes at the next reminder's time, but at least four times a second so a clock set in between
// (the time service's offset) is followed.
void Server::armReminderTimer() {
    if (m_reminders.isEmpty()) {
        m_reminderTimer->stop();
        return;
    }
    QDateTime next;
    for (const Reminder& r : std::as_const(m_reminders))
        if (!next.isValid() || r.due < next)
            next = r.due;
    // Negative when the reminder is overdue, hence the clamp to 0..250 ms. One overdue by 3 s
    // gives 0, one due in 120 ms gives 120, and one due in 10 s gives 250; that early wake finds
    // nothing due and simply arms the timer again.
    const qint64 wait = m_time->currentDateTime().msecsTo(next);
    m_reminderTimer->start(int(qBound(qint64(0), wait, qint64(ReminderLookMs))));
}

// Tries every reminder whose time has come. One that was returned or is gone leaves the table,
// while any other outcome puts it off for a later try until its tries run out. The clock is read
// once, so all entries are judged against the same moment.
int Server::serveDueReminders() {
    const QDateTime now = m_time->currentDateTime();
    int returned = 0;
    // The loop has no step of its own because erase() already yields the next entry; each branch
    // must either erase or advance, or the loop would skip entries or never end.
    for (auto it = m_reminders.begin(); it != m_reminders.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        qint64 newId = 0;
        QString error;
        const auto outcome = m_station.returnReminder(it.key(), now, &newId, &error);
        if (outcome == StationLink::Reminded::Returned) {
            ++returned;
            it = m_reminders.erase(it);
        } else if (outcome == StationLink::Reminded::Gone) {
            it = m_reminders.erase(it); // served elsewhere, or its event left the archive
        } else if (++it->waits > ReminderMaxWaits) {
            // An empty error means that the station reported no failure and the event was just not
            // there yet; otherwise the last failure is told.
            emit notice(QStringLiteral("reminder of event %1 given up: %2")
                            .arg(it.key())
                            .arg(error.isEmpty() ? QStringLiteral("the event never reached the "
                                                                  "archive")
                                                 : error));
            it = m_reminders.erase(it);
        } else {
            // Counted from now rather than from the old due time, so a long overdue reminder also
            // waits a full second between tries.
            it->due = now.addMSecs(ReminderRetryMs);
            ++it;
        }
    }
    if (returned > 0)
        broadcast(QStringLiteral("Refresh0"));
    // The timer is single-shot: without this call the remaining reminders would not be looked at
    // again.
    armReminderTimer();
    return returned;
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
    return m_http->port();
}
int Server::clientCount() const {
    return int(m_clients.size());
}

// Empties the logs only; clients, the read table and waiting reminders stay as they are.
void Server::clearLog() {
    m_received.clear();
    m_confirmationsSent.clear();
    m_messageRequests.clear();
    m_malformedRequests.clear();
    m_drivers->clearLog();
}

// Reads one field per round and then an optional delimiter. For 5_"a_b ""c"""_7 the result is 5,
// a_b "c" and 7: the underscore inside the quotes is text and each doubled quote becomes one. 5__7
// gives an empty middle field, and 1 2_3 gives three fields, since a blank separates as well.
QStringList Server::splitFields(const QString& text) {
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && endsUnquoted(text[p]))
        ++p;
    while (p < n) {
        QString field;
        if (text[p] == u'"') {
            // A quoted field whose closing quote is missing takes the rest of the text.
            for (++p; p < n; ++p) {
                if (text[p] != u'"') {
                    field += text[p];
                } else if (p + 1 < n && text[p + 1] == u'"') {
                    field += u'"';
                    ++p;
                } else {
                    ++p;
                    break;
                }
            }
        } else {
            const qsizetype start = p;
            while (p < n && !endsUnquoted(text[p]) && text[p] != u'_')
                ++p;
            field = text.mid(start, p - start);
        }
        fields << field;
        while (p < n && endsUnquoted(text[p]))
            ++p;
        if (p < n && text[p] == u'_') {
            // Without this, 7_ would give one field rather than two, because the outer loop ends
            // with the text.
            if (++p == n)
                fields << QString();
            while (p < n && endsUnquoted(text[p]))
                ++p;
        }
    }
    return fields;
}

// Returns true for every command in the shape table, malformed ones included, so that handleLine()
// tries no further handler. CallNumber_12_345_7 has three fields with a whole number first, so it
// is recorded and answered with CallerCallback_7_ok_.
bool Server::handleMessageRequest(Client* client, const QString& key, const QString& line) {
    const auto shape = requestShapes().constFind(key);
    if (shape == requestShapes().constEnd())
        return false;
    const QStringList fields = splitFields(line.mid(key.size()));
    bool whole = fields.size() == shape->fields;
    for (int i : shape->numbers) {
        bool ok = false;
        // value() yields an empty string for a missing field, which fails to parse, so a short
        // request is rejected here without an index out of range.
        fields.value(i).toLongLong(&ok);
        whole = whole && ok;
    }
    if (!whole) {
        keepRecent(m_malformedRequests, line);
        emit notice(QStringLiteral("A request that is not well formed was not carried out: ") +
                    line);
        return true;
    }
    m_messageRequests << MessageRequest{key, fields};
    // Whoever runs the stand-in sees what a real server would have sent or dialled.
    emit notice(QStringLiteral("Recorded (a stand-in sends no SMS or e-mail and places no "
                               "call): ") +
                line);
    // The telephony server tells how the call went (user id, status).
    if (key == QLatin1String("CallNumber_"))
        reply(client, QStringLiteral("CallerCallback_%1_ok_").arg(fields.at(2)));
    return true;
}

bool Server::isConfirmedName(const QString& key) {
    return confirmedNames().contains(key);
}

// Closing the listener does not touch clients already connected; disconnectAll() is the call for
// those.
void Server::setRefuseAccept(bool refuse) {
    if (refuse)
        m_lines->close();
    else if (!m_lines->isListening())
        m_lines->listen(m_options.address, m_port);
}

void Server::disconnectAll() {
    // Works on a copy with m_clients already empty, so onReadyRead() finds its client gone if this
    // was called while a line was being handled. For the same reason the sockets are deleted
    // later, as one of them may still be emitting a signal.
    const auto clients = m_clients;
    m_clients.clear();
    for (Client* c : clients) {
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
        delete c;
    }
}

QByteArray Server::encode(const QString& line) const {
    QStringEncoder encoder(m_options.codePage.toLatin1().constData());
    // A code page name that Qt does not know falls back to Latin-1, as it does in onReadyRead(),
    // so both directions stay alike.
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(line)) : line.toLatin1();
    return bytes + "\r\n";
}

void Server::send(Client* client, const QByteArray& bytes) {
    if (client->dropped)
        return;
    // A result of 0 means the bytes were accepted. Any other value is the client's backlog: it
    // marks the client as dropped, so the notice is sent once and later sends return at the top.
    const qint64 queued = net::writeBounded(client->socket, bytes, m_options.maxQueuedBytes);
    if (queued == 0)
        return;
    // A client that does not read would make the server keep everything sent to it.
    client->dropped = true;
    emit notice(QStringLiteral("client %1 (%2) is %3 bytes behind: disconnected")
                    .arg(client->socket->peerPort())
                    .arg(client->userName.isEmpty() ? QStringLiteral("not logged in")
                                                    : client->userName.left(31))
                    .arg(queued));
    // Out of the caller's loop over the clients: the disconnection removes this one.
    QTimer::singleShot(0, client->socket, [socket = client->socket] { socket->abort(); });
}

void Server::send(Client* client, const QString& line) {
    send(client, encode(line));
}

qint64 Server::queuedBytes() const {
    qint64 sum = 0;
    for (const Client* c : m_clients)
        sum += c->socket->bytesToWrite();
    return sum;
}

void Server::broadcast(const QString& line) {
    const QByteArray bytes = encode(line);
    for (Client* c : std::as_const(m_clients))
        send(c, bytes);
}

void Server::relayToOthers(Client* from, const QString& line) {
    // Only a logged-in operator speaks to the others.
    if (!from->loggedIn)
        return;
    const QByteArray bytes = encode(line);
    for (Client* c : std::as_const(m_clients))
        if (c != from)
            send(c, bytes);
}

void Server::relayToAddressee(Client* from, const QString& key, const QString& line) {
    if (!faults.relayForwarding || !from->loggedIn)
        return;
    // "ForwardEvent_" names its target second; every answer names its addressee first.
    const QStringList fields = splitFields(line.mid(key.size()));
    const bool question = key == QLatin1String("ForwardEvent_");
    // A question goes out only in the name its sender logged in with: another operator's
    // events are never offered in his name.
    if (question && fields.value(0) != from->userName && !faults.relayAnySender)
        return;
    // ForwardEvent_A_B_15 from the client logged in as A goes to B, while ForwardEventOk_A_15 goes
    // to A.
    const QString addressee = fields.value(question ? 1 : 0);
    bool sent = false;
    for (Client* c : std::as_const(m_clients))
        if (c != from && !addressee.isEmpty() && c->userName == addressee) {
            send(c, line);
            sent = true;
        }
    if (!sent)
        relayToOthers(from, line);
}

void Server::reply(Client* client, const QString& line, int delayMs) {
    if (delayMs <= 0) {
        send(client, line);
        return;
    }
    // The client record may be deleted before the delay ends, so the timer holds a guarded socket
    // pointer, which turns null with the socket, and looks the record up again by it.
    QPointer<QTcpSocket> socket(client->socket);
    QTimer::singleShot(delayMs, this, [this, socket, line] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        for (Client* c : std::as_const(m_clients))
            if (c->socket == socket)
                send(c, line);
    });
}

void Server::onConnection() {
    // One newConnection signal can stand for several waiting connections, so the queue is emptied
    // each time.
    while (QTcpSocket* socket = m_lines->nextPendingConnection()) {
        auto* client = new Client;
        client->socket = socket;
        m_clients << client;
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { onReadyRead(client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, client] {
            // Only the call that takes the client off the list may delete it. The socket itself is
            // deleted later because it is still emitting this signal.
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
        // handleLine() can lead to the client's deletion, so the list is searched by pointer value
        // first and client->dropped is read only when the record still exists.
        if (!m_clients.contains(client) || client->dropped)
            return; // a fault closed it meanwhile, or it is being dropped
    }
    // If 70000 bytes come without a line feed, they are dropped along with everything up to the
    // next one; the line after that is handled normally.
    if (client->pending.size() > MaxLine) {
        client->pending.clear();
        client->discarding = true;
    }
}

bool Server::handleConfirmed(Client* client, const QString& line) {
    // Letters and an underscore, six digits, then the payload. AddToRemindersList_00001742 has
    // number 000017 and payload 42: event 42 is registered and the answer is
    // AddToRemindersList_000017OK. A line without the six digits falls through to the other
    // handlers.
    static const QRegularExpression numbered(QStringLiteral("^([A-Za-z]+_)(\\d{6})(.*)$"));
    const auto m = numbered.match(line);
    if (!m.hasMatch() || !isConfirmedName(m.captured(1)))
        return false;
    const QString key = m.captured(1);
    const QString number = m.captured(2);
    // The notices for the other operators.
    if (key == QLatin1String("ObjectEdited_") || key == QLatin1String("SettingsUpdated_"))
        relayToOthers(client, key + m.captured(3));
    if (key == QLatin1String("AddToRemindersList_")) {
        bool ok = false;
        const qint64 eventId = m.captured(3).toLongLong(&ok);
        if (ok && eventId > 0)
            addReminder(eventId);
    }
    // Tested after the command has taken effect, so only the answer is lost. With a share of 0 no
    // random number is drawn, which leaves the seeded sequence, shared with the demo alarms,
    // undisturbed.
    if (faults.dropConfirmations > 0 && m_random.generateDouble() < faults.dropConfirmations)
        return true;
    const QString ack = key + number + QStringLiteral("OK");
    // Logged once and before any delay, even if the confirmation is sent twice or the client
    // leaves before it goes out.
    keepRecent(m_confirmationsSent, key + number);
    reply(client, ack, faults.confirmationDelayMs);
    if (faults.confirmTwice)
        reply(client, ack, faults.confirmationDelayMs);
    return true;
}

// The order of the tests matters, as the first handler that takes a line ends the search. A line
// that none of them takes is still logged and signalled but gets no answer.
void Server::handleLine(Client* client, const QString& line) {
    keepRecent(m_received, line);
    emit lineReceived(line);
    if (handleConfirmed(client, line))
        return;
    const qsizetype us = line.indexOf(u'_');
    const QString key = us >= 0 ? line.left(us + 1) : line;
    // A plain split that knows nothing of quotes, meant for the simple commands; those with quoted
    // text call splitFields() on the line. Without an underscore the list is empty and value()
    // yields empty strings.
    const QStringList f = us >= 0 ? line.mid(us + 1).split(u'_') : QStringList();

    if (line == QLatin1String("PING"))
        return;
    // A station setting changed: every other operator's client reads it again.
    if (line == QLatin1String("RefreshObjectsColors") ||
        line == QLatin1String("listRefreshOptionChange") ||
        line == QLatin1String("ReloadAlarmStateSettings") ||
        line == QLatin1String("ReloadEventLocking_0") ||
        line == QLatin1String("ReloadEventLocking_1")) {
        relayToOthers(client, line);
        return;
    }
    if (line == QLatin1String("Refresh0") || line == QLatin1String("Refresh1") ||
        line == QLatin1String("Refresh2")) {
        // Unlike relayToOthers(), this includes the sender.
        broadcast(line);
    } else if (line == QLatin1String("CheckIfReadyForWork")) {
        reply(client,
              faults.readyForWork ? QStringLiteral("ReadyForWorkYes")
                                  : QStringLiteral("ReadyForWorkNo"),
              faults.replyDelayMs);
    } else if (line.startsWith(QLatin1String("CheckIfConnected"))) {
        const QString rest = line.mid(16);
        // Cutting at the last underscore keeps those inside a name: CheckIfConnectedop_1_ gives
        // op_1, and four underscores after the command give the name-less "___".
        const QString name = rest.left(rest.lastIndexOf(u'_'));
        bool taken = false;
        for (Client* c : std::as_const(m_clients))
            taken |= c != client && !name.isEmpty() && c->userName == name;
        // With a station, only its users may log in; "___" is the name-less check after a
        // reconnection.
        const bool known =
            !m_station.isOpen() || name == QLatin1String("___") || m_station.userExists(name);
        const bool yes = faults.canLogin && !taken && known;
        // Or-ed in, so a later refused check does not undo an earlier log-in.
        client->loggedIn |= yes;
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
            // The first user to ask holds the event. After CanRead_42_7 user 7 gets Yes again,
            // while CanRead_42_8 gets No until FinishedReading_42 arrives. A forced answer skips
            // this table altogether.
            if (answer == QLatin1String("Yes"))
                m_readers[eventId] = userId;
        }
        reply(client, QStringLiteral("CanRead") + answer, faults.replyDelayMs);
    } else if (key == QLatin1String("FinishedReading_")) {
        m_readers.remove(f.value(0));
    } else if (key == QLatin1String("SendingUserName_")) {
        // The name a client gives after a reconnection's name-less log-in: only then (a named
        // client keeps its name), and only a name the log-in check itself would let in.
        const QString name = f.value(0);
        bool taken = false;
        for (Client* c : std::as_const(m_clients))
            taken |= c != client && c->userName == name;
        if (client->loggedIn && client->userName.isEmpty() && !name.isEmpty() && !taken &&
            (!m_station.isOpen() || m_station.userExists(name)))
            client->userName = name;
    } else if (key == QLatin1String("GetConnectedUsers_")) {
        QStringList names;
        for (Client* c : std::as_const(m_clients))
            if (!c->userName.isEmpty())
                names << c->userName;
        reply(client, QStringLiteral("ConnectedUsers_") + f.value(0) + QStringLiteral("_\"") +
                          names.join(u' ') + u'"');
    } else if (key == QLatin1String("IsWorkTime_")) {
        // The three values are filled in by one arg() call, so a percent sign in one of them is
        // not taken for another place marker.
        reply(client,
              QStringLiteral("IsWorkTime_%1_%2_Yes_%3").arg(f.value(0), f.value(1), f.value(2)));
    } else if (key == QLatin1String("AddObjectNote_")) {
        // Object id, the note (quoted), the operator's user id; no answer goes back.
        const QStringList fields = splitFields(line.mid(key.size()));
        bool objectOk = false, userOk = false;
        const qint64 objectId = fields.value(0).toLongLong(&objectOk);
        const qint64 userId = fields.value(2).toLongLong(&userOk);
        QString error;
        if (fields.size() != 3 || !objectOk || !userOk) {
            keepRecent(m_malformedRequests, line);
            emit notice(QStringLiteral("A request that is not well formed was not carried out: ") +
                        line);
        } else if (!m_station.addObjectNote(objectId, fields.at(1), userId, &error)) {
            emit notice(QStringLiteral("The object note could not be written: ") + error);
        }
    } else if (m_drivers->handle(
                   line, [this, client](const QString& answer) { reply(client, answer); })) {
        // a patrol driver command
    } else if (handleMessageRequest(client, key, line)) {
        // recorded, and a call answered
    } else if (m_map.apply(line)) {
        // drawn on the operator's map page
    } else if (relayedNames().contains(key)) {
        relayToAddressee(client, key, line);
    }
}

QString Server::advertisedHost() const {
    return m_options.advertisedHost.isEmpty() ? m_options.address.toString()
                                              : m_options.advertisedHost;
}

void Server::onDiscovery() {
    // Reads until nothing is pending, because readyRead is not emitted again for datagrams left
    // unread.
    while (m_discovery->hasPendingDatagrams()) {
        const QNetworkDatagram request = m_discovery->receiveDatagram();
        if (request.data() != DiscoveryRequest)
            continue;
        // The embedded station needs no database password: a placeholder goes in its place, so
        // no secret ever travels in the clear on the network.
        const QString dbHost = m_station.isOpen() ? m_station.databaseHost() : advertisedHost();
        // Eight lines whose order is the format: the database part first, then the server's host
        // and port. They go out as UTF-8, not in the line protocol's code page.
        const QStringList lines{QStringLiteral("DB"),   dbHost,
                                QStringLiteral("nedu"), QStringLiteral("orvex"),
                                QStringLiteral("LQ=="), QStringLiteral("Srv"),
                                advertisedHost(),       QString::number(m_port)};
        m_discovery->writeDatagram(
            (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
            request.senderAddress(), request.senderPort());
    }
}

} // namespace monitoring_server
