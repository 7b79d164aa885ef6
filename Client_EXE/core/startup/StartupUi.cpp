/*
 * Keeps the manual connection dialogs closed once the program is ending, and probes hosts on a
 * worker thread while a local event loop serves the caller's thread.
 */
#include "StartupUi.h"

#include "net/Ping.h"

#include <QEventLoop>
#include <QThread>

#include <atomic>

namespace {
constexpr int PingTimeoutMs = 1500;
} // namespace

bool RunDatabaseDialog(IStartupUi& ui, TDatabaseConnectionInfo& info) {
    return !ui.ProgramEnding() && ui.DatabaseDialog(info);
}

bool RunServerDialog(IStartupUi& ui, TTCPConnectionInfo& info) {
    return !ui.ProgramEnding() && ui.ServerDialog(info);
}

bool PingHost(const QString& host, quint16 servicePort) {
    // The probe may take its whole time-out; the window keeps painting meanwhile.
    std::atomic<bool> answered{false};
    QThread* worker = QThread::create([&answered, host, servicePort] {
        answered = net::probeHost(host, servicePort, PingTimeoutMs);
    });
    QEventLoop loop;
    // The quit is queued to this thread, so it still arrives when the probe ends just before
    // exec() starts.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker writes to answered in this stack frame, so it must have ended before the return.
    worker->wait();
    delete worker;
    return answered;
}
