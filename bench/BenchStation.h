#pragma once

// What the station benchmarks share: a new station and a session on it, the best of a few
// timed runs, and a translated statement stepped on the session's bare SQLite handle, the
// yardstick the data-access layer is measured against.
#include "Station.h"

#include "sql/Connection.h"
#include "sql/ResultSet.h"
#include "sql/Translator.h"
#include "stationdb/Runtime.h"

#include <QElapsedTimer>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace benchstation {

// A session on the station in dir; with a database named, a session on that database alone,
// created when missing (a monthly archive the benchmark fills).
inline sql::ConnectionSettings settingsOf(const QString& dir, const QString& database = {}) {
    stationdb::registerExtensions();
    sql::ConnectionSettings settings;
    settings.host = QStringLiteral("file:") + dir;
    settings.name = QStringLiteral("bench");
    settings.database = database;
    settings.createIfMissing = !database.isEmpty();
    return settings;
}

inline sql::Connection openStation(const QString& dir) {
    return sql::Connection(settingsOf(dir));
}

// A new station in dir, over whatever is there: the demo station or an empty one.
inline void makeStation(const QString& dir, bool demo) {
    stationdb::CreateOptions options;
    options.demo = demo;
    options.force = true;
    options.adminPassword = QStringLiteral("bench");
    stationdb::createStation(dir, options);
}

// The fastest of runs, in milliseconds; rows gets what the last run counted.
inline double bestOf(int runs, const std::function<int()>& work, int* rows) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        *rows = work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Steps a bound statement to its end, touching every value as the layer reads it; the rows.
inline int stepAll(sqlite3_stmt* st) {
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int col = 0; col < sqlite3_column_count(st); ++col)
            sqlite3_column_value(st, col);
        ++n;
    }
    return n;
}

// Prepares one translated statement on the bare handle; null (and the error printed) on failure.
inline sqlite3_stmt* prepareBare(sqlite3* db, const QString& text) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sqlText = text.toUtf8();
    if (sqlite3_prepare_v2(db, sqlText.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare SQLite: %s\n", sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// The statement as the layer translates it, stepped on the same session without the layer:
// every value bound as text (date-times in the layer's own form). The rows, or -1.
inline int bareRows(sql::Connection& c, const QString& text, const sql::Params& params) {
    const sql::detail::BatchPtr batch = sql::detail::translate(text);
    sqlite3_stmt* st =
        prepareBare(static_cast<sqlite3*>(c.nativeHandle()), batch->steps.front().sql);
    if (!st)
        return -1;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const int index = sqlite3_bind_parameter_index(st, (u':' + it.key()).toUtf8().constData());
        if (index <= 0)
            continue;
        const QVariant v = it.value();
        const QByteArray value = v.typeId() == QMetaType::QDateTime
                                     ? sql::ResultSet::fromDateTime(v.toDateTime()).toUtf8()
                                     : v.toString().toUtf8();
        sqlite3_bind_text(st, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    const int n = stepAll(st);
    sqlite3_finalize(st);
    return n;
}

} // namespace benchstation
