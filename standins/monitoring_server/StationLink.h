#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QVariant>

#include <memory>

namespace sql {
class Connection;
}

namespace monitoring_server {

// The server's own session on the embedded station: it checks log-ins against the station's
// users and writes demo alarms into its events table.
class StationLink {
public:
    StationLink();
    ~StationLink();

    // Opens the station folder; False with a message when it is no station.
    bool open(const QString& dir, QString* error);
    bool isOpen() const;
    // True when the station has a user of that name (names compare ignoring case).
    bool userExists(const QString& userName);
    // Writes one new alarm event of a random object; False (with a message) when it could not.
    bool writeDemoAlarm(QRandomGenerator& random, QString* error);
    // "file:" + folder: how a client reaches the same station.
    QString databaseHost() const;

private:
    struct Object {
        qint64 id;
        qint64 number;
        QVariant relation;
        QString name;
    };
    std::unique_ptr<sql::Connection> m_connection;
    QString m_dir;
    QList<Object> m_objects;
};

} // namespace monitoring_server
