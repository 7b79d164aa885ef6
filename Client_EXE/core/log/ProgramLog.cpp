#include "ProgramLog.h"

#include "Globals.h"
#include "Wiring.h"

namespace {
std::function<void(const QString&)>& Sink() {
    static std::function<void(const QString&)> sink;
    return sink;
}
} // namespace

void ProgramLog(const QString& text) {
    if (Sink())
        Sink()(text);
    if (Globals && Globals->Logger)
        Globals->Logger->Log(text);
}

void ProgramLogAndFlush(const QString& text) {
    if (Sink())
        Sink()(text);
    if (Globals && Globals->Logger)
        Globals->Logger->LogAndFlush(text);
}

void SetProgramLogSink(std::function<void(const QString&)> sink) {
    Sink() = std::move(sink);
}

// The wiring's one log line lives here, so that the wiring stays below the log.
void TPortBase::ReportUnconnected() const {
    if (FReported)
        return;
    FReported = true;
    ProgramLog(QStringLiteral("[Wiring] %1 is not connected.").arg(Name()));
}
