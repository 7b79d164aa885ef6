// orvex-monitoring-server: the monitoring server stand-in for tests and for running the client
// out of the box. Every service listens on the loopback address unless told otherwise.
#include "MonitoringServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
bool portOption(const QCommandLineParser& parser, const QString& name, quint16& port) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const uint value = parser.value(name).toUInt(&ok);
    if (!ok || value > 65535) {
        std::fprintf(stderr, "orvex-monitoring-server: --%s needs a port number (0-65535)\n",
                     qPrintable(name));
        return false;
    }
    port = quint16(value);
    return true;
}
} // namespace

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
        {QStringLiteral("demo-alarms"), QStringLiteral("Write demo alarms at RATE per minute."),
         QStringLiteral("RATE")},
    });
    parser.process(app);

    monitoring_server::Options options;
    if (!portOption(parser, QStringLiteral("port"), options.port) ||
        !portOption(parser, QStringLiteral("discovery-port"), options.discoveryPort) ||
        !portOption(parser, QStringLiteral("time-port"), options.timePort) ||
        !portOption(parser, QStringLiteral("http-port"), options.httpPort))
        return 2;
    if (parser.isSet(QStringLiteral("listen")) &&
        !options.address.setAddress(parser.value(QStringLiteral("listen")))) {
        std::fprintf(stderr, "orvex-monitoring-server: --listen needs an IP address\n");
        return 2;
    }
    if (parser.isSet(QStringLiteral("station"))) {
        const QDir dir(parser.value(QStringLiteral("station")));
        if (!dir.exists()) {
            std::fprintf(stderr, "orvex-monitoring-server: station folder %s does not exist\n",
                         qPrintable(dir.path()));
            return 2;
        }
        options.stationDir = dir.absolutePath();
    }
    double demoRate = 0;
    if (parser.isSet(QStringLiteral("demo-alarms"))) {
        bool ok = false;
        demoRate = parser.value(QStringLiteral("demo-alarms")).toDouble(&ok);
        if (!ok || demoRate <= 0 || options.stationDir.isEmpty()) {
            std::fprintf(stderr, "orvex-monitoring-server: --demo-alarms needs a rate above 0 "
                                 "(alarms per minute) and --station\n");
            return 2;
        }
    }

    monitoring_server::Server server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "orvex-monitoring-server: %s\n", qPrintable(error));
        return 1;
    }
    if (demoRate > 0)
        server.startDemoAlarms(demoRate);
    std::printf("orvex-monitoring-server: lines %u, discovery %u, time %u, map %u on %s\n",
                server.port(), server.discoveryPort(), server.timePort(), server.httpPort(),
                qPrintable(options.address.toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
