#pragma once

#include <QString>

#include <functional>

// One line into the program log (Globals' logger), from any part of the program: the parts do
// not care where the log lives. Before the log exists the line goes only to the sink.
void ProgramLog(const QString& text);
// The same, flushed to the file at once (a failure the operator may not see otherwise).
void ProgramLogAndFlush(const QString& text);

// Installs an extra receiver of every program log line (nullptr removes it), for tests. Not
// thread-safe against concurrent ProgramLog calls: set it before the program starts working.
void SetProgramLogSink(std::function<void(const QString&)> sink);
