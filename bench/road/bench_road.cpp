// Times the archive move of one taken event with five notes through the desk (T-SQL
// translated, serializable transaction, checks) against the bare SQLite statements doing the
// same move on the same kind of station.
#include "EventStatus.h"
#include "Station.h"

#include "sql/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Compares two ways of archiving an event, each on a newly created station in its own temporary
// directory. Every round adds an event with notes to the desk's station and times
// TEventStatusChanger moving it, then adds one to the bare station and times plain statements in a
// single transaction. Adding the events stays outside both clocks, and the two sums are averaged
// over the rounds. The column lists here fill both the target list and the SELECT of a copying
// INSERT, which keeps values and columns in the same order.
const char* const columns =
    "id, receivernr, linenr, objectnr, clasificator, eventcode, groupnr, zonenumber, receivedtime, "
    "priority, reactedtime, receivername, linename, retranslator, receivedlevel, "
    "retranslatorlevel, "
    "reactiontype, eventsource, eventname, reactionid, repeated, playsound, Reminder, "
    "RemindInMinutes, RemindInHours, RemindFromTime, Remind, RemindAtTime, ObjectName, "
    "eventdescid, "
    "objectdbid, relationid, reactedby, action, wasDriverAcquired";
// The id columns are copied as they are, so an archived note's eventid still matches its archived
// event.
const char* const noteColumns =
    "id, eventid, objectid, note, notetime, UserName, type, ref, extraData";

// Creates a station without demo data in dir and opens it. The station lives in that directory, so
// dir must outlive the returned connection.
sql::Connection openStation(QTemporaryDir& dir) {
    stationdb::CreateOptions options;
    options.demo = false;
    options.adminPassword = QStringLiteral("bench-only");
    stationdb::createStation(dir.path(), options);
    stationdb::registerExtensions();
    sql::ConnectionSettings settings;
    settings.host = QStringLiteral("file:") + dir.path();
    settings.name = QStringLiteral("bench");
    return sql::Connection(settings);
}

// Adds one event and its five notes and returns the event's id. Its lockedby of 2 is the same user
// that StatusDesk reports as UserId.
qint64 addTakenEvent(sql::Connection& c) {
    c.nativeQuery(QStringLiteral(
        "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, eventcode, "
        "zonenumber, status, receivedtime, priority, lockedby, reactedby, eventname) VALUES (1, 1, "
        "77, 0, 'E', '130', '001', 3, '2026-01-01 10:00:00.000', 5, 2, 'operator', 'Bench')"));
    // Read before the notes go in, because each further insert on this connection changes
    // last_insert_rowid().
    const qint64 id = c.nativeQuery(QStringLiteral("SELECT last_insert_rowid()"))
                          .value(0)
                          .row(0).toList()
                          .value(0)
                          .toLongLong();
    for (int i = 0; i < 5; ++i)
        c.nativeQuery(QStringLiteral("INSERT INTO eventsnotes (eventid, note, notetime, UserName) "
                                     "VALUES (:id, 'note', '2026-01-01 10:01:00.000', 'operator')"),
                      {{QStringLiteral("id"), id}});
    return id;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number; the lower bound of 1 keeps the averages at the
    // end from dividing by zero.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

    // Declared before the connections, so they are destroyed after them and the directories are
    // removed last.
    QTemporaryDir deskDir, bareDir;
    sql::Connection desk = openStation(deskDir);
    sql::Connection bare = openStation(bareDir);
    // Operator 2's status engine on the desk's station; it sends and reports nowhere.
    struct StatusDesk : IEventStatusDesk {
        sql::Connection* Db = nullptr;
        sql::Connection* Connection() override { return Db; }
        bool Send(const QString&) override { return true; }
        QString UserId() const override { return QStringLiteral("2"); }
        QString UserName() const override { return QStringLiteral("operator"); }
        bool LockSingleEvent() const override { return false; }
        QList<qint64> KeptLocks() const override { return {}; }
        void Report(const QString&, const QString&) override {}
    } side;
    side.Db = &desk;
    TEventStatusChanger changer(&side);

    qint64 deskNs = 0, bareNs = 0;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        const qint64 id = addTakenEvent(desk);
        t.start();
        if (changer.SetEventStatus(QString::number(id), 2, 0) != TStatusResult::Ok) {
            std::fprintf(stderr, "desk move failed: %s\n", qPrintable(changer.LastError));
            return 1;
        }
        deskNs += t.nsecsElapsed();

        const qint64 bid = addTakenEvent(bare);
        const sql::Params key = {{QStringLiteral("id"), bid}};
        t.start();
        // Takes the write lock at once instead of at the first write. One transaction also means
        // one commit for all four statements, where each would otherwise commit by itself.
        bare.nativeQuery(QStringLiteral("BEGIN IMMEDIATE"));
        // arg() puts the column list in for both %1 marks and leaves strftime's %Y, %m and the
        // like alone, since its marks are a percent sign with digits.
        bare.nativeQuery(QStringLiteral("INSERT INTO nedu_archive.events (%1, status, selectable, "
                                        "addedtoarchivetime, closedby) SELECT %1, 2, 1, "
                                        "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), "
                                        "'operator' FROM events WHERE id = :id")
                             .arg(QLatin1String(columns)),
                         key);
        bare.nativeQuery(QStringLiteral("INSERT INTO nedu_archive.eventsnotes (%1) SELECT %1 FROM "
                                        "eventsnotes WHERE eventid = :id")
                             .arg(QLatin1String(noteColumns)),
                         key);
        // The originals go only after both copies, which select from these very rows.
        bare.nativeQuery(QStringLiteral("DELETE FROM events WHERE id = :id"), key);
        bare.nativeQuery(QStringLiteral("DELETE FROM eventsnotes WHERE eventid = :id"), key);
        bare.nativeQuery(QStringLiteral("COMMIT"));
        bareNs += t.nsecsElapsed();
    }
    std::printf("archive move of one event with five notes, %d runs\n", runs);
    // Nanoseconds become microseconds, then an average: 50,000,000 ns over 200 runs print as 250.0
    // us.
    std::printf("  desk (SetEventStatus 2): %8.1f us per move\n", deskNs / 1000.0 / runs);
    std::printf("  bare SQLite statements:  %8.1f us per move\n", bareNs / 1000.0 / runs);
    return 0;
}
