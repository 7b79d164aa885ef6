#include "StationLink.h"

#include "Station.h"
#include "sql/Connection.h"

#include <QDir>

namespace monitoring_server {

namespace {
struct DemoCode {
    const char* code;
    const char* name;
    int priority;
};
const DemoCode demoCodes[] = {{"130", "Burglary", 100}, {"110", "Fire", 120},
                              {"120", "Panic", 110},    {"301", "AC power loss", 30},
                              {"401", "Opening", 5},    {"402", "Closing", 5}};
} // namespace

StationLink::StationLink() = default;
StationLink::~StationLink() = default;

bool StationLink::isOpen() const {
    return m_connection && m_connection->isOpen();
}

QString StationLink::databaseHost() const {
    return QString::fromLatin1(sql::ConnectionSettings::embeddedPrefix) + m_dir;
}

bool StationLink::open(const QString& dir, QString* error) {
    try {
        stationdb::registerExtensions();
        sql::ConnectionSettings settings;
        settings.host = QString::fromLatin1(sql::ConnectionSettings::embeddedPrefix) + dir;
        settings.name = QStringLiteral("MonitoringServer");
        m_connection = std::make_unique<sql::Connection>(settings);
        m_dir = dir;
        const sql::ResultSet rs = m_connection->queryFirst(
            QStringLiteral("SELECT Id, objectid, relationid, name FROM objects WHERE mainsubgroup "
                           "= 'Yes' ORDER BY Id"));
        m_objects.clear();
        for (int row = 0; row < rs.rowCount(); ++row)
            m_objects << Object{rs.value(row, 0).toLongLong(), rs.value(row, 1).toLongLong(),
                                rs.value(row, 2), rs.value(row, 3).toString()};
        return true;
    } catch (const std::exception& e) {
        m_connection.reset();
        if (error)
            *error = QStringLiteral("station %1: %2").arg(dir, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool StationLink::userExists(const QString& userName) {
    if (!isOpen())
        return false;
    try {
        const sql::ResultSet rs = m_connection->queryFirst(
            QStringLiteral("SELECT COUNT(*) AS n FROM users WHERE username = :name"),
            sql::Params{{"name", userName}});
        return rs.value(0, 0).toInt() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool StationLink::writeDemoAlarm(QRandomGenerator& random, QString* error) {
    if (!isOpen() || m_objects.isEmpty()) {
        if (error)
            *error = QStringLiteral("the station has no objects");
        return false;
    }
    const Object& o = m_objects[random.bounded(int(m_objects.size()))];
    const DemoCode& c = demoCodes[random.bounded(int(std::size(demoCodes)))];
    try {
        m_connection->exec(
            QStringLiteral(
                "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, "
                "eventcode, "
                "zonenumber, status, receivedtime, priority, selectable, lockedby, receivername, "
                "linename, eventname, ObjectName, objectdbid, relationid, playsound) VALUES (1, 1, "
                ":objectnr, 0, 'E', :code, :zone, 0, GETDATE(), :priority, 0, 0, 'Receiver 1', "
                "'Line 1', :eventname, :objectname, :objectdbid, :relation, 'Yes')"),
            sql::Params{
                {"objectnr", o.number},
                {"code", QString::fromLatin1(c.code)},
                {"zone", QStringLiteral("%1").arg(random.bounded(1, 9), 3, 10, QLatin1Char('0'))},
                {"priority", c.priority},
                {"eventname", QString::fromLatin1(c.name)},
                {"objectname", o.name},
                {"objectdbid", o.id},
                {"relation", o.relation}});
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

} // namespace monitoring_server
