#pragma once
// A small station of guarded objects, and the objects tab on a copy of it with the client's own
// server link to the monitoring-server stand-in on loopback.
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "DialogScript.h"
#include "MessageBoxFrm.h"
#include "MonitoringServer.h"
#include "NewObjectNrFrm.h"
#include "ObjectCopyFrm.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectServer.h"
#include "ObjectsFra.h"
#include "OperatorBoxes.h"
#include "ProgramLogLines.h"
#include "ReportDataModule.h"
#include "ReportFileAnswers.h"
#include "Session.h"
#include "Station.h"
#include "SubgroupFrm.h"
#include "TimeoutBuffer.h"

#include "sql/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// Users: 1 administrator (user group 0, every right by the station), 2 "operator" (group 1:
// receives object group 1; rights 3, 4, 7, 8), 3 "other" (group 1), 4 "viewer" (group 2).
// Objects (Id: receiver-line-object id-subgroup, relation, group, name):
//   1: 01-1-1A-0  relation 1, group 1, "Parduotuvė Šilas" (main)
//   2: 01-1-1A-1  relation 1, subgroup of 1
//   3: 01-1-1A-FF relation 1, subgroup of 1
//   4: 02-2-2B-0  relation 4, group 0, "Vaistinė"
//   5: 03-3-3C-0  relation 5, group 1, "Kavinė"
class ObjectsStation {
public:
    static ObjectsStation& Master() {
        static ObjectsStation master;
        return master;
    }

    // A fresh copy of the station, kept until the program ends.
    QString Copy() {
        auto dir = std::make_unique<QTemporaryDir>();
        const QDir from(FDir.path());
        for (const QString& file : from.entryList({QStringLiteral("*.db")}, QDir::Files))
            QFile::copy(from.filePath(file), QDir(dir->path()).filePath(file));
        FCopies.push_back(std::move(dir));
        return FCopies.back()->path();
    }

    static sql::Connection Open(const QString& path, const QString& name = QStringLiteral("test")) {
        stationdb::registerExtensions();
        sql::ConnectionSettings settings;
        settings.host = QStringLiteral("file:") + path;
        settings.name = name;
        return sql::Connection(settings);
    }

    static QVariant Scalar(sql::Connection& c, const QString& statement,
                           const sql::Params& params = {}) {
        const sql::ResultSet rs = c.queryFirst(statement, params);
        return rs.isEmpty() ? QVariant() : rs.value(0, 0);
    }

private:
    ObjectsStation() {
        stationdb::CreateOptions options;
        options.adminPassword = QStringLiteral("admin-secret");
        stationdb::createStation(FDir.path(), options);
        sql::Connection c = Open(FDir.path());
        const char* const script[] = {
            "INSERT INTO usergroups (id, name) VALUES (1, 'Operators'), (2, 'Viewers')",
            "INSERT INTO users (id, username, usergroup) VALUES (2, 'operator', 1), "
            "(3, 'other', 1), (4, 'viewer', 2)",
            "INSERT INTO objectgroups (id, groupname) VALUES (1, 'North'), (2, 'South')",
            "INSERT INTO receivefrom (usergroupid, objectgroupid) VALUES (1, 1), (1, 2)",
            "INSERT INTO permissions (groupid, func) VALUES (1, 3), (1, 4), (1, 7), (1, 8)",
            // Open objects light green, so the arming and the status squares differ.
            "UPDATE variables SET val1 = '65280' WHERE title = 'ObjectColors'",
        };
        for (const char* statement : script)
            c.exec(QString::fromUtf8(statement));
        struct Row {
            int id;
            const char *rec, *line;
            int oid, sub, mainSub, rel, grp;
            const char *name, *phone, *notes;
        };
        const Row rows[] = {
            {1, "01", "1", 0x1A, 0, 0, 1, 1, "Parduotuvė Šilas", "+37061111111",
             "Raktas pas sargą"},
            {2, "01", "1", 0x1A, 1, 1, 1, 1, "Parduotuvė Šilas / sandėlis", "+37061111112",
             nullptr},
            {3, "01", "1", 0x1A, 255, 1, 1, 1, "Parduotuvė Šilas / biuras", nullptr, nullptr},
            {4, "02", "2", 0x2B, 0, 0, 4, 0, "Vaistinė", "+37062222222", nullptr},
            {5, "03", "3", 0x3C, 0, 0, 5, 1, "Kavinė", "+37063333333", nullptr},
        };
        const auto text = [](const char* s) {
            return s ? QVariant(QString::fromUtf8(s)) : QVariant();
        };
        for (const Row& r : rows)
            c.exec(QStringLiteral(
                       "INSERT INTO objects (Id, receivernr, linenr, objectid, subgroup, "
                       "mainsubgroup, MainSubId, relationid, groupid, name, phone, notes, "
                       "obdindx, latitude, longitude, reacttoeachevent, objectstate, "
                       "OpenCloseSeekState) VALUES (:id, :rec, :line, :oid, :sub, :main, "
                       ":mainsub, :rel, :grp, :name, :phone, :notes, :idx, 54.5, 25.2, 0, 1, 1)"),
                   {{"id", r.id},
                    {"rec", text(r.rec)},
                    {"line", text(r.line)},
                    {"oid", r.oid},
                    {"sub", r.sub},
                    {"main", r.mainSub ? QStringLiteral("No") : QStringLiteral("Yes")},
                    {"mainsub", r.mainSub ? QVariant(r.mainSub) : QVariant()},
                    {"rel", r.rel},
                    {"grp", r.grp},
                    {"name", text(r.name)},
                    {"phone", text(r.phone)},
                    {"notes", text(r.notes)},
                    {"idx", QStringLiteral("%1-%2-%3-%4")
                                .arg(QLatin1String(r.rec), QLatin1String(r.line))
                                .arg(r.oid)
                                .arg(r.sub)}});
        c.exec(QStringLiteral("INSERT INTO groupsnames (groupname, groupnr, objectid) VALUES "
                              "('Sandėlis', 1, 1)"));
    }

    QTemporaryDir FDir;
    std::vector<std::unique_ptr<QTemporaryDir>> FCopies;
};

// The permission set with these right codes on.
inline quint32 Rights(const QList<int>& codes) {
    quint32 set = 0;
    for (int code : codes)
        set |= 1u << code;
    return set;
}

// The objects tab on a station copy, as operator 2 with the rights given.
struct ObjectsDesk {
    TAnsweredBoxes boxes; // the operator's message boxes
    TSession session;     // operator 2
    // The maintenance dialogs, played by a test that sets their play.
    TScriptedDialog<TNewObjectNrFrm> newObjectNumber;
    TScriptedDialog<TSubgroupFrm> subgroup;
    TScriptedDialog<TObjectCopyFrm> objectCopy;
    TReportFileAnswers reportFiles; // the operator's answers to the file questions
    TReportDataModule reports{reportFiles};
    QString dir;
    std::unique_ptr<monitoring_server::Server> server;
    std::unique_ptr<TConnectionsModule> module;
    std::unique_ptr<TModuleObjectServer> objectServer; // the module as the objects tab sees it
    TClientCommandHandler* commands = nullptr;         // the module's command table
    std::unique_ptr<TObjectsFra> frame;
    QStringList messages;
    QStringList log;
    std::optional<TProgramLogLines> logLines; // while a test runs
    int answer = mrYes;

    bool start(quint32 permissions = (1u << 3) | (1u << 4) | (1u << 7) | (1u << 8)) {
        dir = ObjectsStation::Master().Copy();
        session.SetUserId(QStringLiteral("2"));
        session.SetUserName(QStringLiteral("operator"));
        session.SetUserType(0);
        session.SetPermissions(permissions);
        boxes.Answer = [this](const TShownMessage& m) {
            messages << m.Text;
            return answer;
        };
        session.Messages.Connect(&boxes);
        reports.Messages.Connect(&boxes);
        logLines.emplace(log);
        monitoring_server::Options o;
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        o.stationDir = dir;
        server = std::make_unique<monitoring_server::Server>(o);
        if (!server->start())
            return false;
        module = std::make_unique<TConnectionsModule>(&session);
        module->Messages.Connect(&boxes);
        module->MSConnection.open(ObjectsStation::Open(dir).settings());
        // The reports read where the program's do: the main and the settings connection.
        reports.Connection = &module->MSConnection;
        reports.SettingsConnection = &module->MSConnectionForSettings;
        commands = new TClientCommandHandler(module.get(), &session);
        commands->Messages.Connect(&boxes);
        if (!connectLink())
            return false;
        frame = std::make_unique<TObjectsFra>(
            session, TObjectDialogRunners{&newObjectNumber, &subgroup, &objectCopy}, reports);
        frame->SetConnection(&module->MSConnection);
        objectServer = std::make_unique<TModuleObjectServer>(*module);
        frame->SetServer(objectServer.get());
        frame->resize(1100, 700);
        frame->show();
        frame->PrepareForUse();
        frame->LoginCompleted();
        return true;
    }
    // The link up, and this operator known to the server as connected.
    bool connectLink() {
        if (!module->ConnectServerLink(QStringLiteral("127.0.0.1"), server->port(), 3000))
            return false;
        return module->CheckIfConnected(session.UserName(), 0);
    }
    ~ObjectsDesk() {
        frame.reset();
        delete commands;
        commands = nullptr;
        objectServer.reset();
        module.reset();
        server.reset();
        logLines.reset();
    }

    sql::Connection& db() { return module->MSConnection; }
    QVariant scalar(const QString& statement, const sql::Params& params = {}) {
        return ObjectsStation::Scalar(db(), statement, params);
    }
    TObjectFra* card() const { return frame->ObjectFra1; }
    TObjectFilterFrm* filter() const { return frame->ObjectFilterFrm1; }
    // The card on screen with the row, turned to the page, as the list shows it for a chosen row.
    bool showOnPage(const QString& id, QWidget* page, bool readOnly = false) {
        if (!card()->ShowObjectFrm(id, readOnly))
            return false;
        for (QWidget* w = card()->ObjectPageControl(); w != frame.get(); w = w->parentWidget())
            w->show();
        card()->ObjectPageControl()->setCurrentWidget(page);
        return QTest::qWaitForWindowExposed(frame.get());
    }
    // Lists every object (the search with empty criteria).
    void listAll() {
        QString result;
        frame->InitFilterFrame();
        filter()->PerformSearch();
    }
    // What the client sent from `from` on, without the pings and the log-in.
    QStringList sent(int from = 0) const {
        QStringList lines = server->received().mid(from);
        lines.removeIf([](const QString& l) {
            return l == QLatin1String("PING") || l.startsWith(QLatin1String("CheckIfConnected")) ||
                   l.startsWith(QLatin1String("GetConnectedUsers_"));
        });
        return lines;
    }
    // The command names only, without their sequence numbers and arguments.
    QStringList sentNames(int from = 0) const {
        QStringList names;
        for (const QString& line : sent(from))
            names << line.left(line.indexOf(u'_') + 1);
        return names;
    }
    // The object notices sent from `from` on, a notice resent while its confirmation was late
    // counted once.
    QStringList objectNotices(int from = 0) const {
        QStringList names = sentNames(from);
        names.removeIf([](const QString& name) {
            return !name.startsWith(QLatin1String("Reload")) &&
                   !name.startsWith(QLatin1String("Remove")) &&
                   name != QLatin1String("ObjectEdited_");
        });
        names.removeDuplicates();
        return names;
    }
    bool waitSent(const QString& prefix, int timeoutMs = 3000) const {
        return QTest::qWaitFor(
            [&] {
                for (const QString& line : server->received())
                    if (line.startsWith(prefix))
                        return true;
                return false;
            },
            timeoutMs);
    }
    // The server confirmed every notice sent: none is left to be sent again later.
    bool allConfirmed(int timeoutMs = 15000) const {
        return QTest::qWaitFor(
            [this] {
                const TTimeoutBuffer* buffer = module->Buffer();
                return !buffer || buffer->Count() == 0;
            },
            timeoutMs);
    }
};
