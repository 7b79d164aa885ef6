// The tables the main database and every archive share: the archive move copies events and
// their notes by column name, so both sides are made from one definition.
#include "Schema.h"

namespace stationdb::ddl {

// The columns of events after its key; @status@ is the status a new row takes.
const char* const eventColumns = R"sql(    receivernr INTEGER,
    linenr INTEGER,
    objectnr INTEGER,
    groupnr INTEGER,
    clasificator CHAR(1) COLLATE ORVEX_CI,
    eventcode CHAR(3) COLLATE ORVEX_CI,
    zonenumber CHAR(3) COLLATE ORVEX_CI,
    status INTEGER NOT NULL DEFAULT @status@,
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
    addedtoarchivetime DATETIME)sql";

// noteid is the identity; id is the note id that moves with the note to the archive.
// A note inserted without an id takes its noteid (trigger below). The note holds the event
// card's longest note, a multi-line note of 1000 characters, whole; the same table serves the
// live and every archive database, so a note never shrinks when it moves. (A SQL Server
// station needs the same width: ALTER TABLE eventsnotes ALTER COLUMN note VARCHAR(1000) in
// nedu, nedu_archive, nedu_archive_prev and the monthly archives.)
const char* const eventsNotes = R"sql(CREATE TABLE eventsnotes (
    noteid INTEGER PRIMARY KEY AUTOINCREMENT,
    id INTEGER,
    eventid INTEGER,
    objectid INTEGER,
    note VARCHAR(1000) COLLATE ORVEX_CI,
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

} // namespace stationdb::ddl
