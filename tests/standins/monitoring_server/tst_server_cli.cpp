// The orvex-monitoring-server command: what it says about wrong arguments, and that it says so
// plainly when it serves without a station.
#include "Station.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built server command as a child process and checks its exit code and what it prints.
// Each row of arguments_data() goes through arguments(), which puts the paths of two temporary
// folders in place of @station@ and @empty@. initTestCase() runs before the rows and sets up the
// first folder as a station, while the second is left bare for the refusal that needs such a
// folder. The last test takes the other path: the server has to keep running, so the test reads
// its output while it lives and then kills it.
class TestServerCli : public QObject {
    Q_OBJECT
    QTemporaryDir station;
    QTemporaryDir empty;

    static QString program() { return QStringLiteral(ORVEX_BIN_DIR "/orvex-monitoring-server"); }

private slots:
    void initTestCase() {
        stationdb::CreateOptions options;
        options.adminPassword = QStringLiteral("not-used-here");
        stationdb::createStation(station.path(), options);
    }

    void arguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says"); // on standard error; standard output for --help
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--demo-alarms <RATE>";
        // Exit code 1 is expected for an option that is unknown or lacks its value, 2 for the
        // refusals in the rows below.
        QTest::newRow("unknown option")
            << QStringList{"--stations", "@station@"} << 1 << "Unknown option 'stations'";
        QTest::newRow("option without value")
            << QStringList{"--station"} << 1 << "Missing value after '--station'";
        QTest::newRow("stray argument")
            << QStringList{"@station@"} << 2 << "unexpected argument \"@station@\"";
        QTest::newRow("port not a number") << QStringList{"--port", "eighty"} << 2
                                           << "--port needs a port number (0-65535), "
                                              "not \"eighty\"";
        QTest::newRow("port too large")
            << QStringList{"--time-port", "70000"} << 2 << "--time-port needs a port number";
        QTest::newRow("listen on a name") << QStringList{"--listen", "localhost"} << 2
                                          << "--listen needs an IP address, not \"localhost\"";
        QTest::newRow("station folder missing")
            << QStringList{"--station", "@station@/nothing"} << 2 << "does not exist";
        QTest::newRow("folder without station")
            << QStringList{"--station", "@empty@"} << 2 << "holds no station (nedu.db is missing";
        QTest::newRow("rate not a number")
            << QStringList{"--station", "@station@", "--demo-alarms", "many"} << 2
            << "--demo-alarms needs a rate in alarms a minute, above 0 and at most 60000, not "
               "\"many\"";
        QTest::newRow("rate 0") << QStringList{"--station", "@station@", "--demo-alarms", "0"} << 2
                                << "--demo-alarms needs a rate";
        QTest::newRow("rate too high")
            << QStringList{"--station", "@station@", "--demo-alarms", "60001"} << 2
            << "at most 60000";
        // The rate 60 lies within the allowed range, so only the absent station can cause this
        // refusal.
        QTest::newRow("alarms without station")
            << QStringList{"--demo-alarms", "60"} << 2 << "--demo-alarms needs --station DIR";
    }

    // Each refusal names what was wrong and starts nothing.
    void arguments() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        args.replaceInStrings(QStringLiteral("@station@"), station.path());
        args.replaceInStrings(QStringLiteral("@empty@"), empty.path());
        // Only @station@ is replaced in the expected text; a row expecting the path of the empty
        // folder would need its own replacement here.
        says.replace(QStringLiteral("@station@"), station.path());
        QProcess p;
        p.start(program(), args);
        // Also fails when a wrong argument is let through, because the server would then go on
        // running instead of exiting.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        const QString text =
            QString::fromUtf8(exitCode == 0 ? p.readAllStandardOutput() : p.readAllStandardError());
        QVERIFY2(text.contains(says), qPrintable(text));
    }

    // Without --station it serves, and says what that means before anything else.
    void servesWithoutStationAndSaysSo() {
        QProcess p;
        // All four ports are 0 rather than fixed numbers, which another process on the machine
        // might already hold.
        p.start(program(),
                {"--port", "0", "--discovery-port", "0", "--time-port", "0", "--http-port", "0"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        // The macro evaluates its expression again and again, and each read drains the pipe, so
        // the pieces are added up in out; the phrase may arrive split over two reads.
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("without a station"),
                                 10000);
        QVERIFY(out.contains("every log-in is accepted"));
        QCOMPARE(p.state(), QProcess::Running);
        p.kill();
        // Waits for the killed process to end, so that p is not destroyed while its child still
        // runs.
        p.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestServerCli)
#include "tst_server_cli.moc"
