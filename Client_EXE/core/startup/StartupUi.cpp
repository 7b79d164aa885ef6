#include "StartupUi.h"

#include "OperatorMessages.h"

#include "net/Ping.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>

namespace {
std::atomic<bool> Ending{false};
constexpr int PingTimeoutMs = 1500;
} // namespace

TStartupUi& StartupUi() {
    static TStartupUi ui;
    return ui;
}

int StartupMessageBox(const QString& text, const QString& caption, int icon, int buttons) {
    if (StartupUi().MessageBox)
        return StartupUi().MessageBox(text, caption, icon, buttons);
    return TellOperator(text, caption, icon, buttons);
}

bool PingHost(const QString& host, quint16 servicePort) {
    if (StartupUi().PingHost)
        return StartupUi().PingHost(host, servicePort);
    // The probe may take its whole time-out; the window keeps painting meanwhile.
    std::atomic<bool> answered{false};
    QThread* worker = QThread::create([&answered, host, servicePort] {
        answered = net::probeHost(host, servicePort, PingTimeoutMs);
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    return answered;
}

void EndProgram() {
    Ending = true;
    if (StartupUi().EndProgram) {
        StartupUi().EndProgram();
        return;
    }
    QCoreApplication::exit(0);
}

bool ProgramEnding() {
    return Ending;
}
void ResetProgramEnding() {
    Ending = false;
}
