#pragma once
// The real main window on a station copy, with the stand-in monitoring server on loopback and
// the client's own server link: the road as an operator meets it.
#include "ClientHooks.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventListModel.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "MainFrm.h"
#include "MonitoringServer.h"
#include "Options.h"
#include "RoadFixture.h"
#include "StationData.h"

#include "sound/Player.h"

#include <QtTest>

struct SilentPlayer : sound::Player {
    bool isPlaying() const override { return false; }
    void play(const QString&) override {}
    void beep() override {}
};

struct WindowDesk {
    QString dir;
    sql::Connection db;
    std::unique_ptr<monitoring_server::Server> server;
    std::unique_ptr<TConnectionsModule> module;
    std::unique_ptr<TEventsControlDM> dm;
    std::unique_ptr<TMainFrm> window;
    TEventRoad* road = nullptr;
    QStringList messages;
    QStringList dialogs; // the test-time dialogs shown: "id|text"

    bool start(StationFixture& fixture) {
        dir = fixture.copy();
        db = StationFixture::open(dir, QStringLiteral("main"));
        ClientHooks().CurrentUserId = [] { return QStringLiteral("1"); };
        ClientHooks().CurrentUserName = [] { return QStringLiteral("administrator"); };
        ClientHooks().DatabaseConnected = [] { return true; };
        monitoring_server::Options o;
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        o.stationDir = dir;
        server = std::make_unique<monitoring_server::Server>(o);
        if (!server->start())
            return false;
        module = std::make_unique<TConnectionsModule>();
        ConnectionsModule = module.get();
        ClientCommandHandler = new TClientCommandHandler(module.get());
        QObject::connect(module.get(), &TConnectionsModule::DataReceived, module.get(),
                         &HandleServerLine);
        if (!module->ConnectServerLink(QStringLiteral("127.0.0.1"), server->port(), 3000))
            return false;
        dm = std::make_unique<TEventsControlDM>();
        dm->MainConnection = [this] { return &db; };
        dm->LoggedIn = [] { return true; };
        dm->SetThrottleInterval(50);
        dm->InstallHooks();
        dm->SetSoundPlayer(std::make_unique<SilentPlayer>());
        window = std::make_unique<TMainFrm>(nullptr, dm.get());
        window->Hooks.ShowChangeTestTime = [this](const QString& id, const QString& text) {
            dialogs << id + u'|' + text;
        };
        road = window->Road();
        if (!road)
            return false;
        road->MayOpen = [] { return true; };
        road->UserType = [] { return 0; };
        road->ShowMessage = [this](const QString& text) { messages << text; };
        window->show();
        return true;
    }
    ~WindowDesk() {
        window.reset();
        dm.reset();
        delete ClientCommandHandler;
        ClientCommandHandler = nullptr;
        ConnectionsModule = nullptr;
        module.reset();
        server.reset();
        ClientHooks() = TClientHooks();
        SetFormState(TMainFormState::Empty);
        ShowEventAfter = false;
        HideEventScreen = false;
        StationData->SetAcquiredDriver(QString());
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

