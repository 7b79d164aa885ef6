#pragma once

#include "ProgramLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <functional>

// Records the program log's lines into a list the test reads, for as long as it lives. Lines
// from worker threads are appended under a lock of its own.
class TProgramLogLines final : public TProgramLogListener {
public:
    using Keep = std::function<bool(const QString&)>;
    // keep, when given, picks the lines worth recording.
    explicit TProgramLogLines(QStringList& into, Keep keep = {})
        : Into(into), KeepLine(std::move(keep)) {}
    void Receive(const QString& text, bool flush) override {
        Q_UNUSED(flush);
        if (KeepLine && !KeepLine(text))
            return;
        QMutexLocker locker(&Lock);
        Into << text;
    }

private:
    QStringList& Into;
    Keep KeepLine;
    QMutex Lock;
};
