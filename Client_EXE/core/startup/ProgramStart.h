#pragma once

#include "Language.h"

#include <QString>
#include <QStringList>

// What ProgramMain reads before it makes the program.

// The folder of the program file, without a trailing separator. The program reads it once and
// hands it to the parts that find their files there.
QString ProgramFolder();
// The chosen language in the user's registry: value "Language" under "Software\OrvexNetServer".
class TRegistryLanguageSetting : public ILanguageSetting {
public:
    QString Read() const override;
    void Save(const QString& name) override;
};
// A first argument of exactly "nolang" shows every text as its key.
void ApplyCommandLine(TLanguage& language, const QStringList& arguments);
