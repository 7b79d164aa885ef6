#pragma once

#include <QString>

namespace eventlog {

// Writes one error entry to the system's log: the Windows event log under `source`, syslog
// elsewhere (tagged with `source`). Failures to write are ignored: this is the last resort.
void reportError(const QString& source, const QString& text);

} // namespace eventlog
