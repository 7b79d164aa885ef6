#pragma once

#include "Wiring.h"
#include "sql/ConnectionSettings.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>


// What the connection watch and the reconnection need from the program's connections.
class IConnectionControl {
public:
    virtual ~IConnectionControl() = default;
    virtual bool DatabaseConnected() const = 0;
    virtual sql::ConnectionSettings DatabaseSettings() const = 0; // the main connection's
    virtual void DisconnectDatabase() = 0;
    virtual bool ServerConnected() const = 0;
    virtual QString ServerHost() const = 0;
    virtual quint16 ServerPort() const = 0;
    virtual void DisconnectServer() = 0; // an expected close of the link
    // Reconnects the database when it is down, then the link and the time client; shows the
    // connection messages itself. True when both are up.
    virtual bool ConnectServer() = 0;
    // The "Restart_" steps for this computer (pending card save, open-transaction report,
    // log report).
    virtual void RunRestartSteps() = 0;
};

// How a host is tested. The database counts as reachable when a trivial statement succeeds on
// the watch's own session (a host that answers pings but whose database is locked or gone is
// not); the server when its host answers an ICMP echo or, where ICMP is dropped or not
// allowed, a TCP connection to the link's port.
struct TProbeRequest {
    bool ProbeDatabase = false;
    sql::ConnectionSettings Database;
    bool ProbeServer = false;
    QString ServerHost;
    quint16 ServerPort = 0;
    int Attempts = 6;
    int TimeoutMs = 2000;
};

// The name of the watch's own database session (left out of the SQL trace).
inline constexpr char WatchConnectionName[] = "ConnectionWatch";

// Runs the probes on its own thread, so the user-interface thread never waits for a host.
class TProbeWorker : public QObject {
    Q_OBJECT
public:
    ~TProbeWorker() override;
    // Runs on the worker's thread; returns (database reachable, server reachable).
    std::pair<bool, bool> Probe(const TProbeRequest& request);

private:
    bool ProbeDatabaseOnce(const TProbeRequest& request);
    bool ProbeServerOnce(const TProbeRequest& request);
    struct Session;
    Session* FSession = nullptr;
};

// The 1 s watch of both connections. Reports a loss by its signals (the kinds: bit 1 the
// server, bit 2 the database, 0 the receiver's own kind) after switching itself off.
class TConnectionWatch : public QObject {
    Q_OBJECT
public:
    // timer: the module's watch timer (started and stopped by the connection code); the watch
    // makes its own 1000 ms timer when none is given.
    explicit TConnectionWatch(QTimer* timer = nullptr, QObject* parent = nullptr);
    ~TConnectionWatch() override;

    TPort<IConnectionControl> Control{"ConnectionWatch.Control"};

    QTimer* Timer() const { return FTimer; }
    void Start() { FTimer->start(); }
    void Stop() { FTimer->stop(); }
    bool PingBusy() const { return FPingBusy; }
    int ProbeAttempts = 6;
    int ProbeTimeoutMs = 2000;

    void DatabasePingTimerTimer();

signals:
    void ConnectionWithServerLost(int kind);
    void ConnectionWithDatabaseLost(int kind);
    // A tick's probes came back (tests wait for it).
    void Probed(bool databaseReachable, bool serverReachable);

private:
    void OnProbed(bool dbConnected, bool serverConnected, bool dbReachable, bool serverReachable);
    QTimer* FTimer;
    bool FPingBusy = false;
    QThread FThread;
    TProbeWorker* FWorker;
};
