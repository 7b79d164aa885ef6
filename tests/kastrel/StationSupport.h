#pragma once
// What the tests that run the plug-in on an embedded station share: the built library in a
// program folder of the test's own, and the demo station.
#include "Station.h"
#include "sql/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace kastrel_test {

// The built library and its texts in `program`, as the program delivers them, with the
// registry, password key and data folder of the test's own in `dir`; false when a copy fails.
inline bool InstallLibrary(const QTemporaryDir& dir, const QString& program) {
    if (!QDir().mkpath(program + QStringLiteral("/Language")) ||
        !QFile::copy(QStringLiteral(ORVEX_BIN_DIR "/libKastrel.so"),
                     QDir(program).filePath(QStringLiteral("libKastrel.so"))) ||
        !QFile::copy(QStringLiteral(ORVEX_BIN_DIR "/Language/Kastrel.csv"),
                     program + QStringLiteral("/Language/Kastrel.csv")))
        return false;
    qputenv("ORVEX_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.ini")).toUtf8());
    qputenv("ORVEX_SECRET_KEY_FILE", dir.filePath(QStringLiteral("password.key")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    return true;
}

// The small demo station: object groups, objects, users and patrol drivers.
inline void CreateDemoStation(const QString& folder) {
    stationdb::CreateOptions demo;
    demo.demo = true;
    stationdb::createStation(folder, demo);
}

inline std::unique_ptr<sql::Connection> OpenStation(const QString& folder) {
    sql::ConnectionSettings settings;
    settings.host = QStringLiteral("file:") + folder;
    return std::make_unique<sql::Connection>(settings);
}

} // namespace kastrel_test
