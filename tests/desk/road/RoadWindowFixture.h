#pragma once
// The real main window on a station copy, with the stand-in monitoring server on loopback and
// the client's own server link: the road as an operator meets it.
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventDeskAssembly.h"
#include "EventForwarding.h"
#include "EventListModel.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "MonitoringServer.h"
#include "OperatorBoxes.h"
#include "Options.h"
#include "RoadFixture.h"
#include "ServerClock.h"
#include "Session.h"
#include "StationData.h"

#include "sound/Player.h"

#include <QtTest>

struct SilentPlayer : sound::Player {
    bool isPlaying() const override { return false; }
    void play(const QString&) override {}
    void beep() override {}
};

// The test-time dialog: records what it was shown.
struct RecordedTestTimeDialog : ITestTimeDialog {
    QStringList* Shown = nullptr;
    void ShowChangeTestTime(const QString& id, const QString& text) override {
        *Shown << id + u'|' + text;
    }
};

// The program's session, with the desk logged in.
struct LoggedInListSession : TProgramListSession {
    using TProgramListSession::TProgramListSession;
    bool LoggedIn() const override { return true; }
};

struct WindowDesk {
    QString dir;
    TAnsweredBoxes boxes;      // the operator's message boxes
    TOptions options;          // the station's, as the log-in reads them
    TSession session{options}; // the desk's operator
    LoggedInListSession listSession{session, options};
    sql::Connection db;
    std::unique_ptr<monitoring_server::Server> server;
    std::unique_ptr<TConnectionsModule> module;
    TClientCommandHandler* commands = nullptr; // the module's command table
    std::unique_ptr<TEventsControlDM> dm;
    std::unique_ptr<TMainFrm> window;
    TEventDesk* desk = nullptr;
    TEventRoad* road = nullptr;
    QStringList messages;
    QStringList dialogs; // the test-time dialogs shown: "id|text"
    RecordedTestTimeDialog testTime;
    std::unique_ptr<TStationData> stationData;
    TServerClock* clock = nullptr; // the desk's server time; the workstation's without one
    const TGlobals* viewSettings = nullptr; // the colours and view settings; set before start

    bool start(StationFixture& fixture) {
        dir = fixture.copy();
        db = StationFixture::open(dir, QStringLiteral("main"));
        // The administrator, an operator of the desk, may open events.
        session.SetUserId(QStringLiteral("1"));
        session.SetUserName(QStringLiteral("administrator"));
        session.SetUserType(0);
        session.SetPermissions(1u << pcSeeEventsWindow);
        boxes.Answer = [this](const TShownMessage& m) {
            messages << m.Text;
            return int(mrOk);
        };
        session.Messages.Connect(&boxes);
        stationData = std::make_unique<TStationData>();
        monitoring_server::Options o;
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        o.stationDir = dir;
        server = std::make_unique<monitoring_server::Server>(o);
        if (!server->start())
            return false;
        module = std::make_unique<TConnectionsModule>(&session);
        module->Messages.Connect(&boxes);
        // The server's lines need the module's database up; the station is it.
        module->MSConnection.open(db.settings());
        commands = new TClientCommandHandler(module.get(), &session, stationData.get(), &options);
        commands->Messages.Connect(&boxes);
        if (!module->ConnectServerLink(QStringLiteral("127.0.0.1"), server->port(), 3000))
            return false;
        TEventListsContext lists{.Connection = &db, .Module = module.get()};
        lists.Options = &options;
        lists.ViewSettings = viewSettings;
        dm = std::make_unique<TEventsControlDM>(lists);
        dm->Operator.Connect(&listSession);
        dm->SetThrottleInterval(50);
        dm->SetSoundPlayer(std::make_unique<SilentPlayer>());
        QObject::connect(commands, &TClientCommandHandler::RefreshEventListRequested, dm.get(),
                         [this](TEventList list) { dm->RefreshList(list, true); });
        window = std::make_unique<TMainFrm>(session, nullptr, dm.get());
        testTime.Shown = &dialogs;
        window->TestTimeDialog.Connect(&testTime);
        const TStationLink link{module.get(), clock, stationData.get(), commands};
        window->UseLink(link);
        desk = AssembleEventDesk(window.get(), dm.get(), session, link);
        road = window->Road();
        if (!road)
            return false;
        dm->ForwardLocks.Connect(desk->Forwarding());
        window->show();
        return true;
    }
    ~WindowDesk() {
        window.reset();
        dm.reset();
        delete commands;
        commands = nullptr;
        module.reset();
        server.reset();
        stationData.reset();
    }
    // A new alarm in the station, listed in the new list; its id.
    QString Alarm() {
        QString error;
        if (!server->writeDemoAlarm(&error))
            return QString();
        const QString id =
            StationFixture::scalar(db, QStringLiteral("SELECT MAX(id) FROM events")).toString();
        dm->RefreshNewEvents(false);
        return id;
    }
    bool Select(const QString& id) {
        if (!QTest::qWaitFor([&] { return dm->NewEvents->RowOfId(id) >= 0; }, 3000))
            return false;
        dm->NewEvents->SetCurrentRow(dm->NewEvents->RowOfId(id));
        return true;
    }
    QString SoundOf(const QString& id) const {
        return dm->NewEvents->Value(dm->NewEvents->RowOfId(id), QStringLiteral("sound_"))
            .toString();
    }
    // What the client sent from `from` on, without the pings.
    QStringList Sent(int from) const {
        QStringList lines = server->received().mid(from);
        lines.removeIf([](const QString& l) { return l == QLatin1String("PING"); });
        return lines;
    }
};

