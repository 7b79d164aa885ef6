#pragma once

#include "ManagerStation.h"
#include "MessageCodec.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class QTcpServer;
class QTimer;
class QTcpSocket;

namespace manager_server {

class DriverSimulation;

struct Options {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 30006;
    QString stationDir; // the embedded station; none: answers only, no rows, no drivers
    int drivers = -1;   // simulated drivers: the first N active ones; -1 all of them; 0 none
    int positionIntervalMs = 2000; // each simulated driver reports his position this often
    int acceptDelayMs = 3000;      // a driver confirms a new active assignment this late
    // A simulated driver at his event's object reports it done this late; -1: never.
    int finishDelayMs = -1;
    // Every this often one simulated driver (in turn) sends a time-out or a state request;
    // 0: never.
    int driverMessageIntervalMs = 0;
    quint32 seed = 1;
    // A window with more than this written to it and not yet read is disconnected.
    qint64 maxQueuedBytes = 4 * 1024 * 1024;
};

// Faults a test can switch on while the server runs.
struct Faults {
    int answerDelayMs = 0;    // answers to AssignEvent, OwnershipRequest, SetObjectCoordinates
    bool neverAnswer = false; // those three go unanswered
    bool answerPings = true;
    // Forced answers instead of the station's.
    std::optional<ManagerMessages::AssignmentResult> assignResult;
    std::optional<bool> ownershipAllowed;
};

// The patrol manager server: keeps the drivers' assignments, ownership and positions in the
// station and talks to every connected dispatch window in the manager link's codec.
class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(Options options = {}, QObject* parent = nullptr);
    ~Server() override;

    // Opens the station, listens and starts the simulated drivers; a port of 0 lets the system
    // choose (kept for a later restart). False with a message on failure.
    bool start(QString* error = nullptr);
    // The server goes away: stops listening and drops every client. start() brings it back.
    void stop();
    quint16 port() const { return m_port; }
    bool listening() const;

    Faults faults;

    // Stops (true) or resumes accepting connections; a stopped listener refuses them.
    void setRefuseAccept(bool refuse);
    // Drops every client at once, without a goodbye.
    void disconnectAll();
    int clientCount() const { return int(m_clients.size()); }
    // Bytes written to the windows and not yet taken by them, all windows together.
    qint64 queuedBytes() const;
    // The user ids the clients gave when asked (0 until answered), in connection order.
    QList<int> userIds() const;

    // Sends a message, or raw bytes, to every client.
    void broadcast(const ManagerMessage& message);
    void broadcastRaw(const QByteArray& bytes);
    // A frame whose payload is no message, and a frame header claiming 2 GiB.
    void sendGarbageFrame();
    void sendOversizedHeader();

    struct Record {
        qint64 msecs; // since start
        int client;   // connection number, from 1
        ManagerMessagePtr message;
    };
    // The latest MaxRecords messages received.
    QList<Record> received() const { return m_received; }
    static constexpr qsizetype MaxRecords = 20000;
    QList<Record> received(const char* className) const;
    int malformedFrames() const { return m_malformed; }
    void clearLog();

    DriverSimulation* simulation() const { return m_simulation.get(); }

    // A driver's messages as his terminal would send them, to every window; false when the
    // station does not know the driver.
    bool sendStateTimeout(int driverId);
    bool sendStateRequest(int driverId, int newStateId);
    // The driver reports the event done (state 5), naming a finishing note (0: none).
    bool sendConfirmFinish(int driverId, int noteId = 0);
    bool sendCancelStateRequest(int driverId);
    ManagerStation& station() { return m_station; }
    // The patrol zones as last read from the station (at start and at each ZoneListChanged),
    // and how many times they were read.
    QList<ManagerStation::Zone> zones() const { return m_zones; }
    int zoneLoads() const { return m_zoneLoads; }

signals:
    void messageReceived(const ManagerMessagePtr& message);
    void clientConnected();

private:
    struct Client;
    void onConnection();
    void onReadyRead(Client* client);
    void remove(Client* client);
    void handle(Client* client, const ManagerMessagePtr& message);
    void answerLater(Client* client, std::function<void(Client*)> answer);
    void handleAssign(Client* client, const ManagerMessages::AssignEvent& request);
    void handleOwnership(Client* client, const ManagerMessages::OwnershipRequest& request);
    void handleUnassign(const ManagerMessages::UnassignEvent& request);
    void handleStateAnswer(Client* client, const ManagerMessages::StateRequest& answer);
    void handleFinishAnswer(Client* client, const ManagerMessages::RPCConfirmFinish& answer);
    void sendScheduledMessage();
    // The common fields of a driver's message about a state; false for an unknown driver.
    bool fill(ManagerMessages::CommonMessage& message, int driverId, int stateId);
    void send(Client* client, const ManagerMessage& message);
    void write(Client* client, const QByteArray& bytes);
    void relayToOthers(Client* from, const ManagerMessage& message);
    void driverStateChanged(int driverId);
    bool listen(QString* error);

    Options m_options;
    std::shared_ptr<const MessageCodec> m_codec;
    QTcpServer* m_listener;
    quint16 m_port = 0;
    QList<Client*> m_clients;
    int m_nextClient = 1;
    QHash<int, Client*> m_owners; // driver id -> the client that owns him
    QList<Record> m_received;
    int m_malformed = 0;
    QElapsedTimer m_clock;
    ManagerStation m_station;
    std::unique_ptr<DriverSimulation> m_simulation;
    QTimer* m_messageTimer;
    int m_nextMessage = 0;
    QList<ManagerStation::Zone> m_zones;
    int m_zoneLoads = 0;
    void reloadZones();
};

} // namespace manager_server
