#pragma once

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace sql {
class Connection;
}

namespace monitoring_server {

// The server's own session on the embedded station: it checks log-ins against the station's
// users, writes alarms into its events table as a receiver would, and brings reminded events
// back.
class StationLink {
public:
    StationLink();
    ~StationLink();

    // Opens the station folder; False with a message when it is no station.
    bool open(const QString& dir, QString* error);
    bool isOpen() const;
    // True when the station has a user of that name (names compare ignoring case).
    bool userExists(const QString& userName);
    // Writes `count` new alarms of random objects in one transaction, each by one of the
    // object's event descriptions with its reaction; False (with a message) when it could not.
    bool writeAlarms(int count, QRandomGenerator& random, QString* error);
    // The patrol terminals the operators registered (TelvanoDrivers): identifier, name, phone.
    struct Terminal {
        QString imei;
        QString name;
        QString phone;
    };
    QList<Terminal> patrolTerminals();
    // The text of one of the station's custom driver answers; empty when there is none.
    QString customResponse(qint64 id);
    // Stores a position as the coordinates of the event's object; False (with a message) when
    // the event or its object is not there.
    bool setObjectCoordinates(qint64 eventId, double latitude, double longitude, QString* error);
    // An operator's note about an object, written as the server writes it: a finished event of
    // the object of the kind the station names in "objectnoteevent", carrying the note under
    // the operator's name, in one transaction. False (with a message) when the object or the
    // kind is not there.
    bool addObjectNote(qint64 objectId, const QString& note, qint64 userId, QString* error);
    // "file:" + folder: how a client reaches the same station.
    QString databaseHost() const;

    // The time a finished event is to be reminded of, when its row carries a pending reminder
    // (archive first, then the main database, where it waits for the move).
    std::optional<QDateTime> reminderTime(qint64 eventId);
    // Every pending reminder of the archive, as (event id, time).
    QList<std::pair<qint64, QDateTime>> pendingReminders();

    enum class Reminded { Returned, NotArchivedYet, Gone, Failed };
    // Brings the archived event back as a new event (status 0, marked as a reminder) and marks
    // the archive row's reminder as served, in one transaction. `now` is the new event's
    // received time. NotArchivedYet: the row still waits in the main database for its move.
    Reminded returnReminder(qint64 eventId, const QDateTime& now, qint64* newId, QString* error);

private:
    // One event description of an object: what an alarm of it is written with.
    struct AlarmSource {
        qint64 objectId;
        qint64 objectNumber;
        int subgroup;
        int receiver;
        int line;
        QVariant relation;
        QString objectName;
        qint64 descriptionId;
        QString clasificator;
        QString code;
        QString zone;
        QString name;
        qint64 reactionId;
        int reactionType;
        int priority;
    };
    void loadAlarmSources();
    void writeAlarm(QRandomGenerator& random);
    std::optional<QString> overrideSound();

    std::unique_ptr<sql::Connection> m_connection;
    // The alarms' own session: its transactions lock only the database they write (see open()).
    std::unique_ptr<sql::Connection> m_alarms;
    QString m_dir;
    QList<AlarmSource> m_sources;
    QList<int> m_retranslators;
};

} // namespace monitoring_server
