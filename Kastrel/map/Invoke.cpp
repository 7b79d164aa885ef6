/*
 * Wraps work so that its exceptions end in the log, then runs it directly or hands it to Qt for
 * the owner's thread. Without an owner the work is dropped silently.
 */
#include "Invoke.h"

#include "MapServices.h"

#include <QThread>

#include <exception>

void InvokeOn(QObject* owner, const QString& component, std::function<void()> work,
              Qt::ConnectionType type, MapLog* log) {
    if (!owner)
        return;
    const bool required = QThread::currentThread() != owner->thread();
    // The wrapper owns its copies of the name and the work, but a posted call needs `log` to live
    // until it runs.
    auto guarded = [component, required, log, work = std::move(work)] {
        const auto fail = [&](const QString& error) {
            if (log)
                log->Log(QStringLiteral(
                             "Error occured while invoking '%3'. Ivoke was required? - %1. E:%2")
                             .arg(required ? QStringLiteral("True") : QStringLiteral("False"),
                                  error, component));
        };
        try {
            work();
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        } catch (...) {
            fail(QStringLiteral("unknown failure"));
        }
    };
    // A blocking call to the current thread would wait for itself forever.
    if (!required && type == Qt::BlockingQueuedConnection)
        guarded();
    else
        QMetaObject::invokeMethod(owner, std::move(guarded), type);
}
