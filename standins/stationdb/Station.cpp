/*
 * Creates a station folder with its SQLite databases. createStation checks and locks down the
 * folder, makes every database file empty and private, opens the main one and attaches the others
 * to the same connection. Schema, starting rows and audit triggers are then written in that order
 * within one transaction. Any exception after the folder is ready removes the database files and
 * comes out as a StationError.
 */
#include "Station.h"

#include "Rows.h"
#include "stationdb/Schema.h"

#include "secret/UserPassword.h"
#include "sql/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace stationdb {

namespace {

// The trailing star also catches SQLite's companion files, such as nedu.db-journal. Files matching
// none of the patterns are left in the folder.
const QStringList& databaseFilePatterns() {
    static const QStringList patterns = {QStringLiteral("nedu.db*"),
                                         QStringLiteral("nedu_archive*.db*"),
                                         QStringLiteral("VevOV.db*")};
    return patterns;
}

// On Unix a folder needs the execute right before its owner can reach the files in it.
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// An empty database file (SQLite takes it as a new database) that only its owner can open.
void createPrivateFile(const QString& path) {
    QFile file(path);
    // NewOnly makes an existing file an error instead of reusing it, and passing the permissions
    // to open applies them from creation, not afterwards.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile))
        throw StationError(QStringLiteral("cannot create %1: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void removeStationFiles(QDir dir) {
    for (const QString& file : dir.entryList(databaseFilePatterns(), QDir::Files))
        dir.remove(file);
}

// A CREATE statement of an attached database, with its object named in that database.
QString inSchema(const QString& statement, const QString& schema) {
    // Turns "CREATE TABLE events (" into "CREATE TABLE nedu_archive.events (". Only the object's
    // own name needs the prefix, since SQLite looks for the table of an index or trigger in the
    // same database. A statement with another head, such as CREATE UNIQUE INDEX, passes unchanged
    // and would land in main.
    static const QRegularExpression head(QStringLiteral(R"(^CREATE (TABLE|INDEX|TRIGGER) (\w+))"));
    QString out = statement;
    const auto m = head.match(out);
    if (m.hasMatch())
        out.insert(m.capturedStart(2), schema + u'.');
    return out;
}

void createSchema(sql::Connection& connection, Database db, const QString& schema) {
    for (const QString& statement : schemaStatements(db))
        connection.nativeQuery(schema == QLatin1String("main") ? statement
                                                               : inSchema(statement, schema));
}

// Column names are read back from the created tables, so the schema must be in place before this
// runs.
void createAuditTriggers(sql::Connection& connection) {
    for (const AuditedTable& table : auditedTables()) {
        const sql::ResultSet rs =
            connection
                .nativeQuery(QStringLiteral("SELECT name FROM pragma_table_info(:t)"),
                             {{"t", QString::fromLatin1(table.table)}})
                .value(0);
        QStringList columns;
        for (const sql::ResultSet::Row row : rs.rows())
            columns.append(row.value(0).toString());
        for (const QString& statement : auditStatements(table, columns))
            connection.nativeQuery(statement);
    }
}

void fill(sql::Connection& connection, const CreateOptions& options, CreatedStation& created) {
    rows::Exec exec = [&connection](const QString& statement, const QVariantMap& params) {
        connection.nativeQuery(statement, params);
    };
    // Relies on the administrator already being the first account in the list.
    rows::insertStationRows(exec, created.accounts.first());
    if (options.demo)
        created.accounts += rows::insertDemoRows(exec, QDateTime::currentDateTime());
}

} // namespace

CreatedStation createStation(const QString& path, const CreateOptions& options) {
    QDir dir(path);
    // Hidden and system entries count too, so a folder that merely looks empty is still refused
    // without force.
    if (dir.exists() &&
        !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (!options.force)
            throw StationError(
                QStringLiteral("the folder %1 is not empty (use --force to replace its station)")
                    .arg(QDir::toNativeSeparators(dir.absolutePath())));
        // From here the old station is gone; a later failure does not bring it back.
        removeStationFiles(dir);
    }
    if (!dir.exists() && !QDir().mkpath(dir.absolutePath()))
        throw StationError(QStringLiteral("cannot create the folder %1")
                               .arg(QDir::toNativeSeparators(dir.absolutePath())));
    // The databases hold the users' password hashes: the folder and its files are the
    // owner's alone.
    if (!QFile::setPermissions(dir.absolutePath(), ownerOnlyFolder))
        throw StationError(QStringLiteral("cannot make the folder %1 private")
                               .arg(QDir::toNativeSeparators(dir.absolutePath())));

    CreatedStation created;
    Account admin{QStringLiteral("administrator"), options.adminPassword,
                  options.adminPassword.isEmpty()};
    // The generated flag is kept in the account, so the caller can tell a made-up password from a
    // given one.
    if (admin.generated)
        admin.password = secret::generatePassword();
    created.accounts.append(admin);

    registerExtensions();
    try {
        // SQLite gives its journals the mode of their database, so files made here first
        // keep every later file of the station private too.
        createPrivateFile(dir.absoluteFilePath(databaseFileName(Database::Nedu, {})));
        sql::ConnectionSettings settings;
        settings.host = QLatin1String(sql::ConnectionSettings::embeddedPrefix) + dir.absolutePath();
        settings.name = QStringLiteral("orvex-stationdb");
        settings.createIfMissing = true;
        sql::Connection connection(settings);

        QList<std::pair<Database, QDate>> attached = {
            {Database::Archive, {}}, {Database::ArchivePrev, {}}, {Database::VevOV, {}}};
        // Only the demo gets a monthly archive, for the current month.
        if (options.demo)
            attached.append({Database::MonthlyArchive, QDate::currentDate()});
        for (const auto& [db, month] : attached) {
            createPrivateFile(dir.absoluteFilePath(databaseFileName(db, month)));
            connection.nativeQuery(
                QStringLiteral("ATTACH DATABASE :file AS %1").arg(databaseName(db, month)),
                {{"file", dir.absoluteFilePath(databaseFileName(db, month))}});
        }

        connection.nativeQuery(QStringLiteral("BEGIN"));
        createSchema(connection, Database::Nedu, QStringLiteral("main"));
        for (const auto& [db, month] : attached)
            createSchema(connection, db, databaseName(db, month));
        fill(connection, options, created);
        // Audited from here on: the rows above are the station's starting state.
        createAuditTriggers(connection);
        connection.nativeQuery(QStringLiteral("COMMIT"));
        connection.close();
    } catch (const std::exception& e) {
        // The connection is local to the try block, so it has been destroyed before the files are
        // deleted. The folder itself stays.
        removeStationFiles(dir);
        throw StationError(
            QStringLiteral("cannot create the station in %1: %2")
                .arg(QDir::toNativeSeparators(dir.absolutePath()), QString::fromUtf8(e.what())));
    }
    return created;
}

} // namespace stationdb
