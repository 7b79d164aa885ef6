/*
 * Runs the server's SQL work on an embedded station through two connections to the same folder:
 * one for lookups, notes, coordinates and reminders, the other for alarm inserts alone. open() has
 * to succeed first, because it creates both connections and loads the sources and retranslator
 * numbers that writeAlarms() later draws from at random. Writes go inside a Transaction, which
 * rolls back when a return or an exception leaves the scope before commit(). Most methods turn a
 * database error into a false, empty or Failed result, while patrolTerminals() and
 * pendingReminders() let it through to the caller.
 */
#include "StationLink.h"

#include "Station.h"
#include "sql/Connection.h"

#include <QDir>

namespace monitoring_server {

namespace {

// The columns a reminded event takes over from its archived row unchanged.
const QStringList& remindedColumns() {
    // returnReminder() uses this list as its SELECT list, as the column list of its INSERT and,
    // with a colon in front, as the placeholder names. A column added here must therefore exist in
    // both events tables and must not be one that the INSERT sets itself, such as status, or it
    // would be named twice.
    static const QStringList columns{
        QStringLiteral("receivernr"),        QStringLiteral("linenr"),
        QStringLiteral("objectnr"),          QStringLiteral("groupnr"),
        QStringLiteral("clasificator"),      QStringLiteral("eventcode"),
        QStringLiteral("zonenumber"),        QStringLiteral("priority"),
        QStringLiteral("receivername"),      QStringLiteral("linename"),
        QStringLiteral("retranslator"),      QStringLiteral("receivedlevel"),
        QStringLiteral("retranslatorlevel"), QStringLiteral("reactionid"),
        QStringLiteral("reactiontype"),      QStringLiteral("eventsource"),
        QStringLiteral("eventname"),         QStringLiteral("ObjectName"),
        QStringLiteral("eventdescid"),       QStringLiteral("objectdbid"),
        QStringLiteral("relationid"),        QStringLiteral("playsound"),
        QStringLiteral("repeated"),          QStringLiteral("RemindFromTime"),
        QStringLiteral("RemindAtTime")};
    return columns;
}

// A write transaction on the server's session; rolled back unless committed.
class Transaction {
public:
    // If BEGIN TRANSACTION throws, the object was never built and its destructor does not run, so
    // nothing is rolled back that did not start.
    explicit Transaction(sql::Connection& c) : m_c(c) {
        m_c.exec(QStringLiteral("BEGIN TRANSACTION"));
    }
    ~Transaction() {
        if (m_open) {
            try {
                // The count is asked first because a ROLLBACK with no transaction behind it is an
                // error. The catch is needed as well: destructors are noexcept by default, so an
                // exception leaving this one would end the program.
                if (m_c.transactionCount() > 0)
                    m_c.exec(QStringLiteral("ROLLBACK TRANSACTION"));
            } catch (const std::exception&) {
                // The session ended the transaction itself.
            }
        }
    }
    void commit() {
        // The flag falls only after COMMIT has succeeded. When exec() throws, m_open stays true
        // and the destructor still tries to roll back.
        m_c.exec(QStringLiteral("COMMIT TRANSACTION"));
        m_open = false;
    }

private:
    // Held by reference, so the connection must outlive the guard.
    sql::Connection& m_c;
    bool m_open = true;
};

QString message(const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete
// sql::Connection to delete it, and the header only declares that class.
StationLink::StationLink() = default;
StationLink::~StationLink() = default;

// Looks at the main connection only. That is enough for the alarms too, since open() leaves either
// both connections in place or neither.
bool StationLink::isOpen() const {
    return m_connection && m_connection->isOpen();
}

// The folder is filled in by open(), so the result is of use only once open() has returned true.
QString StationLink::databaseHost() const {
    return QString::fromLatin1(sql::ConnectionSettings::embeddedPrefix) + m_dir;
}

bool StationLink::open(const QString& dir, QString* error) {
    try {
        stationdb::registerExtensions();
        sql::ConnectionSettings settings;
        // databaseHost() builds the same string from m_dir, so the two must change together.
        settings.host = QString::fromLatin1(sql::ConnectionSettings::embeddedPrefix) + dir;
        settings.name = QStringLiteral("MonitoringServer");
        m_connection = std::make_unique<sql::Connection>(settings);
        // The server's transactions take the write lock at their start, so a read followed by
        // a write never fails on a lock another client took in between.
        m_connection->exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"));
        // Alarms only insert into the main database. A serializable transaction locks every
        // attached file up front, and its commit then goes through a super-journal, syncing the
        // disk several times while the desks' list reads wait; an alarm transaction of the
        // default isolation locks the main file at its first insert and commits that file alone.
        settings.name = QStringLiteral("MonitoringServerAlarms");
        m_alarms = std::make_unique<sql::Connection>(settings);
        m_dir = dir;
        // Comes last because it queries through m_connection. If it throws, the catch below drops
        // both connections, so a station without the expected tables does not count as open.
        loadAlarmSources();
        return true;
    } catch (const std::exception& e) {
        m_alarms.reset();
        m_connection.reset();
        if (error)
            *error = QStringLiteral("station %1: %2").arg(dir, message(e));
        return false;
    }
}

// Alarms come from the objects' own event descriptions that show in the window and sound, with
// their reactions, as the receiver's signals would be described; retranslators from the
// station's dictionary.
void StationLink::loadAlarmSources() {
    // A row is one event description, not one object: an object with three matching descriptions
    // gives three sources and is drawn three times as often as an object with one. The joins leave
    // out descriptions whose object or reaction row is missing.
    const sql::ResultSet rs = m_connection->queryFirst(QStringLiteral(
        "SELECT o.Id, o.objectid, o.subgroup, o.receivernr, o.linenr, o.relationid, o.name, "
        "d.Id AS descid, d.clasificator, d.value, d.zonenr, d.name AS descname, r.id AS "
        "reactionid, r.type, r.priority FROM eventsdescription d JOIN objects o ON o.Id = "
        "d.objectnr JOIN reactions r ON r.id = d.reaction WHERE d.objectnr > 0 AND d.window = "
        "'Yes' AND d.sound = 'Yes' AND ISNULL(r.sound, '') <> '' ORDER BY d.Id"));
    // open() may be called again for another folder; without clearing, the former station's
    // sources would stay in the draw.
    m_sources.clear();
    for (const sql::ResultSet::Row row : rs.rows()) {
        // The object's receiver and line are texts that may hold wildcards: 1 stands in then.
        const int receiver = row.value(3).toString().toInt();
        // toInt() gives 0 for text that is not a decimal number, so "3" stays 3 while a text such
        // as "*" becomes 0 and is then replaced by 1 below.
        const int line = row.value(4).toString().toInt();
        // The values fill AlarmSource by position. The SELECT columns, this list and the fields of
        // the struct must keep the same order, and a change to one needs the same change in the
        // others.
        m_sources << AlarmSource{row.value(0).toLongLong(),
                                 row.value(1).toLongLong(),
                                 row.value(2).toInt(),
                                 receiver > 0 ? receiver : 1,
                                 line > 0 ? line : 1,
                                 row.value(5),
                                 row.value(6).toString(),
                                 row.value(7).toLongLong(),
                                 row.value(8).toString().trimmed(),
                                 row.value(9).toString().trimmed(),
                                 row.value(10).toString().trimmed(),
                                 row.value(11).toString(),
                                 row.value(12).toLongLong(),
                                 row.value(13).toInt(),
                                 row.value(14).toInt()};
    }
    // This list may stay empty without stopping alarms: writeAlarm() then writes 0 for the
    // retranslator and its level. The query takes numbers above 0 only, so 0 never names a listed
    // retranslator.
    m_retranslators.clear();
    const sql::ResultSet rt = m_connection->queryFirst(
        QStringLiteral("SELECT nr FROM retranslators WHERE nr > 0 ORDER BY nr"));
    for (const sql::ResultSet::Row row : rt.rows())
        m_retranslators << row.value(0).toInt();
}

// A closed station and a failed query both count as "no such user", so the caller cannot tell them
// from an unknown name. COUNT(*) gives one row even when nothing matches, so value(0, 0) can be
// read without a check.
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

QList<StationLink::Terminal> StationLink::patrolTerminals() {
    QList<Terminal> terminals;
    if (!isOpen())
        return terminals;
    // There is no try here, so a failing query reaches the caller as an exception. ISNULL turns a
    // missing imei into an empty one, and the comparison then leaves out both kinds.
    const sql::ResultSet rs = m_connection->queryFirst(QStringLiteral(
        "SELECT imei, name, phone FROM TelvanoDrivers WHERE ISNULL(imei, '') <> '' ORDER BY id"));
    for (const sql::ResultSet::Row row : rs.rows())
        terminals << Terminal{row.value(0).toString().trimmed(), row.value(1).toString(),
                              row.value(2).toString()};
    return terminals;
}

// A closed station, an unknown id and a failed query all give an empty string.
QString StationLink::customResponse(qint64 id) {
    if (!isOpen())
        return QString();
    try {
        const sql::ResultSet rs = m_connection->queryFirst(
            QStringLiteral("SELECT response FROM TelvanoCustomResponses WHERE id = :id"),
            sql::Params{{"id", id}});
        return rs.isEmpty() ? QString() : rs.value(0, 0).toString();
    } catch (const std::exception&) {
        return QString();
    }
}

bool StationLink::setObjectCoordinates(qint64 eventId, double latitude, double longitude,
                                       QString* error) {
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("no station");
        return false;
    }
    try {
        Transaction transaction(*m_connection);
        // The subquery leads from the event to its object. For an unknown event it yields NULL,
        // which equals no Id, so the UPDATE changes no row instead of failing.
        const qint64 changed = m_connection->exec(
            QStringLiteral("UPDATE objects SET latitude = :lat, longitude = :lon WHERE Id = "
                           "(SELECT objectdbid FROM events WHERE id = :id)"),
            sql::Params{{"lat", latitude}, {"lon", longitude}, {"id", eventId}});
        transaction.commit();
        // Zero changed rows raise no exception. The transaction has been committed with nothing in
        // it, and the caller learns of the miss through false and the message.
        if (changed <= 0 && error)
            *error = QStringLiteral("event %1 has no object").arg(eventId);
        return changed > 0;
    } catch (const std::exception& e) {
        if (error)
            *error = message(e);
        return false;
    }
}

bool StationLink::addObjectNote(qint64 objectId, const QString& note, qint64 userId,
                                QString* error) {
    // Sets the message and returns false in one step. Used inside the try block, the return also
    // destroys the Transaction, which rolls back what was begun.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isOpen())
        return fail(QStringLiteral("no station"));
    try {
        Transaction transaction(*m_connection);
        // The three values become the new event's clasificator, eventcode and zonenumber. Only
        // val1 is required; an empty code or zone is written as it stands.
        const sql::ResultSet kind = m_connection->queryFirst(QStringLiteral(
            "SELECT val1, val2, val3 FROM variables WHERE title = 'objectnoteevent' AND "
            "ISNULL(login, '') = ''"));
        if (kind.isEmpty() || kind.value(0, 0).toString().trimmed().isEmpty())
            return fail(QStringLiteral("the station names no object-note event"));
        // Read within the same transaction as the inserts, so no other client can change or delete
        // the object between this check and the write.
        const sql::ResultSet object = m_connection->queryFirst(
            QStringLiteral("SELECT receivernr, linenr, objectid, subgroup, relationid, name FROM "
                           "objects WHERE Id = :id"),
            {{"id", objectId}});
        if (object.isEmpty())
            return fail(QStringLiteral("object %1 is not there").arg(objectId));
        // An unknown user does not stop the note: the name is then bound as a null QVariant.
        const sql::ResultSet user = m_connection->queryFirst(
            QStringLiteral("SELECT username FROM users WHERE id = :id"), {{"id", userId}});
        // The event is written as already dealt with: status 2 and a reactedtime, where
        // writeAlarm() starts with status 0 and sets no such time. Remind = 'No' keeps it out of
        // the reminder queries.
        m_connection->exec(
            QStringLiteral(
                "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, "
                "eventcode, zonenumber, status, receivedtime, reactedtime, priority, selectable, "
                "lockedby, eventname, ObjectName, objectdbid, relationid, playsound, repeated, "
                "Reminder, Remind) VALUES (:receiver, :line, :objectnr, :groupnr, :c, :code, "
                ":zone, 2, GETDATE(), GETDATE(), 0, 0, 0, 'Object note', :objectname, :objectdbid, "
                ":relation, 'No', 'No', 'No', 'No')"),
            sql::Params{{"receiver", object.value(0, 0).toString().toInt(nullptr, 16)},
                        {"line", object.value(0, 1).toString().toInt(nullptr, 16)},
                        {"objectnr", object.value(0, 2)},
                        {"groupnr", object.value(0, 3)},
                        {"c", kind.value(0, 0).toString().trimmed()},
                        {"code", kind.value(0, 1).toString().trimmed()},
                        {"zone", kind.value(0, 2).toString().trimmed()},
                        {"objectname", object.value(0, 5)},
                        {"objectdbid", objectId},
                        {"relation", object.value(0, 4)}});
        // SCOPE_IDENTITY() reports the identity value this session inserted last. It must be asked
        // on the same connection and before the next INSERT, or the note would be tied to a wrong
        // id.
        const qint64 eventId =
            m_connection->queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() AS id"))
                .value(0, 0)
                .toLongLong();
        // left(256) cuts a longer note to its first 256 UTF-16 units without telling the caller.
        m_connection->exec(
            QStringLiteral("INSERT INTO eventsnotes (eventid, objectid, note, UserName, type) "
                           "VALUES (:event, :object, :note, :user, 0)"),
            sql::Params{{"event", eventId},
                        {"object", objectId},
                        {"note", note.left(256)},
                        {"user", user.isEmpty() ? QVariant() : user.value(0, 0)}});
        // Event and note become permanent together. Had the second INSERT failed, the event would
        // be rolled back too, so no note event is left without its text.
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        return fail(message(e));
    }
}

// Needs a non-empty m_sources and a transaction begun on m_alarms; writeAlarms() provides both.
// bounded(n) gives 0 to n - 1, so five sources give an index from 0 to 4.
void StationLink::writeAlarm(QRandomGenerator& random) {
    const AlarmSource& s = m_sources[random.bounded(int(m_sources.size()))];
    const int retranslator = m_retranslators.isEmpty()
                                 ? 0
                                 : m_retranslators[random.bounded(int(m_retranslators.size()))];
    m_alarms->exec(
        QStringLiteral(
            "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, eventcode, "
            "zonenumber, status, receivedtime, priority, selectable, lockedby, receivername, "
            "linename, retranslator, receivedlevel, retranslatorlevel, reactionid, reactiontype, "
            "eventsource, eventname, ObjectName, eventdescid, objectdbid, relationid, playsound, "
            "repeated, Reminder, Remind) VALUES (:receiver, :line, :objectnr, :groupnr, :c, "
            ":code, :zone, 0, GETDATE(), :priority, 0, 0, :receivername, :linename, "
            ":retranslator, :level, :retranslatorlevel, :reaction, :reactiontype, 0, :eventname, "
            ":objectname, :descid, :objectdbid, :relation, 'Yes', 'No', 'No', 'No')"),
        sql::Params{{"receiver", s.receiver},
                    {"line", s.line},
                    {"objectnr", s.objectNumber},
                    {"groupnr", s.subgroup},
                    {"c", s.clasificator},
                    {"code", s.code},
                    {"zone", s.zone},
                    {"priority", s.priority},
                    {"receivername", QStringLiteral("Receiver %1").arg(s.receiver)},
                    {"linename", QStringLiteral("Line %1").arg(s.line)},
                    {"retranslator", retranslator},
                    {"level", random.bounded(1, 16)},
                    {"retranslatorlevel", retranslator > 0 ? random.bounded(1, 16) : 0},
                    {"reaction", s.reactionId},
                    {"reactiontype", s.reactionType},
                    {"eventname", s.name},
                    {"objectname", s.objectName},
                    {"descid", s.descriptionId},
                    {"objectdbid", s.objectId},
                    {"relation", s.relation}});
}

bool StationLink::writeAlarms(int count, QRandomGenerator& random, QString* error) {
    // An open station can still have no usable description. writeAlarm() could not pick from an
    // empty list, so that case is turned away before a transaction starts.
    if (!isOpen() || m_sources.isEmpty()) {
        if (error)
            *error = QStringLiteral("the station has no object with an event description that "
                                    "shows and sounds, so no alarm can be written");
        return false;
    }
    try {
        // The batch stands or falls as a whole: if the seventh of ten inserts throws, the first
        // six are rolled back. A count of 0 or less commits nothing and still returns true.
        Transaction transaction(*m_alarms);
        for (int i = 0; i < count; ++i)
            writeAlarm(random);
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = message(e);
        return false;
    }
}

std::optional<QDateTime> StationLink::reminderTime(qint64 eventId) {
    if (!isOpen())
        return std::nullopt;
    try {
        // A table name cannot be a bound parameter, so arg() puts it into the text, while the id
        // is bound. A reminder already returned has Remind = 'No' in the archive and is no longer
        // found there.
        for (const char* table : {"nedu_archive.dbo.events", "nedu.dbo.events"}) {
            const sql::ResultSet rs = m_connection->queryFirst(
                QStringLiteral("SELECT RemindAtTime FROM %1 WHERE id = :id AND Remind = 'Yes' "
                               "AND RemindAtTime IS NOT NULL")
                    .arg(QLatin1String(table)),
                {{"id", eventId}});
            if (!rs.isEmpty())
                return sql::ResultSet::toDateTime(rs.value(0, 0));
        }
    } catch (const std::exception&) {
    }
    // Also reached after an exception, so a failed query looks the same as an event without a
    // reminder.
    return std::nullopt;
}

QList<std::pair<qint64, QDateTime>> StationLink::pendingReminders() {
    QList<std::pair<qint64, QDateTime>> pending;
    if (!isOpen())
        return pending;
    // Sorted by due time, so overdue reminders come first and then the next one due. Events still
    // waiting in the main database appear only after their move to the archive. A query error is
    // passed on to the caller.
    const sql::ResultSet rs = m_connection->queryFirst(
        QStringLiteral("SELECT id, RemindAtTime FROM nedu_archive.dbo.events WHERE Remind = 'Yes' "
                       "AND RemindAtTime IS NOT NULL ORDER BY RemindAtTime"));
    for (const sql::ResultSet::Row row : rs.rows())
        pending.append({row.value(0).toLongLong(), sql::ResultSet::toDateTime(row.value(1))});
    return pending;
}

// The sound of the reaction every reminded event is shown with, when the station sets one
// (empty when that reaction has none); nothing when the station sets none.
std::optional<QString> StationLink::overrideSound() {
    // Neither checks for an open station nor catches errors: returnReminder() calls it within its
    // own try and transaction, so an exception here fails the whole return and rolls it back.
    const sql::ResultSet rs = m_connection->queryFirst(
        QStringLiteral("SELECT val1 FROM variables WHERE title = 'reminderReactionOverride' AND "
                       "(login IS NULL OR login = '') AND text = 'Yes'"));
    // Only toLongLong() can set this to true. It stays false when there is no row and when val1 is
    // not a number, and both mean that no override applies.
    bool ok = false;
    const qint64 reaction = rs.isEmpty() ? 0 : rs.value(0, 0).toString().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const sql::ResultSet sound = m_connection->queryFirst(
        QStringLiteral("SELECT ISNULL(sound, '') AS sound FROM reactions WHERE id = :id"),
        {{"id", reaction}});
    // A reaction id without a row counts as no override, and the event keeps its archived
    // playsound. A row with an empty sound is different: it returns an empty string, which makes
    // the caller write 'No'.
    if (sound.isEmpty())
        return std::nullopt;
    return sound.value(0, 0).toString().trimmed();
}

StationLink::Reminded StationLink::returnReminder(qint64 eventId, const QDateTime& now,
                                                  qint64* newId, QString* error) {
    if (!isOpen())
        return Reminded::Gone;
    try {
        // Reading, inserting and marking belong together. Without the transaction, a failure after
        // the INSERT would leave the archive row pending, and the same reminder would come back a
        // second time.
        Transaction transaction(*m_connection);
        const QStringList& columns = remindedColumns();
        const sql::ResultSet rs = m_connection->queryFirst(
            QStringLiteral("SELECT %1 FROM nedu_archive.dbo.events WHERE id = :id AND Remind = "
                           "'Yes'")
                .arg(columns.join(QStringLiteral(", "))),
            {{"id", eventId}});
        if (rs.isEmpty()) {
            // Tells an event whose move is still to come from one with no pending reminder at all,
            // such as one already returned. Either return rolls back a transaction that has only
            // read.
            const sql::ResultSet waiting = m_connection->queryFirst(
                QStringLiteral("SELECT COUNT(*) FROM events WHERE id = :id AND Remind = 'Yes'"),
                {{"id", eventId}});
            return waiting.value(0, 0).toInt() > 0 ? Reminded::NotArchivedYet : Reminded::Gone;
        }
        sql::Params params;
        // Result column i belongs to columns[i] because the SELECT was built from the same list.
        // Each value is stored under its column's name, which later serves as its placeholder.
        for (int i = 0; i < columns.size(); ++i)
            params.insert(columns[i], rs.value(0, i));
        params.insert(QStringLiteral("received"), now);

        // The card offers the previous delay again: whole hours and the minutes beyond them.
        const QDateTime from = sql::ResultSet::toDateTime(params.value("RemindFromTime"));
        const QDateTime at = sql::ResultSet::toDateTime(params.value("RemindAtTime"));
        QVariant hours, minutes;
        // When a time is missing or the two are not in order, hours and minutes stay null and no
        // delay is stored, rather than a zero or negative one.
        if (from.isValid() && at.isValid() && from < at) {
            // Adding 30 seconds rounds to the nearest minute. A delay of 1 h 30 min 40 s is 5440
            // s; 5470 / 60 gives 91, stored as 1 hour and 31 minutes.
            const qint64 delay = (from.secsTo(at) + 30) / 60;
            hours = delay / 60;
            minutes = delay % 60;
        }
        params.insert(QStringLiteral("hours"), hours);
        params.insert(QStringLiteral("minutes"), minutes);
        // A station-wide reminder reaction decides whether the reminder sounds; its colours
        // and priority the lists take themselves.
        if (const std::optional<QString> sound = overrideSound())
            params.insert(QStringLiteral("playsound"),
                          sound->isEmpty() ? QStringLiteral("No") : QStringLiteral("Yes"));
        QStringList values;
        for (const QString& c : columns)
            values << u':' + c;
        // Reminder = 'Yes' marks the row as brought back, while Remind = 'No' says that it has no
        // reminder of its own pending. The copied RemindAtTime does no harm, since the queries
        // here ask for Remind = 'Yes' too.
        m_connection->exec(
            QStringLiteral("INSERT INTO events (%1, status, receivedtime, selectable, lockedby, "
                           "Reminder, Remind, RemindInHours, RemindInMinutes, action, "
                           "wasDriverAcquired) VALUES (%2, 0, :received, 0, 0, 'Yes', 'No', "
                           ":hours, :minutes, NULL, 0)")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
            params);
        const qint64 id = m_connection->queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() AS id"))
                              .value(0, 0)
                              .toLongLong();
        // Takes the archived row out of pendingReminders() and makes a second call for the same
        // event find nothing to return.
        m_connection->exec(QStringLiteral("UPDATE nedu_archive.dbo.events SET Remind = 'No' "
                                          "WHERE id = :id"),
                           {{"id", eventId}});
        transaction.commit();
        // Filled in after the commit, so the caller is not given the id of an event that was
        // rolled back.
        if (newId)
            *newId = id;
        return Reminded::Returned;
    } catch (const std::exception& e) {
        if (error)
            *error = message(e);
        return Reminded::Failed;
    }
}

} // namespace monitoring_server
