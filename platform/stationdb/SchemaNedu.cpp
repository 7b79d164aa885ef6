// Main database: settings, security, events and guarded objects.
// The station's table definitions in SQLite. Texts compare
// case-insensitively through ORVEX_CI, date-times are ISO texts "yyyy-MM-dd HH:mm:ss.zzz",
// "Yes"/"No" flags stay texts, identities are AUTOINCREMENT keys.
#include "Schema.h"

namespace stationdb::ddl {

// Two markers keep this from being SQL as it stands: @event_columns_0@ has to be replaced by the
// shared eventColumns text and @eventsnotes@ by the eventsNotes text before the statements run.
// The column text has a marker of its own, @status@, that must be filled as well. It ends without
// a comma, so here it can stand directly before the closing bracket, while the archive script adds
// a comma and then closedby. A column needed on both sides belongs in eventColumns; one added only
// here would have no place in the archive when events are copied by name.
const char* const neduSecurityAndEvents = R"sql(
-- Settings, session and security

CREATE TABLE variables (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title VARCHAR(256) COLLATE ORVEX_CI NOT NULL,
    login VARCHAR(21) COLLATE ORVEX_CI,
    text VARCHAR(1023) COLLATE ORVEX_CI,
    val1 VARCHAR(1023) COLLATE ORVEX_CI,
    val2 VARCHAR(1023) COLLATE ORVEX_CI,
    val3 VARCHAR(1023) COLLATE ORVEX_CI
);
CREATE INDEX ix_variables_title ON variables (title, login);

CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    firstname VARCHAR(31) COLLATE ORVEX_CI,
    lastname VARCHAR(31) COLLATE ORVEX_CI,
    username VARCHAR(31) COLLATE ORVEX_CI NOT NULL UNIQUE,
    password VARCHAR(31) COLLATE ORVEX_CI,
    usergroup INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE usergroups (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name NVARCHAR(255) COLLATE ORVEX_CI NOT NULL UNIQUE,
    type INTEGER NOT NULL DEFAULT 0,
    donotreceive CHAR(4) COLLATE ORVEX_CI NOT NULL DEFAULT 'No',
    showunknownobjects CHAR(4) COLLATE ORVEX_CI NOT NULL DEFAULT 'No'
);

CREATE TABLE permissions (
    groupid INTEGER NOT NULL,
    func INTEGER NOT NULL
);
CREATE INDEX ix_permissions_groupid ON permissions (groupid);

CREATE TABLE objectgroups (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    groupname VARCHAR(101) COLLATE ORVEX_CI NOT NULL UNIQUE,
    hit_address VARCHAR(255) COLLATE ORVEX_CI,
    hit_enabled BIT DEFAULT 0
);

CREATE TABLE receivefrom (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    usergroupid INTEGER NOT NULL,
    objectgroupid INTEGER NOT NULL
);
CREATE INDEX ix_receivefrom_groups ON receivefrom (usergroupid, objectgroupid);

CREATE TABLE shortcuts (
    id INTEGER PRIMARY KEY,
    type INTEGER,
    shortcut VARCHAR(50) COLLATE ORVEX_CI,
    name VARCHAR(100) COLLATE ORVEX_CI
);

-- Events

CREATE TABLE events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
@event_columns_0@
);
CREATE INDEX ix_events_status ON events (status, priority DESC, receivedtime);
CREATE INDEX ix_events_lockedby ON events (lockedby);
CREATE INDEX ix_events_relationid ON events (relationid);
CREATE INDEX ix_events_objectnr ON events (objectnr, receivernr, linenr, groupnr);
CREATE INDEX ix_events_objectdbid ON events (objectdbid);
CREATE INDEX ix_events_code ON events (clasificator, eventcode, zonenumber);

@eventsnotes@
)sql";

// Id is the row's key, while objectid is an ordinary column that may repeat, so a join has to name
// the right one. ix_objects_number speeds up the search by receiver, line, objectid and subgroup
// but is not unique: the database accepts the same number twice, and a check for duplicates has to
// come before the insert. receivernr and linenr are texts here but integers in events. SQLite
// turns the text into a number when the two columns are compared, so '01' equals 1, and the index
// on the text cannot serve that comparison.
const char* const neduObjects = R"sql(
-- Guarded objects: one row per subgroup

CREATE TABLE objects (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    receivernr VARCHAR(3) COLLATE ORVEX_CI,
    linenr VARCHAR(3) COLLATE ORVEX_CI,
    objectid INTEGER,
    subgroup SMALLINT DEFAULT 0,
    mainsubgroup CHAR(4) COLLATE ORVEX_CI DEFAULT 'Yes',
    MainSubId INTEGER,
    relationid INTEGER,
    groupid INTEGER DEFAULT 0,
    obdindx VARCHAR(21) COLLATE ORVEX_CI,
    name VARCHAR(101) COLLATE ORVEX_CI,
    address VARCHAR(101) COLLATE ORVEX_CI,
    phone VARCHAR(101) COLLATE ORVEX_CI,
    contract VARCHAR(101) COLLATE ORVEX_CI,
    contract2 VARCHAR(101) COLLATE ORVEX_CI,
    installed VARCHAR(101) COLLATE ORVEX_CI,
    city INTEGER,
    street INTEGER,
    region INTEGER,
    installer INTEGER,
    installerCompany INTEGER,
    subdivision INTEGER,
    destination SMALLINT DEFAULT -1,
    transinstdate VARCHAR(10) COLLATE ORVEX_CI,
    notes VARCHAR(8000) COLLATE ORVEX_CI,
    NotesText VARBINARY(8000),
    latitude FLOAT,
    longitude FLOAT,
    freeEvents INTEGER DEFAULT 0,
    dynamic BIT DEFAULT 0,
    intreceivernr SMALLINT,
    intlinenr SMALLINT,
    reacttoeachevent INTEGER DEFAULT 0,
    testtype SMALLINT DEFAULT 0,
    firsttest VARCHAR(8) COLLATE ORVEX_CI,
    timesperday SMALLINT DEFAULT 1,
    tolerance SMALLINT DEFAULT 1,
    timebetweentesttime VARCHAR(8) COLLATE ORVEX_CI,
    timebetweentestdays SMALLINT DEFAULT 0,
    otherevents CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    lasttesttime VARCHAR(19) COLLATE ORVEX_CI,
    useeventexample CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    usegroupableeventsexample CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    assignedeventexampleid INTEGER,
    assignedgroupableeventexampleid INTEGER,
    generatedeventsexample INTEGER,
    OpenCloseSeekState SMALLINT DEFAULT 0,
    seekmondayopen CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekmondayclose CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    mondayopenhour SMALLINT DEFAULT 0,
    mondayopenmin SMALLINT DEFAULT 0,
    mondayclosehour SMALLINT DEFAULT 0,
    mondayclosemin SMALLINT DEFAULT 0,
    specialmonday CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seektuesdayopen CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seektuesdayclose CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    tuesdayopenhour SMALLINT DEFAULT 0,
    tuesdayopenmin SMALLINT DEFAULT 0,
    tuesdayclosehour SMALLINT DEFAULT 0,
    tuesdayclosemin SMALLINT DEFAULT 0,
    specialtuesday CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekwednesdayopen CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekwednesdayclose CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    wednesdayopenhour SMALLINT DEFAULT 0,
    wednesdayopenmin SMALLINT DEFAULT 0,
    wednesdayclosehour SMALLINT DEFAULT 0,
    wednesdayclosemin SMALLINT DEFAULT 0,
    specialwednesday CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekthursdayopen CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekthursdayclose CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    thursdayopenhour SMALLINT DEFAULT 0,
    thursdayopenmin SMALLINT DEFAULT 0,
    thursdayclosehour SMALLINT DEFAULT 0,
    thursdayclosemin SMALLINT DEFAULT 0,
    specialthursday CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekfridayopen CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekfridayclose CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    fridayopenhour SMALLINT DEFAULT 0,
    fridayopenmin SMALLINT DEFAULT 0,
    fridayclosehour SMALLINT DEFAULT 0,
    fridayclosemin SMALLINT DEFAULT 0,
    specialfriday CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seeksaturdayopen CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seeksaturdayclose CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    saturdayopenhour SMALLINT DEFAULT 0,
    saturdayopenmin SMALLINT DEFAULT 0,
    saturdayclosehour SMALLINT DEFAULT 0,
    saturdayclosemin SMALLINT DEFAULT 0,
    specialsaturday CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seeksundayopen CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seeksundayclose CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    sundayopenhour SMALLINT DEFAULT 0,
    sundayopenmin SMALLINT DEFAULT 0,
    sundayclosehour SMALLINT DEFAULT 0,
    sundayclosemin SMALLINT DEFAULT 0,
    specialsunday CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekcelebrationsopen CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekcelebrationsclose CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    celebrationsopenhour SMALLINT DEFAULT 0,
    celebrationsopenmin SMALLINT DEFAULT 0,
    celebrationsclosehour SMALLINT DEFAULT 0,
    celebrationsclosemin SMALLINT DEFAULT 0,
    specialcelebrations CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    openhourdefault SMALLINT DEFAULT 0,
    openmindefault SMALLINT DEFAULT 0,
    closehourdefault SMALLINT DEFAULT 0,
    closemindefault SMALLINT DEFAULT 0,
    opendeviationneg SMALLINT DEFAULT 0,
    opendeviation SMALLINT DEFAULT 0,
    closedeviationneg SMALLINT DEFAULT 0,
    closedeviation SMALLINT DEFAULT 0,
    seekopenworktime CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekcloseworktime CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    mustopen CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    objectstate SMALLINT DEFAULT 0,
    objectstatus SMALLINT DEFAULT 2,
    Locked INTEGER NOT NULL DEFAULT 0,
    TS INTEGER DEFAULT 0,
    MainSubInfo CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubTest CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubPersons CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubEvents CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubSchemes CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubOpenClose CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubMoreNotes CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubDisabled CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubGenerated CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubDriverReactionTimes CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    MainSubZones CHAR(4) COLLATE ORVEX_CI DEFAULT 'No'
);
CREATE INDEX ix_objects_number ON objects (receivernr, linenr, objectid, subgroup);
CREATE INDEX ix_objects_objectid ON objects (objectid);
CREATE INDEX ix_objects_relationid ON objects (relationid);
CREATE INDEX ix_objects_groupid ON objects (groupid);
CREATE INDEX ix_objects_mainsubid ON objects (MainSubId);

CREATE TABLE objecttypes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    objectid INTEGER NOT NULL,
    typeid INTEGER NOT NULL
);
CREATE INDEX ix_objecttypes_objectid ON objecttypes (objectid);

CREATE TABLE corresppersons (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    objectid INTEGER NOT NULL,
    phone VARCHAR(16) COLLATE ORVEX_CI,
    phone2 VARCHAR(32) COLLATE ORVEX_CI,
    phone3 VARCHAR(32) COLLATE ORVEX_CI,
    email VARCHAR(255) COLLATE ORVEX_CI,
    name VARCHAR(41) COLLATE ORVEX_CI,
    office VARCHAR(21) COLLATE ORVEX_CI,
    address VARCHAR(71) COLLATE ORVEX_CI,
    key VARCHAR(21) COLLATE ORVEX_CI,
    position SMALLINT DEFAULT 1,
    personid INTEGER,
    SendSMS CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    SendMail CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    ShowAtWorkTimeOnly CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    notes VARCHAR(255) COLLATE ORVEX_CI,
    onvacationfrom DATETIME,
    onvacationto DATETIME,
    category INTEGER
);
CREATE INDEX ix_corresppersons_objectid ON corresppersons (objectid, position);

CREATE TABLE eventsdescription (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    objectnr INTEGER DEFAULT -1,
    exampleid INTEGER DEFAULT -1,
    name VARCHAR(101) COLLATE ORVEX_CI,
    clasificator CHAR(2) COLLATE ORVEX_CI,
    value VARCHAR(5) COLLATE ORVEX_CI,
    zonenr VARCHAR(5) COLLATE ORVEX_CI,
    valuefrom VARCHAR(9) COLLATE ORVEX_CI,
    valueto VARCHAR(9) COLLATE ORVEX_CI,
    useinterval CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    window CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    sound CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    forward CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    SendSMS CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    SendSMStoPerson CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    SendMail CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    SendViaTCP CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    seekRestore CHAR(4) COLLATE ORVEX_CI DEFAULT 'No',
    reaction SMALLINT,
    forwardedobjectid INTEGER,
    SMSid INTEGER,
    eMailId INTEGER,
    SMSsender INTEGER DEFAULT 0,
    relationID INTEGER DEFAULT -1,
    isRestoreEvent BIT DEFAULT 0,
    expireAfter DATETIME
);
CREATE INDEX ix_eventsdescription_objectnr ON eventsdescription (objectnr, clasificator, value, zonenr);
CREATE INDEX ix_eventsdescription_exampleid ON eventsdescription (exampleid);

CREATE TABLE tcpforwardhosts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI,
    ip VARCHAR(100) COLLATE ORVEX_CI,
    port INTEGER,
    protocol INTEGER DEFAULT 0
);

CREATE TABLE tcpforwards (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    host_id INTEGER NOT NULL,
    desc_id INTEGER NOT NULL
);
CREATE INDEX ix_tcpforwards_desc ON tcpforwards (desc_id);

CREATE TABLE GroupableEvents (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(101) COLLATE ORVEX_CI,
    ObjectID INTEGER,
    FirstClasificator CHAR(2) COLLATE ORVEX_CI,
    FirstValue VARCHAR(5) COLLATE ORVEX_CI,
    FirstZone VARCHAR(5) COLLATE ORVEX_CI,
    SecondClasificator CHAR(2) COLLATE ORVEX_CI,
    SecondValue VARCHAR(5) COLLATE ORVEX_CI,
    SecondZone VARCHAR(5) COLLATE ORVEX_CI,
    ExampleID BIGINT,
    Interv INTEGER DEFAULT 5
);
CREATE INDEX ix_groupableevents_objectid ON GroupableEvents (ObjectID);

CREATE TABLE sheduler (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    time DATETIME,
    type SMALLINT,
    refId INTEGER,
    data VARBINARY(255),
    note VARCHAR(255) COLLATE ORVEX_CI
);
CREATE INDEX ix_sheduler_refid ON sheduler (refId, type);

CREATE TABLE object_zones (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) COLLATE ORVEX_CI,
    number VARCHAR(3) COLLATE ORVEX_CI,
    object_db_id INTEGER
);
CREATE INDEX ix_object_zones_object ON object_zones (object_db_id);

CREATE TABLE objectHyperLinks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    objectID INTEGER,
    linkName VARCHAR(100) COLLATE ORVEX_CI,
    linkAddress VARCHAR(200) COLLATE ORVEX_CI
);
CREATE INDEX ix_objecthyperlinks_object ON objectHyperLinks (objectID);

CREATE TABLE objectimages (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    objectid INTEGER,
    imagename VARCHAR(21) COLLATE ORVEX_CI,
    image VARBINARY,
    defaultimage CHAR(4) COLLATE ORVEX_CI DEFAULT 'No'
);
CREATE INDEX ix_objectimages_object ON objectimages (objectid);

CREATE TABLE driverReactionTimes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    objectDbId INTEGER,
    rangeName VARCHAR(30) COLLATE ORVEX_CI,
    rangeStart VARCHAR(16) COLLATE ORVEX_CI,
    rangeEnd VARCHAR(16) COLLATE ORVEX_CI,
    reactionTime INTEGER,
    isDefault CHAR(4) COLLATE ORVEX_CI DEFAULT 'No'
);
CREATE INDEX ix_driverreactiontimes_object ON driverReactionTimes (objectDbId);

CREATE TABLE groupsnames (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    groupname VARCHAR(101) COLLATE ORVEX_CI,
    groupnr INTEGER,
    objectid INTEGER
);
CREATE INDEX ix_groupsnames_object ON groupsnames (objectid);
)sql";

} // namespace stationdb::ddl
