/*
 * Extends the search station with events and notes spread over the live database and its archives,
 * so that date, object, code and note criteria have rows to find and rows to miss. Create fills
 * the base station first, adds two monthly archives and then writes everything through one
 * connection, naming the target database in each statement. An event takes its receiver, line,
 * number and relation from the object row the base class inserted, so the two sets of data stay in
 * step. RemoveDatabase takes an archive away again for tests that need fewer.
 */
#pragma once

#include "SearchFixture.h"

#include "stationdb/Schema.h"

#include <QDir>

// The search fixture's objects and users with events in every database the event report reads.
// Event ids tell the database: 1xx live (nedu), 2xx nedu_archive, 3xx nedu_archive_prev,
// 4xx nedu_archive_202312, 5xx nedu_archive_202401. The report range of most cases is
// 2023-12-01 00:00:00 to 2024-02-29 23:59:59.
//
//  id  object (relation, subgroup)  received             code       reaction  notes
//  101 1 (1, 0) group 1             2024-02-10 08:00     E 130 001  1         driver 7 IMEI
//  356938035643809 (16),
//                                                                              driver action (17)
//  102 2 (1, 1) group 1             2024-02-11 09:00     E 130 002  1         "Savininkas
//  informuotas, ąžuolas" 103 4 (4, 0) group 0 repeated    2024-02-12 10:00     R 401 000  2 104
//  unknown object               2024-02-13 11:00     E 999 000  -         (no description) 105 3
//  (3, 0) group 2             2024-02-14 12:00     E 130 001  1 201 1 (1, 0) 2024-01-05 07:00     E
//  130 001  1         "Klaidingas aliarmas", SMS (21) 202 6 (6, 0) group 1             2024-01-06
//  08:00     E 301 000  2 203 4 (4, 0)                     2024-02-01 09:00     E 130 003  1 call
//  (1) "Skambinta savininkui" 204 1 (1, 0)                     2023-11-30 23:59:59  E 130 001  1
//  (before the range) 301 1 (1, 0)                     2023-12-15 10:00     E 130 001  1 "IMEI
//  861234567890123 vairuotojas" (16) 302 5 (5, 0) group 2             2023-12-16 11:00     E 627
//  001  2 401 4 (4, 0)                     2023-12-20 12:00     E 130 001  1 402 1 (1, 0)
//  2023-12-01 00:00:00  E 130 005  1         (the first moment of the range) 501 1 (1, 0) repeated
//  2024-01-20 13:00     E 130 004  1         "Patikrinta, viskas tvarkoje" 502 6 (6, 0) 2024-01-21
//  14:00     R 401 000  2 503 4 (4, 0)                     2024-01-31 23:59:59  E 130 001  1 (the
//  last moment of January)
class EventReportFixture : public SearchFixture {
public:
    // This hides the base method and does not override it: called through a SearchFixture
    // reference, only the base rows would be made. The monthly databases are created before the
    // inserts below, which address them by name.
    void Create() {
        SearchFixture::Create();
        // The search fixture's own live events lie outside every report range here.
        CreateMonth(QDate(2023, 12, 1));
        CreateMonth(QDate(2024, 1, 1));
        sql::Connection c = Open();
        c.exec(QStringLiteral("UPDATE objects SET MainSubInfo = 'No'"));
        // The ids and IMEI numbers here return in the notes below: driver 7 as extraData of notes
        // 1 and 2, the two IMEI numbers inside the texts of notes 1 and 7.
        c.exec(QStringLiteral("INSERT INTO NavigatorDrivers (id, Name) VALUES (7, 'Petras')"));
        c.exec(QStringLiteral("INSERT INTO TelvanoDrivers (id, imei, name) VALUES (1, "
                              "'356938035643809', 'Jonas'), (2, '861234567890123', 'Ona')"));
        // Only object 1 has descriptions, for zones 001 and 002 of code E 130; events with that
        // code occur at other objects too.
        c.exec(QStringLiteral("INSERT INTO eventsdescription (objectnr, name, clasificator, value, "
                              "zonenr, reaction) VALUES (1, N'Įsilaužimas', 'E', '130', '001', 1), "
                              "(1, 'Atidarymas', 'E', '130', '002', 1)"));
        // A 0 in object or reaction means none and is written as NULL.
        struct Event {
            int id;
            const char* database;
            int object; // objects.Id, 0 = unknown
            const char* received;
            const char *clasificator, *code, *zone;
            int reaction;
            bool repeated;
        };
        // Some times sit on the edges of a range: 204 is one second before December, 402 is its
        // first second and 503 the last second of January. A limit off by one second changes the
        // result. Events 103 and 501 are the repeated ones.
        const Event events[] = {
            {101, "nedu", 1, "2024-02-10 08:00:00", "E", "130", "001", 1, false},
            {102, "nedu", 2, "2024-02-11 09:00:00", "E", "130", "002", 1, false},
            {103, "nedu", 4, "2024-02-12 10:00:00", "R", "401", "000", 2, true},
            {104, "nedu", 0, "2024-02-13 11:00:00", "E", "999", "000", 0, false},
            {105, "nedu", 3, "2024-02-14 12:00:00", "E", "130", "001", 1, false},
            {201, "nedu_archive", 1, "2024-01-05 07:00:00", "E", "130", "001", 1, false},
            {202, "nedu_archive", 6, "2024-01-06 08:00:00", "E", "301", "000", 2, false},
            {203, "nedu_archive", 4, "2024-02-01 09:00:00", "E", "130", "003", 1, false},
            {204, "nedu_archive", 1, "2023-11-30 23:59:59", "E", "130", "001", 1, false},
            {301, "nedu_archive_prev", 1, "2023-12-15 10:00:00", "E", "130", "001", 1, false},
            {302, "nedu_archive_prev", 5, "2023-12-16 11:00:00", "E", "627", "001", 2, false},
            {401, "nedu_archive_202312", 4, "2023-12-20 12:00:00", "E", "130", "001", 1, false},
            {402, "nedu_archive_202312", 1, "2023-12-01 00:00:00", "E", "130", "005", 1, false},
            {501, "nedu_archive_202401", 1, "2024-01-20 13:00:00", "E", "130", "004", 1, true},
            {502, "nedu_archive_202401", 6, "2024-01-21 14:00:00", "R", "401", "000", 2, false},
            {503, "nedu_archive_202401", 4, "2024-01-31 23:59:59", "E", "130", "001", 1, false},
        };
        for (const Event& e : events) {
            // The names are compared as texts; comparing the two char pointers would depend on
            // where the literals are stored.
            const bool live = QLatin1String(e.database) == QLatin1String("nedu");
            // Event 104 asks for object 0, which finds no row. The empty result then selects the
            // stand-alone numbers below.
            const sql::ResultSet object = c.queryFirst(
                QStringLiteral("SELECT receivernr, linenr, objectid, subgroup, relationid, name "
                               "FROM objects WHERE Id = :id"),
                {{QStringLiteral("id"), e.object}});
            // Receivers and lines are numbers in an event; "0_" sent as receiver 5.
            const QString receiver = object.isEmpty()
                                         ? QStringLiteral("77")
                                         : object.value(0, 0).toString().replace(u'_', u'5');
            QVariantMap v{
                {QStringLiteral("id"), e.id},
                {QStringLiteral("rec"), receiver.toInt(nullptr, 16)},
                {QStringLiteral("line"),
                 object.isEmpty() ? 1 : object.value(0, 1).toString().toInt(nullptr, 16)},
                {QStringLiteral("nr"), object.isEmpty() ? 0x999 : object.value(0, 2).toInt()},
                {QStringLiteral("grp"), object.isEmpty() ? 0 : object.value(0, 3).toInt()},
                {QStringLiteral("cls"), QString::fromLatin1(e.clasificator)},
                {QStringLiteral("code"), QString::fromLatin1(e.code)},
                {QStringLiteral("zone"), QString::fromLatin1(e.zone)},
                {QStringLiteral("received"), Time(e.received)},
                {QStringLiteral("name"),
                 e.object ? QVariant(e.reaction == 1 ? QStringLiteral("Įsilaužimas")
                                                     : QStringLiteral("Testas"))
                          : QVariant()},
                {QStringLiteral("objname"), object.isEmpty() ? QVariant() : object.value(0, 5)},
                {QStringLiteral("dbid"), e.object ? QVariant(e.object) : QVariant()},
                {QStringLiteral("rel"), object.isEmpty() ? QVariant() : object.value(0, 4)},
                {QStringLiteral("reaction"), e.reaction ? QVariant(e.reaction) : QVariant()},
                {QStringLiteral("desc"), e.object ? QVariant(1) : QVariant()},
                {QStringLiteral("repeated"),
                 e.repeated ? QStringLiteral("Yes") : QStringLiteral("No")}};
            // Live events go to the connection's own database, archived ones to a database named
            // in front of the table.
            const QString table =
                live ? QStringLiteral("dbo.events")
                     : QString::fromLatin1(e.database) + QStringLiteral(".dbo.events");
            // Archives have two columns more, closedby and addedtoarchivetime, so %2 and %4 must
            // be filled or left empty together. The status is 3 for live and 2 for archived
            // events. One bound time serves as received, reacted and archived time, so a report
            // shows the same moment in all three.
            c.exec(QStringLiteral("INSERT INTO %1 (id, receivernr, linenr, objectnr, groupnr, "
                                  "clasificator, eventcode, zonenumber, status, receivedtime, "
                                  "eventname, ObjectName, objectdbid, relationid, reactionid, "
                                  "eventdescid, reactiontype, repeated, reactedtime, reactedby, "
                                  "retranslator, receivedlevel, retranslatorlevel%2) VALUES (:id, "
                                  ":rec, :line, :nr, :grp, :cls, :code, :zone, %3, :received, "
                                  ":name, :objname, :dbid, :rel, :reaction, :desc, 1, :repeated, "
                                  ":received, 'operator', 0, 10, 0%4)")
                       .arg(table,
                            live ? QString() : QStringLiteral(", closedby, addedtoarchivetime"),
                            live ? QStringLiteral("3") : QStringLiteral("2"),
                            live ? QString() : QStringLiteral(", 'operator', :received")),
                   v);
        }
        // The event number is only meaningful together with the database, since a note is stored
        // beside its event. An extraData of 0 means that the note names no driver.
        struct Note {
            int id;
            const char* database;
            int event;
            const char* note;
            int type;
            int extraData;
            const char* time;
        };
        // Note 1 carries both an IMEI and driver 7, note 7 an IMEI alone, so the two driver
        // criteria give different results. Note 5 is earlier than note 4, so sorting by time
        // differs from sorting by id.
        const Note notes[] = {
            {1, "nedu", 101, "Patrulis atvyko IMEI 356938035643809", 16, 7, "2024-02-10 08:20:00"},
            {2, "nedu", 101, "Vairuotojas priėmė", 17, 7, "2024-02-10 08:05:00"},
            {3, "nedu", 102, "Savininkas informuotas, ąžuolas", 0, 0, "2024-02-11 09:10:00"},
            {4, "nedu_archive", 201, "Klaidingas aliarmas", 0, 0, "2024-01-05 07:10:00"},
            {5, "nedu_archive", 201, "SMS: Aliarmas objekte", 21, 0, "2024-01-05 07:01:00"},
            {6, "nedu_archive", 203, "Skambinta savininkui", 1, 0, "2024-02-01 09:05:00"},
            {7, "nedu_archive_prev", 301, "IMEI 861234567890123 vairuotojas", 16, 0,
             "2023-12-15 10:30:00"},
            {8, "nedu_archive_202401", 501, "Patikrinta, viskas tvarkoje", 0, 0,
             "2024-01-20 13:30:00"},
        };
        // The id is bound once and used for both noteid and id. The live database is named in full
        // here as well, so no branch is needed as it is for events.
        for (const Note& n : notes)
            c.exec(QStringLiteral("INSERT INTO %1.dbo.eventsnotes (noteid, id, eventid, note, "
                                  "notetime, type, extraData) VALUES (:id, :id, :event, :note, "
                                  ":time, :type, :extra)")
                       .arg(QString::fromLatin1(n.database)),
                   {{QStringLiteral("id"), n.id},
                    {QStringLiteral("event"), n.event},
                    {QStringLiteral("note"), QString::fromUtf8(n.note)},
                    {QStringLiteral("time"), Time(n.time)},
                    {QStringLiteral("type"), n.type},
                    {QStringLiteral("extra"), n.extraData}});
    }

    // A monthly archive with the events and notes tables.
    void CreateMonth(const QDate& month) const {
        // A connection of its own is used, and it is gone when the method returns, before Create
        // opens the one for the inserts.
        stationdb::registerExtensions();
        sql::ConnectionSettings settings;
        settings.host = QStringLiteral("file:") + Path();
        // The month becomes part of the name: December 2023 gives nedu_archive_202312, the name
        // the event rows use.
        settings.database = stationdb::databaseName(stationdb::Database::MonthlyArchive, month);
        // Without this the opening would have to find a monthly database that nothing has made
        // yet; the two fixed archives come with the station itself.
        settings.createIfMissing = true;
        sql::Connection c(settings);
        for (const QString& statement :
             stationdb::schemaStatements(stationdb::Database::MonthlyArchive))
            c.nativeQuery(statement);
    }

    // Date-times are stored as the program writes them, through bound values.
    static QDateTime Time(const char* text) {
        // A text in another form gives an invalid date-time and no error, so new rows must keep
        // this pattern with two digits for each part and seconds included.
        return QDateTime::fromString(QString::fromLatin1(text),
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    // Call it before opening a connection, as an open file cannot be removed on every platform. It
    // returns false when there is no such file, which also catches a misspelt name.
    bool RemoveDatabase(const QString& name) const {
        return QFile::remove(QDir(Path()).filePath(name + QStringLiteral(".db")));
    }
};
