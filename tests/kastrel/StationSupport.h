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

// The registry and the password key of the test's own, in `dir`, never the user's.
inline void UseOwnRegistry(const QTemporaryDir& dir) {
    qputenv("ORVEX_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.ini")).toUtf8());
    qputenv("ORVEX_SECRET_KEY_FILE", dir.filePath(QStringLiteral("password.key")).toUtf8());
}

// The built library and its texts in `program`, as the program delivers them, with the
// registry, password key and data folder of the test's own in `dir`; false when a copy fails.
inline bool InstallLibrary(const QTemporaryDir& dir, const QString& program) {
    if (!QDir().mkpath(program + QStringLiteral("/Language")) ||
        !QFile::copy(QStringLiteral(ORVEX_BIN_DIR "/libKastrel.so"),
                     QDir(program).filePath(QStringLiteral("libKastrel.so"))) ||
        !QFile::copy(QStringLiteral(ORVEX_BIN_DIR "/Language/Kastrel.csv"),
                     program + QStringLiteral("/Language/Kastrel.csv")))
        return false;
    UseOwnRegistry(dir);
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

// A new burglary alarm `id` on the object, as the monitoring server writes it.
inline void AddAlarm(sql::Connection& db, int id, int objectId) {
    db.exec(QStringLiteral("INSERT INTO events (id, receivernr, linenr, objectnr, groupnr, "
                           "receivedtime, eventname, ObjectName, objectdbid, relationid, "
                           "reactionid, status) VALUES (:id, 1, 1, 256, 0, "
                           "'2026-12-16 10:00:00.000', 'Burglary', 'Shop', :o, :o, 1, 3)"),
            {{"id", id}, {"o", objectId}});
}

} // namespace kastrel_test
