// Main database: dictionaries, templates, technicians and patrol tables.
// The station's table definitions in SQLite. Texts compare
// case-insensitively through ORVEX_CI, date-times are ISO texts "yyyy-MM-dd HH:mm:ss.zzz",
// "Yes"/"No" flags stay texts, identities are AUTOINCREMENT keys.
#include "Schema.h"

namespace stationdb::ddl {

// The text is a script that has to be cut by splitStatements before it runs. A statement ends
// where ";" closes a line, so a note placed after a semicolon would hide that end, while whole
// "--" lines are dropped. The triggers hold semicolons inside their bodies and end at "END;". None
// of the CREATE statements says IF NOT EXISTS, so a second run on the same database fails at the
// first table. Schema.h has to stay included above: its extern declaration gives this const
// pointer external linkage, and without it the linker would not find the definition from other
// files.
const char* const neduDictionaries = R"sql(
-- Dictionaries and templates

CREATE TABLE reactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(31) COLLATE ORVEX_CI,
    priority SMALLINT DEFAULT 1,
    sound VARCHAR(31) COLLATE ORVEX_CI,
    type SMALLINT DEFAULT 3,
    color INTEGER DEFAULT 0,
    backgroundcolor BIGINT DEFAULT 16777215,
    is_alarm CHAR(4) COLLATE ORVEX_CI DEFAULT 'No'
);

CREATE TABLE smsmessages (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Name VARCHAR(101) COLLATE ORVEX_CI,
    Text VARCHAR(161) COLLATE ORVEX_CI
);

CREATE TABLE notesexamples (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    note VARCHAR(256) COLLATE ORVEX_CI,
    position INTEGER
);

CREATE TABLE eventsexamples (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(31) COLLATE ORVEX_CI
);

CREATE TABLE generatedeventsexamples (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(31) COLLATE ORVEX_CI
);

CREATE TABLE generatedevents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    exampleid INTEGER,
    classificator VARCHAR(5) COLLATE ORVEX_CI,
    event VARCHAR(5) COLLATE ORVEX_CI,
    zone VARCHAR(5) COLLATE ORVEX_CI,
    name VARCHAR(255) COLLATE ORVEX_CI
);
CREATE INDEX ix_generatedevents_example ON generatedevents (exampleid);

CREATE TABLE groupableeventsexamples (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(101) COLLATE ORVEX_CI
);

CREATE TABLE cities (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI
);

CREATE TABLE streets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cityid INTEGER,
    name VARCHAR(100) COLLATE ORVEX_CI
);
CREATE INDEX ix_streets_city ON streets (cityid);

CREATE TABLE regions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI
);

CREATE TABLE destinations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI,
    freeEvents INTEGER DEFAULT 0
);

CREATE TABLE installerCompany (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI
);

CREATE TABLE installers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    installer INTEGER,
    installedby VARCHAR(100) COLLATE ORVEX_CI,
    phone VARCHAR(32) COLLATE ORVEX_CI
);

CREATE TABLE Subdivisions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI
);

CREATE TABLE personcategories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI
);

CREATE TABLE objecttypenames (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI
);

CREATE TABLE retranslators (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nr SMALLINT NOT NULL UNIQUE,
    name VARCHAR(31) COLLATE ORVEX_CI
);

CREATE TABLE celebratingdays (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    month SMALLINT NOT NULL DEFAULT 1,
    day SMALLINT NOT NULL DEFAULT 1
);

-- Technicians

CREATE TABLE technicians (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI,
    username VARCHAR(50) COLLATE ORVEX_CI,
    password VARCHAR(100) COLLATE ORVEX_CI,
    active BIT DEFAULT 1,
    active2 BIT DEFAULT 0,
    active_until VARCHAR(19) COLLATE ORVEX_CI
);

CREATE TABLE technicianObjects (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    techid INTEGER NOT NULL,
    receiver VARCHAR(2) COLLATE ORVEX_CI,
    line VARCHAR(1) COLLATE ORVEX_CI,
    objectid INTEGER,
    objectgroup INTEGER,
    limited_time INTEGER DEFAULT 0,
    show_from VARCHAR(19) COLLATE ORVEX_CI,
    show_until VARCHAR(19) COLLATE ORVEX_CI
);
CREATE INDEX ix_technicianobjects_tech ON technicianObjects (techid);

-- Who changed which technician's object access, for the technicians dialog's log.
CREATE TRIGGER technicianObjects_log_insert AFTER INSERT ON technicianObjects
BEGIN
    INSERT INTO technicianObject_log (dateModified, user, forTechnician, action, objectFullID, visibleFrom, visibleUntil)
    SELECT strftime('%Y-%m-%d %H:%M', 'now', 'localtime'),
           (SELECT username FROM users WHERE id = orvex_context_info()),
           (SELECT name FROM technicians WHERE id = NEW.techid), 'Added',
           ifnull(NEW.receiver, '') || '-' || ifnull(NEW.line, '') || '-' || ifnull(printf('%X', NEW.objectid), ''),
           NEW.show_from, NEW.show_until;
END;
CREATE TRIGGER technicianObjects_log_update AFTER UPDATE ON technicianObjects
BEGIN
    INSERT INTO technicianObject_log (dateModified, user, forTechnician, action, objectFullID, visibleFrom, visibleUntil)
    SELECT strftime('%Y-%m-%d %H:%M', 'now', 'localtime'),
           (SELECT username FROM users WHERE id = orvex_context_info()),
           (SELECT name FROM technicians WHERE id = NEW.techid), 'Changed',
           ifnull(NEW.receiver, '') || '-' || ifnull(NEW.line, '') || '-' || ifnull(printf('%X', NEW.objectid), ''),
           NEW.show_from, NEW.show_until;
END;
CREATE TRIGGER technicianObjects_log_delete AFTER DELETE ON technicianObjects
BEGIN
    INSERT INTO technicianObject_log (dateModified, user, forTechnician, action, objectFullID, visibleFrom, visibleUntil)
    SELECT strftime('%Y-%m-%d %H:%M', 'now', 'localtime'),
           (SELECT username FROM users WHERE id = orvex_context_info()),
           (SELECT name FROM technicians WHERE id = OLD.techid), 'Removed',
           ifnull(OLD.receiver, '') || '-' || ifnull(OLD.line, '') || '-' || ifnull(printf('%X', OLD.objectid), ''),
           OLD.show_from, OLD.show_until;
END;

CREATE TABLE technicianObject_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    dateModified VARCHAR(16) COLLATE ORVEX_CI,
    user VARCHAR(31) COLLATE ORVEX_CI,
    forTechnician VARCHAR(100) COLLATE ORVEX_CI,
    action VARCHAR(20) COLLATE ORVEX_CI,
    objectFullID VARCHAR(16) COLLATE ORVEX_CI,
    visibleFrom DATETIME,
    visibleUntil DATETIME
);

-- Patrol drivers of the event desk

CREATE TABLE TelvanoDrivers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    imei VARCHAR(128) COLLATE ORVEX_CI,
    name VARCHAR(128) COLLATE ORVEX_CI,
    receivernr INTEGER,
    linenr INTEGER,
    objectid INTEGER,
    subgroup INTEGER,
    phone VARCHAR(50) COLLATE ORVEX_CI
);
CREATE INDEX ix_telvanodrivers_imei ON TelvanoDrivers (imei);

CREATE TABLE TelvanoZones (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(255) COLLATE ORVEX_CI
);

CREATE TABLE TelvanoDriverZones (
    zoneid INTEGER NOT NULL,
    driverid INTEGER NOT NULL
);

CREATE TABLE TelvanoCustomResponses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    response VARCHAR(50) COLLATE ORVEX_CI
);

CREATE TABLE TelvanoDriverStatus (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    status VARCHAR(50) COLLATE ORVEX_CI
);

CREATE TABLE TelvanoQuickMessages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    text VARCHAR(50) COLLATE ORVEX_CI
);

-- Patrol dispatch

CREATE TABLE NavigatorDrivers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Name VARCHAR(50) COLLATE ORVEX_CI,
    Password VARCHAR(20) COLLATE ORVEX_CI,
    Active BIT DEFAULT 1,
    Object VARCHAR(14) COLLATE ORVEX_CI,
    EventId INTEGER,
    State INTEGER DEFAULT 1,
    GPS BIT DEFAULT 0,
    GSM BIT DEFAULT 0
);

CREATE TABLE NavigatorEvents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    OrvexEventId INTEGER,
    AssignedDriverId INTEGER
);
CREATE INDEX ix_navigatorevents_event ON NavigatorEvents (OrvexEventId);

CREATE TABLE NavigatorStates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Name VARCHAR(50) COLLATE ORVEX_CI,
    Priority INTEGER DEFAULT 1,
    Text VARCHAR(255) COLLATE ORVEX_CI,
    Time INTEGER DEFAULT 0
);

CREATE TABLE NavigatorZones (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Name VARCHAR(100) COLLATE ORVEX_CI
);

CREATE TABLE NavigatorZonePoints (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    ZoneId INTEGER,
    latitude FLOAT,
    longitude FLOAT,
    position INTEGER
);
CREATE INDEX ix_navigatorzonepoints_zone ON NavigatorZonePoints (ZoneId, position);

CREATE TABLE NavigatorZoneRelations (
    DriverId INTEGER NOT NULL,
    ZoneId INTEGER NOT NULL
);

CREATE TABLE NavigatorRegionRelations (
    DriverID INTEGER NOT NULL,
    RegionID INTEGER NOT NULL
);

CREATE TABLE NavigatorNotes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    text VARCHAR(256) COLLATE ORVEX_CI,
    position INTEGER,
    type INTEGER DEFAULT 0
);
)sql";

} // namespace stationdb::ddl
