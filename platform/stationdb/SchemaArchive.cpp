// The archives: nedu_archive, nedu_archive_prev and the monthly nedu_archive_YYYYMM.
// The station's table definitions in SQLite. Texts compare
// case-insensitively through ORVEX_CI, date-times are ISO texts "yyyy-MM-dd HH:mm:ss.zzz",
// "Yes"/"No" flags stay texts, identities are AUTOINCREMENT keys.
#include "Schema.h"

namespace stationdb::ddl {

const char* const archiveEvents = R"sql(
-- The archive keeps the ids of the rows moved out of the main database, so its
-- keys are plain (no identity) and accept explicit values.
CREATE TABLE events (
    id INTEGER PRIMARY KEY,
@event_columns_2@,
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

@eventsnotes@
)sql";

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
