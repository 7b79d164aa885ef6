#pragma once

#include "Station.h"

#include "sql/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
