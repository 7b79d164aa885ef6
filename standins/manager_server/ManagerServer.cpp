/*
 * Accepts dispatch windows over TCP, decodes what they send and answers from the station. start()
 * opens the station, listens and only then starts the simulation and the message timer. Incoming
 * bytes go from onReadyRead() through the client's decoder to handle(), which picks the action by
 * the message's type; outgoing bytes all pass through write(), whether they go to one client or to
 * many. A driver's new state is stored in the station first and then announced by
 * driverStateChanged(), which reads it back. m_clients holds the connections, and remove() is the
 * one place that deletes them.
 */
#include "ManagerServer.h"

#include "DriverSimulation.h"
#include "JsonMessageCodec.h"
#include "net/BoundedWrite.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace manager_server {

using namespace ManagerMessages;

// Created in onConnection() and owned through m_clients. m_owners and the socket's lambdas hold
// plain pointers to it, so remove() must clear both before the delete.
struct Server::Client {
    int number = 0;
    QTcpSocket* socket = nullptr;
    std::unique_ptr<MessageDecoder> decoder;
    int userId = 0;
    bool dropped = false; // too far behind: being disconnected, nothing more is queued
};

Server::Server(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_codec(std::make_shared<JsonMessageCodec>()),
      m_listener(new QTcpServer(this)), m_messageTimer(new QTimer(this)) {
    connect(m_listener, &QTcpServer::newConnection, this, &Server::onConnection);
    connect(m_messageTimer, &QTimer::timeout, this, &Server::sendScheduledMessage);
}

Server::~Server() {
    // Clients are plain heap objects without a QObject parent, so they have to be removed here.
    stop();
}

bool Server::start(QString* error) {
    // Started once, so record times keep counting across a stop() and a new start().
    if (!m_clock.isValid())
        m_clock.start();
    // A restart finds the station open and keeps it together with the simulation and its cars. The
    // same holds for a retry after listen() failed.
    if (!m_options.stationDir.isEmpty() && !m_station.isOpen()) {
        if (!m_station.open(m_options.stationDir, error))
            return false;
        reloadZones();
        if (m_options.drivers != 0) {
            m_simulation = std::make_unique<DriverSimulation>(
                m_station, m_options.drivers, m_options.positionIntervalMs, m_options.acceptDelayMs,
                m_options.seed);
            connect(m_simulation.get(), &DriverSimulation::positionChanged, this,
                    [this](const DriverGPSChanged& message) { broadcast(message); });
            connect(m_simulation.get(), &DriverSimulation::stateChanged, this,
                    &Server::driverStateChanged);
            connect(m_simulation.get(), &DriverSimulation::arrivedAtObject, this,
                    [this](int driverId) {
                        if (m_options.finishDelayMs < 0)
                            return;
                        QTimer::singleShot(m_options.finishDelayMs, this, [this, driverId] {
                            for (const DriverSimulation::Driver& d : m_simulation->drivers())
                                if (d.id == driverId && d.mode == DriverSimulation::Mode::AtObject)
                                    sendConfirmFinish(driverId,
                                                      m_station.firstFinishingNote().value_or(0));
                        });
                    });
        }
    }
    if (!listen(error))
        return false;
    if (m_simulation)
        m_simulation->start();
    if (m_options.driverMessageIntervalMs > 0)
        m_messageTimer->start(m_options.driverMessageIntervalMs);
    return true;
}

bool Server::listen(QString* error) {
    if (m_listener->isListening())
        return true;
    // The port of the first successful listen wins over the configured one. With a configured 0
    // and 40123 chosen by the system, later calls ask for 40123 again, so windows can reconnect.
    if (!m_listener->listen(m_options.address, m_port ? m_port : m_options.port)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(m_options.address.toString())
                         .arg(m_port ? m_port : m_options.port)
                         .arg(m_listener->errorString());
        return false;
    }
    m_port = m_listener->serverPort();
    return true;
}

void Server::stop() {
    // The sources of new messages stop before the clients go. The simulation object and m_port
    // stay for the next start().
    if (m_simulation)
        m_simulation->stop();
    m_messageTimer->stop();
    m_listener->close();
    disconnectAll();
}

bool Server::listening() const {
    return m_listener->isListening();
}

void Server::setRefuseAccept(bool refuse) {
    // Connected windows stay. A failure to listen again is not reported and shows only in
    // listening().
    if (refuse)
        m_listener->close();
    else
        listen(nullptr);
}

void Server::disconnectAll() {
    // A copy, because abort() can emit disconnected at once, which runs remove() and changes
    // m_clients. The explicit remove() then finds nothing and returns; it serves sockets whose
    // abort gave no signal.
    const QList<Client*> clients = m_clients;
    for (Client* client : clients) {
        client->socket->abort();
        remove(client);
    }
}

QList<int> Server::userIds() const {
    QList<int> ids;
    for (const Client* client : m_clients)
        ids << client->userId;
    return ids;
}

void Server::onConnection() {
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        auto* client = new Client;
        client->number = m_nextClient++;
        client->socket = socket;
        // Each connection needs its own decoder, since a frame can arrive split over several
        // reads.
        client->decoder = m_codec->NewDecoder();
        m_clients << client;
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { onReadyRead(client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, client] { remove(client); });
        // The server learns who works at the other end.
        send(client, RPCUserID());
        emit clientConnected();
    }
}

void Server::remove(Client* client) {
    if (!m_clients.removeOne(client))
        return;
    // What this window owned is free again.
    for (auto it = m_owners.begin(); it != m_owners.end();)
        it = it.value() == client ? m_owners.erase(it) : std::next(it);
    // The socket lives on until the event loop deletes it, so its signals are cut before the
    // client they capture is deleted. deleteLater() is needed because this may run inside the
    // socket's own disconnected signal.
    client->socket->disconnect(this);
    client->socket->deleteLater();
    delete client;
}

void Server::onReadyRead(Client* client) {
    client->decoder->Feed(client->socket->readAll());
    while (std::optional<DecodedFrame> frame = client->decoder->Next()) {
        // Counted and skipped; the connection stays open and the next frame is tried.
        if (frame->kind == DecodedFrame::Kind::Malformed) {
            ++m_malformed;
            continue;
        }
        if (frame->kind != DecodedFrame::Kind::Message)
            continue;
        // The log a test reads keeps the recent messages only: a flood must not fill the memory.
        if (m_received.size() >= MaxRecords)
            m_received.remove(0, MaxRecords / 10);
        // At 20000 records the oldest 2000 go in one step, so the shifting is not paid for with
        // each message. The record is in place before the signal, so a slot can already read it.
        m_received << Record{m_clock.elapsed(), client->number, frame->message};
        emit messageReceived(frame->message);
        handle(client, frame->message);
        // The pointer is looked up before it is dereferenced, as the client may be deleted by now.
        // Frames still waiting from such a client are left unhandled.
        if (!m_clients.contains(client) || client->dropped)
            return; // dropped while handling
    }
}

QList<Server::Record> Server::received(const char* className) const {
    QList<Record> out;
    for (const Record& r : m_received)
        if (qstrcmp(r.message->ClassName(), className) == 0)
            out << r;
    return out;
}

void Server::clearLog() {
    m_received.clear();
    m_malformed = 0;
}

// ---- What the server does with each message
// ------------------------------------------------------

void Server::handle(Client* client, const ManagerMessagePtr& message) {
    const ManagerMessage* m = message.get();
    try {
        if (dynamic_cast<const ManagerPing*>(m)) {
            if (faults.answerPings)
                send(client, ManagerPing());
        } else if (const auto* answer = dynamic_cast<const RPCUserID*>(m)) {
            client->userId = answer->UserID;
        } else if (const auto* request = dynamic_cast<const AssignEvent*>(m)) {
            // Copied because a delayed answer runs after this call has returned.
            const AssignEvent copy = *request;
            answerLater(client, [this, copy](Client* c) { handleAssign(c, copy); });
        } else if (const auto* request = dynamic_cast<const OwnershipRequest*>(m)) {
            const OwnershipRequest copy = *request;
            answerLater(client, [this, copy](Client* c) { handleOwnership(c, copy); });
        } else if (const auto* request = dynamic_cast<const SetObjectCoordinates*>(m)) {
            const SetObjectCoordinates copy = *request;
            answerLater(client, [this, copy](Client* c) {
                send(c, m_station.setObjectCoordinates(copy.DriverID, copy.EventID));
            });
        } else if (const auto* request = dynamic_cast<const UnassignEvent*>(m)) {
            // This type and those below get no direct answer, so answerDelayMs and neverAnswer do
            // not apply to them.
            handleUnassign(*request);
        } else if (const auto* request = dynamic_cast<const GenerateEventNote*>(m)) {
            m_station.addEventNote(int(request->NoteKind), request->UserID, request->DriverID,
                                   request->EventID);
        } else if (const auto* answer = dynamic_cast<const StateRequest*>(m)) {
            handleStateAnswer(client, *answer);
        } else if (const auto* answer = dynamic_cast<const RPCConfirmFinish*>(m)) {
            handleFinishAnswer(client, *answer);
        } else if (dynamic_cast<const DriverListChanged*>(m) ||
                   dynamic_cast<const StateListChanged*>(m)) {
            if (m_simulation)
                m_simulation->reload();
            relayToOthers(client, *m);
        } else if (dynamic_cast<const ZoneListChanged*>(m)) {
            reloadZones();
        }
        // CheckHealth and NoteListChanged are only recorded.
    } catch (const std::exception& e) {
        qWarning("orvex-manager-server: %s failed: %s", m->ClassName(), e.what());
    }
}

void Server::reloadZones() {
    // Without a station m_zones stays empty and m_zoneLoads 0. The counter moves after the read,
    // so a read that throws changes neither.
    if (!m_station.isOpen())
        return;
    m_zones = m_station.zones();
    ++m_zoneLoads;
}

// Runs `answer` now, or after the configured delay while the client is still there.
void Server::answerLater(Client* client, std::function<void(Client*)> answer) {
    // The request is not carried out either: an unanswered AssignEvent leaves the station
    // unchanged.
    if (faults.neverAnswer)
        return;
    if (faults.answerDelayMs <= 0) {
        answer(client);
        return;
    }
    // The number is kept rather than the pointer, because the client may be deleted before the
    // timer fires. Numbers only count up, so a later connection does not match; without a match
    // the request is dropped.
    const int number = client->number;
    QTimer::singleShot(faults.answerDelayMs, this, [this, number, answer] {
        for (Client* c : std::as_const(m_clients))
            if (c->number == number) {
                answer(c);
                return;
            }
    });
}

void Server::handleAssign(Client* client, const AssignEvent& request) {
    AssignEvent answer = request;
    // The first rule that applies decides: a forced result, then ownership, then the station. If
    // window 1 owns driver 7 and window 2 assigns to him, window 2 gets DriverTaken and the
    // station is not asked. A driver nobody owns can be assigned by any window.
    const Client* owner = m_owners.value(request.DriverID);
    if (faults.assignResult)
        answer.Result = *faults.assignResult;
    else if (owner && owner != client)
        answer.Result = AssignmentResult::DriverTaken;
    else
        answer.Result = m_station.assign(request.DriverID, request.EventID);
    send(client, answer);
    // A queued assignment is announced below too, but the car is not told: released() picks it up
    // when the active one ends.
    if (answer.Result == AssignmentResult::Assigned && m_simulation)
        m_simulation->assigned(request.DriverID);
    if (answer.Result == AssignmentResult::Assigned || answer.Result == AssignmentResult::Queued)
        driverStateChanged(request.DriverID);
}

// A driver belongs to one window at a time; a release is answered "not yours any more".
void Server::handleOwnership(Client* client, const OwnershipRequest& request) {
    OwnershipRequest answer = request;
    Client* owner = m_owners.value(request.DriverID);
    if (request.RequestType == OwneshipType::Release) {
        // A release by another window leaves the owner in place, yet gets the same answer.
        if (owner == client)
            m_owners.remove(request.DriverID);
        answer.OwnershipAllowed = false;
    } else {
        // Asking again for a driver one already owns succeeds. A forced true also replaces another
        // window's ownership, since insert() overwrites the entry.
        bool allowed = !owner || owner == client;
        if (faults.ownershipAllowed)
            allowed = *faults.ownershipAllowed;
        if (allowed)
            m_owners.insert(request.DriverID, client);
        answer.OwnershipAllowed = allowed;
    }
    send(client, answer);
}

void Server::handleUnassign(const UnassignEvent& request) {
    if (!m_station.unassign(request.DriverID, request.AssignmentID))
        return;
    if (m_simulation)
        m_simulation->released(request.DriverID);
    driverStateChanged(request.DriverID);
}

// ---- The drivers' messages and the operators' answers
// ------------------------------------------------

bool Server::fill(CommonMessage& message, int driverId, int stateId) {
    // For an unknown driver the message is left untouched. A station exception passes through to
    // the callers, which turn it into false.
    const std::optional<ManagerStation::Driver> d = m_station.driver(driverId);
    if (!d)
        return false;
    const auto [name, text] = m_station.stateNameAndText(stateId);
    message.DriverID = driverId;
    message.DriverName = d->name;
    message.StateID = stateId;
    message.StateName = name;
    message.StateText = text;
    return true;
}

// True says the message was handed to write() for the connected windows, even if there are none.
bool Server::sendStateTimeout(int driverId) {
    try {
        const std::optional<ManagerStation::Driver> d = m_station.driver(driverId);
        StateTimeout message;
        if (!d || !fill(message, driverId, d->state))
            return false;
        broadcast(message);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The request names the state the driver asks for.
bool Server::sendStateRequest(int driverId, int newStateId) {
    try {
        StateRequest message;
        if (!fill(message, driverId, newStateId))
            return false;
        // fill() has put in the requested state for its name and text; the id now goes back to the
        // current one. A driver in state 3 asking for 4 sends StateID 3, NewStateID 4 and the name
        // of state 4. In an answer, equal ids mean permission.
        message.StateID = m_station.driver(driverId)->state;
        message.NewStateID = newStateId;
        broadcast(message);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Server::sendConfirmFinish(int driverId, int noteId) {
    try {
        RPCConfirmFinish message;
        if (!fill(message, driverId, 5))
            return false;
        message.NoteId = noteId;
        // State 5 is stored before driverStateChanged(), which reads it back; the windows thus get
        // the new state ahead of the question.
        m_station.setState(driverId, 5);
        driverStateChanged(driverId);
        broadcast(message);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Server::sendCancelStateRequest(int driverId) {
    try {
        CancelStateRequest message;
        const std::optional<ManagerStation::Driver> d = m_station.driver(driverId);
        // Goes to every window, unlike the cancels that follow an answer, which leave out the
        // window that gave it.
        if (!d || !fill(message, driverId, d->state))
            return false;
        broadcast(message);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// One simulated driver after another: time-outs and requests to go on to the next state.
void Server::sendScheduledMessage() {
    if (!m_simulation || m_simulation->drivers().isEmpty())
        return;
    const QList<DriverSimulation::Driver> drivers = m_simulation->drivers();
    // One counter picks driver, kind and state. With three drivers, 0 is a time-out of the first,
    // 1 a request of the second for state 3, 2 a time-out of the third and 3 a request of the
    // first for state 4. With an even number of drivers each of them gets only one of the two
    // kinds.
    const int n = m_nextMessage++;
    const int driverId = drivers.at(n % drivers.size()).id;
    if (n % 2 == 0)
        sendStateTimeout(driverId);
    else
        sendStateRequest(driverId, 3 + (n / 2) % 2);
}

// An allowed request (the first state id is the requested one) moves the driver; either way the
// other windows' popups for it go.
void Server::handleStateAnswer(Client* client, const StateRequest& answer) {
    // setState() runs only on permission: ids 4 and 4 move the driver to 4, while 3 and 4 leave
    // him as he is. The notice follows only if setState() returned true.
    if (answer.StateID == answer.NewStateID &&
        m_station.setState(answer.DriverID, answer.NewStateID))
        driverStateChanged(answer.DriverID);
    CancelStateRequest cancel;
    cancel.DriverID = answer.DriverID;
    cancel.DriverName = answer.DriverName;
    relayToOthers(client, cancel);
}

// An accepted completion ends the driver's active assignment (the next queued one follows); a
// refused one sends him back to the object.
void Server::handleFinishAnswer(Client* client, const RPCConfirmFinish& answer) {
    // Read before the unassign, which needs the id of the active assignment.
    const std::optional<ManagerStation::Driver> d = m_station.driver(answer.DriverID);
    if (!d)
        return;
    if (answer.DoFinish && d->assignment) {
        if (m_station.unassign(answer.DriverID, *d->assignment) && m_simulation)
            m_simulation->released(answer.DriverID);
    } else if (!answer.DoFinish) {
        // 4 is ArrivedToObject in DriverSimulation.cpp; the simulated car is not told and keeps
        // its mode.
        m_station.setState(answer.DriverID, 4);
    }
    // Sent on every path for a known driver, even if unassign() returned false.
    driverStateChanged(answer.DriverID);
    CancelStateRequest cancel;
    cancel.DriverID = answer.DriverID;
    cancel.DriverName = answer.DriverName;
    relayToOthers(client, cancel);
}

void Server::driverStateChanged(int driverId) {
    RPCDriverStateChanged notice;
    notice.DriverID = driverId;
    // If the driver is unknown or the read fails, the notice still goes out with his id and
    // default fields.
    try {
        if (const std::optional<ManagerStation::Driver> d = m_station.driver(driverId)) {
            notice.StateID = d->state;
            notice.DriverName = d->name;
        }
    } catch (const std::exception&) {
    }
    broadcast(notice);
}

// ---- Sending
// -------------------------------------------------------------------------------------

void Server::send(Client* client, const ManagerMessage& message) {
    write(client, m_codec->Encode(message));
}

void Server::write(Client* client, const QByteArray& bytes) {
    // A dropped client stays in m_clients until its socket is aborted, so later broadcasts still
    // reach this point.
    if (client->dropped)
        return;
    // 0 lets the client go on; any other value is taken as its backlog and ends the connection.
    const qint64 queued = net::writeBounded(client->socket, bytes, m_options.maxQueuedBytes);
    if (queued == 0)
        return;
    // A window that does not read would make the server keep everything sent to it.
    client->dropped = true;
    qWarning("orvex-manager-server: window %d (user %d) is %lld bytes behind: disconnected",
             client->number, client->userId, static_cast<long long>(queued));
    // Out of the caller's loop over the clients: the disconnection removes this one.
    QTimer::singleShot(0, client->socket, [socket = client->socket] { socket->abort(); });
}

qint64 Server::queuedBytes() const {
    qint64 sum = 0;
    // Counts what Qt still buffers; bytes already given to the operating system are not included.
    for (const Client* client : m_clients)
        sum += client->socket->bytesToWrite();
    return sum;
}

void Server::broadcast(const ManagerMessage& message) {
    broadcastRaw(m_codec->Encode(message));
}

void Server::broadcastRaw(const QByteArray& bytes) {
    // The bytes go out as given, so the caller must supply the frame header.
    for (Client* client : std::as_const(m_clients))
        write(client, bytes);
}

void Server::relayToOthers(Client* from, const ManagerMessage& message) {
    // Only a window that said who works at it speaks to the others.
    if (from->userId <= 0)
        return;
    const QByteArray frame = m_codec->Encode(message);
    for (Client* client : std::as_const(m_clients))
        if (client != from)
            write(client, frame);
}

void Server::sendGarbageFrame() {
    const QByteArray payload("\x01garbage, not a message\xff");
    QByteArray frame(4, Qt::Uninitialized);
    // The length is right, 24 bytes in big-endian order, so a receiver can skip the payload and
    // find the next frame.
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    broadcastRaw(frame + payload);
}

void Server::sendOversizedHeader() {
    QByteArray header(4, Qt::Uninitialized);
    // 2147483648 is one more than a signed 32-bit integer holds, so a reader that uses one sees a
    // negative length. Only a few of the announced bytes follow.
    qToBigEndian<quint32>(0x80000000u, header.data());
    broadcastRaw(header + QByteArray("and the rest of nothing"));
}

} // namespace manager_server
