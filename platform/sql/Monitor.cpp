/*
 * Keeps one monitor function for the process and passes it each statement it is notified of.
 */
#include "sql/Monitor.h"

#include <QMutex>

namespace sql {

namespace {
QMutex monitorMutex;
Monitor& monitorFunction() {
    static Monitor monitor;
    return monitor;
}
} // namespace

void setMonitor(Monitor monitor) {
    QMutexLocker lock(&monitorMutex);
    monitorFunction() = std::move(monitor);
}

void detail::notifyMonitor(const QString& connectionName, const QString& component,
                           const QString& statement) {
    Monitor monitor;
    {
        // Copied under the lock but called after it, so a monitor may itself call setMonitor
        // without deadlock.
        QMutexLocker lock(&monitorMutex);
        monitor = monitorFunction();
    }
    if (monitor)
        monitor(connectionName, component, statement);
}

} // namespace sql
