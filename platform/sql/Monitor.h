#pragma once

#include <QString>
#include <functional>

namespace sql {

using Monitor = std::function<void(const QString& connectionName, const QString& component,
                                   const QString& statement)>;

// Every statement executed by any connection reaches the monitor before it runs (the program
// log's SQL monitor). Pass an empty function to switch it off.
void setMonitor(Monitor monitor);

namespace detail {
void notifyMonitor(const QString& connectionName, const QString& component,
                   const QString& statement);
}

} // namespace sql
