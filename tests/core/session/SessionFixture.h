// An embedded demo station in a temporary folder, the monitoring-server stand-in on it (on
// loopback, a port the system picks) and the client's link and session wired to both.
#pragma once

#include "CommandHandler.h"
#include "ConnectionInfo.h"
#include "ConnectionWatch.h"
#include "ConnectionsModule.h"
#include "MonitoringServer.h"
#include "OperatorBoxes.h"
#include "ProgramLogLines.h"
#include "Session.h"
#include "SessionWiring.h"
#include "StationFixture.h"
#include "TimeoutBuffer.h"
#include "sql/Connection.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

struct SessionFixture {
    QTemporaryDir dir;
    stationdb::CreatedStation station;
    std::unique_ptr<monitoring_server::Server> server;
    quint16 port = 0;
    TConnectionRecords records{TDatabaseConnectionInfo::Empty(), TTCPConnectionInfo::Empty()};
    TDatabaseConnectionInfo& dbInfo = records.Database;
    TTCPConnectionInfo& tcpInfo = records.Server;
    std::unique_ptr<TSession> session; // the operator's, made anew for each test
    std::unique_ptr<TConnectionsModule> module;
    std::unique_ptr<TTimeoutBuffer> buffer;
    std::unique_ptr<TClientCommandHandler> table;
    std::unique_ptr<TModuleConnections> connections;
    TConnectionWatch* watch = nullptr; // owned by the module
    QStringList messages; // every message box and plain message shown
    TAnsweredBoxes boxes; // the operator's boxes, handed to the parts that tell him
    QStringList log;
    std::optional<TProgramLogLines> logLines; // while a test runs

    QString operatorName() const { return station.accounts.value(1).userName; }
    QString operatorPassword() const { return station.accounts.value(1).password; }
    QString technicianName() const { return station.accounts.value(2).userName; }
    QString technicianPassword() const { return station.accounts.value(2).password; }
    QString adminPassword() const { return station.accounts.value(0).password; }
    sql::Connection& db() { return module->MSConnection; }

    sql::ConnectionSettings dbSettings() const {
        sql::ConnectionSettings s;
        s.host = QStringLiteral("file:") + dir.path();
        s.name = QStringLiteral("Test");
        return s;
    }

    bool startServer(quint16 onPort) {
        monitoring_server::Options o;
        o.port = onPort;
        o.discoveryPort = o.timePort = o.httpPort = 0;
        o.stationDir = dir.path();
        server = std::make_unique<monitoring_server::Server>(o);
        QString error;
        if (!server->start(&error)) {
            qWarning() << error;
            return false;
        }
        port = server->port();
        tcpInfo.Port = port;
        if (module)
            module->TimePort = server->timePort();
        return true;
    }

    void setUp() {
        qputenv("ORVEX_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.ini")).toUtf8());
        // The demo station made once, copied for every test.
        const std::optional<stationdb::CreatedStation> made =
            StationFixture::copyDemoInto(dir.path());
        QVERIFY(made);
        station = *made;
        QVERIFY(station.accounts.size() >= 3);

        log.clear();
        logLines.emplace(log);
        boxes.Answer = [this](const TShownMessage& m) {
            messages << m.Text;
            return int(mrOk);
        };
        session = std::make_unique<TSession>();
        session->Messages.Connect(&boxes);
        module = std::make_unique<TConnectionsModule>(session.get());
        module->Messages.Connect(&boxes);
        QVERIFY(startServer(0));
        buffer = std::make_unique<TTimeoutBuffer>(
            [m = module.get()](const QString& l) { return m->SendCommand(l); },
            [] { return qint64(0); });
        module->SetTimeoutBuffer(buffer.get());
        table = std::make_unique<TClientCommandHandler>(module.get(), session.get());
        table->Messages.Connect(&boxes);
        dbInfo.Host = QStringLiteral("file:") + dir.path();
        dbInfo.Complete = true;
        tcpInfo.Host = QStringLiteral("127.0.0.1");
        tcpInfo.Complete = true;
        QVERIFY(module->ConnectDatabase(dbInfo, true));
        QVERIFY(module->ConnectServer(tcpInfo));

        // The session and the watch on the module, as the program's assembly connects them.
        connections = std::make_unique<TModuleConnections>(module.get(), table.get(), &records);
        session->Link.Connect(connections.get());
        watch = new TConnectionWatch(module->DatabasePingTimer, module.get());
        watch->Control.Connect(connections.get());
        QTRY_COMPARE(server->clientCount(), 1);
        messages.clear();
    }

    void tearDown() {
        table.reset();
        watch = nullptr;
        module.reset(); // its watch goes with it
        connections.reset();
        session.reset();
        buffer.reset();
        server.reset();
        logLines.reset();
    }

    QVariant scalar(const QString& text, const sql::Params& params = {}) {
        const sql::ResultSet r = db().queryFirst(text, params);
        return r.rowCount() ? r.value(0, 0) : QVariant();
    }

    // Logs in without the dialog and runs the after-log-in routine.
    bool logIn(const QString& name, const QString& password) {
        if (session->CheckLoginCredentials(name, password) != TLoginCheck::Ok)
            return false;
        session->CompleteLogin();
        return true;
    }

    // Waits until the stand-in has received a line.
    bool serverGot(const QString& line, int timeoutMs = 3000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!server->received().contains(line) && !deadline.hasExpired())
            QTest::qWait(10);
        return server->received().contains(line);
    }
};
