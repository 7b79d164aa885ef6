/*
 * Passes each link log line to the installed sink, if one is set, then to the program's logger
 * once that exists.
 */
#include "LinkLog.h"

#include "Globals.h"

namespace {
std::function<void(const QString&)>& Sink() {
    static std::function<void(const QString&)> sink;
    return sink;
}
} // namespace

void LinkLog(const QString& text) {
    if (Sink())
        Sink()(text);
    if (Globals && Globals->Logger)
        Globals->Logger->Log(text);
}

void SetLinkLogSink(std::function<void(const QString&)> sink) {
    Sink() = std::move(sink);
}
