/*
 * Reads and writes named values under key paths of the current user, in the Windows registry or in
 * an INI file elsewhere. A short-lived Store opens the settings at a key and maps a value name to
 * its stored spelling. Typed reads go through readValue(), which checks for the key first, and
 * typed writes through writeValue(), which creates it; the functions on top just convert. Changes
 * made through QSettings end with a sync, so that a failure shows in the result and other
 * processes can see the new state.
 */
#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <string>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace registry {
namespace {

// Registry paths use backslashes; QSettings groups use slashes.
QStringList segments(const QString& keyPath) {
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Skipping empty parts drops leading, trailing and doubled separators: \Software\\App/ gives
    // Software and App.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

#ifdef Q_OS_WIN

const QString kRoot = QStringLiteral("HKEY_CURRENT_USER\\");

QString nativePath(const QString& keyPath) {
    return segments(keyPath).join(QLatin1Char('\\'));
}

// Values go through QSettings' registry backend; key existence, creation and deletion need the
// Win32 calls because QSettings has no notion of an empty key.
struct Store {
    explicit Store(const QString& keyPath)
        : settings(kRoot + nativePath(keyPath), QSettings::NativeFormat) {}
    QSettings settings;
    // The registry ignores case in value names by itself, so no search for the stored spelling is
    // needed.
    QString name(const QString& valueName) const { return valueName; }
    bool sync() {
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
};

#else

// Groups are matched without regard to case, like registry keys.
QString resolveGroup(QSettings& settings, const QStringList& parts, bool* found = nullptr) {
    QStringList resolved;
    bool all = true;
    for (const QString& part : parts) {
        QString match = part;
        // Below a part without a match nothing can exist, so the remaining parts keep the caller's
        // spelling. With Software/App stored, software/app/New resolves to Software/App/New and
        // `found` becomes false.
        if (all) {
            const QStringList children = settings.childGroups();
            const auto it = std::find_if(children.begin(), children.end(), [&](const QString& c) {
                return c.compare(part, Qt::CaseInsensitive) == 0;
            });
            if (it != children.end())
                match = *it;
            else
                all = false;
        }
        resolved << match;
        settings.beginGroup(match);
    }
    // One endGroup() for each beginGroup() brings the settings back to the level they had on
    // entry; the returned path is relative to that level.
    for (qsizetype i = 0; i < parts.size(); ++i)
        settings.endGroup();
    if (found)
        *found = all;
    return resolved.join(QLatin1Char('/'));
}

// An empty key is kept alive in the INI file by this marker value, hidden from callers.
const QString kKeyMarker = QStringLiteral(".key");

struct Store {
    explicit Store(const QString& keyPath) : settings(storeFile(), QSettings::IniFormat) {
        // A path that does not exist still yields a group to open, which lets createKey() write
        // its first entry through a Store.
        group = resolveGroup(settings, segments(keyPath), &exists);
        settings.beginGroup(group);
    }
    QSettings settings;
    QString group;
    bool exists = false;

    // Value names are matched without regard to case, like registry value names.
    QString name(const QString& valueName) const {
        const QStringList keys = settings.childKeys();
        for (const QString& key : keys)
            if (key.compare(valueName, Qt::CaseInsensitive) == 0)
                return key;
        // With no match the caller's spelling stands and becomes the name of a new value.
        return valueName;
    }
    bool sync() {
        // QSettings would otherwise delay the write; syncing also takes in what other processes
        // changed in the file.
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
};

#endif

std::optional<QVariant> readValue(const QString& keyPath, const QString& name) {
    if (!keyExists(keyPath))
        return std::nullopt;
    Store store(keyPath);
    const QString key = store.name(name);
    // Testing for the entry first keeps a missing value apart from one that is stored but empty.
    if (!store.settings.contains(key))
        return std::nullopt;
    return store.settings.value(key);
}

bool writeValue(const QString& keyPath, const QString& name, const QVariant& value) {
    // Creating the key first also makes the folder of the INI file on the very first write.
    if (segments(keyPath).isEmpty() || name.isEmpty() || !createKey(keyPath))
        return false;
    Store store(keyPath);
    // The stored spelling is reused, so writing "port" where "Port" exists replaces that value
    // instead of adding a second one.
    store.settings.setValue(store.name(name), value);
    return store.sync();
}

} // namespace

QString storeFile() {
#ifdef Q_OS_WIN
    return {};
#else
    const QString overridden = qEnvironmentVariable(kStoreFileVariable);
    // A variable that is set but empty counts as not set.
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvex/registry.ini");
#endif
}

#ifdef Q_OS_WIN

bool keyExists(const QString& keyPath) {
    HKEY key = nullptr;
    const std::wstring path = nativePath(keyPath).toStdWString();
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool createKey(const QString& keyPath) {
    HKEY key = nullptr;
    const std::wstring path = nativePath(keyPath).toStdWString();
    // This call also makes missing parents and succeeds on a key that already exists, so no check
    // is needed beforehand.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool deleteKey(const QString& keyPath) {
    // An empty path would mean HKEY_CURRENT_USER itself, so it is refused before anything is
    // deleted.
    if (segments(keyPath).isEmpty())
        return false;
    const std::wstring path = nativePath(keyPath).toStdWString();
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return false;
    // The key itself may be gone by now, which makes RegDeleteKeyW fail; the second test turns
    // that case into success.
    return RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS || !keyExists(keyPath);
}

#else

bool keyExists(const QString& keyPath) {
    // With no segments resolveGroup() would report the key as found, so an empty path is turned
    // away first.
    if (segments(keyPath).isEmpty())
        return false;
    Store store(keyPath);
    return store.exists;
}

bool createKey(const QString& keyPath) {
    const QStringList parts = segments(keyPath);
    if (parts.isEmpty())
        return false;
    if (keyExists(keyPath))
        return true;
    const QString file = storeFile();
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    Store store(keyPath);
    store.settings.setValue(kKeyMarker, true);
    return store.sync();
}

bool deleteKey(const QString& keyPath) {
    // QSettings takes an empty name in remove() as everything in the current group, here the whole
    // file, so an empty path must stop at this point.
    if (segments(keyPath).isEmpty())
        return false;
    if (!keyExists(keyPath))
        return true;
    QSettings settings(storeFile(), QSettings::IniFormat);
    // The settings are opened at the root of the file because the resolved path is relative to it;
    // remove() then takes the group with everything below it.
    settings.remove(resolveGroup(settings, segments(keyPath)));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

#endif

bool valueExists(const QString& keyPath, const QString& name) {
    return readValue(keyPath, name).has_value();
}

QStringList valueNames(const QString& keyPath) {
    if (!keyExists(keyPath))
        return {};
    Store store(keyPath);
    QStringList names = store.settings.childKeys();
#ifndef Q_OS_WIN
    names.removeAll(kKeyMarker);
#endif
    return names;
}

std::optional<QString> readString(const QString& keyPath, const QString& name) {
    const auto value = readValue(keyPath, name);
    if (!value)
        return std::nullopt;
    // A hand-edited INI line with unquoted commas comes back as a list.
    if (value->typeId() == QMetaType::QStringList)
        return value->toStringList().join(QLatin1Char(','));
    if (!value->canConvert<QString>())
        return std::nullopt;
    return value->toString();
}

std::optional<int> readInt(const QString& keyPath, const QString& name) {
    const auto value = readValue(keyPath, name);
    if (!value)
        return std::nullopt;
    bool ok = false;
    // INI values come back as text and registry numbers as numbers. Text is trimmed first, so " 42
    // " reads as 42, while "42x" fails and counts as absent.
    const int number = value->typeId() == QMetaType::QString
                           ? value->toString().trimmed().toInt(&ok)
                           : value->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<bool> readBool(const QString& keyPath, const QString& name) {
    const auto value = readValue(keyPath, name);
    if (!value)
        return std::nullopt;
    // The words are tried before numbers: "TRUE" is true, "0" is false, "2" is true, and "yes" is
    // neither and counts as absent.
    const QString text = value->toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    const auto number = readInt(keyPath, name);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

bool writeString(const QString& keyPath, const QString& name, const QString& value) {
    return writeValue(keyPath, name, value);
}

bool writeInt(const QString& keyPath, const QString& name, int value) {
    return writeValue(keyPath, name, value);
}

// Stored as 0 or 1, the way registry Booleans are kept as numbers.
bool writeBool(const QString& keyPath, const QString& name, bool value) {
    return writeValue(keyPath, name, value ? 1 : 0);
}

bool deleteValue(const QString& keyPath, const QString& name) {
    // Leaving early matters for the INI file: the marker written below would otherwise create the
    // missing key.
    if (!keyExists(keyPath))
        return true;
    Store store(keyPath);
#ifndef Q_OS_WIN
    // Removing the last value must not remove the key, as in the registry.
    store.settings.setValue(kKeyMarker, true);
#endif
    store.settings.remove(store.name(name));
    return store.sync();
}

} // namespace registry
