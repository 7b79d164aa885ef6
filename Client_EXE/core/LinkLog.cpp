/*
 * Hands each text to the sink, if one is set, and then to Qt's debug output in either case.
 */
#include "LinkLog.h"

#include <QDebug>

namespace {
std::function<void(const QString&)>& Sink() {
    static std::function<void(const QString&)> sink;
    return sink;
}
} // namespace

void LinkLog(const QString& text) {
    if (Sink())
        Sink()(text);
    qDebug().noquote() << text;
}

void SetLinkLogSink(std::function<void(const QString&)> sink) { Sink() = std::move(sink); }
