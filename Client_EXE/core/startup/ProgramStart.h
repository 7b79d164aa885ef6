#pragma once

#include "Language.h"

#include <QString>
#include <QStringList>

// What the program sets up before its data modules, and frees after them.

// The folder of the program file, without a trailing separator.
extern QString ProgramDir;

// The program folder.
void InitProgramStart();
// The chosen language in the user's registry: value "Language" under "Software\OrvexNetServer".
class TRegistryLanguageSetting : public ILanguageSetting {
public:
    QString Read() const override;
    void Save(const QString& name) override;
};
// A first argument of exactly "nolang" shows every text as its key.
void ApplyCommandLine(TLanguage& language, const QStringList& arguments);
// Creates DatabaseConnection and TCPConnection from the registry.
void LoadConnectionRecords();
void FreeProgramStart();
