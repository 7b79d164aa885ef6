#pragma once

#include <QString>

#include <functional>

// The server link writes its log lines through this one function, so the link code does not
// care where the program log lives. A test can add a sink to look at the lines.
void LinkLog(const QString& text);

// Installs an extra receiver of every link log line (nullptr removes it). Not thread-safe
// against concurrent LinkLog calls: set it before the link starts.
void SetLinkLogSink(std::function<void(const QString&)> sink);
