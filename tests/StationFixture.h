#pragma once

// The tests' stations of the embedded database.
//
// StationFixture: the demo station the stand-in makes (the station's schema, procedures and
// demo rows), for every test above the data-access layer.
//
// smallstation: a small station of the tests' own, a few tables in nedu.db and an archive file
// made without the stand-in, for the data-access layer's and the report engine's tests.
#include "Station.h"

#include "sql/Connection.h"
#include "sql/Extensions.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <vector>

// A demo station made once per test program; tests that change it work on a copy.
class StationFixture {
public:
    void create(bool demo = true) {
        stationdb::CreateOptions options;
        options.demo = demo;
        options.adminPassword = QStringLiteral("admin-secret");
        created_ = stationdb::createStation(master_.path(), options);
    }

    QString masterPath() const { return master_.path(); }
    const stationdb::CreatedStation& created() const { return created_; }

    // The demo station made once per test program (making one takes a while), copied into
    // folder over the files lying there: the station as made, or none when a file cannot be
    // replaced. For a fixture that keeps other files of its own beside the station.
    static std::optional<stationdb::CreatedStation> copyDemoInto(const QString& folder) {
        stationdb::registerExtensions();
        static QTemporaryDir model;
        static stationdb::CreatedStation made;
        if (made.accounts.isEmpty()) {
            stationdb::CreateOptions options;
            options.demo = true;
            options.force = true;
            made = stationdb::createStation(model.path(), options);
        }
        const QDir to(folder), from(model.path());
        for (const QString& file : to.entryList(QDir::Files))
            if (!QFile::remove(to.filePath(file)))
                return std::nullopt;
        for (const QString& file : from.entryList(QDir::Files))
            if (!QFile::copy(from.filePath(file), to.filePath(file)))
                return std::nullopt;
        return made;
    }

    // A fresh copy of the station in its own folder, kept until the fixture goes.
    QString copy() {
        auto dir = std::make_unique<QTemporaryDir>();
        const QDir from(master_.path());
        for (const QString& file : from.entryList({QStringLiteral("*.db")}, QDir::Files))
            QFile::copy(from.filePath(file), QDir(dir->path()).filePath(file));
        copies_.push_back(std::move(dir));
        return copies_.back()->path();
    }

    static sql::Connection open(const QString& path, const QString& name = QStringLiteral("test")) {
        stationdb::registerExtensions();
        sql::ConnectionSettings settings;
        settings.host = QStringLiteral("file:") + path;
        settings.name = name;
        return sql::Connection(settings);
    }

    static QVariant scalar(sql::Connection& c, const QString& statement,
                           const sql::Params& params = {}) {
        const sql::ResultSet rs = c.queryFirst(statement, params);
        return rs.isEmpty() ? QVariant() : rs.value(0, 0);
    }

    // A user of the operators' group, without a password; his id.
    static qint64 addUser(sql::Connection& c, const QString& name) {
        c.exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, "
                              "usergroup) VALUES ('A', 'B', :n, '', 1)"),
               {{"n", name}});
        return scalar(c, QStringLiteral("SELECT id FROM users WHERE username = :n"), {{"n", name}})
            .toLongLong();
    }

private:
    QTemporaryDir master_;
    stationdb::CreatedStation created_;
    std::vector<std::unique_ptr<QTemporaryDir>> copies_;
};

namespace smallstation {

inline void runRawSqlite(const QString& file, const char* script) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    char* error = nullptr;
    if (sqlite3_exec(db, script, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        sqlite3_close(db);
        qFatal("fixture: %s", qPrintable(message));
    }
    sqlite3_close(db);
}

// Results as one line to compare: cells joined by '|', rows by ';', result sets by " / ".
inline QString show(const QList<sql::ResultSet>& results) {
    QStringList sets;
    for (const sql::ResultSet& r : results) {
        QStringList rows;
        for (const QVariantList& row : r.rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        sets.append(rows.join(QLatin1Char(';')));
    }
    return sets.join(QStringLiteral(" / "));
}

inline sql::ConnectionSettings stationSettings(const QString& folder,
                                               const QString& name = QStringLiteral("main")) {
    sql::ConnectionSettings s;
    s.host = QStringLiteral("file:") + folder;
    s.name = name;
    s.timeoutSeconds = 1;
    return s;
}

// Test stations need no durability: skipping the disk syncs keeps the suites fast.
inline void skipDiskSyncs() {
    sql::Extensions::registerConnectionSetup([](sql::Connection& c) {
        for (const sql::ResultSet& r : c.nativeQuery(QStringLiteral("PRAGMA database_list")))
            for (const QVariantList& row : r.rows)
                c.nativeQuery(
                    QStringLiteral("PRAGMA \"%1\".synchronous = OFF").arg(row.value(1).toString()));
    });
}

// Builds the fixture in dir (the schema needs the layer's ORVEX_CI collation, so it is created
// through a connection); returns the connection settings.
inline sql::ConnectionSettings buildStation(const QString& folder) {
    for (const char* file : {"nedu.db", "nedu_archive.db"}) {
        QFile f(QDir(folder).filePath(QLatin1String(file)));
        f.open(QIODevice::WriteOnly); // an empty file is an empty database
    }
    sql::Connection c(stationSettings(folder, QStringLiteral("fixture")));
    c.nativeQuery(QStringLiteral(R"(
        CREATE TABLE objects (id INTEGER PRIMARY KEY AUTOINCREMENT, receivernr VARCHAR(4) COLLATE ORVEX_CI,
            linenr VARCHAR(4) COLLATE ORVEX_CI, objectid INT, name VARCHAR(100) COLLATE ORVEX_CI,
            city INT, notes TEXT COLLATE ORVEX_CI, groupid INT);
        CREATE TABLE cities (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(50) COLLATE ORVEX_CI);
        CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, objectid INT, eventcode VARCHAR(3) COLLATE ORVEX_CI,
            receivedtime DATETIME, status INT, lockedby VARCHAR(30) COLLATE ORVEX_CI, priority INT);
        CREATE TABLE eventsnotes (id INTEGER PRIMARY KEY AUTOINCREMENT, eventid INT, note VARCHAR(200) COLLATE ORVEX_CI);
        CREATE TABLE variables (id INTEGER PRIMARY KEY AUTOINCREMENT, title VARCHAR(50) COLLATE ORVEX_CI,
            text VARCHAR(200) COLLATE ORVEX_CI);
        CREATE TABLE sheduler (id INTEGER PRIMARY KEY AUTOINCREMENT, time DATETIME, type INT, refId INT,
            data VARBINARY(255), note VARCHAR(100) COLLATE ORVEX_CI);
        INSERT INTO cities (name) VALUES ('Vilnius'), ('Kaunas'), ('Šiauliai'), ('Ąžuolynė');
        INSERT INTO objects (receivernr, linenr, objectid, name, city, notes, groupid) VALUES
            ('1', '2', 255, 'Bankas', 1, 'pastabos', 1),
            ('1', '3', 16, 'ŠALTINIS', 2, NULL, 1),
            ('2', '1', 1, 'Mokykla', 3, 'x', 2);
        INSERT INTO events (objectid, eventcode, receivedtime, status, lockedby, priority) VALUES
            (1, 'E13', '2026-01-02 03:04:05.678', 0, NULL, 5),
            (1, 'R13', '2026-01-02 04:00:00.000', 0, NULL, 3),
            (2, 'E30', '2026-02-01 10:00:00.000', 1, 'jonas', 9);
        INSERT INTO eventsnotes (eventid, note) VALUES (1, 'first'), (1, 'second'), (3, 'third');
        INSERT INTO variables (title, text) VALUES ('dbversion', '89'), ('dbversion2.33', '100');
        CREATE TABLE nedu_archive.events (id INTEGER PRIMARY KEY, objectid INT, eventcode VARCHAR(3) COLLATE ORVEX_CI,
            receivedtime DATETIME, status INT, lockedby VARCHAR(30) COLLATE ORVEX_CI, priority INT,
            addedtoarchivetime DATETIME, closedby VARCHAR(30) COLLATE ORVEX_CI);
        CREATE TABLE nedu_archive.eventsnotes (id INTEGER PRIMARY KEY, eventid INT, note VARCHAR(200) COLLATE ORVEX_CI);
    )"));
    return stationSettings(folder);
}

// A copy of one fixture built once per test program: building it costs disk syncs.
inline sql::ConnectionSettings makeStation(const QTemporaryDir& dir) {
    static QTemporaryDir model;
    static const bool fast = (skipDiskSyncs(), true);
    Q_UNUSED(fast);
    static const bool built = (buildStation(model.path()), true);
    Q_UNUSED(built);
    for (const char* file : {"nedu.db", "nedu_archive.db"}) {
        QFile from(QDir(model.path()).filePath(QLatin1String(file)));
        QFile to(QDir(dir.path()).filePath(QLatin1String(file)));
        if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
            qFatal("fixture: cannot copy %s", file);
        to.write(from.readAll());
    }
    return stationSettings(dir.path());
}

} // namespace smallstation
