/*
 * Finds the program's folder, keeps the chosen language name in the registry and applies the one
 * command line switch.
 */
#include "ProgramStart.h"

#include "Language.h"

#include "registry/Registry.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const QString LanguageKey = QStringLiteral("\\Software\\OrvexNetServer");
}

QString ProgramFolder() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString TRegistryLanguageSetting::Read() const {
    return registry::readString(LanguageKey, QStringLiteral("Language")).value_or(QString());
}

void TRegistryLanguageSetting::Save(const QString& name) {
    registry::writeString(LanguageKey, QStringLiteral("Language"), name);
}

void ApplyCommandLine(TLanguage& language, const QStringList& arguments) {
    // Entry 0 is the program itself, so the switch counts only as entry 1 and in exactly this
    // spelling and case.
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("nolang"))
        language.NoLang = true;
}
