// The archives: nedu_archive, nedu_archive_prev and the monthly nedu_archive_YYYYMM.
// The station's table definitions in SQLite. Texts compare
// case-insensitively through ORVEX_CI, date-times are ISO texts "yyyy-MM-dd HH:mm:ss.zzz",
// "Yes"/"No" flags stay texts, identities are AUTOINCREMENT keys.
#include "Schema.h"

namespace stationdb::ddl {

// Two kinds of key are used here. An event's id comes from the caller, while eventsnotes numbers
// its own noteid and keeps id as an ordinary column: a note inserted with its id retains it, and
// one without gets its noteid, so noteid 12 with no id ends up with id 12. The receivedtime index
// serves the newest-first half of the history query that reads the archive. That query names its
// columns one by one and must find each of them here; closedby is not among them.
const char* const archiveEvents = R"sql(
-- The archive keeps the ids of the rows moved out of the main database, so its
-- keys are plain (no identity) and accept explicit values.
CREATE TABLE events (
    id INTEGER PRIMARY KEY,
    receivernr INTEGER,
    linenr INTEGER,
    objectnr INTEGER,
    groupnr INTEGER,
    clasificator CHAR(1) COLLATE ORVEX_CI,
    eventcode CHAR(3) COLLATE ORVEX_CI,
    zonenumber CHAR(3) COLLATE ORVEX_CI,
    status INTEGER NOT NULL DEFAULT 2,
    receivedtime DATETIME,
    priority INTEGER DEFAULT 0,
    selectable INTEGER DEFAULT 0,
    reactedtime DATETIME,
    reactedby VARCHAR(31) COLLATE ORVEX_CI,
    lockedby INTEGER NOT NULL DEFAULT 0,
    receivername VARCHAR(31) COLLATE ORVEX_CI,
    linename VARCHAR(31) COLLATE ORVEX_CI,
    retranslator INTEGER,
    receivedlevel INTEGER,
    retranslatorlevel INTEGER,
    reactionid INTEGER,
    reactiontype INTEGER,
    eventsource INTEGER,
    eventname VARCHAR(101) COLLATE ORVEX_CI,
    ObjectName VARCHAR(101) COLLATE ORVEX_CI,
    eventdescid INTEGER,
    objectdbid INTEGER,
    relationid INTEGER,
    playsound CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    repeated CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    Reminder CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    RemindInMinutes INTEGER,
    RemindInHours INTEGER,
    RemindFromTime DATETIME,
    Remind CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    RemindAtTime DATETIME,
    action INTEGER,
    wasDriverAcquired INTEGER DEFAULT 0,
    addedtoarchivetime DATETIME,
    closedby VARCHAR(31) COLLATE ORVEX_CI
);
CREATE INDEX ix_events_receivedtime ON events (receivedtime);
CREATE INDEX ix_events_addedtoarchivetime ON events (addedtoarchivetime);
CREATE INDEX ix_events_objectdbid ON events (objectdbid, receivedtime);
CREATE INDEX ix_events_objectnr ON events (objectnr, receivernr, linenr, groupnr);
CREATE INDEX ix_events_relationid ON events (relationid);

-- A moved id that is already archived fails with the key's name in the message,
-- which the client looks for to ask the server to repair the ids.
CREATE TRIGGER events_duplicate_id BEFORE INSERT ON events
WHEN EXISTS (SELECT 1 FROM events WHERE id = NEW.id)
BEGIN
    SELECT RAISE(ABORT, 'Violation of PRIMARY KEY constraint ''PK__events''. Cannot insert duplicate key in object ''dbo.events''.');
END;

CREATE TABLE eventsnotes (
    noteid INTEGER PRIMARY KEY AUTOINCREMENT,
    id INTEGER,
    eventid INTEGER,
    objectid INTEGER,
    note VARCHAR(256) COLLATE ORVEX_CI,
    notetime DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')),
    UserName VARCHAR(31) COLLATE ORVEX_CI,
    type INTEGER DEFAULT 0,
    ref INTEGER,
    extraData INTEGER
);
CREATE INDEX ix_eventsnotes_eventid ON eventsnotes (eventid);
CREATE INDEX ix_eventsnotes_objectid ON eventsnotes (objectid, notetime);
CREATE TRIGGER eventsnotes_default_id AFTER INSERT ON eventsnotes
WHEN NEW.id IS NULL
BEGIN
    UPDATE eventsnotes SET id = NEW.noteid WHERE noteid = NEW.noteid;
END;
)sql";

// Position records, one table by driver and one by object. Each index starts with the owner and
// ends with the time, so one owner's positions over a period can be read in time order without
// sorting. This works because ISO texts of equal width sort as text in the order of their times.
// No unique key covers owner and time, so several positions with the same time are accepted, and
// no foreign key ties a row to its driver or object.
const char* const archiveOnly = R"sql(
CREATE TABLE NavigatorDriverGPS (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    DriverId INTEGER,
    TimeOfRecord DATETIME,
    Latitude FLOAT,
    Longitude FLOAT
);
CREATE INDEX ix_navigatordrivergps_driver ON NavigatorDriverGPS (DriverId, TimeOfRecord);

CREATE TABLE object_coord_history (
    object_id INTEGER,
    lat FLOAT,
    lon FLOAT,
    date DATETIME
);
CREATE INDEX ix_object_coord_history_object ON object_coord_history (object_id, date);
)sql";
} // namespace stationdb::ddl
