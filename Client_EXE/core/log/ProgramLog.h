#pragma once

#include <QLoggingCategory>
#include <QString>

// The program log's lines travel as Qt log messages of the program's own categories, so that
// no part needs to know where the log lives: the part writes the line, and whoever listens
// (the log file while the program runs, a test's recorder) receives it. Lines written while
// nobody listens are dropped.
Q_DECLARE_LOGGING_CATEGORY(ProgramLogCategory)      // "orvex.program"
Q_DECLARE_LOGGING_CATEGORY(ProgramLogFlushCategory) // "orvex.program.flush": written at once

// One line into the program log, from any part of the program and any thread.
void ProgramLog(const QString& text);
// The same, flushed to the file at once (a failure the operator may not see otherwise).
void ProgramLogAndFlush(const QString& text);
// True while someone listens; a caller whose line costs much to build asks first.
bool ProgramLogListened();

// A listener to the program log's lines for as long as it lives. While any listener lives, the
// program routes Qt's messages: the program log's lines go to every listener, in the order they
// were made; every other message goes on to the handler that was there before. Qt has one
// message handler per process and calls it without a context, so the list of listeners is the
// process's too.
// Receive may be called from any thread, one call at a time; it must not write to the program
// log itself.
class TProgramLogListener {
public:
    TProgramLogListener();
    virtual ~TProgramLogListener();
    TProgramLogListener(const TProgramLogListener&) = delete;
    TProgramLogListener& operator=(const TProgramLogListener&) = delete;

    // flush: the writer asked for the line to reach the file at once.
    virtual void Receive(const QString& text, bool flush) = 0;
};
