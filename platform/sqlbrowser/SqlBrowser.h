#pragma once
// Lists the SQL Server instances that answer on the network, through the SQL Server Browser
// service (UDP port 1434): one request datagram, then every answer that arrives in time.

#include <QHostAddress>
#include <QList>
#include <QStringList>

namespace sqlbrowser {

inline constexpr quint16 kBrowserPort = 1434;
// Overrides where the request goes: addresses separated by commas (tests, networks where the
// broadcast must be aimed).
inline constexpr char kTargetsVariable[] = "ORVEX_SQL_BROWSER_TARGETS";

// The broadcast address of every running interface, unless the variable above names others.
QList<QHostAddress> defaultTargets();

// Server names as a client connects to them: "HOST" for a default instance, otherwise
// "HOST\INSTANCE"; sorted, without duplicates. Blocks for `waitMilliseconds`.
QStringList listInstances(const QList<QHostAddress>& targets = defaultTargets(),
                          quint16 port = kBrowserPort, int waitMilliseconds = 1000);

// The server names of one answer; nothing for a malformed answer.
QStringList parseResponse(const QByteArray& datagram);

} // namespace sqlbrowser
