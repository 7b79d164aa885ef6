#pragma once
// The current user's registry, addressed by key path ("Software\\OrvexNetClient\\DBConnection")
// and value name. On Windows this is HKEY_CURRENT_USER itself; elsewhere one INI file stands in
// for it, its groups mirroring the key paths, so both deliverables and the tests share one store.
//
// Every call opens the store afresh and writes through at once: several processes (the client,
// its plug-in library, a test) may use the same store, and nothing is cached between calls.
// Key paths may start with a backslash; forward slashes are accepted too.

#include <QString>
#include <QStringList>

#include <optional>

namespace registry {

// The environment variable that points the INI stand-in at another file (tests, demo).
inline constexpr char kStoreFileVariable[] = "ORVEX_REGISTRY_FILE";

// Where the INI stand-in lives (empty on Windows, where the real registry is used).
QString storeFile();

bool keyExists(const QString& keyPath);
// Creates the key (and its parents) when missing; false when the store cannot be written.
bool createKey(const QString& keyPath);
bool valueExists(const QString& keyPath, const QString& name);
QStringList valueNames(const QString& keyPath);

// Absent when the key or the value is missing, or the value has another type.
std::optional<QString> readString(const QString& keyPath, const QString& name);
std::optional<int> readInt(const QString& keyPath, const QString& name);
std::optional<bool> readBool(const QString& keyPath, const QString& name);

// Create the key when missing; false when the store cannot be written.
bool writeString(const QString& keyPath, const QString& name, const QString& value);
bool writeInt(const QString& keyPath, const QString& name, int value);
bool writeBool(const QString& keyPath, const QString& name, bool value);

// True when the value (the key with everything below it) is gone afterwards.
bool deleteValue(const QString& keyPath, const QString& name);
bool deleteKey(const QString& keyPath);

} // namespace registry
