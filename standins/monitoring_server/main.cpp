// orvex-monitoring-server: the monitoring server stand-in for tests and for running the client
// out of the box. Every service listens on the loopback address unless told otherwise.
#include "MonitoringServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
// A line for whoever runs the stand-in, on standard error.
void say(const QString& what) {
    std::fprintf(stderr, "orvex-monitoring-server: %s\n", qPrintable(what));
}

// Leaves the port untouched when the option is absent, so the default in the options stands. It
// returns false only for a bad value, which it has then already reported.
bool portOption(const QCommandLineParser& parser, const QString& name, quint16& port) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const uint value = parser.value(name).toUInt(&ok);
    // The range is checked before the cast to 16 bits, where 65536 would turn into 0.
    if (!ok || value > 65535) {
        say(QStringLiteral("--%1 needs a port number (0-65535), not \"%2\"")
                .arg(name, parser.value(name)));
        return false;
    }
    port = quint16(value);
    return true;
}
} // namespace

// Exit codes: 2 for a bad command line, 1 when the server does not start, otherwise the result of
// the event loop. The whole command line is checked before a server is built.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-monitoring-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Monitoring server stand-in."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("station"), QStringLiteral("Embedded station folder."),
         QStringLiteral("DIR")},
        {QStringLiteral("port"), QStringLiteral("Line protocol port (8760)."), QStringLiteral("N")},
        {QStringLiteral("discovery-port"), QStringLiteral("UDP discovery port (2011)."),
         QStringLiteral("N")},
        {QStringLiteral("time-port"), QStringLiteral("Time protocol port (37)."),
         QStringLiteral("N")},
        {QStringLiteral("http-port"), QStringLiteral("Map page port (8780)."), QStringLiteral("N")},
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (127.0.0.1)."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("demo-alarms"),
         QStringLiteral("Write RATE demo alarms a minute into the station (up to 60000)."),
         QStringLiteral("RATE")},
    });
    // For --help or an unknown option this call ends the process itself, so the code below sees
    // only options declared above.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        say(QStringLiteral("unexpected argument \"%1\" (options start with --; see --help)")
                .arg(parser.positionalArguments().first()));
        return 2;
    }

    monitoring_server::Options options;
    // Evaluation stops at the first bad port, so one run reports one port error.
    if (!portOption(parser, QStringLiteral("port"), options.port) ||
        !portOption(parser, QStringLiteral("discovery-port"), options.discoveryPort) ||
        !portOption(parser, QStringLiteral("time-port"), options.timePort) ||
        !portOption(parser, QStringLiteral("http-port"), options.httpPort))
        return 2;
    // setAddress takes a numeric address and looks nothing up, so a host name such as "localhost"
    // is refused here.
    if (parser.isSet(QStringLiteral("listen")) &&
        !options.address.setAddress(parser.value(QStringLiteral("listen")))) {
        say(QStringLiteral("--listen needs an IP address, not \"%1\"")
                .arg(parser.value(QStringLiteral("listen"))));
        return 2;
    }
    if (parser.isSet(QStringLiteral("station"))) {
        const QDir dir(parser.value(QStringLiteral("station")));
        if (!dir.exists()) {
            say(QStringLiteral("--station: the folder %1 does not exist")
                    .arg(QDir::toNativeSeparators(dir.path())));
            return 2;
        }
        if (!dir.exists(QStringLiteral("nedu.db"))) {
            say(QStringLiteral("--station: the folder %1 holds no station (nedu.db is missing; "
                               "make one with orvex-stationdb create DIR --demo)")
                    .arg(QDir::toNativeSeparators(dir.path())));
            return 2;
        }
        // Stored as an absolute path, so it keeps its meaning if the working directory changes
        // later.
        options.stationDir = dir.absolutePath();
    }
    // Zero stands for "no demo alarms"; a rate given on the command line has to be above 0, so the
    // two cannot be confused.
    double demoRate = 0;
    if (parser.isSet(QStringLiteral("demo-alarms"))) {
        bool ok = false;
        const QString rate = parser.value(QStringLiteral("demo-alarms"));
        demoRate = rate.toDouble(&ok);
        if (!ok || !(demoRate > 0) ||
            demoRate > monitoring_server::Server::MaxDemoAlarmsPerMinute) {
            say(QStringLiteral("--demo-alarms needs a rate in alarms a minute, above 0 and at "
                               "most %1, not \"%2\"")
                    .arg(monitoring_server::Server::MaxDemoAlarmsPerMinute)
                    .arg(rate));
            return 2;
        }
        // Relies on stationDir, so this check has to come after the --station block.
        if (options.stationDir.isEmpty()) {
            say(QStringLiteral("--demo-alarms needs --station DIR: the alarms are written into "
                               "that station"));
            return 2;
        }
    }

    monitoring_server::Server server(options);
    // Connected before start, so that a notice sent during start is printed too.
    QObject::connect(&server, &monitoring_server::Server::notice, &server,
                     [](const QString& text) { say(text); });
    QString error;
    if (!server.start(&error)) {
        say(error);
        return 1;
    }
    // The ports are asked from the server after it has started, not copied from the options.
    std::printf("orvex-monitoring-server: lines %u, discovery %u, time %u, map %u on %s\n",
                server.port(), server.discoveryPort(), server.timePort(), server.httpPort(),
                qPrintable(options.address.toString()));
    if (options.stationDir.isEmpty()) {
        std::printf("orvex-monitoring-server: serving without a station (no --station): every "
                    "log-in is accepted, no alarms are written and reminders never come back\n");
    } else {
        std::printf("orvex-monitoring-server: station %s\n",
                    qPrintable(QDir::toNativeSeparators(options.stationDir)));
    }
    if (demoRate > 0) {
        server.startDemoAlarms(demoRate);
        // Picks the wording that reads better: 120 a minute prints "2 a second", 60 prints "1 a
        // second" and 6 prints "one every 10 s".
        const QString pace = demoRate >= 60 ? QStringLiteral("%1 a second").arg(demoRate / 60.0)
                                            : QStringLiteral("one every %1 s").arg(60.0 / demoRate);
        std::printf("orvex-monitoring-server: demo alarms: %g a minute (%s), written as they "
                    "fall due, looked at every %d ms\n",
                    demoRate, qPrintable(pace), monitoring_server::Server::DemoAlarmTickMs);
    }
    // Standard output is buffered in blocks when it goes to a pipe or a file; without the flush a
    // script waiting for these lines could see nothing while the event loop runs.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
