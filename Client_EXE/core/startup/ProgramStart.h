#pragma once

#include <QString>
#include <QStringList>

class TLanguage;

// What the program sets up before its data modules, and frees after them.

// The folder of the program file, without a trailing separator.
extern QString ProgramDir;

// Program folder and where the chosen language is kept.
void InitProgramStart();
// A first argument of exactly "nolang" shows every text as its key.
void ApplyCommandLine(TLanguage& language, const QStringList& arguments);
// Creates DatabaseConnection and TCPConnection from the registry.
void LoadConnectionRecords();
void FreeProgramStart();
