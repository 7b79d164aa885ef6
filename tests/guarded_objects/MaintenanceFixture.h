#pragma once
// Rows that belong to an object row, one of each kind the maintenance commands and the copy
// know, and counts of them.
#include "sql/Connection.h"

#include <QStringList>

namespace maintenance {

struct Satellite {
    const char* Table;
    const char* Key;
};
// Every table whose rows belong to an object row, with the column that names the row.
inline const Satellite Satellites[] = {
    {"objecttypes", "objectid"},           {"corresppersons", "objectid"},
    {"eventsdescription", "objectnr"},     {"objectimages", "objectid"},
    {"driverReactionTimes", "objectDbId"}, {"object_zones", "object_db_id"},
    {"objectHyperLinks", "objectID"},      {"sheduler", "refId"},
    {"groupsnames", "objectid"},
};

inline void AddSatellites(sql::Connection& c, int id) {
    const sql::Params p{{QStringLiteral("id"), id},
                        {QStringLiteral("image"), QByteArray::fromHex("FFD8FFD9")}};
    const char* const rows[] = {
        "INSERT INTO objecttypes (objectid, typeid) VALUES (:id, 1)",
        "INSERT INTO corresppersons (objectid, name, position) VALUES (:id, 'Jonas Jonaitis', 1)",
        "INSERT INTO eventsdescription (objectnr, name, clasificator, value, zonenr) VALUES "
        "(:id, 'Įsilaužimas', 'E', '130', '001')",
        "INSERT INTO objectimages (objectid, imagename, image) VALUES (:id, 'Planas', :image)",
        "INSERT INTO driverReactionTimes (objectDbId, rangeName, rangeStart, rangeEnd, "
        "reactionTime) VALUES (:id, 'Diena', '08:00:00', '18:00:00', 10)",
        "INSERT INTO object_zones (object_db_id, name, number) VALUES (:id, 'Salė', '001')",
        "INSERT INTO objectHyperLinks (objectID, linkName, linkAddress) VALUES (:id, 'Planas', "
        "'http://127.0.0.1/planas')",
        "INSERT INTO sheduler (time, type, refId, note) VALUES ('2030-01-01 00:00:00.000', 2, :id, "
        "'E130001')",
        "INSERT INTO sheduler (time, type, refId) VALUES ('2030-01-02 00:00:00.000', 3, :id)",
        "INSERT INTO groupsnames (groupname, groupnr, objectid) VALUES ('Sandėlis', 1, :id)",
    };
    for (const char* row : rows)
        c.exec(QString::fromUtf8(row), p);
}

// How many rows of every kind belong to the object rows given.
inline int CountSatellites(sql::Connection& c, const QList<int>& ids) {
    QStringList in;
    for (int id : ids)
        in << QString::number(id);
    int count = 0;
    for (const Satellite& s : Satellites)
        count += c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (%3)")
                                  .arg(QLatin1String(s.Table), QLatin1String(s.Key),
                                       in.join(QStringLiteral(", "))))
                     .value(0, 0)
                     .toInt();
    return count;
}

// Every row of the station's object tables, as text, to see that nothing changed.
inline QString Dump(sql::Connection& c) {
    QString text;
    QStringList tables{QStringLiteral("objects")};
    for (const Satellite& s : Satellites)
        tables << QLatin1String(s.Table);
    for (const QString& table : tables) {
        const sql::ResultSet rs =
            c.queryFirst(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        text += table + u'\n';
        for (const sql::ResultSet::Row row : rs.rows()) {
            QStringList cells;
            for (const QVariant& v : row.toList())
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            text += cells.join(u'|') + u'\n';
        }
    }
    return text;
}

// Makes every delete of the table fail, as a database that refuses the statement would.
inline void FailDeletesOf(sql::Connection& c, const QString& table) {
    c.nativeQuery(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE DELETE ON %1 BEGIN SELECT "
                                 "RAISE(ABORT, 'injected failure'); END")
                      .arg(table));
}

} // namespace maintenance
