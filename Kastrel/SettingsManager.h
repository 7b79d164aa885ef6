#pragma once
// Loads and saves the plug-in's settings: Kastrel.xml beside the library, or, when that file is
// missing or unreadable, the connection values and the language the main program keeps in the
// current user's registry; and loads the plug-in's translation.

#include "ManagerConfig.h"
#include "MapServices.h"

#include <functional>

class Translator;

class SettingsManager {
public:
    // `folder`: where Kastrel.xml and the "Language" folder live (the library's folder); `log`
    // receives its log lines (none: not written).
    SettingsManager(QString folder, MapLog* log);

    ManagerConfig Settings;

    bool LoadSettings();
    bool LoadSettingsFromOrvexRegistry();
    bool SaveSettings();
    void LoadTranslation(Translator& translator);

    QString SettingsPath() const;

    // The main program's keys, read only.
    static inline const QString ClientKey = QStringLiteral("Software\\OrvexNetClient");
    static inline const QString LanguageKey = QStringLiteral("Software\\OrvexNetServer");

private:
    void Log(const QString& text) const {
        if (FLog)
            FLog->Log(text);
    }

    QString FFolder;
    MapLog* FLog;
};
