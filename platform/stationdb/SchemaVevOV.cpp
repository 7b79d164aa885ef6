// The navigation database VevOV.
// The station's table definitions in SQLite. Texts compare
// case-insensitively through ORVEX_CI, date-times are ISO texts "yyyy-MM-dd HH:mm:ss.zzz",
// "Yes"/"No" flags stay texts, identities are AUTOINCREMENT keys.
#include "Schema.h"

namespace stationdb::ddl {

const char* const vevov = R"sql(
CREATE TABLE objects (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    NavObjId VARCHAR(50) COLLATE ORVEX_CI,
    ClientName VARCHAR(50) COLLATE ORVEX_CI,
    Address VARCHAR(100) COLLATE ORVEX_CI,
    Phone VARCHAR(50) COLLATE ORVEX_CI
);

CREATE TABLE navOrvRelation (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    navid INTEGER,
    orvexid INTEGER,
    confirmed BIT DEFAULT 0,
    confirmedby INTEGER,
    confirmedat DATETIME
);
CREATE INDEX ix_navorvrelation_orvexid ON navOrvRelation (orvexid);
CREATE INDEX ix_navorvrelation_navid ON navOrvRelation (navid);
)sql";

} // namespace stationdb::ddl
