/*
 * Builds a small station database in a temporary directory and hands out connections to it, so
 * that tests search rows they know. Create has to run first: it makes the station, then adds
 * lookup rows, objects and finally the rows that point at objects. Open can then be called as
 * often as a test needs, and its connections all work on the same directory. That directory is the
 * shared state and is removed with the fixture, so connections should not outlive it. Snapshot
 * turns the object rows into one text to compare before and after a statement.
 */
#pragma once

#include "Station.h"

#include "sql/Connection.h"

#include <QTemporaryDir>

// A small station with objects chosen to tell every search criterion apart.
// Users: 1 administrator (user group 0), 2 operator (group 1, receives object group 1),
// 3 supervisor (group 2, permission 19 "See all objects"), 4 outsider (group 3, receives nothing).
// Objects (id: receiver-line-object id-subgroup, group, name):
//   1: 01-1-1A-0 group 1 "Parduotuvė Šilas"      2: its subgroup 01-1-1A-1
//   3: 0_-2-2B-0 group 2 "O'BRIEN PUB"            4: 12-3-100-0 group 0 "Vaistinė ąžuolas"
//   5: 1-1-3C-0  group 2 "Name 100% sure_x"       6: 21-4-ABC-0 group 1 "Kavinė"
class SearchFixture {
public:
    QString Path() const { return Dir.path(); }

    // Call it once per fixture: the ids are fixed, so a second run would insert the same ones
    // again. Tests name these ids in their expected results, so a changed row here changes what
    // they find.
    void Create() {
        stationdb::CreateOptions options;
        options.adminPassword = QStringLiteral("admin-secret");
        stationdb::createStation(Dir.path(), options);
        sql::Connection c = Open();
        // The rights decide what each user sees: group 1 receives object group 1, group 2 holds
        // permission 19, and group 3 has no row in receivefrom or permissions. Users 2 to 4 are
        // added here; the administrator is not, his password went to createStation above.
        const char* const script[] = {
            "INSERT INTO usergroups (id, name) VALUES (1, 'Operators'), (2, 'Supervisors'), (3, "
            "'Outsiders')",
            "INSERT INTO users (id, username, usergroup) VALUES (2, 'operator', 1), (3, "
            "'supervisor', 2), "
            "(4, 'outsider', 3)",
            "INSERT INTO objectgroups (id, groupname) VALUES (1, 'North'), (2, 'South')",
            "INSERT INTO receivefrom (usergroupid, objectgroupid) VALUES (1, 1)",
            "INSERT INTO permissions (groupid, func) VALUES (1, 3), (1, 4), (2, 19), (2, 4)",
            "INSERT INTO cities (id, name) VALUES (1, 'Vilnius'), (2, N'Šiauliai')",
            "INSERT INTO streets (id, cityid, name) VALUES (1, 1, 'Gedimino pr.'), (2, 2, "
            "N'Žalgirio g.')",
            "INSERT INTO regions (id, name) VALUES (1, 'Centras'), (2, N'Šiaurė')",
            "INSERT INTO destinations (id, name) VALUES (1, 'Patrol')",
            "INSERT INTO personcategories (id, name) VALUES (1, 'Owner'), (2, 'Guard')",
            "INSERT INTO objecttypenames (id, name) VALUES (1, 'Shop'), (2, 'Home')",
            "INSERT INTO reactions (id, name, is_alarm) VALUES (1, 'Burglary', 'Yes'), (2, 'Test', "
            "'No')",
        };
        for (const char* statement : script)
            c.exec(QString::fromUtf8(statement));
        // The values are bound by name, so the apostrophe in O'BRIEN PUB and the % and _ in "Name
        // 100% sure_x" reach the table as they are, without escaping.
        const QString object =
            QStringLiteral("INSERT INTO objects (Id, receivernr, linenr, objectid, subgroup, "
                           "mainsubgroup, MainSubId, relationid, "
                           "groupid, name, address, phone, contract, contract2, city, street, "
                           "region, destination, transinstdate, "
                           "reacttoeachevent, objectstate, latitude, longitude) VALUES (:id, :rec, "
                           ":line, :oid, :sub, :main, :mainsub, "
                           ":rel, :grp, :name, :address, :phone, :contract, :contract2, :city, "
                           ":street, :region, :dest, :date, "
                           ":react, :state, :lat, :lon)");
        // Plain C++ values stand for columns that may be NULL: a null pointer in a text and 0 in
        // city, street or region become NULL below. The other numbers are stored as they stand, so
        // group 0 and destination -1 are real values.
        struct Row {
            int id;
            const char *rec, *line;
            int oid, sub, rel, grp;
            const char *name, *address, *phone, *contract, *contract2;
            int city, street, region, dest;
            const char* date;
            int react;
            double lat, lon;
        };
        // Objects 1 and 2 share receiver, line, object id and relation 1, and differ in subgroup.
        // Object 2 has an empty second contract where objects 3 to 6 have NULL, and object 5 has a
        // longitude but latitude 0, so half a position occurs too.
        const Row rows[] = {
            {1,
             "01",
             "1",
             0x1A,
             0,
             1,
             1,
             "Parduotuvė Šilas",
             "Gedimino pr. 1",
             "+37061111111",
             "S-100",
             "K2-1",
             1,
             1,
             1,
             1,
             "2010-05-14",
             0,
             54.68,
             25.27},
            {2,
             "01",
             "1",
             0x1A,
             1,
             1,
             1,
             "Parduotuvė Šilas / 1",
             "Gedimino pr. 1",
             "+37061111111",
             "S-100",
             "",
             1,
             1,
             1,
             1,
             "2010-05-14",
             0,
             0,
             0},
            {3,
             "0_",
             "2",
             0x2B,
             0,
             3,
             2,
             "O'BRIEN PUB",
             "Žalgirio g. 5",
             "+37062222222",
             "S-200",
             nullptr,
             2,
             2,
             2,
             -1,
             "2011-01-02",
             1,
             55.93,
             23.31},
            {4,           "12",    "3",     0x100, 0, 4, 0, "Vaistinė ąžuolas", "Laisvės al. 7",
             "860000000", "S-300", nullptr, 1,     0, 2, 1, "2010-06-01",       2,
             54.70,       25.30},
            {5,
             "1",
             "1",
             0x3C,
             0,
             5,
             2,
             "Name 100% sure_x",
             "Pylimo g. 9",
             "+37065555555",
             "S-400",
             nullptr,
             2,
             0,
             1,
             1,
             "2012-03-03",
             0,
             0,
             25.0},
            {6,
             "21",
             "4",
             0xABC,
             0,
             6,
             1,
             "Kavinė",
             "Tiltų g. 2",
             "+37066666666",
             "S-500",
             nullptr,
             1,
             0,
             1,
             1,
             "2013-07-07",
             0,
             54.71,
             25.29},
        };
        // The literals hold Lithuanian letters in UTF-8, so they are decoded as such. An empty
        // literal stays an empty text; only a null pointer gives NULL.
        auto text = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
        auto id = [](int v) { return v ? QVariant(v) : QVariant(); };
        // The subgroup number decides the main flag: row 1 with subgroup 0 gets "Yes" and no
        // MainSubId, row 2 with subgroup 1 gets "No" and MainSubId 1, its relation. The react
        // value is bound twice, so object 4 has 2 both in reacttoeachevent and in objectstate.
        for (const Row& r : rows)
            c.exec(object, {{"id", r.id},
                            {"rec", text(r.rec)},
                            {"line", text(r.line)},
                            {"oid", r.oid},
                            {"sub", r.sub},
                            {"main", r.sub ? QStringLiteral("No") : QStringLiteral("Yes")},
                            {"mainsub", r.sub ? QVariant(r.rel) : QVariant()},
                            {"rel", r.rel},
                            {"grp", r.grp},
                            {"name", text(r.name)},
                            {"address", text(r.address)},
                            {"phone", text(r.phone)},
                            {"contract", text(r.contract)},
                            {"contract2", text(r.contract2)},
                            {"city", id(r.city)},
                            {"street", id(r.street)},
                            {"region", id(r.region)},
                            {"dest", r.dest},
                            {"date", text(r.date)},
                            {"react", r.react},
                            {"state", r.react},
                            {"lat", r.lat},
                            {"lon", r.lon}});
        // These rows name object ids, so they come after the objects. Object 4 has two types,
        // which makes a join on types return it twice. The navigation object 1 is related to
        // station object 3, not to object 1: NAV-77 has to be found through navOrvRelation and not
        // by equal ids.
        const char* const more[] = {
            "INSERT INTO corresppersons (objectid, name, phone, key, category) VALUES "
            "(1, 'Jonas Jonaitis', '+37069999999', 'K-77', 1), (1, N'Ona Onaitė', '+37068888888', "
            "'K-78', 2), "
            "(3, 'Petras', '+37067777777', NULL, 1)",
            "INSERT INTO objecttypes (objectid, typeid) VALUES (1, 1), (3, 2), (4, 1), (4, 2)",
            "INSERT INTO VevOV.dbo.objects (id, NavObjId, ClientName) VALUES (1, 'NAV-77', "
            "N'Klientas Žemė')",
            "INSERT INTO VevOV.dbo.navOrvRelation (navid, orvexid) VALUES (1, 3)",
            "INSERT INTO events (relationid, reactionid, receivedtime) VALUES (1, 1, '2026-01-01 "
            "10:00:00'), "
            "(1, 1, '2026-01-01 10:01:00'), (1, 2, '2026-01-01 10:02:00'), (3, 1, '2026-01-01 "
            "10:03:00')",
        };
        for (const char* statement : more)
            c.exec(QString::fromUtf8(statement));
    }

    sql::Connection Open() const {
        // Every opening registers the extensions again, also when Create has done so before, so
        // the call has to stand repetition.
        stationdb::registerExtensions();
        sql::ConnectionSettings settings;
        // The host is the whole directory and not one file, which is how statements on this
        // connection can name further databases such as VevOV.
        settings.host = QStringLiteral("file:") + Dir.path();
        settings.name = QStringLiteral("search");
        return sql::Connection(settings);
    }

    // Every object row's id and name: what an injected statement must leave as it is.
    static QString Snapshot(sql::Connection& c) {
        QStringList parts;
        // The fixed order makes two snapshots comparable, as SQL promises no order without it.
        // Object 1 reads "1:Parduotuvė Šilas:1", and the rows are joined with a bar.
        const sql::ResultSet rs =
            c.queryFirst(QStringLiteral("SELECT Id, name, groupid FROM objects ORDER BY Id"));
        for (const sql::ResultSet::Row row : rs.rows())
            parts << row.value(0).toString() + u':' + row.value(1).toString() + u':' +
                         row.value(2).toString();
        return parts.join(u'|');
    }

private:
    // Made with the fixture and deleted with it, so each fixture object has a station of its own.
    QTemporaryDir Dir;
};
