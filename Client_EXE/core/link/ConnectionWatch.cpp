/*
 * Checks once per timer tick whether the database and the server still answer, and turns a failure
 * into a disconnect and a signal. DatabasePingTimerTimer takes a snapshot of the connections on
 * the watch's thread and queues it to the worker, whose Probe may block there for seconds. The
 * result is queued back to OnProbed, which picks the kind of loss, stops the timer and then emits.
 * FPingBusy is touched only on the watch's side and keeps one probe under way at a time.
 */
#include "ConnectionWatch.h"

#include "ProgramLog.h"
#include "net/Ping.h"
#include "sql/Connection.h"

// The settings the connection was opened with are kept beside it, so that a later probe can tell
// whether it still fits the request.
struct TProbeWorker::Session {
    sql::Connection Connection;
    sql::ConnectionSettings Settings;
};

TProbeWorker::~TProbeWorker() {
    delete FSession;
}

// Each loop ends at the first success, so the full number of attempts is spent only on a host that
// keeps failing. A side that was not asked for returns false, the same as an unreachable one.
std::pair<bool, bool> TProbeWorker::Probe(const TProbeRequest& request) {
    bool db = false, server = false;
    for (int i = 0; request.ProbeDatabase && !db && i < request.Attempts; ++i)
        db = ProbeDatabaseOnce(request);
    for (int i = 0; request.ProbeServer && !server && i < request.Attempts; ++i)
        server = ProbeServerOnce(request);
    return {db, server};
}

// The session stays open between ticks, so a healthy database costs one statement instead of a
// login. The embedded branch reads sqlite_master because in SQLite a bare "SELECT 1" touches no
// table and would succeed even on a locked file.
bool TProbeWorker::ProbeDatabaseOnce(const TProbeRequest& request) {
    try {
        sql::ConnectionSettings settings = request.Database;
        settings.name = QLatin1String(WatchConnectionName);
        // Whole seconds, at least one: 2000 ms gives 2, and 500 ms would give 0 and is raised to
        // 1.
        settings.timeoutSeconds = qMax(1, request.TimeoutMs / 1000);
        settings.busyTimeoutMs = request.TimeoutMs;
        // A probe must find the database, not bring it into being and then report it as reachable.
        settings.createIfMissing = false;
        const bool same = FSession && FSession->Settings.host == settings.host &&
                          FSession->Settings.user == settings.user &&
                          FSession->Settings.database == settings.database &&
                          FSession->Connection.isOpen();
        if (!same) {
            delete FSession;
            // Cleared before the open, which may throw: the handler below deletes FSession and
            // would otherwise delete the old session twice.
            FSession = nullptr;
            auto* s = new Session;
            s->Settings = settings;
            s->Connection.open(settings);
            FSession = s;
        }
        // A read needs the database's shared lock, so a database another session holds
        // exclusively counts as unreachable, as does a server that no longer answers.
        if (FSession->Connection.backend() == sql::BackendKind::Embedded)
            FSession->Connection.nativeQuery(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        else
            FSession->Connection.query(QStringLiteral("SELECT 1"));
        return true;
    } catch (const std::exception&) {
        // A session that failed once is not used again; the next attempt opens a new one.
        delete FSession;
        FSession = nullptr;
        return false;
    }
}

bool TProbeWorker::ProbeServerOnce(const TProbeRequest& request) {
    // An echo, or else the link's own port: a network that drops ICMP still proves the host.
    const bool ok = net::probeHost(request.ServerHost, request.ServerPort, request.TimeoutMs);
    // A refused connection can fail at once; the pause spreads the attempts, six of them over at
    // least 300 ms. It runs on the worker's thread and holds up no window.
    if (!ok)
        QThread::msleep(50);
    return ok;
}

// A timer passed in keeps its own interval. The worker is created without a parent because Qt does
// not move an object that has one to another thread; its deletion is tied to the thread's finish
// instead.
TConnectionWatch::TConnectionWatch(QTimer* timer, QObject* parent)
    : QObject(parent), FTimer(timer), FWorker(new TProbeWorker) {
    if (!FTimer) {
        FTimer = new QTimer(this);
        FTimer->setInterval(1000);
    }
    connect(FTimer, &QTimer::timeout, this, &TConnectionWatch::DatabasePingTimerTimer);
    FWorker->moveToThread(&FThread);
    connect(&FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    FThread.setObjectName(QStringLiteral("ConnectionWatch"));
    FThread.start();
}

TConnectionWatch::~TConnectionWatch() {
    FThread.quit();
    // A probe already running is finished first, so this can block for the rest of its attempts.
    // Destroying a QThread that still runs would abort the program.
    FThread.wait();
}

// Probing can outlast the 1 s interval; ticks that fall into that time are skipped, not queued up.
void TConnectionWatch::DatabasePingTimerTimer() {
    IConnectionControl* c = Control.Get();
    if (!c || FPingBusy)
        return;
    FPingBusy = true;
    const bool dbConnected = c->DatabaseConnected();
    const bool serverConnected = c->ServerConnected();
    TProbeRequest request;
    request.Attempts = ProbeAttempts;
    request.TimeoutMs = ProbeTimeoutMs;
    // A connection that is down counts as unreachable without probing.
    request.ProbeDatabase = dbConnected;
    if (request.ProbeDatabase)
        request.Database = c->DatabaseSettings();
    request.ProbeServer = serverConnected;
    if (request.ProbeServer) {
        request.ServerHost = c->ServerHost();
        request.ServerPort = c->ServerPort();
    }
    QPointer<TConnectionWatch> self(this);
    TProbeWorker* worker = FWorker;
    // The lambda works on copies of the request and the flags, so the worker's thread never calls
    // Control.
    QMetaObject::invokeMethod(
        worker,
        [=] {
            // Plain copies: structured bindings cannot be captured by every compiler.
            const auto probed = worker->Probe(request);
            const bool db = probed.first, server = probed.second;
            QMetaObject::invokeMethod(
                self.data(),
                [=] {
                    if (self)
                        self->OnProbed(dbConnected, serverConnected, db, server);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TConnectionWatch::OnProbed(bool dbConnected, bool serverConnected, bool dbReachable,
                                bool serverReachable) {
    // Cleared before the early returns below; otherwise one ignored result would block all later
    // ticks.
    FPingBusy = false;
    emit Probed(dbReachable, serverReachable);
    // Switched off meanwhile: another report of the loss is already being handled.
    if (!FTimer->isActive())
        return;
    IConnectionControl* c = Control.Get();
    // A connection that went down during the probe is not reported again here.
    if (!c || (dbConnected && !c->DatabaseConnected()))
        return;
    // Each branch stops the timer before it emits, so a slot that starts the watch again is not
    // undone. A side that was already down at the tick arrives here as unreachable and is reported
    // too: database down and server answering ends in ConnectionWithDatabaseLost(0). Kind 3 is bit
    // 1 plus bit 2, both lost.
    if (!dbReachable && !serverReachable) {
        c->DisconnectServer();
        Stop();
        ProgramLog(QStringLiteral("*** Server AND Database Connection Loss Detected"));
        emit ConnectionWithDatabaseLost(3);
    } else if (!serverReachable) {
        c->DisconnectServer();
        Stop();
        ProgramLog(QStringLiteral("*** Server Connection Loss Detected"));
        c->RunRestartSteps();
        emit ConnectionWithServerLost(0);
    } else if (!dbReachable) {
        c->DisconnectDatabase();
        Stop();
        ProgramLog(QStringLiteral("*** Database Connection Loss Detected"));
        emit ConnectionWithDatabaseLost(0);
    }
    Q_UNUSED(serverConnected);
}
