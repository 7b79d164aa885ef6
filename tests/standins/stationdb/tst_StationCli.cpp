// The orvex-stationdb command: create, refusal of a used folder, the sql round trip and what it
// says about wrong arguments.
#include "secret/UserPassword.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts the station command anew for each check and compares exit code, standard output and
// standard error. All calls go through run(), which feeds the given SQL to standard input. The
// tests for create and sql share one station folder: the first creates the station, and
// sqlRoundTrip() uses it or creates it when run alone. As every call is a new process, a change
// made by one reaches the next only through the files in that folder. Tests of refusals use fresh
// folders, so that they can check that nothing was written.
class TestStationCli : public QObject {
    Q_OBJECT
private slots:
    void createPrintsGeneratedPasswordOnce();
    void refusesUsedFolderUnlessForced();
    void sqlRoundTrip_data();
    void sqlRoundTrip();
    void sqlWithoutStation();
    void arguments_data();
    void arguments();

private:
    // An exitCode of -1 means the command did not start or crashed. It also satisfies a check for
    // "not 0", so the tests expecting failure look at err too.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Run run(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.start(QStringLiteral(ORVEX_BIN_DIR "/orvex-stationdb"), args);
        if (!p.waitForStarted())
            return {};
        p.write(input);
        // Gives the command the end of its input; without this, a command reading SQL up to the
        // end would keep waiting.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QTemporaryDir station;
};

void TestStationCli::createPrintsGeneratedPasswordOnce() {
    const Run r = run({QStringLiteral("create"), station.path()});
    QCOMPARE(r.exitCode, 0);
    const QRegularExpression line(QStringLiteral("Password of administrator: (\\S+)"));
    const auto m = line.match(r.out);
    QVERIFY2(m.hasMatch(), qPrintable(r.out));
    const QString password = m.captured(1);
    // The password must appear once in the whole output, not just once on the line matched above.
    QCOMPARE(r.out.count(password), 1);

    const Run q =
        run({QStringLiteral("sql"), station.path()}, "SELECT password FROM users WHERE id = 1\n");
    QCOMPARE(q.exitCode, 0);
    const QStringList lines = q.out.split(u'\n', Qt::SkipEmptyParts);
    // One line for the column name and one for the value, so lines.at(1) is the stored password.
    QCOMPARE(lines.size(), 2);
    // The stored text has to verify against the printed password, yet must not contain it in the
    // clear, as the next line checks.
    QVERIFY(secret::verifyUserPassword(password, lines.at(1)));
    QVERIFY(!q.out.contains(password));
}

void TestStationCli::refusesUsedFolderUnlessForced() {
    QTemporaryDir dir;
    QFile other(QDir(dir.path()).filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    Run r = run({QStringLiteral("create"), dir.path(), QStringLiteral("--admin-password"),
                 QStringLiteral("pw")});
    QVERIFY(r.exitCode != 0);
    QVERIFY(r.err.contains(QLatin1String("not empty")));
    // The refusal must come before any database file is written.
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("nedu.db"))));

    r = run({QStringLiteral("create"), dir.path(), QStringLiteral("--admin-password"),
             QStringLiteral("pw"), QStringLiteral("--force")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!r.out.contains(QLatin1String("Password of"))); // nothing generated, nothing printed
    QVERIFY(QFile::exists(other.fileName()));               // only the station's files are replaced
    QVERIFY(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("nedu_archive.db"))));
}

void TestStationCli::sqlRoundTrip_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("fails");
    // Fixes the output format: a header line, cells parted by tabs, and a blank line between two
    // results. The second separator is in lower case, so GO must be recognised in either.
    QTest::newRow("two batches")
        << QByteArray("SELECT 1 AS a, 'x y' AS b\nGO\nSELECT title FROM variables WHERE title LIKE "
                      "'dbversion%' "
                      "ORDER BY title\ngo\n")
        << "a\tb\n1\tx y\n\ntitle\ndbversion\ndbversion2.33\ndbversion2.34\ndbversion2.35\n"
        << false;
    // A tab inside a value comes out as backslash and t, and a backslash is doubled, so x\y is
    // printed as x\\y. A real tab therefore always parts two cells. NULL is printed as the bare
    // word.
    QTest::newRow("NULL and escaped tab")
        << QByteArray("SELECT NULL AS n, 'a\tb' AS t, 'x\\y' AS u\n")
        << "n\tt\tu\nNULL\ta\\tb\tx\\\\y\n"
        << false;
    // The UPDATE prints nothing, not even a blank line. The change stays in the shared station, so
    // a later row reading shortcut 1 would find F5.
    QTest::newRow("write then read")
        << QByteArray("UPDATE shortcuts SET shortcut = 'F5' WHERE id = 1\nGO\n"
                      "SELECT shortcut FROM [nedu].[dbo].[shortcuts] WHERE id = 1\n")
        << "shortcut\nF5\n"
        << false;
    // Results printed before the error remain, and the batch after it is not run: SELECT 3 leaves
    // no trace in the expected output.
    QTest::newRow("error after a good batch")
        << QByteArray("SELECT 2 AS k\nGO\nSELECT * FROM nosuchtable\nGO\nSELECT 3\n") << "k\n2\n"
        << true;
}

void TestStationCli::sqlRoundTrip() {
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QFETCH(bool, fails);
    // Lets this test run alone, or a single row of it, when no earlier test has created the
    // station.
    if (!QFile::exists(QDir(station.path()).filePath(QStringLiteral("nedu.db"))))
        QCOMPARE(run({QStringLiteral("create"), station.path(), QStringLiteral("--admin-password"),
                      QStringLiteral("x")})
                     .exitCode,
                 0);
    const Run r = run({QStringLiteral("sql"), station.path()}, input);
    QCOMPARE(r.out, expected);
    if (fails) {
        QVERIFY(r.exitCode != 0);
        QVERIFY(r.err.contains(QLatin1String("nosuchtable")));
    } else {
        QCOMPARE(r.exitCode, 0);
        // A successful run must leave standard error empty, so even a warning fails the row.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }
}

void TestStationCli::sqlWithoutStation() {
    QTemporaryDir empty;
    const Run r = run({QStringLiteral("sql"), empty.path()}, "SELECT 1\n");
    QVERIFY(r.exitCode != 0);
    QVERIFY(!r.err.isEmpty());
}

void TestStationCli::arguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // on standard error, or standard output when it succeeds
    const QString dir = QStringLiteral("@dir@");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "usage: orvex-stationdb create DIR";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "orvex-stationdb sql DIR";
    QTest::newRow("nothing") << QStringList{} << 2 << "the command is missing (create or sql)";
    QTest::newRow("unknown command")
        << QStringList{"make", dir} << 2 << "unknown command \"make\" (create or sql)";
    QTest::newRow("create without folder")
        << QStringList{"create", "--demo"} << 2 << "create: the station folder DIR is missing";
    QTest::newRow("create, unknown option")
        << QStringList{"create", dir, "--demos"} << 2 << "create: unknown option \"--demos\"";
    QTest::newRow("create, password missing") << QStringList{"create", dir, "--admin-password"} << 2
                                              << "create: --admin-password needs the password";
    QTest::newRow("create, two folders")
        << QStringList{"create", dir, "other"} << 2 << "create: one station folder only";
    QTest::newRow("sql without folder")
        << QStringList{"sql"} << 2 << "sql: the station folder DIR is missing";
    QTest::newRow("sql, extra argument")
        << QStringList{"sql", dir, "batch.sql"} << 2 << "sql: unexpected argument \"batch.sql\"";
    // The arguments are well formed here and only the folder is wrong, hence exit code 1 instead
    // of 2 and no usage text asked for in arguments().
    QTest::newRow("sql, no station") << QStringList{"sql", dir} << 1 << "no station in";
}

// Every wrong or missing argument is named, with the usage; nothing is created meanwhile.
void TestStationCli::arguments() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir empty;
    args.replaceInStrings(QStringLiteral("@dir@"), empty.path());
    const Run r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    // Help that was asked for belongs on standard output, complaints on standard error; text on
    // the wrong stream fails the row.
    const QString& text = exitCode == 0 ? r.out : r.err;
    QVERIFY2(text.contains(says), qPrintable(r.out + r.err));
    if (exitCode == 2)
        QVERIFY2(r.err.contains(QLatin1String("usage: orvex-stationdb")), qPrintable(r.err));
    // Holds for the rows with exit code 1 and 0 too: sql on a folder without a station must not
    // create database files there.
    QVERIFY(QDir(empty.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestStationCli)
#include "tst_StationCli.moc"
