// The embedded station: SQLite through Qt's QSQLITE driver, with the T-SQL translator and an
// interpreter for the control flow, transactions and session settings SQLite lacks.
#include "sql/Backend.h"
#include "sql/CodeRegistry.h"
#include "sql/Rewriter.h"
#include "sql/SqliteFunctions.h"
#include "sql/Translator.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace sql {

using detail::Step;
using detail::StoredAs;

namespace {

// The texts of one result column. A list repeats its texts (receivers, event names, cities,
// dates, "Yes"): each distinct text is converted once and every row holding it shares the one
// string. A column whose texts hardly repeat (names, addresses) stops looking them up after a
// few hundred rows and keeps only the previous row's text.
class ColumnTexts {
public:
    const QVariant& value(std::string_view bytes) {
        if (last_ && lastBytes_ == bytes)
            return *last_;
        if (interning_) {
            ++lookups_;
            auto it = seen_.find(bytes);
            if (it != seen_.end()) {
                ++hits_;
            } else if (seen_.size() < maxDistinct) {
                it = seen_
                         .emplace(std::string(bytes),
                                  QString::fromUtf8(bytes.data(), qsizetype(bytes.size())))
                         .first;
            } else {
                interning_ = false;
            }
            if (lookups_ == trialRows && hits_ * 4 < lookups_) {
                interning_ = false; // mostly new texts: the lookups cost more than they save
                it = seen_.end();
            }
            if (interning_ && it != seen_.end()) {
                last_ = &it->second;
                lastBytes_ = it->first;
                return *last_;
            }
            seen_.clear();
        }
        own_.assign(bytes);
        ownValue_ = QString::fromUtf8(own_.data(), qsizetype(own_.size()));
        last_ = &ownValue_;
        lastBytes_ = own_;
        return ownValue_;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>()(s);
        }
    };
    static constexpr int trialRows = 256;
    static constexpr size_t maxDistinct = 4096;

    std::unordered_map<std::string, QVariant, Hash, std::equal_to<>> seen_;
    const QVariant* last_ = nullptr;
    std::string_view lastBytes_;
    std::string own_;
    QVariant ownValue_;
    int lookups_ = 0;
    int hits_ = 0;
    bool interning_ = true;
};

// Page cache (KiB) and memory map (bytes) of every database of a session.
constexpr int cacheKiB = 64 * 1024;
constexpr qint64 mmapBytes = qint64(1) << 30;

QString quoteName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

bool truthy(const QVariant& v) {
    return !v.isNull() && v.toDouble() != 0;
}

void bindValue(sqlite3_stmt* st, int index, const QVariant& value) {
    switch (detail::storedAs(value)) {
    case StoredAs::Null:
        sqlite3_bind_null(st, index);
        return;
    case StoredAs::Integer:
        sqlite3_bind_int64(st, index, value.toLongLong());
        return;
    case StoredAs::Real:
        sqlite3_bind_double(st, index, value.toDouble());
        return;
    case StoredAs::Blob: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case StoredAs::Text:
        break;
    }
    QString text;
    if (value.typeId() == QMetaType::QDateTime)
        text = ResultSet::fromDateTime(value.toDateTime());
    else if (value.typeId() == QMetaType::QDate)
        text = value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00.000"));
    else if (value.typeId() == QMetaType::QTime)
        text = value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    else
        text = value.toString();
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Keys match case-insensitively, with or without their ':' or '@'.
const QVariant* findParam(const Params& params, const QString& name) {
    auto it = params.constFind(name);
    if (it != params.constEnd())
        return &it.value();
    for (auto i = params.constBegin(); i != params.constEnd(); ++i) {
        QStringView key(i.key());
        if (key.startsWith(u':') || key.startsWith(u'@'))
            key = key.mid(1);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &i.value();
    }
    return nullptr;
}

class SqliteBackend final : public Backend, private detail::ColumnTypes {
public:
    explicit SqliteBackend(const ConnectionSettings& settings);
    ~SqliteBackend() override;

    BackendKind kind() const override { return BackendKind::Embedded; }
    QList<ResultSet> run(Connection& owner, const QString& text, const Params& params,
                         qint64& lastAffected) override;
    QList<ResultSet> runNative(const QString& text, const Params& params) override;
    int transactionCount() override { return state_.tranCount; }
    QByteArray contextInfo() const override { return state_.contextInfo; }
    QVariantMap outputs() const override { return outputs_; }
    void* handle() const override { return db_; }

private:
    struct Context {
        Connection* owner;
        const Params* params;
        QList<ResultSet>* results;
        qint64* lastAffected;
    };

    void attachArchives(const QString& folder, const QString& mainFile);
    // Journal, page cache and memory map of one database of the session.
    void setUpDatabase(const QString& name);
    // Attaches the monthly archives a statement names, and lists every archive of the folder
    // for sys.databases, so that an archive beyond SQLite's attach limit is reachable too.
    void prepareDatabases(const QString& text);
    void attachMonthly(const QString& name, const QSet<QString>& needed);
    void listDatabases();
    void execSteps(const std::vector<Step>& steps, Context& ctx);
    void execStep(const Step& step, Context& ctx);
    // Runs one SQLite statement; returns its rows when it has columns.
    bool runStatement(const QString& sqlText, const QString& source, Context& ctx, ResultSet* out);
    bool runPrepared(sqlite3_stmt* st, const QString& source, Context& ctx, ResultSet* out);
    QVariant evalScalar(const QString& sqlText, const QString& source, Context& ctx);
    void plain(const QString& sqlText, const QString& source = {});
    sqlite3_stmt* prepare(const QString& sqlText, const QString& source);
    [[noreturn]] void fail(const QString& source, int code);
    void beginTran(const Step& step);
    void endTran(bool commit, const QString& source);
    void rollbackTran(const Step& step);
    // Translations depend on the column types of this connection's tables: kept per connection
    // and dropped when a statement changes the schema.
    detail::BatchPtr translation(const QString& text);
    std::optional<QString> columnType(const QString& schema, const QString& table,
                                      const QString& column) override;
    void schemaChanged();
    static int waitForLock(void* self, int tries);

    QString qtName_;
    QString folder_;
    QString mainFile_;
    // Monthly archives attached, the one used longest ago first.
    QStringList monthly_;
    sqlite3* db_ = nullptr;
    int busyMs_ = 5000;
    QElapsedTimer lockWait_; // since the present wait for another session's lock began
    detail::SessionState state_;
    std::shared_ptr<const detail::Registry> registry_;
    QVariantMap outputs_;
    QHash<QString, QVariant> variables_;
    QString isolation_;
    QStringList savepoints_;
    QString outerName_;
    bool outerIsSavepoint_ = false;
    QHash<QString, sqlite3_stmt*> statements_;
    QHash<QString, detail::BatchPtr> translations_;
    quint64 translationGeneration_ = 0;
    QHash<QString, QHash<QString, QString>> columnTypes_; // "schema.table" -> column -> type
    quint64 schemaChanges_ = 0;
};

detail::BatchPtr SqliteBackend::translation(const QString& text) {
    const auto reg = detail::registry();
    if (reg->generation != translationGeneration_) {
        translations_.clear(); // new database code may change what a name means
        translationGeneration_ = reg->generation;
    }
    auto it = translations_.constFind(text);
    if (it != translations_.constEnd())
        return it.value();
    detail::BatchPtr batch = detail::translateWithTypes(text, this);
    if (translations_.size() >= 4000)
        translations_.clear();
    translations_.insert(text, batch);
    return batch;
}

std::optional<QString> SqliteBackend::columnType(const QString& schema, const QString& table,
                                                 const QString& column) {
    const QString key = schema.toLower() + QLatin1Char('.') + table.toLower();
    auto it = columnTypes_.constFind(key);
    if (it == columnTypes_.constEnd()) {
        QHash<QString, QString> columns;
        // An unqualified name is looked up as SQLite finds it: temp, main, then the archives.
        const QString pragma = schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table))
                                   : QStringLiteral("PRAGMA %1.table_info(%2)")
                                         .arg(quoteName(schema), quoteName(table));
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, pragma.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
            st) {
            while (sqlite3_step(st) == SQLITE_ROW)
                columns.insert(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))
                        .toLower(),
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
        }
        sqlite3_finalize(st);
        it = columnTypes_.insert(key, columns);
    }
    auto c = it->constFind(column.toLower());
    if (c == it->constEnd())
        return std::nullopt;
    return c.value();
}

void SqliteBackend::schemaChanged() {
    ++schemaChanges_;
    columnTypes_.clear();
    translations_.clear();
}

SqliteBackend::SqliteBackend(const ConnectionSettings& settings) {
    const QString folder = settings.folder();
    const QFileInfo dir(folder);
    auto refuse = [&](const QString& why) {
        throw Error(QStringLiteral("cannot open the station \"%1\": %2").arg(folder, why), {},
                    Error::Kind::Connection);
    };
    if (folder.isEmpty() || !dir.exists())
        refuse(QStringLiteral("the folder does not exist"));
    if (!dir.isDir())
        refuse(QStringLiteral("it is not a folder"));
    if (!dir.isReadable() || !dir.isExecutable())
        refuse(QStringLiteral("the folder cannot be read"));
    const QString database =
        settings.database.isEmpty() ? QStringLiteral("nedu") : settings.database;
    const QString mainFile = QDir(folder).filePath(database + QStringLiteral(".db"));
    if (!QFileInfo::exists(mainFile) && !settings.createIfMissing)
        refuse(QStringLiteral("%1 does not exist").arg(mainFile));
    busyMs_ = settings.busyTimeoutMs > 0
                  ? settings.busyTimeoutMs
                  : (settings.timeoutSeconds > 0 ? settings.timeoutSeconds : 5) * 1000;

    static QAtomicInt counter;
    qtName_ = QStringLiteral("orvex-station-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName_);
        db.setDatabaseName(mainFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs_));
        if (!db.open()) {
            const QString why = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(qtName_);
            refuse(why);
        }
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            db_ = *static_cast<sqlite3* const*>(handle.constData());
    }
    try {
        if (!db_)
            refuse(QStringLiteral("the SQLite driver gave no handle"));
        sqlite3_busy_handler(db_, &SqliteBackend::waitForLock, this);
        sqlite3_extended_result_codes(db_, 1);
        // "x" is always a name, never a string that happens to match no column.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        try {
            setUpDatabase(QStringLiteral("main"));
            folder_ = folder;
            mainFile_ = mainFile;
            attachArchives(folder, mainFile);
            plain(QStringLiteral("CREATE TEMP TABLE orvex_databases (name TEXT, database_id "
                                 "INTEGER)"));
        } catch (const Error& e) {
            refuse(e.message());
        }
        registry_ = detail::registry();
        detail::installFunctions(db_, &state_, *registry_);
    } catch (...) {
        QSqlDatabase::database(qtName_, false).close();
        QSqlDatabase::removeDatabase(qtName_);
        throw;
    }
}

// Another session holds the lock: try again every millisecond until the busy time-out. SQLite's
// own time-out sleeps ever longer, up to 100 ms between tries, so a reader waited up to 100 ms
// past a commit, and against a session that commits every 100 ms (the monitoring server in a
// burst of alarms) its tries could fall on that session's lock time after time: a new-list read
// on the user-interface thread then waited seconds for a lock that was free most of the time.
int SqliteBackend::waitForLock(void* self, int tries) {
    auto* backend = static_cast<SqliteBackend*>(self);
    if (tries == 0)
        backend->lockWait_.start();
    if (backend->lockWait_.elapsed() >= backend->busyMs_)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

SqliteBackend::~SqliteBackend() {
    for (sqlite3_stmt* st : std::as_const(statements_))
        sqlite3_finalize(st);
    statements_.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(qtName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(qtName_);
}

// The databases of the station folder other than the main one, fixed ones first.
void archiveFiles(const QString& folder, const QString& mainFile, QStringList* fixed,
                  QStringList* monthly) {
    static const QRegularExpression archive(
        QStringLiteral("^(nedu_archive|nedu_archive_prev|VevOV|nedu_archive_\\d{6})\\.db$"),
        QRegularExpression::CaseInsensitiveOption);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.db")}, QDir::Files);
    for (const QFileInfo& file : files) {
        const auto m = archive.match(file.fileName());
        if (!m.hasMatch() || file.absoluteFilePath() == QFileInfo(mainFile).absoluteFilePath())
            continue;
        (m.captured(1).size() == 19 ? *monthly : *fixed).append(m.captured(1));
    }
    std::sort(monthly->begin(), monthly->end(), std::greater<>()); // the newest months first
}

void SqliteBackend::attachArchives(const QString& folder, const QString& mainFile) {
    QStringList fixed, monthly;
    archiveFiles(folder, mainFile, &fixed, &monthly);
    const int room = sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
    const QStringList names = (fixed + monthly).mid(0, room);
    for (const QString& name : names) {
        sqlite3_stmt* st =
            prepare(QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(quoteName(name)), {});
        const QByteArray path = QDir(folder).filePath(name + QStringLiteral(".db")).toUtf8();
        sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("ATTACH %1").arg(name), rc);
        setUpDatabase(name);
        if (monthly.contains(name))
            monthly_.prepend(name);
    }
}

void SqliteBackend::setUpDatabase(const QString& name) {
    const QString q = quoteName(name);
    // A rollback journal: only then is a transaction over attached files atomic.
    plain(QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(q));
    // SQLite's default 2 MB cache is a small part of a big station's objects and events: a list
    // or search over them read pages from the file again and again. Pages read through the
    // memory map take no room in the cache; the cache holds what is written and what lies past
    // the map. Both grow only as pages are used, so a small station costs no more.
    plain(QStringLiteral("PRAGMA %1.cache_size = %2").arg(q).arg(-cacheKiB));
    plain(QStringLiteral("PRAGMA %1.mmap_size = %2").arg(q).arg(mmapBytes));
}

void SqliteBackend::prepareDatabases(const QString& text) {
    if (text.contains(QLatin1String("nedu_archive_"), Qt::CaseInsensitive)) {
        static const QRegularExpression named(QStringLiteral("\\bnedu_archive_\\d{6}\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        QSet<QString> needed;
        for (auto it = named.globalMatch(text); it.hasNext();)
            needed.insert(it.next().captured(0).toLower());
        for (const QString& name : std::as_const(needed))
            attachMonthly(name, needed);
    }
    if (text.contains(QLatin1String("databases"), Qt::CaseInsensitive))
        listDatabases();
}

void SqliteBackend::attachMonthly(const QString& name, const QSet<QString>& needed) {
    for (int i = 0; i < monthly_.size(); ++i)
        if (monthly_.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            monthly_.append(monthly_.takeAt(i));
            return;
        }
    const QString path = QDir(folder_).filePath(name + QStringLiteral(".db"));
    if (!QFileInfo::exists(path))
        return; // a missing archive stays missing, as on a server without it
    if (!sqlite3_get_autocommit(db_))
        throw Error(QStringLiteral("the archive %1 is not attached and cannot be attached "
                                   "inside a transaction")
                        .arg(name),
                    {}, Error::Kind::Unsupported);
    int attached = 0;
    {
        sqlite3_stmt* st = prepare(QStringLiteral("SELECT count(*) FROM pragma_database_list"), {});
        if (sqlite3_step(st) == SQLITE_ROW)
            attached = sqlite3_column_int(st, 0) - 2; // main and temp
        sqlite3_reset(st);
    }
    // Full: the archive used longest ago that this statement does not name makes room.
    if (attached >= sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1)) {
        int victim = -1;
        for (int i = 0; i < monthly_.size() && victim < 0; ++i)
            if (!needed.contains(monthly_.at(i).toLower()))
                victim = i;
        if (victim < 0)
            throw Error(QStringLiteral("the statement names more archives than the station can "
                                       "attach at once (%1)")
                            .arg(sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1)),
                        {}, Error::Kind::Unsupported);
        const QString old = monthly_.takeAt(victim);
        plain(QStringLiteral("DETACH DATABASE %1").arg(quoteName(old)));
    }
    sqlite3_stmt* st = prepare(QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(quoteName(name)), {});
    const QByteArray utf8 = path.toUtf8();
    sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("ATTACH %1").arg(name), rc);
    setUpDatabase(name);
    monthly_.append(name);
    // Names now resolve to other tables: translations and column types are read anew.
    schemaChanged();
}

void SqliteBackend::listDatabases() {
    plain(QStringLiteral("DELETE FROM temp.orvex_databases"));
    plain(QStringLiteral("INSERT INTO temp.orvex_databases SELECT CASE name WHEN 'main' THEN "
                         "'nedu' WHEN 'temp' THEN 'tempdb' ELSE name END, seq FROM "
                         "pragma_database_list"));
    QStringList fixed, monthly;
    archiveFiles(folder_, mainFile_, &fixed, &monthly);
    int id = 100;
    for (const QString& name : fixed + monthly) {
        sqlite3_stmt* st = prepare(
            QStringLiteral("INSERT INTO temp.orvex_databases SELECT ?1, ?2 WHERE NOT EXISTS "
                           "(SELECT 1 FROM temp.orvex_databases WHERE name = ?1 COLLATE NOCASE)"),
            {});
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, id++);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("sys.databases"), rc);
    }
}

void SqliteBackend::fail(const QString& source, int code) {
    QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    Error::Kind kind = Error::Kind::Database;
    if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) {
        kind = Error::Kind::Busy;
        message = QStringLiteral("the station database is locked by another session; gave up after "
                                 "waiting %1 ms (%2)")
                      .arg(busyMs_)
                      .arg(message);
    }
    if (state_.tranCount > 0 && sqlite3_get_autocommit(db_)) {
        // SQLite ended the transaction itself (for example on a full disk).
        state_.tranCount = 0;
        savepoints_.clear();
        message += QStringLiteral(" (the transaction was rolled back)");
    }
    throw Error(message, source, kind);
}

sqlite3_stmt* SqliteBackend::prepare(const QString& sqlText, const QString& source) {
    if (sqlite3_stmt* cached = statements_.value(sqlText))
        return cached;
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sqlText.toUtf8();
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK)
        fail(source.isEmpty() ? sqlText : source, rc);
    if (!st) // only blanks or a comment
        throw Error(QStringLiteral("empty statement"), source, Error::Kind::Syntax);
    if (statements_.size() >= 200) {
        for (sqlite3_stmt* old : std::as_const(statements_))
            sqlite3_finalize(old);
        statements_.clear();
    }
    statements_.insert(sqlText, st);
    return st;
}

void SqliteBackend::plain(const QString& sqlText, const QString& source) {
    Context none{nullptr, nullptr, nullptr, nullptr};
    runStatement(sqlText, source, none, nullptr);
}

bool SqliteBackend::runStatement(const QString& sqlText, const QString& source, Context& ctx,
                                 ResultSet* out) {
    return runPrepared(prepare(sqlText, source), source.isEmpty() ? sqlText : source, ctx, out);
}

bool SqliteBackend::runPrepared(sqlite3_stmt* st, const QString& source, Context& ctx,
                                ResultSet* out) {
    // source is the statement as the caller wrote it (for messages); never empty here.
    struct Reset {
        sqlite3_stmt* st;
        ~Reset() {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } reset{st};
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st, i);
        if (!raw)
            throw Error(QStringLiteral("a '?' parameter has no name"), source,
                        Error::Kind::Parameter);
        const QString name = QString::fromUtf8(raw + 1);
        const QVariant* value = nullptr;
        if (raw[0] == '@') {
            auto it = variables_.constFind(name.toLower());
            if (it != variables_.constEnd())
                value = &it.value();
        }
        if (!value && ctx.params)
            value = findParam(*ctx.params, name);
        if (!value)
            throw Error(raw[0] == '@'
                            ? QStringLiteral("Must declare the scalar variable \"@%1\"").arg(name)
                            : QStringLiteral("parameter :%1 has no value").arg(name),
                        source, Error::Kind::Parameter);
        bindValue(st, i, *value);
    }
    const int columns = sqlite3_column_count(st);
    ResultSet local;
    ResultSet& set = out ? *out : local;
    if (columns > 0)
        for (int c = 0; c < columns; ++c)
            set.columns.append(QString::fromUtf8(sqlite3_column_name(st, c)));
    std::vector<ColumnTexts> texts(size_t(columns > 0 ? columns : 0));
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(source, rc);
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            sqlite3_value* v = sqlite3_column_value(st, c);
            if (sqlite3_value_type(v) != SQLITE_TEXT) {
                row.append(detail::fromSqlite(v));
                continue;
            }
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            row.append(
                texts[size_t(c)].value(std::string_view(text, size_t(sqlite3_value_bytes(v)))));
        }
        set.rows.append(std::move(row));
    }
    if (columns == 0 && ctx.lastAffected && !sqlite3_stmt_readonly(st)) {
        const QByteArray verb = QByteArray(sqlite3_sql(st)).trimmed().left(6).toUpper();
        if (verb.startsWith("INSERT") || verb.startsWith("UPDATE") || verb.startsWith("DELETE")) {
            *ctx.lastAffected = sqlite3_changes64(db_);
            set.rowsAffected = *ctx.lastAffected;
        }
    }
    return columns > 0;
}

QVariant SqliteBackend::evalScalar(const QString& sqlText, const QString& source, Context& ctx) {
    ResultSet set;
    runStatement(sqlText, source, ctx, &set);
    return set.value(0, 0);
}

QList<ResultSet> SqliteBackend::run(Connection& owner, const QString& text, const Params& params,
                                    qint64& lastAffected) {
    prepareDatabases(text);
    const detail::BatchPtr batch = translation(text);
    struct SchemaWatch {
        SqliteBackend* self;
        bool changes;
        ~SchemaWatch() {
            if (changes)
                self->schemaChanged();
        }
    } watch{this, batch->changesSchema};
    // Variables and outputs belong to one batch; a procedure's own batches must not clobber them.
    const QHash<QString, QVariant> outerVariables = std::exchange(variables_, {});
    struct Restore {
        SqliteBackend* self;
        QHash<QString, QVariant> variables;
        ~Restore() { self->variables_ = std::move(variables); }
    } restore{this, outerVariables};
    outputs_.clear();
    QList<ResultSet> results;
    Context ctx{&owner, &params, &results, &lastAffected};
    // A batch of several statements writes all or nothing, unless it manages transactions.
    const bool atomic = batch->statementCount > 1 && !batch->controlsTransactions;
    if (!atomic) {
        const int startCount = state_.tranCount;
        try {
            execSteps(batch->steps, ctx);
        } catch (...) {
            // A failed batch does not leave behind a transaction it opened itself: that
            // would hold the station's write lock against every other operator.
            if (startCount == 0 && state_.tranCount > 0) {
                if (!sqlite3_get_autocommit(db_))
                    sqlite3_exec(db_,
                                 outerIsSavepoint_ ? "ROLLBACK TO orvex_tran; RELEASE orvex_tran"
                                                   : "ROLLBACK",
                                 nullptr, nullptr, nullptr);
                state_.tranCount = 0;
                savepoints_.clear();
                outerName_.clear();
            }
            throw;
        }
        return results;
    }
    // "IF <condition> <statement>" whose condition is false runs nothing: no transaction for
    // it (the lists' "IF OBJECT_ID(...) IS NULL EXEC ..." runs on every refresh). When the
    // statement does run, the condition is asked again inside the transaction.
    if (batch->steps.size() == 1 && batch->steps.front().kind == Step::Kind::If &&
        batch->steps.front().elseBody.empty() &&
        !truthy(evalScalar(batch->steps.front().sql, batch->steps.front().source, ctx)))
        return results;
    // Outside any transaction a writing batch takes the write lock first, so it waits for
    // other sessions instead of failing on a lock upgrade half-way.
    const bool topLevel = sqlite3_get_autocommit(db_);
    if (topLevel)
        plain(batch->writes ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), text);
    else
        plain(QStringLiteral("SAVEPOINT orvex_batch"));
    auto undo = [&] {
        if (sqlite3_get_autocommit(db_))
            return;
        if (topLevel) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(db_, "ROLLBACK TO orvex_batch", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "RELEASE orvex_batch", nullptr, nullptr, nullptr);
        }
    };
    const qint64 changesBefore = sqlite3_total_changes64(db_);
    const quint64 schemaBefore = schemaChanges_;
    try {
        execSteps(batch->steps, ctx);
        // A write transaction over several files commits through a super-journal and its
        // disk syncs even when nothing changed (a procedure that found nothing to do): end
        // such a transaction without them.
        // A batch that makes or drops a table changed the schema even without a row.
        const bool unchanged = sqlite3_total_changes64(db_) == changesBefore &&
                               schemaChanges_ == schemaBefore && !batch->changesSchema;
        plain(!topLevel   ? QStringLiteral("RELEASE orvex_batch")
              : unchanged ? QStringLiteral("ROLLBACK")
                          : QStringLiteral("COMMIT"),
              text);
    } catch (...) {
        undo();
        throw;
    }
    return results;
}

void SqliteBackend::execSteps(const std::vector<Step>& steps, Context& ctx) {
    for (const Step& step : steps)
        execStep(step, ctx);
}

void SqliteBackend::execStep(const Step& step, Context& ctx) {
    switch (step.kind) {
    case Step::Kind::Sql: {
        ResultSet set;
        if (runStatement(step.sql, step.source, ctx, &set))
            ctx.results->append(std::move(set));
        return;
    }
    case Step::Kind::If:
        execSteps(truthy(evalScalar(step.sql, step.source, ctx)) ? step.body : step.elseBody, ctx);
        return;
    case Step::Kind::Block:
        execSteps(step.body, ctx);
        return;
    case Step::Kind::BeginTran:
        beginTran(step);
        return;
    case Step::Kind::CommitTran:
        endTran(true, step.source);
        return;
    case Step::Kind::RollbackTran:
        rollbackTran(step);
        return;
    case Step::Kind::SaveTran:
        if (state_.tranCount == 0)
            throw Error(QStringLiteral("The SAVE TRANSACTION request has no active transaction"),
                        step.source);
        plain(QStringLiteral("SAVEPOINT %1").arg(quoteName(step.name)), step.source);
        savepoints_.append(step.name);
        return;
    case Step::Kind::SetContextInfo: {
        const QVariant v = evalScalar(step.sql, step.source, ctx);
        QByteArray bytes;
        if (v.typeId() == QMetaType::QByteArray)
            bytes = v.toByteArray().left(128);
        else if (!v.isNull())
            bytes = detail::convertValue(QStringLiteral("VARBINARY(128)"), v).toByteArray();
        state_.contextInfo = bytes;
        return;
    }
    case Step::Kind::Declare:
        variables_.insert(step.name.toLower(),
                          step.sql.isEmpty() ? QVariant() : evalScalar(step.sql, step.source, ctx));
        return;
    case Step::Kind::SetVariable:
        if (!variables_.contains(step.name.toLower()))
            throw Error(QStringLiteral("Must declare the scalar variable \"@%1\"").arg(step.name),
                        step.source, Error::Kind::Parameter);
        variables_.insert(step.name.toLower(), evalScalar(step.sql, step.source, ctx));
        return;
    case Step::Kind::SetOutput:
        outputs_.insert(step.name, evalScalar(step.sql, step.source, ctx));
        return;
    case Step::Kind::Exec: {
        const auto current = detail::registry(); // procedures registered after the open count too
        auto it = current->procedures.constFind(step.name.toLower());
        if (it == current->procedures.constEnd())
            throw Error(QStringLiteral("Could not find stored procedure '%1'").arg(step.name),
                        step.source, Error::Kind::Unsupported);
        QVariantList args;
        for (const QString& arg : step.args)
            args.append(evalScalar(arg, step.source, ctx));
        ProcedureResult out;
        const QVariantMap outerOutputs = outputs_;
        it.value()(*ctx.owner, args, out);
        outputs_ = outerOutputs;
        ctx.results->append(out.resultSets);
        outputs_.insert(QStringLiteral("RETURN_VALUE"), out.returnValue);
        if (!step.output.isEmpty())
            outputs_.insert(step.output, out.returnValue);
        return;
    }
    case Step::Kind::Truncate: {
        const QString schema = quoteName(step.schema);
        plain(QStringLiteral("DELETE FROM %1.%2").arg(schema, quoteName(step.name)), step.source);
        ResultSet seq;
        runStatement(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE name = "
                                    "'sqlite_sequence'")
                         .arg(schema),
                     step.source, ctx, &seq);
        if (seq.value(0, 0).toInt() > 0) {
            Params name{{QStringLiteral("t"), step.name}};
            Context c{ctx.owner, &name, nullptr, nullptr};
            runStatement(
                QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = :t COLLATE NOCASE")
                    .arg(schema),
                step.source, c, nullptr);
        }
        return;
    }
    case Step::Kind::Isolation:
        isolation_ = step.name;
        return;
    case Step::Kind::LockDatabases:
        if (sqlite3_get_autocommit(db_))
            return; // outside a transaction the lock would end with the statement anyway
        for (const QString& schema : step.args) {
            // Rewriting the header field takes the database's write lock now.
            const QString q = quoteName(schema);
            const QVariant version =
                evalScalar(QStringLiteral("PRAGMA %1.user_version").arg(q), step.source, ctx);
            plain(QStringLiteral("PRAGMA %1.user_version = %2").arg(q).arg(version.toLongLong()),
                  step.source);
        }
        return;
    case Step::Kind::Atomic:
        plain(QStringLiteral("SAVEPOINT orvex_atomic"), step.source);
        try {
            execSteps(step.body, ctx);
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK TO orvex_atomic", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "RELEASE orvex_atomic", nullptr, nullptr, nullptr);
            throw;
        }
        plain(QStringLiteral("RELEASE orvex_atomic"), step.source);
        return;
    case Step::Kind::Nothing:
        return;
    }
}

void SqliteBackend::beginTran(const Step& step) {
    if (state_.tranCount == 0) {
        outerIsSavepoint_ = !sqlite3_get_autocommit(db_);
        if (outerIsSavepoint_) {
            plain(QStringLiteral("SAVEPOINT orvex_tran"), step.source);
        } else {
            // Serializable work takes the write lock up front rather than failing later on
            // a lock upgrade.
            const bool exclusive = isolation_ == u"SERIALIZABLE" || isolation_ == u"SNAPSHOT" ||
                                   isolation_ == u"REPEATABLE READ";
            plain(exclusive ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
                  step.source);
        }
        outerName_ = step.name;
        savepoints_.clear();
    }
    ++state_.tranCount;
}

void SqliteBackend::endTran(bool commit, const QString& source) {
    if (state_.tranCount == 0)
        throw Error(
            QStringLiteral("The %1 TRANSACTION request has no corresponding BEGIN TRANSACTION")
                .arg(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")),
            source);
    if (commit && state_.tranCount > 1) {
        --state_.tranCount;
        return;
    }
    if (outerIsSavepoint_) {
        if (!commit)
            plain(QStringLiteral("ROLLBACK TO orvex_tran"), source);
        plain(QStringLiteral("RELEASE orvex_tran"), source);
    } else if (commit) {
        plain(QStringLiteral("COMMIT"), source); // a busy COMMIT leaves the transaction open
    } else {
        plain(QStringLiteral("ROLLBACK"), source);
    }
    state_.tranCount = 0;
    savepoints_.clear();
    outerName_.clear();
}

void SqliteBackend::rollbackTran(const Step& step) {
    if (state_.tranCount > 0 && !step.name.isEmpty()) {
        for (int i = int(savepoints_.size()) - 1; i >= 0; --i) {
            if (savepoints_[i].compare(step.name, Qt::CaseInsensitive) == 0) {
                plain(QStringLiteral("ROLLBACK TO %1").arg(quoteName(savepoints_[i])), step.source);
                savepoints_ = savepoints_.mid(0, i + 1);
                return;
            }
        }
        if (outerName_.compare(step.name, Qt::CaseInsensitive) != 0)
            throw Error(QStringLiteral("Cannot roll back %1. No transaction or savepoint of that "
                                       "name was found")
                            .arg(step.name),
                        step.source);
    }
    endTran(false, step.source);
}

QList<ResultSet> SqliteBackend::runNative(const QString& text, const Params& params) {
    QList<ResultSet> results;
    struct SchemaWatch {
        SqliteBackend* self;
        bool changes;
        ~SchemaWatch() {
            if (changes)
                self->schemaChanged();
        }
    } watch{this, text.contains(QLatin1String("CREATE"), Qt::CaseInsensitive) ||
                      text.contains(QLatin1String("DROP"), Qt::CaseInsensitive) ||
                      text.contains(QLatin1String("ALTER"), Qt::CaseInsensitive)};
    qint64 affected = -1;
    Context ctx{nullptr, &params, &results, &affected};
    QByteArray utf8 = text.toUtf8();
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt* st = nullptr;
        const char* next = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &st, &next);
        if (rc != SQLITE_OK)
            fail(text, rc);
        if (!st)
            break;
        tail = next;
        ResultSet set;
        try {
            if (runPrepared(st, text, ctx, &set))
                results.append(std::move(set));
        } catch (...) {
            sqlite3_finalize(st);
            throw;
        }
        sqlite3_finalize(st);
    }
    return results;
}

} // namespace

std::unique_ptr<Backend> openEmbedded(const ConnectionSettings& settings) {
    return std::make_unique<SqliteBackend>(settings);
}

} // namespace sql
