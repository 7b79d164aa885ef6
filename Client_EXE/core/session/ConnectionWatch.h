#pragma once

#include "sql/ConnectionSettings.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>

// What the connection watch and the reconnection need from the connection module and the
// program. The connection bootstrap fills it; tests fill it with their own connections.
struct TConnectionControl {
    std::function<bool()> DatabaseConnected;
    std::function<sql::ConnectionSettings()> DatabaseSettings; // the main connection's
    std::function<void()> DisconnectDatabase;
    std::function<bool()> ServerConnected;
    std::function<QString()> ServerHost;
    std::function<quint16()> ServerPort;
    std::function<void()> DisconnectServer; // an expected close of the link
    // Reconnects the database when it is down, then the link and the time client; shows the
    // connection messages itself. True when both are up.
    std::function<bool()> ConnectServer;
    // The "Restart_" steps for this computer (pending card save, open-transaction report,
    // log report).
    std::function<void()> RunRestartSteps;
    std::function<void()> ShowServerDialog; // the manual server dialog
    std::function<void()> Terminate;        // ends the program without the exit question
    std::function<bool()> ConnectionReady;  // the start-up connection phase is over
};
TConnectionControl& ConnectionControl();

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
