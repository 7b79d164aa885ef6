// orvex-manager-server: the patrol manager server stand-in for tests and for running the
// dispatch window out of the box. It listens on the loopback address unless told otherwise.
#include "DriverSimulation.h"
#include "ManagerServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <tuple>

// Returns 2 for a bad command line, 1 when the server does not start, and otherwise the result of
// the event loop. All options are checked before the server is made.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-manager-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Patrol manager server stand-in."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("station"), QStringLiteral("Embedded station folder."),
         QStringLiteral("DIR")},
        {QStringLiteral("port"), QStringLiteral("Port of the manager link (30006)."),
         QStringLiteral("N")},
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (127.0.0.1)."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("drivers"),
         QStringLiteral("Simulate the first N active drivers of the station (all of them)."),
         QStringLiteral("N")},
        {QStringLiteral("finish-after"),
         QStringLiteral("A driver at his event's object reports it done after S seconds (20; "
                        "-1 never)."),
         QStringLiteral("S")},
        {QStringLiteral("driver-messages"),
         QStringLiteral("Every S seconds a driver sends a time-out or a state request (60; 0 "
                        "never)."),
         QStringLiteral("S")},
    });
    // For --help and for unknown options process() prints its text and ends the program itself.
    parser.process(app);

    manager_server::Options options;
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
        // The range is checked before the cast, as quint16 would quietly turn 70000 into 4464.
        if (!ok || port > 65535) {
            std::fprintf(stderr, "orvex-manager-server: --port needs a port number (0-65535)\n");
            return 2;
        }
        options.port = quint16(port);
    }
    // Without --listen the second half is not evaluated and the default address stays. Host names
    // are refused, because setAddress() only parses IP addresses.
    if (parser.isSet(QStringLiteral("listen")) &&
        !options.address.setAddress(parser.value(QStringLiteral("listen")))) {
        std::fprintf(stderr, "orvex-manager-server: --listen needs an IP address\n");
        return 2;
    }
    if (!parser.isSet(QStringLiteral("station"))) {
        std::fprintf(stderr, "orvex-manager-server: --station DIR is needed\n");
        return 2;
    }
    const QDir dir(parser.value(QStringLiteral("station")));
    if (!dir.exists()) {
        std::fprintf(stderr, "orvex-manager-server: station folder %s does not exist\n",
                     qPrintable(dir.path()));
        return 2;
    }
    // Made absolute so that the path does not depend on the working directory later on.
    options.stationDir = dir.absolutePath();
    if (parser.isSet(QStringLiteral("drivers"))) {
        bool ok = false;
        options.drivers = parser.value(QStringLiteral("drivers")).toInt(&ok);
        if (!ok || options.drivers < 0) {
            std::fprintf(stderr, "orvex-manager-server: --drivers needs a number (0 or more)\n");
            return 2;
        }
    }

    // Defaults in milliseconds. The help text above gives them as 20 and 60 seconds, so both
    // places must change together.
    options.finishDelayMs = 20000;
    options.driverMessageIntervalMs = 60000;
    // Each entry holds an option, where its value goes and the least value allowed. A value of 5
    // is stored as 5000, while -1 for finish-after stays -1 and is not scaled, so that it keeps
    // its meaning of never.
    for (const auto& [name, target, least] :
         {std::tuple{"finish-after", &options.finishDelayMs, -1},
          std::tuple{"driver-messages", &options.driverMessageIntervalMs, 0}}) {
        if (!parser.isSet(QLatin1String(name)))
            continue;
        bool ok = false;
        const int seconds = parser.value(QLatin1String(name)).toInt(&ok);
        if (!ok || seconds < least) {
            std::fprintf(stderr, "orvex-manager-server: --%s needs a number of seconds\n", name);
            return 2;
        }
        *target = seconds < 0 ? -1 : seconds * 1000;
    }

    manager_server::Server server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "orvex-manager-server: %s\n", qPrintable(error));
        return 1;
    }
    // simulation() can be null, which counts as no drivers.
    const int drivers = server.simulation() ? int(server.simulation()->drivers().size()) : 0;
    std::printf("orvex-manager-server: port %u on %s, %d simulated drivers\n", server.port(),
                qPrintable(options.address.toString()), drivers);
    // With --drivers 0 an empty simulation is what was asked for, so the hint is left out.
    if (drivers == 0 && options.drivers != 0)
        std::printf("orvex-manager-server: the station has no active patrol drivers "
                    "(a station made with --demo has some)\n");
    // Output to a pipe is buffered, and without the flush a program waiting for the port line
    // might not see it while the event loop runs.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
