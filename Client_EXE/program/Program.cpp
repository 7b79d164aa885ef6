#include "Program.h"

#include "AlarmStateHandler.h"
#include "ChangeSummerWinterTimeFrm.h"
#include "CalendarFrm.h"
#include "ChangeTestTimeFrm.h"
#include "CommandHandler.h"
#include "ConnectionFrms.h"
#include "ConnectionInfo.h"
#include "ConnectionLostFrm.h"
#include "ConnectionWatch.h"
#include "ConnectionsModule.h"
#include "DeskMap.h"
#include "DictionaryRunner.h"
#include "DisableEventRunner.h"
#include "EventDeskAssembly.h"
#include "EventDescriptionsTab.h"
#include "EventForwarding.h"
#include "EventListModel.h"
#include "EventListSession.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "EventsExamplesFrm.h"
#include "GeneratedEventsExamplesFrm.h"
#include "Globals.h"
#include "GroupableEventsExamplesFrm.h"
#include "Language.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectMapRoads.h"
#include "ObjectPictureViewer.h"
#include "ObjectServer.h"
#include "ObjectStateFra.h"
#include "ObjectsFilterFrm.h"
#include "ObjectsFra.h"
#include "Options.h"
#include "OptionsRunner.h"
#include "OrvexNavManager.h"
#include "PatrolDispatch.h"
#include "ReactionsFrm.h"
#include "DriverListFrm.h"
#include "PushLibrary.h"
#include "ReportDataModule.h"
#include "ReportFileQuestions.h"
#include "ReportsFilterFrm.h"
#include "ServerClock.h"
#include "Session.h"
#include "SessionWiring.h"
#include "ShortcutList.h"
#include "ShortcutsConfigFrm.h"
#include "StartupDialogs.h"
#include "StationData.h"
#include "TechniciansRunner.h"
#include "UsersFrm.h"
#include "WebMapControl.h"
#include "aboutFr2.h"
#include "setSpecialStateFrm.h"

#include "report/PreviewDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>

namespace {
// The dialogs created ahead of use, in this order.
void CreateDialogs(QWidget* owner, TUsersDialogRunner& users, TChangeTestTimeRunner& testTime,
                   TLoginDialog& login) {
    new TCalendarFrm(owner); // its runner keeps to its own instance
    users.MakeDialog(owner);
    login.MakeAhead(owner);
    testTime.MakeDialog(owner);
}
} // namespace

TProgram::TProgram(const QString& programDir, const TOperatorDialogs& dialogs)
    : FProgramDir(programDir), FRecords(std::make_unique<TConnectionRecords>()) {
    const QString sounds = QDir(FProgramDir).filePath(QStringLiteral("Sounds"));
    FRoot.setObjectName(QStringLiteral("Program"));
    // Data modules, in the order the main window relies on.
    FGlobals = new TGlobals(&FRoot);
    // The message boxes first: the connection module may ask a question while it is made.
    FMessages = dialogs.Messages ? dialogs.Messages : new TOperatorMessageBoxes(&FRoot);
    // The start-up's questions: the connection module may ask one while it is made, so its
    // boxes are joined here rather than in Connect().
    FStartup = dialogs.Startup ? dialogs.Startup : new TStartupDialogs(&FRoot);
    FStartup->Messages.Connect(FMessages);
    // The station's and the operator's options: the session reads them at each log-in; the
    // link, the lists, the road, the card and the window follow them.
    FOptions = new TOptions(FGlobals, &FRoot);
    // The operator's session: the link, the lists, the windows and the dialogs ask it who works.
    // It reads the operator's view settings at each log-in and stores them at the log-off.
    FSession = new TSession(*FOptions, FGlobals, &FRoot);
    FLogin = std::make_unique<TLoginDialog>(*FSession, dialogs.Login);
    FConnections = new TConnectionsModule(FSession, &FRoot);
    FConnections->LoadCrashReportUpload(*FStartup);
    FStartup->UseConnections(FConnections, &FRecords->Database);
    // The station state the server announces: the command table fills it.
    FStationData = new TStationData(&FRoot);
    FCommands =
        new TClientCommandHandler(FConnections, FSession, FStationData, FOptions, FGlobals, &FRoot);
    FClock = new TServerClock({}, &FRoot);
    const TStationLink link{FConnections, FClock, FStationData, FCommands, FRecords.get()};
    FReconnection = new TReconnection(FSession, FStartup, dialogs.ConnectionLost,
                                      &FRecords->Server, &FRoot);
    FModuleConnections =
        std::make_unique<TModuleConnections>(FConnections, FCommands, FRecords.get());
    FWatch = new TConnectionWatch(FConnections->DatabasePingTimer, FConnections);
    FAlarmState =
        new TAlarmStateHandler(&FConnections->MSConnection, nullptr, FClock, FGlobals, &FRoot);
    FReportFiles = std::make_unique<TReportFileDialogs>();
    FMapControls = std::make_unique<TWebMapControlFactory>();
    FMapImageFiles = std::make_unique<TMapImageFileDialog>();
    FReports = new TReportDataModule(*FReportFiles, &FRoot);
    FReports->WritableReportsDir = FGlobals->ReportsDir();
    FReports->ProgramFolder = FProgramDir;
    FReports->Connection = &FConnections->MSConnection;
    FReports->SettingsConnection = &FConnections->MSConnectionForSettings;
    FNavigator = new TOrvexNavManager(&FRoot);
    FNavigator->BindLibrary();
    FFormState = std::make_unique<TDeskFormState>();
    FListSession = std::make_unique<TProgramListSession>(*FSession, *FOptions);
    TEventListsContext lists;
    lists.Connection = &FConnections->MSConnection;
    lists.Module = FConnections;
    lists.Form = FFormState.get();
    lists.ReadActiveAside = true;
    lists.Options = FOptions;
    lists.ViewSettings = FGlobals;
    FEvents = new TEventsControlDM(lists, &FRoot);
    FEvents->SoundsDir = sounds;
    FMainFrm = new TMainFrm(*FSession, nullptr, FEvents);
    FMainFrm->UseLink(link);
    // Opening, the card, Finish and Repeat; the patrol dispatch and the forwarding.
    FEventDesk = AssembleEventDesk(FMainFrm, FEvents, *FSession, link);
    // The objects tab: the object list with its search frame and the object card.
    FObjects =
        new TObjectsFra(*FSession, {dialogs.NewObjectNumber, dialogs.Subgroup, dialogs.ObjectCopy},
                        *FReports, FGlobals, FMainFrm);
    FObjects->SetConnection(&FConnections->MSConnection);
    FObjectServer = std::make_unique<TModuleObjectServer>(*FConnections);
    FObjects->SetServer(FObjectServer.get());
    FPictureViewer = std::make_unique<TObjectPictureViewer>(FMessages);
    FMainFrm->PlaceObjectsTab(FObjects);
    // The object state list, on its own tab; it lists what the object list's rights allow.
    FObjectState = new TObjectStateFra(FMainFrm);
    FObjectState->SoundsDir = sounds;
    FObjectState->SetObjectsFra(FObjects);
    FMainFrm->PlaceObjectStateTab(FObjectState);
    // Found objects go to the server's map page or to the patrol-dispatch plug-in's map; the
    // object search window reads on the main connection.
    FObjectMaps = std::make_unique<TObjectMapRoads>(*FConnections, *FNavigator);
    FObjectsFilter =
        std::make_unique<TObjectsFilterRunner>(*FSession, *FReports, &FConnections->MSConnection,
                                               FObjectMaps.get(), dialogs.ObjectsFilter);
    FObjectsFilter->Owner = FMainFrm;
    // The late test's dialog moves the object's test time on the main connection and tells
    // the server as the card does.
    FTestTime = std::make_unique<TChangeTestTimeRunner>(
        TTestTimeServices{&FConnections->MSConnection, FObjectServer.get(), FSession});
    // The card's D button stores the disabled code on the main connection for the operator.
    FDisableEvent =
        std::make_unique<TDisableEventRunner>(&FConnections->MSConnection, FSession);
    // The event card's special state writes on a connection of its own and tells the server as
    // the card does.
    FSpecialState = std::make_unique<TSpecialStateRunner>(
        TSpecialStateServices{&FConnections->MSConnection, FObjectServer.get(), FSession},
        dialogs.SpecialState);
    FUsers = new TUsersDialogRunner(*FSession, *FLogin, FConnections, dialogs.Users, &FRoot);
    // The small dictionaries and the SMS templates read and write on the main connection.
    FDictionaries = std::make_unique<TDictionaryDialogsRunner>(*FSession, FConnections,
                                                               TDictionaryRunners{}, FMainFrm);
    FTechnicians = std::make_unique<TTechniciansDialogRunner>(*FSession, FConnections, nullptr,
                                                              FMainFrm);
    // The Data menu's reactions (sounds from the program's folder) and clock regime, the Help
    // menu's About box.
    FReactions = std::make_unique<TReactionsDialogRunner>(*FSession, FConnections, sounds,
                                                          dialogs.Reactions, dialogs.Reaction);
    FSummerWinterTime = std::make_unique<TSummerWinterTimeRunner>(*FSession, FConnections,
                                                                  dialogs.SummerWinterTime);
    FAbout = std::make_unique<TAboutRunner>(dialogs.About);
    // The Configuration menu's options, on a connection of their own.
    FOptionsDialog = new TOptionsDialogRunner(*FSession, FConnections, FGlobals, FOptions,
                                              FProgramDir, dialogs.Options, nullptr, nullptr,
                                              &FRoot);
    // The keyboard shortcuts: the table on the main connection, the dialog of the
    // Configuration menu.
    FShortcuts = new TShortcutList(&FRoot);
    FShortcutTable = std::make_unique<TShortcutTable>(&FConnections->MSConnection);
    FShortcutsDialog = std::make_unique<TShortcutsDialogRunner>(
        *FShortcuts, *FShortcutTable, FMessages, dialogs.Shortcuts, FMainFrm);
    // The template lists of the Data menu work on the main connection.
    FGroupableTemplates = new TGroupableTemplatesRunner(*FSession, FConnections,
                                                        dialogs.GroupableTemplates, {}, &FRoot);
    FGeneratedTemplates = new TGeneratedTemplatesRunner(
        *FSession, FConnections, dialogs.GeneratedTemplates, {nullptr, nullptr, FGlobals}, &FRoot);
    // The patrol drivers' list writes on the main connection and tells the server.
    FDriverList = std::make_unique<TDriverListRunner>(*FSession, FConnections, dialogs.DriverList);
    // The library that pushes an event to the drivers' devices lies in the program's folder.
    FPushLibrary =
        std::make_unique<TPushLibrary>(QDir(FProgramDir).filePath(QStringLiteral("Pellmor")));
    // The event-description templates: the Data menu's list and the card's look and copy.
    FEventTemplates =
        new TEventTemplatesRunner(*FSession, FConnections, dialogs.EventTemplates, {}, &FRoot);
    Connect();
}

TProgram::~TProgram() {
    // No key reaches the window while it goes.
    FShortcuts->Commands.Connect(nullptr);
    delete FMainFrm;
    FMainFrm = nullptr;
    // The reverse of the start-up order; the program log goes last.
    for (QObject* module : std::initializer_list<QObject*>{
             FOptionsDialog, FEventTemplates, FGeneratedTemplates, FGroupableTemplates, FUsers,
             FEvents, FNavigator, FReports,
             FAlarmState, FWatch, FReconnection, FClock,
             FCommands, FStationData, FConnections})
        delete module;
    FLogin.reset();
    // The session and the options outlive everything that asked them.
    delete FSession;
    FSession = nullptr;
    delete FOptions;
    FOptions = nullptr;
    FModuleConnections.reset();
    FObjectServer.reset();
    delete FGlobals;
}

bool TProgram::Start() {
    if (!FMainFrm->FormCreate() || FStartup->ProgramEnding())
        return false;
    // The keys take effect once the station's table is read.
    try {
        FShortcutTable->Load(*FShortcuts);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Shortcuts] The shortcut table could not be read: %1")
                       .arg(QString::fromUtf8(e.what())));
    }
    FShortcuts->InstallHook();
    CreateDialogs(FMainFrm, *FUsers, *FTestTime, *FLogin);
    return true;
}

void TProgram::Connect() {
    TConnectionsModule* module = FConnections;
    TClientCommandHandler* commands = FCommands;
    TMainFrm* window = FMainFrm;
    TEventRoad* road = window->Road();
    TEventsControlDM* events = FEvents;
    // The settings are read through the module's store while the module lives; the
    // alarm-state settings are read again each time the database is connected.
    FGlobals->ConnectSettings(&module->SettingsStore, module);
    QObject::connect(module, &TConnectionsModule::SettingsStoreReady, FGlobals, [this] {
        try {
            FGlobals->LoadAlarmStateSettings();
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("[DB] Alarm-state settings not loaded: %1")
                           .arg(QString::fromUtf8(e.what())));
        }
    });
    // What the link, the command table and the log-in tell the operator.
    module->Messages.Connect(FMessages);
    commands->Messages.Connect(FMessages);
    FSession->Messages.Connect(FMessages);
    FReports->Messages.Connect(FMessages);

    // ---- connections, their watch and the reconnection ----
    FSession->Link.Connect(FModuleConnections.get());
    FWatch->Control.Connect(FModuleConnections.get());
    FReconnection->Control.Connect(FModuleConnections.get());
    // A loss the link reports itself switches the watch off like one the watch finds; the
    // messages are acted on after the sender's own work is done, as posted messages are.
    QObject::connect(module, &TConnectionsModule::ConnectionWithServerLost, FWatch,
                     &TConnectionWatch::Stop);
    QObject::connect(module, &TConnectionsModule::ConnectionWithServerLost, FReconnection,
                     &TReconnection::HandleConnectionWithServerLost, Qt::QueuedConnection);
    QObject::connect(FWatch, &TConnectionWatch::ConnectionWithServerLost, FReconnection,
                     &TReconnection::HandleConnectionWithServerLost, Qt::QueuedConnection);
    QObject::connect(FWatch, &TConnectionWatch::ConnectionWithDatabaseLost, FReconnection,
                     &TReconnection::HandleConnectionWithDatabaseLost, Qt::QueuedConnection);
    QObject::connect(module, &TConnectionsModule::ConnectionStateChanged, window,
                     &TMainFrm::ShowConnectionStatus);
    QObject::connect(module, &TConnectionsModule::ServerConnected, events,
                     &TEventsControlDM::RefreshAllEvents);
    // A new link: the clock reads the server at its next tick.
    QObject::connect(module, &TConnectionsModule::ServerConnected, FClock, &TServerClock::Reset);
    QObject::connect(FReconnection, &TReconnection::OpenEventReturnRequested, road,
                     &TEventRoad::ReturnOpenEvent);
    QObject::connect(FReconnection, &TReconnection::FormStateResetRequested, window,
                     [events] { events->Form().Set(TMainFormState::Empty); });
    QObject::connect(FReconnection, &TReconnection::ConnectButtonShown, window,
                     &TMainFrm::ShowConnectBtn);
    QObject::connect(FReconnection, &TReconnection::LoginLoopRequested, window,
                     &TMainFrm::LoginLoop);
    QObject::connect(FReconnection, &TReconnection::ProgramEndRequested, window,
                     &TMainFrm::EndProgram);
    QObject::connect(window->ConnectBtn, &QPushButton::clicked, FReconnection,
                     &TReconnection::ConnectBtnClick);
    // A connection dialog that ends the program closes the window without a question.
    window->Startup.Connect(FStartup);
    window->Reconnection.Connect(FReconnection);
    window->Login.Connect(FLogin.get());
    QObject::connect(FStartup, &TStartupDialogs::ProgramEndRequested, window,
                     &TMainFrm::EndProgram);

    // ---- the server clock ----
    FClock->TimeClient = module->MainTimeTCPClient;
    FClock->ReadGate.Connect(FModuleConnections.get());
    // Said in the status bar: a message box would stop the clock until it is dismissed.
    QObject::connect(FClock, &TServerClock::SyncProblem, window,
                     [window](TServerClock::TSyncProblem problem) {
                         switch (problem) {
                         case TServerClock::TSyncProblem::NoAnswerLocalTime:
                             window->ShowClockStatus(Tr(QStringLiteral(
                                 "Nepavyko sinchronizuoti serverio ir kliento laiku. Naudojamas "
                                 "kompiuterio laikas")));
                             break;
                         case TServerClock::TSyncProblem::NoAnswer:
                             window->ShowClockStatus(Tr(QStringLiteral("ServerClockNotRead")));
                             break;
                         case TServerClock::TSyncProblem::Refused:
                             window->ShowClockStatus(Tr(QStringLiteral("ServerClockRefused")));
                             break;
                         }
                     });
    QObject::connect(FClock, &TServerClock::SyncRestored, window,
                     [window] { window->ShowClockStatus(QString()); });

    // ---- the session ----
    QObject::connect(FSession, &TSession::DatabaseDialogRequested, window,
                     [startup = FStartup, database = &FRecords->Database] {
                         // The log-in found the database down: the record is incomplete until
                         // a connect proves it.
                         database->Complete = false;
                         RunDatabaseDialog(*startup, *database);
                     });
    QObject::connect(FSession, &TSession::PermissionsApplied, window,
                     &TMainFrm::ApplyMenuPermissions);
    QObject::connect(FSession, &TSession::LoginCompleted, window, &TMainFrm::CompleteLoginDesk);
    QObject::connect(FSession, &TSession::LogoffStoring, window, &TMainFrm::LogoffStoreDesk);
    QObject::connect(FSession, &TSession::LogoffReset, window, &TMainFrm::LogoffResetDesk);
    QObject::connect(FSession, &TSession::LogoffReset, events,
                     [events] { events->StopSound(false); });
    // The pending-events sound runs from log-in to log-off; the object colours are read anew.
    QObject::connect(FSession, &TSession::LoginCompleted, events, [events] {
        events->StartNewEventSoundTimer();
        events->OpenObjectsColors();
    });
    QObject::connect(FSession, &TSession::LogoffReset, events,
                     &TEventsControlDM::StopNewEventSoundTimer);

    // ---- the server's commands ----
    QObject::connect(commands, &TClientCommandHandler::RefreshEventListRequested, events,
                     [events](TEventList list) { events->RefreshList(list, true); });
    QObject::connect(
        commands, &TClientCommandHandler::ObjectStateChanged, FNavigator,
        [navigator = FNavigator](qint64 id) { navigator->ObjectStateChange(int(id)); });
    QObject::connect(commands, &TClientCommandHandler::ObjectStatusUpdated, road,
                     &TEventRoad::ObjectStatusUpdated);
    QObject::connect(commands, &TClientCommandHandler::ReloadEventLockingRequested, road,
                     &TEventRoad::ReloadEventLocking);
    QObject::connect(commands, &TClientCommandHandler::InvalidExportPathReported, window,
                     &TMainFrm::StartInvalidExportPathMessage);
    // "LockArchive": this program's report previews close as if the operator closed them.
    QObject::connect(commands, &TClientCommandHandler::ReportPreviewsCloseRequested, window,
                     [] { report::PreviewDialog::closeAll(); });
    QObject::connect(commands, &TClientCommandHandler::DriverActionReceived, road,
                     &TEventRoad::DriverActionReceived);
    QObject::connect(commands, &TClientCommandHandler::WorkTimeAnswered, road,
                     &TEventRoad::WorkTimeAnswered);
    QObject::connect(commands, &TClientCommandHandler::ForwardNoticeRemoved, window,
                     &TMainFrm::RemoveForwardNotice);

    QObject::connect(commands, &TClientCommandHandler::AlarmStateRebuildRequested, FAlarmState,
                     &TAlarmStateHandler::Rebuild);
    QObject::connect(commands, &TClientCommandHandler::SettingsUpdated, window,
                     &TMainFrm::SettingsUpdated);
    QObject::connect(commands, &TClientCommandHandler::RefreshObjectsColorsRequested, events,
                     &TEventsControlDM::RefreshObjectsColors);

    // ---- the desk's own parts ----
    events->Opening.Connect(FEventDesk);
    // The lists read the operator's session and keep the forwards' locks.
    events->Operator.Connect(FListSession.get());
    events->ForwardLocks.Connect(FEventDesk->Forwarding());
    // The alarm-state counter: built anew when the new list opens, fed by every list read;
    // the grids and the card's banner ask it.
    TAlarmStateHandler* alarmState = FAlarmState;
    window->AlarmStates.Connect(alarmState);
    QObject::connect(events, &TEventsControlDM::ListOpened, alarmState, [alarmState](int kind) {
        if (kind == 0)
            alarmState->Rebuild();
    });
    QObject::connect(events, &TEventsControlDM::ListRefreshed, alarmState,
                     [alarmState, events](int kind) {
                         if (const TEventListModel* list = events->List(kind))
                             alarmState->AddEvents(*list);
                     });
    QObject::connect(events, &TEventsControlDM::SoundOutputChanged, window,
                     &TMainFrm::ShowSoundOutput);

    // ---- reports ----
    QObject::connect(
        window->EventsReportMmi, &QAction::triggered, window,
        [session = FSession, reports = FReports] { ShowReportsFilter(*session, *reports); });

    // ---- patrol drivers on the desk ----
    // The dispatch library picks drivers for the card's event and reports back.
    TPatrolDispatch* patrol = FEventDesk->Patrol();
    patrol->Assignment.Connect(FNavigator);
    QObject::connect(FNavigator, &TOrvexNavManager::EventAssigned, patrol,
                     &TPatrolDispatch::NavEventAssigned);
    QObject::connect(FNavigator, &TOrvexNavManager::EventCancelled, patrol,
                     &TPatrolDispatch::NavEventCancelled);
    QObject::connect(FNavigator, &TOrvexNavManager::EventFinished, patrol,
                     &TPatrolDispatch::NavEventFinished);
    // The server's driver notices reach the card's Drivers page through the driver store.
    TDriversPageFra* drivers = road->Card()->DriversPage();
    QObject::connect(FStationData, &TStationData::DriverListChanged, drivers,
                     &TDriversPageFra::DriverListChanged);
    QObject::connect(FStationData, &TStationData::DriverAcquiredByOther, drivers,
                     &TDriversPageFra::DriverAcquiredByOther);
    QObject::connect(FStationData, &TStationData::DriverAcquired, drivers,
                     &TDriversPageFra::DriverAcquired);
    QObject::connect(FStationData, &TStationData::DriverNotAcquired, drivers,
                     &TDriversPageFra::DriverNotAcquired);
    QObject::connect(FStationData, &TStationData::DriverReleased, drivers,
                     &TDriversPageFra::DriverReleased);
    QObject::connect(FStationData, &TStationData::DriverAction, drivers,
                     &TDriversPageFra::DriverAction);
    // Changed station settings may change the drivers' ready answers.
    QObject::connect(commands, &TClientCommandHandler::SettingsUpdated, drivers,
                     &TDriversPageFra::RefreshCustomResponses);

    // ---- the main window's neighbours ----
    window->Navigator.Connect(FNavigator);
    window->TestTimeDialog.Connect(FTestTime.get());
    window->DisableEventDialog.Connect(FDisableEvent.get());
    window->SpecialStateDialog.Connect(FSpecialState.get());
    window->UsersDialog.Connect(FUsers);
    window->DictionaryDialogs.Connect(FDictionaries.get());
    window->TechniciansDialog.Connect(FTechnicians.get());
    road->SMSExamples.Connect(FDictionaries.get());
    window->ReactionsDialog.Connect(FReactions.get());
    window->SummerWinterTimeDialog.Connect(FSummerWinterTime.get());
    window->AboutDialog.Connect(FAbout.get());
    window->OptionsDialog.Connect(FOptionsDialog);
    window->ShortcutsDialog.Connect(FShortcutsDialog.get());
    FShortcuts->Commands.Connect(window);
    window->GroupableEventsExamplesDialog.Connect(FGroupableTemplates);
    window->GeneratedEventsExamplesDialog.Connect(FGeneratedTemplates);
    window->DriverListDialog.Connect(FDriverList.get());
    // The server asks this operator to pick drivers for their route history on the map.
    QObject::connect(commands, &TClientCommandHandler::DriverHistoryFilterRequested,
                     FDriverList.get(), &TDriverListRunner::ShowDriverHistory);

    // ---- the map page: its browser, the picture the server asks for ----
    window->Map()->Controls.Connect(FMapControls.get());
    window->Map()->ImageFile.Connect(FMapImageFiles.get());
    QObject::connect(commands, &TClientCommandHandler::HistoryImageSaveRequested, window->Map(),
                     &TDeskMap::SaveHistoryImage);
    window->EventsExamplesDialog.Connect(FEventTemplates);

    // ---- the administration dialogs ----
    // After the users dialog closed, the event lists follow the changed groups.
    QObject::connect(FUsers, &TUsersDialogRunner::EventListsRefreshRequested, events,
                     &TEventsControlDM::RefreshAllEvents);
    // After the options were stored the desk follows them.
    TOptionsDialogRunner* options = FOptionsDialog;
    QObject::connect(options, &TOptionsDialogRunner::EventLockingReloadRequested, events,
                     &TEventsControlDM::ReloadEventLocking);
    QObject::connect(options, &TOptionsDialogRunner::ArchiveListRefreshRequested, events,
                     [events] { events->RefreshArchiveEvents(true); });
    QObject::connect(options, &TOptionsDialogRunner::RunningOptionsReloaded, window,
                     [window, events, road] {
                         if (!events->Options().HideEventScreen())
                             window->WidenEventPanel();
                         else if (road->CurrentEventId().isEmpty())
                             window->NarrowEventPanel();
                     });
    QObject::connect(options, &TOptionsDialogRunner::ObjectColorsChanged, events,
                     &TEventsControlDM::RefreshObjectsColors);
    QObject::connect(options, &TOptionsDialogRunner::ObjectColorsChanged, window,
                     &TMainFrm::SettingsUpdated);
    QObject::connect(options, &TOptionsDialogRunner::AlarmStateSettingsChanged, FAlarmState,
                     &TAlarmStateHandler::Rebuild);
    QObject::connect(options, &TOptionsDialogRunner::AlarmStateSettingsChanged, window,
                     &TMainFrm::SettingsUpdated);

    // ---- the objects tab: the list, its search frame and the object card ----
    TObjectsFra* objects = FObjects;
    TObjectFra* card = objects->ObjectFra1;
    window->ObjectsTab.Connect(objects);
    window->ObjectFilter.Connect(objects->ObjectFilterFrm1);
    road->ObjectCard.Connect(card);
    // The card's events page looks at a template and copies descriptions through them.
    card->EventDescriptions()->Templates.Connect(FEventTemplates);
    // The event card reads the object's pictures and previews them as the objects tab does.
    road->Card()->Pictures.Connect(FPictureViewer.get());
    road->Card()->SetPushLibrary(FPushLibrary.get());
    QObject::connect(card, &TObjectFra::DeskEnableRequested, window, &TMainFrm::EnableObjectsFrame);
    QObject::connect(FSession, &TSession::LoginCompleted, objects, [window, objects] {
        window->InitObjectsFrame();
        objects->LoginCompleted();
    });
    QObject::connect(FSession, &TSession::LogoffStoring, objects, &TObjectsFra::LogoffStoring);
    // The next operator finds the card's areas as his own rights will set them.
    QObject::connect(FSession, &TSession::LogoffStoring, card,
                     [card] { card->EnableAllControlGroups(); });
    // The station's state names and colours changed: the card's state boxes too.
    QObject::connect(commands, &TClientCommandHandler::RefreshObjectsColorsRequested, card,
                     &TObjectFra::ReloadStateTexts);
    QObject::connect(commands, &TClientCommandHandler::ObjectEdited, objects,
                     &TObjectsFra::ObjectEdited);
    QObject::connect(commands, &TClientCommandHandler::ObjectChangedElsewhere, card,
                     &TObjectFra::ObjectChangedElsewhere);
    QObject::connect(commands, &TClientCommandHandler::ObjectListAutoRefreshChanged, objects,
                     &TObjectsFra::SetAutoRefresh);
    // The options' changes of the object colours, the list's refresh and the card's mode.
    QObject::connect(FOptionsDialog, &TOptionsDialogRunner::ObjectColorsChanged, card,
                     &TObjectFra::ReloadStateTexts);
    QObject::connect(FOptionsDialog, &TOptionsDialogRunner::ObjectListAutoRefreshChanged, objects,
                     &TObjectsFra::SetAutoRefresh);
    QObject::connect(FOptionsDialog, &TOptionsDialogRunner::ObjectStatePreferenceChanged, objects,
                     &TObjectsFra::ReopenPermissionQuery);
    QObject::connect(FOptionsDialog, &TOptionsDialogRunner::ObjectCardModeChanged, window,
                     [window] {
                         QWidget* page =
                             window->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS"));
                         if (page && window->MainPGC->currentWidget() == page)
                             window->MainPGCChange(window->MainPGC->currentIndex());
                     });
    QObject::connect(commands, &TClientCommandHandler::PendingObjectApplyRequested, card,
                     &TObjectFra::ApplyPending);
    QObject::connect(FReconnection, &TReconnection::PermissionQueryReopenRequested, objects,
                     &TObjectsFra::ReopenPermissionQuery);
    QObject::connect(FReconnection, &TReconnection::ObjectListRefreshRequested, objects,
                     &TObjectsFra::RefreshObjectList);
    QObject::connect(FReconnection, &TReconnection::ObjectEditRestartRequested, card,
                     &TObjectFra::RestartEdit);
    QObject::connect(FUsers, &TUsersDialogRunner::ObjectListRefreshRequested, objects,
                     &TObjectsFra::RefreshObjectList);
    QObject::connect(commands, &TClientCommandHandler::RefreshObjectsStatusRequested, objects,
                     &TObjectsFra::RefreshObjectsStatus);

    // ---- the object state list ----
    TObjectStateFra* states = FObjectState;
    QObject::connect(window, &TMainFrm::ObjectStateTBSShow, states,
                     &TObjectStateFra::PrepareForUse);
    QObject::connect(commands, &TClientCommandHandler::ObjectEdited, states,
                     &TObjectStateFra::ObjectEdited);
    // A double-clicked object is shown on the objects tab.
    QObject::connect(states, &TObjectStateFra::ObjectsPageRequested, window, [window] {
        if (QWidget* page = window->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS")))
            window->MainPGC->setCurrentWidget(page);
    });

    // ---- the found objects on a map; the object search window ----
    TObjectFilterFrm* filter = objects->ObjectFilterFrm1;
    filter->Maps.Connect(FObjectMaps.get());
    // Markers sent from the objects tab bring the map page to the front, when it is there.
    QObject::connect(filter, &TObjectFilterFrm::OnShowMap, window, [window] {
        QWidget* page = window->MainPGC->findChild<QWidget*>(QStringLiteral("MapSht"));
        if (page && window->MainPGC->isTabVisible(window->MainPGC->indexOf(page)))
            window->MainPGC->setCurrentWidget(page);
    });
    TObjectsFilterRunner* search = FObjectsFilter.get();
    QObject::connect(commands, &TClientCommandHandler::ObjectFilterRequested, window, [search] {
        QString result;
        search->ShowObjectsFilter(result, 1);
    });
    QObject::connect(FNavigator, &TOrvexNavManager::ObjectFilterRequested, window, [search] {
        QString result;
        search->ShowObjectsFilter(result, 3);
    });
    QObject::connect(FSession, &TSession::LoginCompleted, window,
                     [search] { search->LoginCompleted(); });
    QObject::connect(FSession, &TSession::LogoffStoring, window,
                     [search] { search->LogoffStoring(); });

    // ---- forwarding and requesting events between operators; notes from other operators ----
    TEventForwarding* forwarding = FEventDesk->Forwarding();
    module->ForwardAcceptance.Connect(forwarding);
    QObject::connect(commands, &TClientCommandHandler::ForwardRequested, forwarding,
                     &TEventForwarding::ForwardRequested);
    QObject::connect(commands, &TClientCommandHandler::ForwardRequestRemoved, forwarding,
                     &TEventForwarding::ForwardRequestRemoved);
    QObject::connect(commands, &TClientCommandHandler::ConnectedUsersReceived, forwarding,
                     &TEventForwarding::ConnectedUsersReceived);
    QObject::connect(commands, &TClientCommandHandler::EventNoteAdded, forwarding,
                     &TEventForwarding::EventNoteAdded);
}

const QList<TWaitingConnection>& WaitingConnections() {
    static const QList<TWaitingConnection> waiting = {
        // Features with no wiring point yet.
    };
    return waiting;
}
