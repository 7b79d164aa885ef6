/*
 * Fills a station database with made-up content by passing SQL inserts to the exec callback.
 * insertDemoRows writes the lookup tables first, then groups and log-ins, then objects with their
 * persons and event descriptions, and at the end the events and the patrol data. Later steps point
 * at earlier rows by plain numbers, so the tables have to be empty at the start, and the order of
 * the arrays and of the inserts matters. The accounts go back to the caller with their passwords
 * in clear, while the users table gets the result of hashUserPassword.
 */
#include "Rows.h"

#include "secret/UserPassword.h"

#include <QRandomGenerator>

namespace stationdb::rows {

namespace {

// One row of the reactions table. insertEvent also copies priority and type from here into each
// event and sets playsound to "No" when sound is an empty string.
struct Reaction {
    const char* name;
    int priority;
    const char* sound;
    int type; // 0 test, 1 open, 2 close, 3 other
    int color;
    qint64 background;
    const char* alarm;
};

// The position is the key: codes name a reaction by its place here, counted from 1. Append new
// entries at the end, or renumber the codes as well.
const Reaction reactions[] = {
    {"Burglary", 90, "alarm.wav", 3, 16777215, 255, "Yes"},
    {"Fire", 100, "fire.wav", 3, 0, 33023, "Yes"},
    {"Panic", 95, "panic.wav", 3, 16777215, 8388736, "Yes"},
    {"Test", 10, "", 0, 0, 16777215, "No"},
    {"Opened", 20, "open.wav", 1, 32768, 15794160, "No"},
    {"Closed", 20, "close.wav", 2, 8388608, 15794160, "No"},
    {"Technical fault", 50, "fault.wav", 3, 0, 65535, "No"},
};

// Event codes every demo object describes: classifier, code, zone, name, reaction (1-based).
struct Code {
    const char* clasificator;
    const char* value;
    const char* zone;
    const char* name;
    // Counted from 1 to match the ids of the reactions table, so the array index is one less: 4
    // means reactions[3], "Test".
    int reaction;
};

// Classifier and code only identify an entry together: "R" 401 is "Opened" while "E" 401 is
// "Closed".
const Code codes[] = {
    {"E", "130", "001", "Burglary alarm", 1},   {"E", "110", "002", "Fire alarm", 2},
    {"E", "120", "000", "Panic button", 3},     {"E", "602", "000", "Periodic test", 4},
    {"R", "401", "000", "Opened", 5},           {"E", "401", "000", "Closed", 6},
    {"E", "301", "000", "Mains power lost", 7},
};

// The order gives the city ids 1 to 5, which the streets, the objects and insertDemoDrivers all
// use as bare numbers.
const char* const cities[] = {"Vilnius", "Kaunas", "Klaipėda", "Šiauliai", "Panevėžys"};
const char* const streets[] = {"Gedimino pr.", "Laisvės al.", "Tiltų g.",  "Vilniaus g.",
                               "Žalgirio g.",  "Ąžuolyno g.", "Pylimo g.", "Taikos pr."};
const char* const firstNames[] = {"Jonas", "Ona",  "Petras", "Rūta",
                                  "Tomas", "Eglė", "Mantas", "Živilė"};
const char* const lastNames[] = {"Kazlauskas",  "Petraitė", "Jankauskas",
                                 "Žukauskienė", "Butkus",   "Šimkus"};
const char* const objectKinds[] = {"UAB",   "Parduotuvė", "Vaistinė", "Sandėlis",
                                   "Namas", "Biuras",     "Kavinė"};

// The literals hold letters such as "ž" that take two bytes in UTF-8; reading them as Latin-1
// would turn each into two wrong characters.
QString str(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

// Event times are counted from now, so they move with the moment of the call even though the
// random picks repeat. The caller has to show or keep the returned passwords, as the function
// writes them nowhere in clear.
QList<Account> insertDemoRows(const Exec& exec, const QDateTime& now) {
    // A fixed seed keeps the demo station the same on every machine.
    QRandomGenerator random(20261216);

    // No id is given here or in most lookup inserts below; the numbers used later count on the
    // database numbering the rows from 1 in insert order.
    for (const char* c : cities)
        exec(QStringLiteral("INSERT INTO cities (name) VALUES (:name)"), {{"name", str(c)}});
    // Streets are dealt to the five cities in turn, so the eight streets get cities 1, 2, 3, 4, 5,
    // 1, 2, 3.
    for (int i = 0; i < int(std::size(streets)); ++i)
        exec(QStringLiteral("INSERT INTO streets (cityid, name) VALUES (:city, :name)"),
             {{"city", i % int(std::size(cities)) + 1}, {"name", str(streets[i])}});
    for (const char* r : {"Centras", "Šiaurė", "Pietūs"})
        exec(QStringLiteral("INSERT INTO regions (name) VALUES (:name)"), {{"name", str(r)}});
    for (const char* d : {"Patrol 1", "Patrol 2", "Police"})
        exec(QStringLiteral("INSERT INTO destinations (name, freeEvents) VALUES (:name, 0)"),
             {{"name", str(d)}});
    for (const char* p : {"Owner", "Employee", "Neighbour"})
        exec(QStringLiteral("INSERT INTO personcategories (name) VALUES (:name)"),
             {{"name", str(p)}});
    for (const char* t : {"Shop", "Office", "Home", "Warehouse"})
        exec(QStringLiteral("INSERT INTO objecttypenames (name) VALUES (:name)"),
             {{"name", str(t)}});
    exec(QStringLiteral("INSERT INTO retranslators (nr, name) VALUES (1, :name)"),
         {{"name", QStringLiteral("Radio north")}});
    exec(QStringLiteral("INSERT INTO retranslators (nr, name) VALUES (2, :name)"),
         {{"name", QStringLiteral("Radio south")}});

    // Inserted in array order, so that the row ids agree with the reaction numbers in codes.
    for (const Reaction& r : reactions)
        exec(
            QStringLiteral("INSERT INTO reactions (name, priority, sound, type, color, "
                           "backgroundcolor, is_alarm) "
                           "VALUES (:name, :priority, :sound, :type, :color, :background, :alarm)"),
            {{"name", str(r.name)},
             {"priority", r.priority},
             {"sound", str(r.sound)},
             {"type", r.type},
             {"color", r.color},
             {"background", r.background},
             {"alarm", str(r.alarm)}});

    // The archive loop below reuses the first four as event notes through i % 4, so the two
    // entries that start with a number between colons have to stay behind them.
    const char* const notes[] = {"Called the owner", "Patrol sent",          "False alarm",
                                 "Owner is on site", ":1:Finish after call", ":2:Repeat later"};
    for (int i = 0; i < int(std::size(notes)); ++i)
        exec(QStringLiteral("INSERT INTO notesexamples (note, position) VALUES (:note, :position)"),
             {{"note", str(notes[i])}, {"position", i + 1}});
    exec(QStringLiteral("INSERT INTO smsmessages (Name, Text) VALUES (:name, :text)"),
         {{"name", QStringLiteral("Alarm")},
          {"text", QStringLiteral("Alarm at your object. The patrol is on its way.")}});
    exec(QStringLiteral("INSERT INTO smsmessages (Name, Text) VALUES (:name, :text)"),
         {{"name", QStringLiteral("Not closed")},
          {"text", QStringLiteral("Your object was not closed on time.")}});

    // Groups: operators receive the first two object groups only; technicians form their own group.
    for (const char* g : {"Vilnius clients", "Kaunas clients", "Seaside clients"})
        exec(QStringLiteral("INSERT INTO objectgroups (groupname, hit_enabled) VALUES (:name, 0)"),
             {{"name", str(g)}});
    // The ids are set by hand because receivefrom, permissions and users name the groups as 1 and
    // 2.
    exec(QStringLiteral("INSERT INTO usergroups (id, name, type, donotreceive, showunknownobjects) "
                        "VALUES (1, :name, 0, 'No', 'Yes')"),
         {{"name", QStringLiteral("Operators")}});
    exec(QStringLiteral("INSERT INTO usergroups (id, name, type, donotreceive, showunknownobjects) "
                        "VALUES (2, :name, 1, 'Yes', 'No')"),
         {{"name", QStringLiteral("Technicians")}});
    for (int group : {1, 2})
        exec(QStringLiteral(
                 "INSERT INTO receivefrom (usergroupid, objectgroupid) VALUES (1, :group)"),
             {{"group", group}});
    // Gives the operators 22 of the 25 codes from 0 to 24.
    for (int code = 0; code <= 24; ++code)
        if (code != 2 && code != 5 && code != 19)
            exec(QStringLiteral("INSERT INTO permissions (groupid, func) VALUES (1, :code)"),
                 {{"code", code}});
    for (int code : {3, 4, 8})
        exec(QStringLiteral("INSERT INTO permissions (groupid, func) VALUES (2, :code)"),
             {{"code", code}});

    // The order matters: accounts[0] is the operator, whose name is also written into the events
    // and notes as the one who handled them.
    QList<Account> accounts = {{QStringLiteral("operator"), secret::generatePassword(), true},
                               {QStringLiteral("technician"), secret::generatePassword(), true}};
    exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, usergroup) "
                        "VALUES ('Ona', 'Operatorė', :name, :password, 1)"),
         {{"name", accounts[0].userName},
          {"password", secret::hashUserPassword(accounts[0].password)}});
    exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, usergroup) "
                        "VALUES ('Tomas', 'Technikas', :name, :password, 2)"),
         {{"name", accounts[1].userName},
          {"password", secret::hashUserPassword(accounts[1].password)}});

    // 150 objects; every fourth has one or two further subgroups: about 200 object rows.
    struct Row {
        int id;
        int objectid;
        int subgroup;
        // Id of the main subgroup's row; a main row holds its own id here.
        int relation;
    };
    // Collected while inserting, because the reaction times and the events below pick their
    // objects from this list.
    QList<Row> objectRows;
    // Object ids are counted here and not by the database, so a further subgroup can name its main
    // row without a query.
    int nextId = 1;
    for (int n = 0; n < 150; ++n) {
        // Runs from 256 to 405. All subgroups of one object share this number, and only the row id
        // tells them apart.
        const int objectid = 0x100 + n;
        // n = 0 gives one further subgroup, n = 4 gives two, n = 8 one again, and n = 1 none. The
        // 38 multiples of four add 57 rows to the 150 main ones, 207 in all.
        const int subgroups = n % 4 == 0 ? 1 + (n / 4) % 2 : 0;
        const int mainId = nextId;
        // Every tenth object (n = 9, 19, ...) gets 0, which matches no object group; the others go
        // round 1, 2, 3, so n = 8 gets 3.
        const int group = n % 10 == 9 ? 0 : 1 + n % 3;
        // Kind and family name repeat together after 42 objects; the running number at the end
        // keeps the names different.
        const QString name = str(objectKinds[n % std::size(objectKinds)]) + u' ' +
                             str(lastNames[n % std::size(lastNames)]) + u' ' +
                             QString::number(n + 1);
        // Subgroup 0 is the main one and has to come first, since its id is the one the others
        // refer to.
        for (int sub = 0; sub <= subgroups; ++sub) {
            const int id = nextId++;
            // Four decimals, from 54.6000 to 54.7999, and the longitude likewise from 25.1500 to
            // 25.4499. The generator is shared with the archive loop, so one draw more or less
            // here changes the events picked there too.
            const double lat = 54.60 + random.bounded(2000) / 10000.0;
            const double lon = 25.15 + random.bounded(3000) / 10000.0;
            // A main row has no MainSubId and "No" in the three MainSub columns; a further
            // subgroup points at the main row and has "Yes" there, as it gets no persons or event
            // descriptions of its own. The phone number stays at seven digits after the prefix: n
            // = 2 gives 1000000 + 15838. The state follows n % 3 as 1, 2, 0, because the addition
            // binds tighter than the comparison with 3. Every fifth object has destination -1
            // instead of one of the three inserted above.
            exec(QStringLiteral("INSERT INTO objects (Id, receivernr, linenr, objectid, subgroup, "
                                "mainsubgroup, MainSubId, "
                                "relationid, groupid, obdindx, name, address, phone, contract, "
                                "city, street, region, destination, "
                                "latitude, longitude, reacttoeachevent, testtype, firsttest, "
                                "timesperday, tolerance, objectstate, "
                                "objectstatus, MainSubInfo, MainSubPersons, MainSubEvents) VALUES "
                                "(:id, '1', '1', :objectid, :sub, "
                                ":main, :mainsubid, :relation, :group, :obdindx, :name, :address, "
                                ":phone, :contract, :city, "
                                ":street, :region, :destination, :lat, :lon, 0, 1, '08:00:00', 1, "
                                "30, :state, 1, :share, :share, "
                                ":share)"),
                 {{"id", id},
                  {"objectid", objectid},
                  {"sub", sub},
                  {"main", sub == 0 ? QStringLiteral("Yes") : QStringLiteral("No")},
                  {"mainsubid", sub == 0 ? QVariant() : QVariant(mainId)},
                  {"relation", mainId},
                  {"group", group},
                  {"obdindx", QStringLiteral("1-1-%1-%2").arg(objectid).arg(sub)},
                  {"name", sub == 0 ? name : name + QStringLiteral(" / ") + QString::number(sub)},
                  {"address",
                   str(streets[n % std::size(streets)]) + u' ' + QString::number(1 + n % 60)},
                  {"phone", QStringLiteral("+3706%1").arg(1000000 + n * 7919 % 9000000)},
                  {"contract", QStringLiteral("S-%1").arg(2000 + n)},
                  {"city", 1 + n % int(std::size(cities))},
                  {"street", 1 + n % int(std::size(streets))},
                  {"region", 1 + n % 3},
                  {"destination", n % 5 == 0 ? QVariant(-1) : QVariant(1 + n % 3)},
                  {"lat", lat},
                  {"lon", lon},
                  {"state", 1 + n % 3 == 3 ? 0 : 1 + n % 3},
                  {"share", sub == 0 ? QStringLiteral("No") : QStringLiteral("Yes")}});
            // Filled by position, so the values must keep the field order of Row.
            objectRows.append({id, objectid, sub, mainId});
            if (sub == 0) {
                exec(QStringLiteral(
                         "INSERT INTO objecttypes (objectid, typeid) VALUES (:id, :type)"),
                     {{"id", id}, {"type", 1 + n % 4}});
                // Even n gets one person, odd n two. The first is in category 1 and receives SMS,
                // the second is in category 2 and does not.
                const int persons = 1 + n % 2;
                for (int p = 0; p < persons; ++p) {
                    // The shift by 3 gives the second person another name and phone: for n = 1 the
                    // two use k = 1 and k = 4. The remainder in the phone keeps it at seven
                    // digits, so k = 67 gives 2000000 + 16843.
                    const int k = n + p * 3;
                    exec(QStringLiteral("INSERT INTO corresppersons (objectid, phone, name, "
                                        "position, personid, "
                                        "SendSMS, SendMail, category) VALUES (:object, :phone, "
                                        ":name, :position, "
                                        ":personid, :sms, 'No', :category)"),
                         {{"object", id},
                          {"phone", QStringLiteral("+3706%1").arg(2000000 + k * 104729 % 7000000)},
                          {"name", str(firstNames[k % std::size(firstNames)]) + u' ' +
                                       str(lastNames[(k + 1) % std::size(lastNames)])},
                          {"position", p + 1},
                          {"personid", p + 1},
                          {"sms", p == 0 ? QStringLiteral("Yes") : QStringLiteral("No")},
                          {"category", 1 + p}});
                }
                // Seven descriptions for each main row, 1050 in all. The name and reaction stored
                // here are the ones insertEvent later writes for the same code.
                for (const Code& c : codes)
                    exec(QStringLiteral(
                             "INSERT INTO eventsdescription (objectnr, exampleid, name, "
                             "clasificator, "
                             "value, zonenr, window, sound, reaction, relationID, isRestoreEvent) "
                             "VALUES "
                             "(:object, -1, :name, :c, :v, :z, 'Yes', 'Yes', :reaction, -1, 0)"),
                         {{"object", id},
                          {"name", str(c.name)},
                          {"c", str(c.clasificator)},
                          {"v", str(c.value)},
                          {"z", str(c.zone)},
                          {"reaction", c.reaction}});
            }
        }
    }

    // Events an operator may generate by hand: a template for the main subgroups, and the
    // drivers' reaction times of every tenth object, a day range the default.
    exec(QStringLiteral("INSERT INTO generatedeventsexamples (name) VALUES (:name)"),
         {{"name", QStringLiteral("Visits")}});
    const struct {
        const char *c, *v, *z, *name;
    } generated[] = {{"E", "401", "000", "Patrol visit"},
                     {"E", "602", "000", "Manual test"},
                     {"R", "401", "000", "Closed by the patrol"}};
    // exampleid 1 is the "Visits" template, which counts on it being the first row of its table.
    for (const auto& g : generated)
        exec(QStringLiteral("INSERT INTO generatedevents (exampleid, classificator, event, zone, "
                            "name) VALUES (1, :c, :v, :z, :name)"),
             {{"c", str(g.c)}, {"v", str(g.v)}, {"z", str(g.z)}, {"name", str(g.name)}});
    exec(QStringLiteral("UPDATE objects SET generatedeventsexample = 1 WHERE mainsubgroup = 'Yes'"),
         {});
    for (const Row& r : std::as_const(objectRows)) {
        // Taking 0x100 off the object number gives n back, so the main rows of n = 0, 10, ... 140
        // pass, 15 objects.
        if (r.subgroup != 0 || (r.objectid - 0x100) % 10 != 0)
            continue;
        // The night range ends at an earlier hour than it starts because it runs over midnight.
        // Both value lists share the one bound :id.
        exec(QStringLiteral("INSERT INTO driverReactionTimes (objectDbId, rangeName, rangeStart, "
                            "rangeEnd, reactionTime, isDefault) VALUES (:id, 'Day', '07:00:00', "
                            "'21:00:00', 15, 'Yes'), (:id, 'Night', '21:00:00', '07:00:00', 25, "
                            "'No')"),
             {{"id", r.id}});
    }

    // Events: a few new ones, two taken by the operator, and an archive of the last days.
    auto insertEvent = [&](const QString& table, qint64 id, const Row& row, const Code& code,
                           int status, const QDateTime& received, const QVariantMap& extra) {
        // Back from the 1-based reaction number to the array index.
        const Reaction& r = reactions[code.reaction - 1];
        // The keys are the placeholder names in the statement below, and some differ from their
        // columns: "c" fills clasificator and "code" fills eventcode.
        QVariantMap params = {{"id", id},
                              {"objectnr", row.objectid},
                              {"groupnr", row.subgroup},
                              {"c", str(code.clasificator)},
                              {"code", str(code.value)},
                              {"zone", str(code.zone)},
                              {"status", status},
                              {"received", isoTime(received)},
                              {"priority", r.priority},
                              {"reaction", code.reaction},
                              {"reactiontype", r.type},
                              {"eventname", str(code.name)},
                              {"objectdbid", row.id},
                              {"relation", row.relation},
                              {"playsound", QString::fromUtf8(*r.sound ? "Yes" : "No")},
                              {"lockedby", 0}};
        QString columns;
        QString values;
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            // A key that is already a placeholder only replaces the value, as "lockedby" does for
            // taken events. Another key, such as "reactedby", becomes a column of that name with
            // its own placeholder. Keys go into the SQL text as they are, so they have to be real
            // column names, and to replace a value they must match the placeholder's spelling
            // exactly.
            if (params.contains(it.key())) {
                params.insert(it.key(), it.value());
                continue;
            }
            columns += QStringLiteral(", ") + it.key();
            values += QStringLiteral(", :") + it.key();
            params.insert(it.key(), it.value());
        }
        // The object name is read from the objects table by row id, so the objects have to be
        // inserted before any event. The two generated lists have to grow in the same order, since
        // column and value are matched by position.
        exec(QStringLiteral(
                 "INSERT INTO %1 (id, receivernr, linenr, objectnr, groupnr, clasificator, "
                 "eventcode, "
                 "zonenumber, status, receivedtime, priority, selectable, lockedby, receivername, "
                 "linename, "
                 "retranslator, receivedlevel, retranslatorlevel, reactionid, reactiontype, "
                 "eventsource, "
                 "eventname, ObjectName, eventdescid, objectdbid, relationid, playsound, repeated, "
                 "Reminder%2) "
                 "VALUES (:id, 1, 1, :objectnr, :groupnr, :c, :code, :zone, :status, :received, "
                 ":priority, "
                 "0, :lockedby, 'Receiver 1', 'Line 1', 0, 3, 0, :reaction, :reactiontype, 0, "
                 ":eventname, "
                 "(SELECT name FROM objects WHERE Id = :objectdbid), NULL, :objectdbid, :relation, "
                 ":playsound, 'No', 'No'%3)")
                 .arg(table, columns, values),
             params);
    };

    // One counter runs through both tables: the archive takes 1 to 300, the live events 301 to 312
    // and the unknown object's event 313, so no id occurs twice.
    qint64 eventId = 1;
    for (int i = 0; i < 300; ++i) {
        // Picks among all rows, further subgroups included. The row is drawn before the code, and
        // swapping the two draws would give a different archive.
        const Row& row = objectRows[random.bounded(int(objectRows.size()))];
        const Code& code = codes[random.bounded(int(std::size(codes)))];
        // One event every 800 seconds, starting 72 hours before now; the last (i = 299) falls
        // 20000 seconds, about five and a half hours, before now.
        const QDateTime received = now.addSecs(-3600 * 72 + i * 800);
        // The times of one event have to stay in sequence: reacted after 60 seconds, noted after
        // 200 and archived after 300.
        insertEvent(QStringLiteral("nedu_archive.events"), eventId, row, code, 2, received,
                    {{"reactedtime", isoTime(received.addSecs(60))},
                     {"reactedby", accounts[0].userName},
                     {"addedtoarchivetime", isoTime(received.addSecs(300))},
                     {"closedby", accounts[0].userName}});
        // Every seventh event gets a note, 43 in all, with ids from 100000 upwards.
        if (i % 7 == 0)
            exec(QStringLiteral("INSERT INTO nedu_archive.eventsnotes (id, eventid, objectid, "
                                "note, notetime, UserName, "
                                "type) VALUES (:id, :event, :object, :note, :time, :user, 0)"),
                 {{"id", 100000 + i},
                  {"event", eventId},
                  {"object", row.id},
                  {"note", str(notes[i % 4])},
                  {"time", isoTime(received.addSecs(200))},
                  {"user", accounts[0].userName}});
        ++eventId;
    }
    for (int i = 0; i < 12; ++i) {
        // Steps of 17 spread the events over the list; the largest index is 187, below the 207
        // rows, so the twelve rows all differ.
        const Row& row = objectRows[(i * 17) % objectRows.size()];
        const Code& code = codes[i % std::size(codes)];
        const bool taken = i < 2;
        // Received from 600 down to 270 seconds before now. The first two events are the taken
        // ones; their reaction time of 100 seconds before now therefore falls after their receipt.
        insertEvent(QStringLiteral("events"), eventId++, row, code, taken ? 3 : 0,
                    now.addSecs(-600 + i * 30),
                    taken ? QVariantMap{{"lockedby", 2},
                                        {"reactedby", accounts[0].userName},
                                        {"reactedtime", isoTime(now.addSecs(-100))}}
                          : QVariantMap{});
    }
    // An event of an object the station does not know.
    exec(QStringLiteral(
             "INSERT INTO events (id, receivernr, linenr, objectnr, groupnr, clasificator, "
             "eventcode, "
             "zonenumber, status, receivedtime, priority, selectable, lockedby, receivername, "
             "linename, "
             "eventname, objectdbid, relationid, playsound) VALUES (:id, 1, 2, 4095, 0, 'E', "
             "'130', '001', "
             "0, :received, 50, 0, 0, 'Receiver 1', 'Line 2', 'Unknown object', NULL, NULL, 'No')"),
         {{"id", eventId++}, {"received", isoTime(now.addSecs(-30))}});
    // 301 is the first live event, the one made with objectRows[0]. The number is fixed, so
    // changing the 300 archived events above means changing it here.
    exec(QStringLiteral("INSERT INTO eventsnotes (eventid, objectid, note, UserName, type) "
                        "VALUES (301, :object, :note, :user, 0)"),
         {{"object", objectRows[0].id},
          {"note", QStringLiteral("Owner called, checking")},
          {"user", accounts[0].userName}});
    // Runs after the cities are in place, because the patrol cars are tied to city ids 1 to 5.
    insertDemoDrivers(exec);
    return accounts;
}

} // namespace stationdb::rows
