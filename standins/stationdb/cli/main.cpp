// orvex-stationdb: creates an embedded station and runs T-SQL on it.
//
//   orvex-stationdb create DIR [--demo] [--admin-password P] [--force]
//   orvex-stationdb sql DIR < batches.sql
//   orvex-stationdb --help
#include "Station.h"

#include "sql/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// The stream is built at first use and shared by the whole tool. It holds text back until flushed,
// so whoever writes a finished piece of output flushes it, above all before anything goes to the
// error stream.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

const char* const usageText =
    "usage: orvex-stationdb create DIR [--demo] [--admin-password P] [--force]\n"
    "       orvex-stationdb sql DIR   (T-SQL batches separated by GO lines on standard input)\n"
    "       orvex-stationdb --help\n";
const char* const helpText =
    "create  makes a station in the folder DIR: every database, the rows a station needs and,\n"
    "        with --demo, a small living demo station. Generated passwords are printed once.\n"
    "        --admin-password P  the administrator's password (generated when not given)\n"
    "        --force             replace the station of a folder that is not empty\n"
    "sql     runs the batches on the station in DIR and prints each result set as\n"
    "        tab-separated rows under a header line.\n";

// A wrong or missing argument: what was wrong, then how the command is used.
int usage(const QString& wrong) {
    err() << "orvex-stationdb: " << wrong << "\n" << usageText;
    err().flush();
    // Exit status 2 marks a wrong call; main returns 1 for a command that failed while running.
    return 2;
}

// Reads all the arguments before the station is made, so a wrong one leaves the disk untouched.
// Options may stand before or after DIR.
int create(const QStringList& args) {
    stationdb::CreateOptions options;
    QString dir;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--demo")) {
            options.demo = true;
        } else if (a == QLatin1String("--force")) {
            options.force = true;
        } else if (a == QLatin1String("--admin-password")) {
            // The next argument is taken as the password whatever it looks like: "--admin-password
            // --demo" sets the password "--demo" and leaves the demo off. Only a missing or empty
            // one is refused.
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
                return usage(QStringLiteral("create: --admin-password needs the password"));
            // Stepping i past the value keeps the loop from reading the password as DIR.
            options.adminPassword = args.at(++i);
        } else if (a.startsWith(QLatin1String("-"))) {
            // A folder whose name begins with a dash ends up here too; it can be given as
            // "./-name".
            return usage(QStringLiteral("create: unknown option \"%1\"").arg(a));
        } else if (!dir.isEmpty()) {
            return usage(QStringLiteral("create: one station folder only (\"%1\", then \"%2\")")
                             .arg(dir, a));
        } else {
            dir = a;
        }
    }
    if (dir.isEmpty())
        return usage(QStringLiteral("create: the station folder DIR is missing"));
    const stationdb::CreatedStation created = stationdb::createStation(dir, options);
    out() << "Station created in " << QDir::toNativeSeparators(QDir(dir).absolutePath()) << "\n";
    // Only generated passwords are printed; one given on the command line is not repeated.
    for (const stationdb::Account& account : created.accounts)
        if (account.generated)
            out() << "Password of " << account.userName << ": " << account.password << "\n";
    out() << "Generated passwords are shown only this once.\n";
    out().flush();
    return 0;
}

// A value as one tab-separated cell: NULL as the word, blobs as 0x..., and the characters
// that would break the layout escaped.
QString cell(const QVariant& value) {
    // Tested before the types, because a null value can still carry a type and would otherwise
    // print as an empty text, "0x" or 0.
    if (value.isNull())
        return QStringLiteral("NULL");
    // The bytes 0A FF print as 0x0AFF, and an empty blob that is not null as a bare 0x.
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex().toUpper());
    // Fifteen significant digits hide binary rounding: 0.30000000000000004 prints as 0.3.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    QString text = value.toString();
    // The backslash goes first. Done later, it would double the backslashes that the other
    // replacements put in, and a tab would come out as \\t instead of \t.
    text.replace(u'\\', QLatin1String("\\\\")).replace(u'\t', QLatin1String("\\t"));
    text.replace(u'\n', QLatin1String("\\n")).replace(u'\r', QLatin1String("\\r"));
    return text;
}

void print(const sql::ResultSet& rs) {
    out() << rs.columns.join(u'\t') << "\n";
    for (const sql::ResultSet::Row row : rs.rows()) {
        QStringList cells;
        for (const QVariant& v : row.toList())
            cells.append(cell(v));
        out() << cells.join(u'\t') << "\n";
    }
}

int runSql(const QStringList& args) {
    if (args.isEmpty())
        return usage(QStringLiteral("sql: the station folder DIR is missing"));
    if (args.size() > 1)
        return usage(QStringLiteral("sql: unexpected argument \"%1\" (the batches come on "
                                    "standard input)")
                         .arg(args.at(1)));
    const QString dir = args.first();
    // Checked before connecting, so a mistyped folder is reported by name.
    if (!QFile::exists(QDir(dir).filePath(QStringLiteral("nedu.db"))))
        throw stationdb::StationError(QStringLiteral("no station in %1 (nedu.db is missing)")
                                          .arg(QDir::toNativeSeparators(dir)));
    stationdb::registerExtensions();
    sql::ConnectionSettings settings;
    settings.host =
        QLatin1String(sql::ConnectionSettings::embeddedPrefix) + QDir(dir).absolutePath();
    settings.name = QStringLiteral("orvex-stationdb");
    sql::Connection connection(settings);

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw stationdb::StationError(QStringLiteral("cannot read standard input"));
    // Reads to the end of the input before the first batch runs, so batches typed by hand start
    // only once the input is closed.
    const QString script = QString::fromUtf8(input.readAll());

    QString batch;
    bool first = true;
    // Works on the batch, the connection and the first flag by reference, so the flag carries over
    // from one batch to the next.
    auto run = [&] {
        if (batch.trimmed().isEmpty())
            return;
        for (const sql::ResultSet& rs : connection.query(batch)) {
            // A result without columns prints nothing, while a query that finds no rows still
            // prints its header line.
            if (rs.columns.isEmpty())
                continue;
            // The blank line goes between result sets, also across batches, and never before the
            // first one.
            if (!first)
                out() << "\n";
            first = false;
            print(rs);
        }
        // Flushed after each batch, so its results are out before the next one runs.
        out().flush();
        batch.clear();
    };
    for (const QString& line : script.split(u'\n')) {
        // Trimming also drops the \r of Windows line ends, so " go\r" separates batches. "GO 5"
        // does not and stays in the batch as text. The test knows no T-SQL, so a lone GO inside a
        // string or comment splits there too.
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0)
            run();
        else
            batch += line + u'\n';
    }
    // The last batch needs no GO after it.
    run();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage(QStringLiteral("the command is missing (create or sql)"));
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        out() << usageText << "\n" << helpText;
        out().flush();
        return 0;
    }
    try {
        if (command == QLatin1String("create"))
            return create(args);
        if (command == QLatin1String("sql"))
            return runSql(args);
        return usage(QStringLiteral("unknown command \"%1\" (create or sql)").arg(command));
    } catch (const std::exception& e) {
        // Results printed before the failure go out ahead of the message. The exception has
        // already left runSql, so the batches after the failing one are not run.
        out().flush();
        err() << "orvex-stationdb: " << QString::fromUtf8(e.what()) << "\n";
        err().flush();
        return 1;
    }
}
