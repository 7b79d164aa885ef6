#include "ProgramLog.h"

#include "Wiring.h"

#include <QAtomicInt>
#include <QMessageLogger>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(ProgramLogCategory, "orvex.program", QtInfoMsg)
Q_LOGGING_CATEGORY(ProgramLogFlushCategory, "orvex.program.flush", QtInfoMsg)

namespace {
// Qt's message handler is a plain function of the process, so what it routes to is the
// process's too: the listeners and the handler that was installed before the first of them.
struct TRouting {
    QMutex Lock;
    std::vector<TProgramLogListener*> Listeners;
    QtMessageHandler Previous = nullptr;
    QAtomicInt Count;
};

TRouting& Routing() {
    static TRouting routing;
    return routing;
}

void Route(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    TRouting& routing = Routing();
    const char* category = context.category;
    const bool program = category && (qstrcmp(category, ProgramLogCategory().categoryName()) == 0);
    const bool flush =
        category && (qstrcmp(category, ProgramLogFlushCategory().categoryName()) == 0);
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker locker(&routing.Lock);
        if (program || flush) {
            for (TProgramLogListener* listener : routing.Listeners)
                listener->Receive(message, flush);
            return;
        }
        previous = routing.Previous;
    }
    if (previous)
        previous(type, context, message);
}

void Write(const QLoggingCategory& category, const QString& text) {
    if (Routing().Count.loadAcquire() == 0)
        return;
    QMessageLogger(nullptr, 0, nullptr, category.categoryName()).info(category).nospace().noquote()
        << text;
}
} // namespace

void ProgramLog(const QString& text) {
    Write(ProgramLogCategory(), text);
}

void ProgramLogAndFlush(const QString& text) {
    Write(ProgramLogFlushCategory(), text);
}

bool ProgramLogListened() {
    return Routing().Count.loadAcquire() != 0;
}

TProgramLogListener::TProgramLogListener() {
    TRouting& routing = Routing();
    QMutexLocker locker(&routing.Lock);
    if (routing.Listeners.empty())
        routing.Previous = qInstallMessageHandler(Route);
    routing.Listeners.push_back(this);
    routing.Count.storeRelease(int(routing.Listeners.size()));
}

TProgramLogListener::~TProgramLogListener() {
    TRouting& routing = Routing();
    QMutexLocker locker(&routing.Lock);
    routing.Listeners.erase(std::remove(routing.Listeners.begin(), routing.Listeners.end(), this),
                            routing.Listeners.end());
    routing.Count.storeRelease(int(routing.Listeners.size()));
    if (routing.Listeners.empty()) {
        // Someone who installed a handler after the first listener keeps it.
        const QtMessageHandler current = qInstallMessageHandler(routing.Previous);
        if (current != Route)
            qInstallMessageHandler(current);
        routing.Previous = nullptr;
    }
}

// The wiring's one log line lives here, so that the wiring stays below the log.
void TPortBase::ReportUnconnected() const {
    if (FReported)
        return;
    FReported = true;
    ProgramLog(QStringLiteral("[Wiring] %1 is not connected.").arg(Name()));
}
