#pragma once
// The real program, assembled as ProgramMain assembles it, on a copy of a demo station with the
// monitoring-server stand-in on loopback; the operator is played through the program's seams.

#include "ConnectionInfo.h"
#include "ConnectionLostFrm.h"
#include "ConnectionsModule.h"
#include "DialogScript.h"
#include "DriverListFrm.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "EventsExamplesFrm.h"
#include "GeneratedEventsExamplesFrm.h"
#include "GroupableEventsExamplesFrm.h"
#include "Language.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "MonitoringServer.h"
#include "NewObjectNrFrm.h"
#include "ObjectCopyFrm.h"
#include "ObjectsFilterFrm.h"
#include "OperatorBoxes.h"
#include "Options.h"
#include "OptionsFrm.h"
#include "Program.h"
#include "ProgramLogLines.h"
#include "ProgramStart.h"
#include "ReactionsFrm.h"
#include "Session.h"
#include "PlayedDialogs.h"
#include "StationFixture.h"
#include "ShortcutsConfigFrm.h"
#include "SubgroupFrm.h"
#include "UsersFrm.h"
#include "aboutFr2.h"
#include "ChangeSummerWinterTimeFrm.h"
#include "setSpecialStateFrm.h"
#include "TestTexts.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// The program's own translation table, in English, for tests that check what the operator
// reads; a key shown without a text is noted in Language.missing beside the table.
struct ProgramTexts {
    QTemporaryDir dir;
    TLanguage language;
    std::optional<TInstalledLanguage> installed;

    bool load() {
        if (!QFile::copy(QStringLiteral(ORVEX_BIN_DIR "/Language.lng"),
                         dir.filePath(QStringLiteral("Language.lng"))))
            return false;
        language.ProgramDir = dir.path();
        language.Setting = &EnglishSetting();
        if (!language.LoadLanguage(QStringLiteral("Language.lng")))
            return false;
        installed.emplace(language);
        return true;
    }

    // The keys shown without a text so far, one a line.
    QString missing() const {
        QFile f(dir.filePath(QStringLiteral("Language.missing")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

struct ProgramFixture {
    QTemporaryDir home; // the user's documents (program log) and registry
    QString station;
    std::unique_ptr<monitoring_server::Server> server;
    quint16 serverPort = 0;
    // The start-up's questions; the program's own unless a test answers them.
    TScriptedStartup startup;
    // The log-in and the connection-lost dialogs; played by a test that sets their play.
    TPlayedDialog<TLoginFrm> login;
    TPlayedDialog<TConnectionLostFrm> connectionLost;
    // The dialogs of the users entry and of the objects tab's maintenance, played by a test
    // that sets their play.
    TScriptedDialog<TUsersFrm> users;
    TScriptedDialog<TNewObjectNrFrm> newObjectNumber;
    TScriptedDialog<TSubgroupFrm> subgroup;
    TScriptedDialog<TObjectCopyFrm> objectCopy;
    // The event card's special-state dialog, played by a test that sets its play.
    TScriptedDialog<TsetSpecialStateFrm> specialState;
    // The Data menu's reactions list and editor, its summer/winter time switch and the Help
    // menu's About box, played by a test that sets their play.
    TScriptedDialog<TReactionsFrm> reactions;
    TScriptedDialog<TReactionFrm> reaction;
    TScriptedDialog<TChangeSummerWinterTimeFrm> summerWinterTime;
    TScriptedDialog<TaboutFr2> about;
    // The Data menu's template lists, played by a test that sets their play.
    TScriptedDialog<TGroupableEventsExamplesFrm> groupableTemplates;
    TScriptedDialog<TGeneratedEventsExamplesFrm> generatedTemplates;
    // The patrol drivers' list (the Data menu, the server's history request).
    TScriptedDialog<TDriverListFrm> driverList;
    // The Configuration menu's options dialog, played by a test that sets its play.
    TScriptedDialog<TOptionsFrm> optionsDialog;
    // The Configuration menu's keyboard shortcuts, played by a test that sets its play.
    TScriptedDialog<TShortcutsConfigFrm> shortcuts;
    // The object search window, played by a test that sets its play.
    TScriptedDialog<TObjectsFilterFrm> objectsFilter;
    TScriptedDialog<TEventsExamplesFrm> eventTemplates;
    std::unique_ptr<TProgram> program;
    QStringList log;
    std::optional<TProgramLogLines> logLines; // while a test runs
    QStringList messages; // every message box shown
    TAnsweredBoxes boxes; // the program's message boxes, answered for the operator
    int answer = mrYes;   // what the operator answers to questions

    // The demo station's accounts (administrator, operator, technician).
    static StationFixture& Stations() {
        static StationFixture stations;
        static bool made = false;
        if (!made) {
            stations.create();
            made = true;
        }
        return stations;
    }
    QString accountName(int i) const { return Stations().created().accounts.value(i).userName; }
    QString accountPassword(int i) const { return Stations().created().accounts.value(i).password; }

    bool startServer(quint16 port) {
        monitoring_server::Options o;
        o.port = port;
        o.discoveryPort = o.timePort = o.httpPort = 0;
        o.stationDir = station;
        server = std::make_unique<monitoring_server::Server>(o);
        QString error;
        if (!server->start(&error)) {
            qWarning() << error;
            return false;
        }
        serverPort = server->port();
        return true;
    }

    // Builds the program and runs its start-up against the station and the stand-in.
    bool start() {
        qputenv("HOME", home.path().toUtf8());
        qputenv("ORVEX_REGISTRY_FILE", home.filePath(QStringLiteral("registry.ini")).toUtf8());
        qputenv("ORVEX_SECRET_KEY_FILE", home.filePath(QStringLiteral("secret.key")).toUtf8());
        station = Stations().copy();
        if (!startServer(0))
            return false;
        logLines.emplace(log);
        boxes.Answer = [this](const TShownMessage& m) {
            messages << m.Text;
            return answer;
        };
        TOperatorDialogs dialogs;
        dialogs.Startup = &startup;
        dialogs.Login = &login;
        dialogs.ConnectionLost = &connectionLost;
        dialogs.Users = &users;
        dialogs.NewObjectNumber = &newObjectNumber;
        dialogs.Subgroup = &subgroup;
        dialogs.ObjectCopy = &objectCopy;
        dialogs.SpecialState = &specialState;
        dialogs.Reactions = &reactions;
        dialogs.Reaction = &reaction;
        dialogs.SummerWinterTime = &summerWinterTime;
        dialogs.About = &about;
        dialogs.GroupableTemplates = &groupableTemplates;
        dialogs.GeneratedTemplates = &generatedTemplates;
        dialogs.DriverList = &driverList;
        dialogs.Options = &optionsDialog;
        dialogs.Shortcuts = &shortcuts;
        dialogs.ObjectsFilter = &objectsFilter;
        dialogs.EventTemplates = &eventTemplates;
        dialogs.Messages = &boxes;
        // The build's folder: its sounds, report templates and translation file.
        program = std::make_unique<TProgram>(QStringLiteral(ORVEX_BIN_DIR), dialogs);
        program->Connections()->TimePort = server->timePort();
        TConnectionRecords& records = *program->Records();
        records.Database.Host = QStringLiteral("file:") + station;
        records.Database.Complete = true;
        records.Server.Host = QStringLiteral("127.0.0.1");
        records.Server.Port = serverPort;
        records.Server.Complete = true;
        return program->Start();
    }

    ~ProgramFixture() {
        program.reset();
        server.reset();
        logLines.reset();
    }

    TMainFrm* window() const { return program->MainWindow(); }
    TEventsControlDM* events() const { return program->Events(); }
    // The program's operator session.
    TSession& session() const { return *program->Session(); }
    // The program's options, as the log-in read them.
    TOptions& options() const { return *program->Options(); }
    sql::Connection& db() const { return program->Connections()->MSConnection; }

    // The operator logs in through the real log-in dialog.
    bool logIn(int account) {
        login.Play = [this, account](TLoginFrm& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("UserNameEdt"))
                ->setText(accountName(account));
            dialog.findChild<QLineEdit*>(QStringLiteral("PassWordEdt"))
                ->setText(accountPassword(account));
            dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        };
        window()->show();
        window()->FormActivate();
        login.Play = nullptr;
        return session().LoggedIn();
    }

    QVariant scalar(const QString& statement, const sql::Params& params = {}) const {
        const sql::ResultSet rs = db().queryFirst(statement, params);
        return rs.rowCount() ? rs.value(0, 0) : QVariant();
    }
    // A new alarm written by the stand-in, once it is listed in this operator's new list; its
    // id. The stand-in picks objects at random, some of them for other operators' groups.
    QString alarm() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            QString error;
            if (!server->writeDemoAlarm(&error))
                return QString();
            const QString id = scalar(QStringLiteral("SELECT MAX(id) FROM events")).toString();
            if (QTest::qWaitFor([&] { return events()->NewEvents->RowOfId(id) >= 0; }, 2000))
                return id;
        }
        return QString();
    }
    // Opens the event from the new list, as Enter on its row does.
    TOpenResult openNew(const QString& id) {
        events()->NewEvents->SetCurrentRow(events()->NewEvents->RowOfId(id));
        return window()->Road()->OpenFrom(TEventOpener::FromNew, true);
    }
    // Waits until the stand-in has received a line.
    bool serverGot(const QString& line, int timeoutMs = 3000) const {
        return QTest::qWaitFor([&] { return server->received().contains(line); }, timeoutMs);
    }
};
