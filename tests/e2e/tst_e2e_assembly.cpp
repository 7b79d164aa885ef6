// The program's object graph as ProgramMain builds it: every wiring point a lower library
// declares is connected, except those listed as waiting for a feature not yet built.
#include "ProgramFixture.h"
#include "PushLibrary.h"

#include "AlarmStateHandler.h"
#include "ChangeTestTimeFrm.h"
#include "CommandHandler.h"
#include "ConnectionWatch.h"
#include "ConnectionsModule.h"
#include "DeskMap.h"
#include "ConnectionInfo.h"
#include "WebMapControl.h"
#include "TechniciansRunner.h"
#include "DictionaryRunner.h"
#include "DisableEventRunner.h"
#include "EventCardFra.h"
#include "EventDeskAssembly.h"
#include "EventDescriptionsTab.h"
#include "EventForwarding.h"
#include "EventRoad.h"
#include "Globals.h"
#include "LoginFrm.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectMapRoads.h"
#include "ObjectPictureViewer.h"
#include "ObjectServer.h"
#include "ObjectStateFra.h"
#include "ObjectsFilterFrm.h"
#include "ObjectsFra.h"
#include "OperatorBoxes.h"
#include "Options.h"
#include "OptionsRunner.h"
#include "PatrolDispatch.h"
#include "ProgramLog.h"
#include "ReportDataModule.h"
#include "ReportFileQuestions.h"
#include "ReportsFilterFrm.h"
#include "UsersFrm.h"
#include "Wiring.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

class TestAssembly : public QObject {
    Q_OBJECT
private slots:
    void everyPointIsConnectedOrWaiting() {
        ProgramFixture f;
        QVERIFY(f.start());
        QStringList waiting, pointless;
        for (const TWaitingConnection& w : WaitingConnections()) {
            QVERIFY2(!w.Feature.isEmpty(), qPrintable(w.Point));
            if (w.Point.isEmpty())
                pointless << w.Feature;
            else
                waiting << w.Point;
        }
        waiting.sort();
        QVERIFY2(waiting.size() == QSet<QString>(waiting.begin(), waiting.end()).size(),
                 "a point is listed twice");
        // A feature without a wiring point yet is listed once.
        QVERIFY2(pointless.size() == QSet<QString>(pointless.begin(), pointless.end()).size(),
                 "a feature without a point is listed twice");
        const QStringList unconnected = Wiring::Unconnected();
        QStringList notListed, connectedAfterAll;
        for (const QString& point : unconnected)
            if (!waiting.contains(point))
                notListed << point;
        for (const QString& point : waiting)
            if (!unconnected.contains(point))
                connectedAfterAll << point;
        // A new point must be connected in TProgram::Connect() or listed as waiting.
        QVERIFY2(notListed.isEmpty(), qPrintable(QStringLiteral("not connected: ") +
                                                 notListed.join(QStringLiteral(", "))));
        // A built feature takes its points off the waiting list.
        QVERIFY2(connectedAfterAll.isEmpty(),
                 qPrintable(QStringLiteral("connected but still listed as waiting: ") +
                            connectedAfterAll.join(QStringLiteral(", "))));
    }

    // The object search window opens for the server's command in its map-page mode and for the
    // dispatch library's request in its plug-in mode, over the main window; it and the objects
    // tab's search frame hand found objects to the program's maps.
    void theObjectSearchWindowIsReachedFromBothSides() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(0));
        QList<int> modes;
        f.objectsFilter.Play = [&modes](TObjectsFilterFrm& window) {
            modes << window.Mode();
            window.reject();
        };
        emit f.program->Navigator()->ObjectFilterRequested();
        emit f.program->Commands()->ObjectFilterRequested();
        QCOMPARE(modes, (QList<int>{3, 1}));
        IObjectMaps* maps = f.program->ObjectMaps();
        QVERIFY(maps);
        QCOMPARE(f.program->Objects()->ObjectFilterFrm1->Maps.Get(), maps);
        TObjectsFilterFrm* window = f.program->ObjectsFilter()->Window();
        QVERIFY(window);
        QCOMPARE(window->Filter()->Maps.Get(), maps);
        QCOMPARE(window->parentWidget(), static_cast<QWidget*>(f.window()));
    }

    void theEventRoadIsJoinedToTheProgramsParts() {
        // The road's ports lead to the parts the program built: the patrol dispatch, the
        // forwarding between operators, and the desk that answers for the openers.
        ProgramFixture f;
        QVERIFY(f.start());
        TEventDesk* desk = f.program->EventDesk();
        QVERIFY(desk);
        TEventRoad* road = desk->Road();
        QCOMPARE(f.window()->Road(), road);
        const struct {
            const char* Port;
            const void* Target;
            const void* Expected;
        } joins[] = {
            {"EventRoad.Drivers", road->Drivers.Get(),
             static_cast<IDriverDispatch*>(desk->Patrol())},
            {"EventOpener.Requests", road->Opener().Requests.Get(),
             static_cast<IEventRequester*>(desk->Forwarding())},
            {"EventsControlDM.Opening", f.events()->Opening.Get(),
             static_cast<IEventOpening*>(desk)},
            {"EventRoad.ObjectCard", road->ObjectCard.Get(),
             static_cast<IObjectCardState*>(f.program->Objects()->ObjectFra1)},
            {"EventCardFra.Pictures", road->Card()->Pictures.Get(),
             static_cast<IObjectPictures*>(f.program->PictureViewer())},
        };
        for (const auto& join : joins)
            QVERIFY2(join.Target && join.Target == join.Expected, join.Port);
        // The card in the window's event panel is the road's.
        QWidget* panel = f.window()->findChild<QWidget*>(QStringLiteral("EventCardPnl"));
        QVERIFY(panel);
        QCOMPARE(panel->findChild<TEventCardFra*>(), road->Card());
    }

    // The desk's lists read the operator's session, and the desk's parts share one card state,
    // one alarm-state counter and the forwards' locks, as the program joins them.
    void theDeskSharesTheProgramsParts() {
        const int operatorAccount = 1; // the demo station's operator
        ProgramFixture f;
        QVERIFY(f.start());
        TEventsControlDM* events = f.events();
        QVERIFY(!events->LoggedIn());
        QCOMPARE(events->CurrentUserId(), QStringLiteral("0"));
        QVERIFY(f.logIn(operatorAccount));
        QVERIFY(events->LoggedIn());
        QCOMPARE(events->CurrentUserId(),
                 f.scalar(QStringLiteral("SELECT id FROM users WHERE username = :n"),
                          {{QStringLiteral("n"), f.accountName(operatorAccount)}})
                     .toString());
        // One operator for the whole program: the lists read the session the log-in filled.
        QCOMPARE(events->CurrentUserId(), f.session().UserId());
        QCOMPARE(events->UserName(), f.accountName(operatorAccount));
        QCOMPARE(&f.window()->Form(), &events->Form());
        // One set of options: the lists, their sounds and the road follow what the log-in read.
        QCOMPARE(&events->Options(), f.program->Options());
        QCOMPARE(f.window()->AlarmStates.Get(), f.program->AlarmState());
        QCOMPARE(events->ForwardLocks.Get(),
                 static_cast<IForwardLocks*>(f.program->EventDesk()->Forwarding()));
    }

    // The server's forwarding lines reach the questions and the notes window of this program's
    // own desk: each desk keeps them, none is shared by the process.
    void theForwardingLinesReachTheProgramsDesk() {
        ProgramFixture f;
        QVERIFY(f.start());
        TEventForwarding* forwarding = f.program->EventDesk()->Forwarding();
        TClientCommandHandler* commands = f.program->Commands();
        emit commands->ForwardRequested(
            {"jonas", "1 - 1 - 101", "E 130 001", "forwarding", "0", "11"}, "jonas", "11");
        QCOMPARE(forwarding->Requests().QueuedCount(), 1);
        emit commands->ForwardRequestRemoved(QStringLiteral("11"));
        QCOMPARE(forwarding->Requests().QueuedCount(), 0);
        QVERIFY(!forwarding->NotesWindow());
        emit commands->EventNoteAdded(QStringLiteral("0"));
        QVERIFY(forwarding->NotesWindow());
        QCOMPARE(forwarding->NotesWindow()->parent(), static_cast<QObject*>(f.window()));
    }

    // The Data menu opens the drivers' list with the desk in Settings; the server's history
    // request for this operator opens the history, and a history left without OK is cancelled
    // with the server. A request for another operator opens nothing.
    void theDriverListOpensFromTheMenuAndTheServer() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(1));
        const QString me = f.program->Session()->UserId();
        QList<TDriverListFrm::TMode> modes;
        QList<TMainFormState> states;
        f.driverList.Play = [&](TDriverListFrm& d) {
            modes << d.Mode();
            states << f.window()->Form().Get();
            d.reject();
        };
        f.window()->findChild<QAction*>(QStringLiteral("DriverListMmi"))->trigger();
        f.program->Commands()->ProcessCommand(QStringLiteral("showHistoryFilter_") + me);
        f.program->Commands()->ProcessCommand(QStringLiteral("showHistoryFilter_") + me +
                                              QStringLiteral("9"));
        QCOMPARE(modes, (QList<TDriverListFrm::TMode>{TDriverListFrm::dmList,
                                                       TDriverListFrm::dmHistory}));
        QCOMPARE(states.first(), TMainFormState::Settings);
        QVERIFY(f.window()->Form().Get() != TMainFormState::Settings);
        QVERIFY(f.serverGot(QStringLiteral("CancelDriverHistory_") + me));
        f.driverList.Play = nullptr;
    }

    // The settings store, the alarm-state settings and the operator's view settings are the
    // program's one data module, handed to each part that reads them; its log file hears the
    // program's lines.
    void theDataModuleIsHandedToItsReaders() {
        ProgramFixture f;
        QVERIFY(f.start());
        TGlobals* globals = f.program->Globals();
        QVERIFY(globals);
        QCOMPARE(globals->Settings.Get(),
                 static_cast<ISettingsStore*>(&f.program->Connections()->SettingsStore));
        QCOMPARE(f.program->Options()->Settings(), globals);
        QCOMPARE(f.session().ViewSettings(), globals);
        QCOMPARE(f.program->Commands()->AlarmSettings(), globals);
        QCOMPARE(f.program->AlarmState()->Settings(), globals);
        QCOMPARE(f.events()->ViewSettings(), globals);
        QCOMPARE(f.program->EventDesk()->Road()->Card()->ViewSettings(), globals);
        QCOMPARE(f.program->Objects()->ViewSettings(), globals);
        QCOMPARE(f.program->Objects()->ObjectFilterFrm1->ViewSettings(), globals);
        // The operator's templates are kept under the documents folder of the test's home.
        QVERIFY(!globals->ReportsDir().isEmpty());
        QCOMPARE(f.program->Reports()->WritableReportsDir, globals->ReportsDir());
        const QString line = QStringLiteral("[Test] heard by the program's own log");
        ProgramLogAndFlush(line);
        QFile file(globals->Logger->FileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(line));
    }

    // The start-up's questions, the log-in and the program's end go to the objects the program
    // was handed: the window's bootstrap and log-in loop ask them, and the end closes the window
    // without a question.
    void theOperatorsDialogsAreTheOnesHandedIn() {
        ProgramFixture f;
        QVERIFY(f.start());
        QCOMPARE(f.program->Startup(), &f.startup);
        QCOMPARE(f.window()->Startup.Get(), static_cast<IStartupUi*>(&f.startup));
        QCOMPARE(f.window()->Reconnection.Get(), f.program->Reconnection());
        QCOMPARE(f.window()->Login.Get(), static_cast<ILoginDialog*>(f.program->Login()));
        QCOMPARE(f.login.Runs, 0);
        QVERIFY(f.logIn(1));
        QCOMPARE(f.login.Runs, 1);
        QVERIFY(!f.startup.ProgramEnding());
        f.startup.EndProgram();
        QVERIFY(f.startup.ProgramEnding());
        QVERIFY(f.window()->ForceClose);
        QVERIFY(!f.window()->isVisible());
        // The window ended the application's loop; until a loop of the application has run
        // again, no later dialog of this process could run its own.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // One set of message boxes for the whole program, the one it was handed: the link, the
    // command table, the log-in, the start-up's questions, the report module and the windows
    // that work for the operator tell him through it.
    void theOperatorsBoxesAreTheOnesHandedIn() {
        ProgramFixture f;
        QVERIFY(f.start());
        IOperatorMessages* boxes = &f.boxes;
        QCOMPARE(f.program->Messages(), boxes);
        const struct {
            const char* Port;
            const TOperatorMessagesPort& Messages;
        } ports[] = {
            {"ConnectionsModule.Messages", f.program->Connections()->Messages},
            {"ClientCommandHandler.Messages", f.program->Commands()->Messages},
            {"Session.Messages", f.program->Session()->Messages},
            {"StartupDialogs.Messages", f.program->Startup()->Messages},
            {"ReportDataModule.Messages", f.program->Reports()->Messages},
        };
        for (const auto& port : ports)
            QVERIFY2(port.Messages.IsConnected() && port.Messages.Get() == boxes, port.Port);
        QCOMPARE(f.program->EventDesk()->Road()->Card()->Boxes(), boxes);
        // What the server tells the operator reaches the boxes handed in.
        const int before = int(f.boxes.Shown.size());
        f.program->Commands()->ProcessCommand(QStringLiteral("SendMessage:Told by the server"));
        QCOMPARE(f.boxes.Shown.size(), before + 1);
        QCOMPARE(f.boxes.Shown.last().Text, QStringLiteral("Told by the server"));
        QCOMPARE(f.boxes.Shown.last().Icon, int(miWarning));
    }

    // Every window that runs one of these modal dialogs runs it with the runner the program was
    // given, and the dialogs made ahead of use belong to the main window.
    void theDialogsRunWithTheProgramsRunner() {
        ProgramFixture f;
        QVERIFY(f.start());
        const TObjectDialogRunners& objects = f.program->Objects()->Dialogs();
        QVERIFY(objects.NewObjectNumber == &f.newObjectNumber);
        QVERIFY(objects.Subgroup == &f.subgroup);
        QVERIFY(objects.ObjectCopy == &f.objectCopy);
        QVERIFY(&f.program->UsersDialog()->Dialogs() == &f.users);
        // The users dialog reads and tells through the program's own connection module.
        QCOMPARE(f.program->UsersDialog()->Module(), f.program->Connections());
        QCOMPARE(f.window()->UsersDialog.Get(),
                 static_cast<IUsersDialog*>(f.program->UsersDialog()));
        QCOMPARE(f.window()->TestTimeDialog.Get(),
                 static_cast<ITestTimeDialog*>(f.program->TestTimeDialog()));
        // The Data menu's dictionaries and the road's SMS templates item open the program's
        // dictionary windows, which read and tell through the program's connection module.
        QVERIFY(f.program->DictionaryDialogs());
        QCOMPARE(f.window()->DictionaryDialogs.Get(),
                 static_cast<IDictionaryDialogs*>(f.program->DictionaryDialogs()));
        QCOMPARE(f.window()->Road()->SMSExamples.Get(),
                 static_cast<ISMSExamplesDialog*>(f.program->DictionaryDialogs()));
        QCOMPARE(f.program->DictionaryDialogs()->Module(), f.program->Connections());
        // The File menu's technicians dialog clones the program's main connection.
        QCOMPARE(f.window()->TechniciansDialog.Get(),
                 static_cast<ITechniciansDialog*>(f.program->TechniciansDialog()));
        QCOMPARE(f.program->TechniciansDialog()->Module(), f.program->Connections());
        // The event card's D button stores the disabled code on the program's main connection.
        QCOMPARE(f.window()->DisableEventDialog.Get(),
                 static_cast<IDisableEventDialog*>(f.program->DisableEventDialog()));
        QCOMPARE(f.program->DisableEventDialog()->Connection(),
                 &f.program->Connections()->MSConnection);
        // The card's S button: the special state on the program's main connection's settings,
        // told through the program's object server, with the test's dialog runner.
        QCOMPARE(f.window()->SpecialStateDialog.Get(),
                 static_cast<ISpecialStateDialog*>(f.program->SpecialStateDialog()));
        QCOMPARE(f.program->SpecialStateDialog()->Services().Db,
                 &f.program->Connections()->MSConnection);
        QVERIFY(f.program->SpecialStateDialog()->Services().Server);
        QVERIFY(f.program->SpecialStateDialog()->Dialogs() == &f.specialState);
        // The Data menu's reactions and clock regime read and tell through the program's
        // connection module; the reactions' sounds come from the program's folder.
        QCOMPARE(f.window()->ReactionsDialog.Get(),
                 static_cast<IReactionsDialog*>(f.program->ReactionsDialog()));
        QCOMPARE(f.program->ReactionsDialog()->Module(), f.program->Connections());
        QVERIFY(f.program->ReactionsDialog()->Lists() == &f.reactions);
        QVERIFY(f.program->ReactionsDialog()->Editors() == &f.reaction);
        QCOMPARE(f.program->ReactionsDialog()->SoundsDir(),
                 QDir(f.program->ProgramDir()).filePath(QStringLiteral("Sounds")));
        QCOMPARE(f.window()->SummerWinterTimeDialog.Get(),
                 static_cast<ISummerWinterTimeDialog*>(f.program->SummerWinterTimeDialog()));
        QCOMPARE(f.program->SummerWinterTimeDialog()->Module(), f.program->Connections());
        QVERIFY(f.program->SummerWinterTimeDialog()->Dialogs() == &f.summerWinterTime);
        QCOMPARE(f.window()->AboutDialog.Get(),
                 static_cast<IAboutDialog*>(f.program->AboutDialog()));
        QVERIFY(f.program->AboutDialog()->Dialogs() == &f.about);
        // The patrol drivers' list writes through the program's connection module, with the
        // test's dialog runner.
        QCOMPARE(f.window()->DriverListDialog.Get(),
                 static_cast<IDriverListDialog*>(f.program->DriverListDialog()));
        QCOMPARE(f.program->DriverListDialog()->Module(), f.program->Connections());
        QVERIFY(f.program->DriverListDialog()->Dialogs() == &f.driverList);
        // The card's Send data pushes through the program's library, looked for in its folder.
        QVERIFY(f.program->PushLibrary());
        QCOMPARE(f.program->EventDesk()->Road()->Card()->PushLibraryInUse(),
                 f.program->PushLibrary());
        QCOMPARE(f.program->PushLibrary()->Path(),
                 QDir(f.program->ProgramDir()).filePath(QStringLiteral("Pellmor")));
        // The Configuration menu's options: on a connection cloned from the program's module,
        // the sounds and languages of the program's folder, the test's dialog runner.
        QCOMPARE(f.window()->OptionsDialog.Get(),
                 static_cast<IOptionsDialog*>(f.program->OptionsDialog()));
        QCOMPARE(f.program->OptionsDialog()->Module(), f.program->Connections());
        QVERIFY(f.program->OptionsDialog()->Dialogs() == &f.optionsDialog);
        QCOMPARE(f.program->OptionsDialog()->ProgramDir(), f.program->ProgramDir());
        // The Configuration menu's shortcuts: the program's list on its main connection, the
        // test's dialog runner; the list's keys run the window's commands.
        QCOMPARE(f.window()->ShortcutsDialog.Get(),
                 static_cast<IShortcutsDialog*>(f.program->ShortcutsDialog()));
        QCOMPARE(&f.program->ShortcutsDialog()->List(), f.program->Shortcuts());
        QCOMPARE(f.program->ShortcutsDialog()->Table().Connection(),
                 &f.program->Connections()->MSConnection);
        QVERIFY(f.program->ShortcutsDialog()->Runner() == &f.shortcuts);
        QCOMPARE(f.program->Shortcuts()->Commands.Get(),
                 static_cast<IShortcutCommands*>(f.window()));
        QCOMPARE(f.program->Shortcuts()->Items().size(), 53);
        // The Data menu's template lists work on the program's main connection and tell the
        // server through its module.
        QCOMPARE(f.window()->GroupableEventsExamplesDialog.Get(),
                 static_cast<IGroupableEventsExamplesDialog*>(f.program->GroupableTemplates()));
        QVERIFY(&f.program->GroupableTemplates()->Dialogs() == &f.groupableTemplates);
        QCOMPARE(f.program->GroupableTemplates()->Module(), f.program->Connections());
        QCOMPARE(f.window()->GeneratedEventsExamplesDialog.Get(),
                 static_cast<IGeneratedEventsExamplesDialog*>(f.program->GeneratedTemplates()));
        QVERIFY(&f.program->GeneratedTemplates()->Dialogs() == &f.generatedTemplates);
        QCOMPARE(f.program->GeneratedTemplates()->Module(), f.program->Connections());
        // The event-description templates: the Data menu's list on the program's connection
        // module, and the card's events page looking at a template and copying through them.
        QCOMPARE(f.window()->EventsExamplesDialog.Get(),
                 static_cast<IEventsExamplesDialog*>(f.program->EventTemplates()));
        QVERIFY(&f.program->EventTemplates()->Dialogs() == &f.eventTemplates);
        QCOMPARE(f.program->EventTemplates()->Module(), f.program->Connections());
        QCOMPARE(f.program->Objects()->ObjectFra1->EventDescriptions()->Templates.Get(),
                 static_cast<IEventDescriptionTemplates*>(f.program->EventTemplates()));
        // Its template's grid keeps its column layout in the program's settings.
        QCOMPARE(f.program->GeneratedTemplates()->Opened().Settings, f.program->Globals());
        QVERIFY(f.program->UsersDialog()->MadeAhead());
        QCOMPARE(f.program->UsersDialog()->MadeAhead()->parent(),
                 static_cast<QObject*>(f.window()));
        QVERIFY(f.program->TestTimeDialog()->Dialog());
        QCOMPARE(f.program->TestTimeDialog()->Dialog()->parent(),
                 static_cast<QObject*>(f.window()));
    }

    // The objects tab makes its reports with the program's report module, which asks the
    // operator for files with the save dialogs; the event report window opened from the menu
    // is the one the module reads while it is open, and only then.
    void theReportsShareTheProgramsModule() {
        ProgramFixture f;
        QVERIFY(f.start());
        TReportDataModule* reports = f.program->Reports();
        QVERIFY(reports);
        QCOMPARE(&f.program->Objects()->Reports(), reports);
        QVERIFY(dynamic_cast<TReportFileDialogs*>(&reports->Files()));
        // The reports read on the program's main connection, the settings on its own.
        QCOMPARE(reports->Connection, &f.program->Connections()->MSConnection);
        QCOMPARE(reports->SettingsConnection, &f.program->Connections()->MSConnectionForSettings);
        QVERIFY(!reports->EventReportWindow());
        QVERIFY(f.logIn(1));
        bool opened = false, read = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto* window =
                    qobject_cast<TReportsFilterFrm*>(QApplication::activeModalWidget())) {
                opened = true;
                read = reports->EventReportWindow() == window;
                window->reject();
            }
        });
        poll.start(20);
        f.window()->EventsReportMmi->trigger();
        poll.stop();
        QVERIFY2(opened, qPrintable(f.messages.join(u'\n')));
        QVERIFY(read);
        QVERIFY(!reports->EventReportWindow());
    }

    // The sounds, the report templates and the translation keys are read from the folder the
    // program was handed, by each part that reads files there.
    void thePartsFindTheirFilesInTheProgramsFolder() {
        ProgramFixture f;
        QVERIFY(f.start());
        const QString folder = QStringLiteral(ORVEX_BIN_DIR);
        QCOMPARE(f.program->ProgramDir(), folder);
        const QString sounds = QDir(folder).filePath(QStringLiteral("Sounds"));
        QCOMPARE(f.events()->SoundsDir, sounds);
        QCOMPARE(f.program->ObjectState()->SoundsDir, sounds);
        QCOMPARE(f.program->Reports()->ProgramFolder, folder);
        QVERIFY(QFileInfo(f.program->Reports()->GetTemplatePath(TReportDataModule::rkObjectCard))
                    .isFile());
    }

    // The connection records are the program's: the window's start-up, the reconnection, the
    // session's link and the manual dialogs all fill or read the same two.
    void theConnectionRecordsAreThePrograms() {
        ProgramFixture f;
        QVERIFY(f.start());
        TConnectionRecords* records = f.program->Records();
        QVERIFY(records);
        QCOMPARE(f.window()->Link().Records, records);
        QCOMPARE(f.startup.ServerTrial().Module(), f.program->Connections());
        QCOMPARE(f.startup.ServerTrial().Database(), &records->Database);
        QCOMPARE(f.startup.DatabaseTrial().Module(), f.program->Connections());
        // The session's link and the reconnection reach the server the records name.
        QCOMPARE(f.program->Watch()->Control.Get()->ServerPort(), quint16(records->Server.Port));
        QCOMPARE(f.program->Reconnection()->Control.Get(), f.program->Watch()->Control.Get());
        QCOMPARE(f.program->Reconnection()->ServerRecord(), &records->Server);
    }

    // The object list and its card tell the server about changed objects through the program's
    // own module.
    void theObjectsTabTellsTheProgramsServer() {
        ProgramFixture f;
        QVERIFY(f.start());
        IObjectServer* server = f.program->ObjectServer();
        QVERIFY(server);
        QCOMPARE(f.program->Objects()->Server(), server);
        QCOMPARE(f.program->Objects()->ObjectFra1->Server(), server);
        QVERIFY(server->ServerLinkConnected());
        QCOMPARE(server->ServerLinkConnected(), f.program->Connections()->ServerLinkConnected());
        // The generated-events page's request goes out on the program's link.
        server->SendGenerateEvent(7, 10);
        QVERIFY(QTest::qWaitFor([&] {
            for (const QString& line : f.server->received())
                if (line.startsWith(QLatin1String("GenerateEvent_")) &&
                    line.endsWith(QLatin1String("_7_10_2")))
                    return true;
            return false;
        }));
    }

    // Another operator's save, as the program's command table hears it, has the program's card
    // read the object it shows anew.
    void anotherOperatorsSaveReachesTheCard() {
        ProgramFixture f;
        QVERIFY(f.start());
        TObjectFra* card = f.program->Objects()->ObjectFra1;
        sql::Connection& db = f.program->Connections()->MSConnection;
        const qint64 id =
            db.queryFirst(QStringLiteral("SELECT MIN(Id) FROM objects")).value(0, 0).toLongLong();
        QVERIFY(id > 0);
        QVERIFY(card->ShowObjectFrm(QString::number(id), false));
        db.exec(QStringLiteral("UPDATE objects SET name = :name WHERE Id = :id"),
                {{QStringLiteral("name"), QStringLiteral("Saved elsewhere")},
                 {QStringLiteral("id"), id}});
        emit f.program->Commands()->ObjectChangedElsewhere(id);
        QCOMPARE(card->Session().Row().Text(QStringLiteral("name")),
                 QStringLiteral("Saved elsewhere"));
    }

    // The desk's parts reach the station through the program's own link: its connection
    // module, server clock, station data and command table.
    void theDeskUsesTheProgramsLink() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.program->Station());
        const TStationLink expected{f.program->Connections(), f.program->Clock(),
                                    f.program->Station(), f.program->Commands()};
        TEventDesk* desk = f.program->EventDesk();
        const struct {
            const char* Part;
            TStationLink Link;
        } parts[] = {
            {"MainFrm", f.window()->Link()},
            {"EventRoad", desk->Road()->Link()},
            {"EventCardFra", desk->Card()->Link()},
            {"DriversPageFra", desk->Card()->DriversPage()->Link()},
        };
        for (const auto& part : parts) {
            QVERIFY2(part.Link.Module == expected.Module, part.Part);
            QVERIFY2(part.Link.Clock == expected.Clock, part.Part);
            QVERIFY2(part.Link.Station == expected.Station, part.Part);
            QVERIFY2(part.Link.Commands == expected.Commands, part.Part);
        }
        QCOMPARE(f.events()->Module(), expected.Module);
    }

    // The desk's map shows the page in the program's browser, at the address of the program's
    // server record (the server's picture request has its receiver: see the waiting list).
    void theMapUsesTheProgramsBrowserAndServer() {
        ProgramFixture f;
        QVERIFY(f.start());
        TDeskMap* map = f.window()->Map();
        QCOMPARE(map->Controls.Get(),
                 static_cast<IMapControlFactory*>(f.program->MapControls()));
        QVERIFY(map->ImageFile.IsConnected());
        f.program->Records()->Server.Host = QStringLiteral("127.0.0.5");
        f.program->Session()->SetUserId(QStringLiteral("17"));
        QCOMPARE(map->BuildMapAddress(), QStringLiteral("http://127.0.0.5:8780/?id=17"));
    }

    void theWholeGraphGoesAway() {
        // Nothing of a program is left behind once it is freed: no wiring point outlives it,
        // nor a dialog made ahead of use.
        QPointer<TSession> session;
        QPointer<TReconnection> reconnection;
        QPointer<QDialog> users, testTime;
        QPointer<TOptions> options;
        QPointer<TConnectionsModule> module;
        {
            ProgramFixture f;
            QVERIFY(f.start());
            session = f.program->Session();
            reconnection = f.program->Reconnection();
            users = f.program->UsersDialog()->MadeAhead();
            testTime = f.program->TestTimeDialog()->Dialog();
            QVERIFY(users && testTime);
            options = f.program->Options();
            module = f.program->Connections();
        }
        QCOMPARE(Wiring::Unconnected(), QStringList());
        QVERIFY(!module);
        QVERIFY(!session);
        QVERIFY(!users);
        QVERIFY(!testTime);
        QVERIFY(!reconnection);
        QVERIFY(!options);
    }
};

QTEST_MAIN(TestAssembly)
#include "tst_e2e_assembly.moc"
