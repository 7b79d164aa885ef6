/*
 * Holds the program's settings in memory and moves them between the XML file, the registry of the
 * main program and the translator. Both loaders gather and check everything first and replace
 * values in Settings only on success, so a failed load leaves the earlier ones in force.
 * LoadTranslation works from the language in Settings, so it belongs after loading, and it may
 * fill in a missing language itself.
 */
#include "SettingsManager.h"

#include "KastrelTranslator.h"
#include "registry/Registry.h"
#include "secret/ProtectedText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// The values in force until a load succeeds: the local machine and port 30006, the rest as
// ManagerConfig sets it.
ManagerConfig FreshSettings() {
    ManagerConfig config;
    config.ServerIP = QStringLiteral("127.0.0.1");
    config.ServerPort = 30006;
    return config;
}

// Reads one string value; the failure text names what is missing.
QString ReadValue(const QString& key, const QString& name, QString& failure) {
    // Once a read has failed, later ones do nothing, so several can be chained and tested once,
    // and the first failure is the one reported. A value that exists but is empty is no failure.
    if (!failure.isEmpty())
        return {};
    if (!registry::keyExists(key)) {
        failure = QStringLiteral("Key '%1' does not exist.").arg(key);
        return {};
    }
    const auto value = registry::readString(key, name);
    if (!value)
        failure = QStringLiteral("Value '%1' of key '%2' does not exist.").arg(name, key);
    return value.value_or(QString());
}

} // namespace

// Reads nothing from disk; the settings are the fresh ones until a loader is called.
SettingsManager::SettingsManager(QString folder, MapLog* log)
    : Settings(FreshSettings()), FFolder(std::move(folder)), FLog(log) {}

QString SettingsManager::SettingsPath() const {
    return QDir::toNativeSeparators(QDir(FFolder).filePath(QStringLiteral("Kastrel.xml")));
}

bool SettingsManager::LoadSettings() {
    const QString path = SettingsPath();
    Log(QStringLiteral("Settings path is ") + path);
    QFile file(path);
    if (!file.exists()) {
        Log(QStringLiteral("Settings file does not exist."));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto result = ManagerConfigFile::Parse(file.readAll());
    if (!result)
        return false;
    // An undecodable password does not fail the load: the other settings are still taken over and
    // the result is true.
    if (result->PasswordCorrupted)
        Log(QStringLiteral("Settings file: the database password cannot be decoded (%1).")
                .arg(QLatin1String(secret::kCorruptedPassword)));
    Settings = result->Config;
    return true;
}

// Changes only the database log-in, the server address and the language; the server port and all
// other settings keep their values.
bool SettingsManager::LoadSettingsFromOrvexRegistry() {
    QString failure;
    const QString dbKey = ClientKey + QStringLiteral("\\DBConnection");
    const QString host = ReadValue(dbKey, QStringLiteral("Host"), failure);
    const QString user = ReadValue(dbKey, QStringLiteral("UserName"), failure);
    const QString stored = ReadValue(dbKey, QStringLiteral("Password"), failure);
    std::optional<QString> password;
    // Decoding is tried only when all three values were read, so a missing key is not reported as
    // a corrupted password.
    if (failure.isEmpty()) {
        password = secret::unprotectText(stored, secret::LegacyForm::Base64);
        if (!password)
            failure = QLatin1String(secret::kCorruptedPassword);
    }
    if (!failure.isEmpty()) {
        Log(QStringLiteral("Error occured while retrieving database connection settings from "
                           "OrvexMS registry. ") +
            failure);
        return false;
    }

    const QString serverHost =
        ReadValue(ClientKey + QStringLiteral("\\TCPConnection"), QStringLiteral("Host"), failure);
    if (!failure.isEmpty()) {
        Log(QStringLiteral("Error occured while retrieving TCP server connection settings from "
                           "OrvexMS registry. ") +
            failure);
        return false;
    }

    // The language is the one the main program chose and keeps under its own key; absent is
    // not a failure.
    QString language;
    // Without the value the language becomes empty, which makes LoadTranslation choose the first
    // available one. A value that exists but is not text fails the whole load.
    if (registry::valueExists(LanguageKey, QStringLiteral("Language"))) {
        const auto value = registry::readString(LanguageKey, QStringLiteral("Language"));
        if (!value) {
            Log(QStringLiteral("Error occured while retrieving language settings from OrvexMS "
                               "registry. Value 'Language' is not a text."));
            return false;
        }
        language = *value;
    }

    Settings.SQLServer = host;
    Settings.SQLUserName = user;
    // The password holds a value here, because an empty one set the failure text and returned
    // above.
    Settings.SQLPassword = *password;
    Settings.ServerIP = serverHost;
    Settings.Language = language;
    return true;
}

// The text is built before the file is opened, so an encoding error touches nothing on disk.
// QSaveFile writes to a temporary file and replaces the real one only in commit, which also
// returns false after a failed write; the old file then stays intact.
bool SettingsManager::SaveSettings() {
    try {
        const QByteArray content = ManagerConfigFile::Serialize(Settings);
        QSaveFile file(SettingsPath());
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(content);
        return file.commit();
    } catch (const secret::Error&) {
        return false;
    }
}

void SettingsManager::LoadTranslation(Translator& translator) {
    Log(QStringLiteral("[SETTINGS] Loading translation."));
    // The logger and file are set before the languages are asked for, since the list depends on
    // the file.
    translator.SetLogger(FLog);
    translator.SetFile(FFolder, QStringLiteral("Language"), QStringLiteral("Kastrel.csv"));
    const auto languages = translator.AvailableLanguages();
    if (!languages) {
        Log(QStringLiteral("[SETTINGS] Translation is not loaded."));
        return;
    }
    if (Settings.Language.isEmpty()) {
        // The first language is stored only if it loads; with an empty list or a failed load the
        // setting stays empty. The line is logged before the assignment, so it still shows the old
        // value.
        if (!languages->isEmpty() && translator.LoadLanguage(languages->first())) {
            Log(QStringLiteral("[SETTINGS] Setting language to '%1' as '%2' was not found in the "
                               "language list.")
                    .arg(languages->first(), Settings.Language));
            Settings.Language = languages->first();
        }
        return;
    }
    translator.LoadLanguage(Settings.Language);
    Log(QStringLiteral("[SETTINGS] Translation loade for '%1'").arg(Settings.Language));
}
