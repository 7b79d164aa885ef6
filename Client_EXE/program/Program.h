#pragma once

#include "DialogRunner.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class TAboutRunner;
class TMapImageFileDialog;
class TWebMapControlFactory;
class TaboutFr2;
class TAlarmStateHandler;
class TChangeSummerWinterTimeFrm;
class TChangeTestTimeRunner;
class TDisableEventRunner;
class TClientCommandHandler;
struct TConnectionRecords;
class TConnectionLostFrm;
class TConnectionWatch;
class TConnectionsModule;
class TDeskFormState;
class TEventDesk;
class TEventsControlDM;
class TEventsExamplesFrm;
class TEventTemplatesRunner;
class TGeneratedEventsExamplesFrm;
class TDriverListFrm;
class TDriverListRunner;
class TPushLibrary;
class TGeneratedTemplatesRunner;
class TGroupableEventsExamplesFrm;
class TGroupableTemplatesRunner;
class TGlobals;
class IOperatorMessages;
class TModuleObjectServer;
class TLoginDialog;
class TLoginFrm;
class TMainFrm;
class TNewObjectNrFrm;
class TObjectCopyFrm;
class TObjectMapRoads;
class TObjectsFilterFrm;
class TObjectsFilterRunner;
class TObjectPictureViewer;
class TObjectStateFra;
class TObjectsFra;
class TOptions;
class TOptionsDialogRunner;
class TOptionsFrm;
class TModuleConnections;
class TOrvexNavManager;
class TProgramListSession;
class TReactionFrm;
class TReactionsDialogRunner;
class TReactionsFrm;
class TReconnection;
class TReportDataModule;
class TReportFileDialogs;
class TServerClock;
class TSpecialStateRunner;
class TDictionaryDialogsRunner;
class TTechniciansDialogRunner;
class TsetSpecialStateFrm;
class TSession;
class TShortcutList;
class TShortcutTable;
class TShortcutsConfigFrm;
class TShortcutsDialogRunner;
class TStartupDialogs;
class TStationData;
class TSubgroupFrm;
class TSummerWinterTimeRunner;
class TUsersDialogRunner;
class TUsersFrm;

// The modal questions a test answers instead of the operator; each left empty is the program's
// own. The test keeps them while the program runs.
struct TOperatorDialogs {
    IDialogRunner<TUsersFrm>* Users = nullptr;
    IDialogRunner<TNewObjectNrFrm>* NewObjectNumber = nullptr;
    IDialogRunner<TSubgroupFrm>* Subgroup = nullptr;
    IDialogRunner<TObjectCopyFrm>* ObjectCopy = nullptr;
    IDialogRunner<TsetSpecialStateFrm>* SpecialState = nullptr;
    IDialogRunner<TGroupableEventsExamplesFrm>* GroupableTemplates = nullptr;
    IDialogRunner<TGeneratedEventsExamplesFrm>* GeneratedTemplates = nullptr;
    IDialogRunner<TEventsExamplesFrm>* EventTemplates = nullptr;
    TStartupDialogs* Startup = nullptr;
    IDialogRunner<TLoginFrm>* Login = nullptr;
    IDialogRunner<TConnectionLostFrm>* ConnectionLost = nullptr;
    // The reactions list and its editor, the summer/winter time switch, the About box.
    IDialogRunner<TReactionsFrm>* Reactions = nullptr;
    IDialogRunner<TReactionFrm>* Reaction = nullptr;
    IDialogRunner<TChangeSummerWinterTimeFrm>* SummerWinterTime = nullptr;
    IDialogRunner<TaboutFr2>* About = nullptr;
    // The patrol drivers' list of the Data menu and of the server's history request.
    IDialogRunner<TDriverListFrm>* DriverList = nullptr;
    // The options dialog of the Configuration menu.
    IDialogRunner<TOptionsFrm>* Options = nullptr;
    // The keyboard shortcuts configuration.
    IDialogRunner<TShortcutsConfigFrm>* Shortcuts = nullptr;
    // The object search window.
    IDialogRunner<TObjectsFilterFrm>* ObjectsFilter = nullptr;
    // The message boxes: a test records and answers them.
    IOperatorMessages* Messages = nullptr;
};

// The program's object graph: the data modules, the main window and the dialogs made ahead of
// use, in the start-up order, and every connection between the libraries, made in Connect().
// ProgramMain and the end-to-end tests build the program through this one class.
class TProgram {
public:
    // The translator comes first (ProgramMain). The program's folder holds its sounds, report
    // templates and translation file. The connection records are loaded from the registry here.
    explicit TProgram(const QString& programDir, const TOperatorDialogs& dialogs = {});
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // The main window's creation: the connection bootstrap and what follows it, then the
    // dialogs made ahead of use. False when the program is being ended.
    bool Start();

    const QString& ProgramDir() const { return FProgramDir; }
    // Where the database and the server are: what the registry held, then what the start-up
    // proved or the operator chose.
    TConnectionRecords* Records() const { return FRecords.get(); }
    TGlobals* Globals() const { return FGlobals; }
    // The operator's message boxes, handed to every part that tells the operator something.
    IOperatorMessages* Messages() const { return FMessages; }
    TConnectionsModule* Connections() const { return FConnections; }
    TClientCommandHandler* Commands() const { return FCommands; }
    TServerClock* Clock() const { return FClock; }
    TStationData* Station() const { return FStationData; }
    TSession* Session() const { return FSession; }
    TOptions* Options() const { return FOptions; }
    TReconnection* Reconnection() const { return FReconnection; }
    TStartupDialogs* Startup() const { return FStartup; }
    TLoginDialog* Login() const { return FLogin.get(); }
    TConnectionWatch* Watch() const { return FWatch; }
    TOrvexNavManager* Navigator() const { return FNavigator; }
    TEventsControlDM* Events() const { return FEvents; }
    TAlarmStateHandler* AlarmState() const { return FAlarmState; }
    TMainFrm* MainWindow() const { return FMainFrm; }
    // The main window's event road with its card, patrol dispatch and forwarding.
    TEventDesk* EventDesk() const { return FEventDesk; }
    TObjectsFra* Objects() const { return FObjects; }
    TModuleObjectServer* ObjectServer() const { return FObjectServer.get(); }
    // The objects' pictures as the event card reads and previews them.
    TObjectPictureViewer* PictureViewer() const { return FPictureViewer.get(); }
    TObjectStateFra* ObjectState() const { return FObjectState; }
    // The object search window's opener and the found objects' two maps.
    TObjectsFilterRunner* ObjectsFilter() const { return FObjectsFilter.get(); }
    TObjectMapRoads* ObjectMaps() const { return FObjectMaps.get(); }
    TReportDataModule* Reports() const { return FReports; }
    TUsersDialogRunner* UsersDialog() const { return FUsers; }
    TChangeTestTimeRunner* TestTimeDialog() const { return FTestTime.get(); }
    TDisableEventRunner* DisableEventDialog() const { return FDisableEvent.get(); }
    TSpecialStateRunner* SpecialStateDialog() const { return FSpecialState.get(); }
    TDictionaryDialogsRunner* DictionaryDialogs() const { return FDictionaries.get(); }
    TTechniciansDialogRunner* TechniciansDialog() const { return FTechnicians.get(); }
    TReactionsDialogRunner* ReactionsDialog() const { return FReactions.get(); }
    TSummerWinterTimeRunner* SummerWinterTimeDialog() const { return FSummerWinterTime.get(); }
    TAboutRunner* AboutDialog() const { return FAbout.get(); }
    TOptionsDialogRunner* OptionsDialog() const { return FOptionsDialog; }
    // The station's keyboard shortcuts (read once the database is connected) and their dialog.
    TShortcutList* Shortcuts() const { return FShortcuts; }
    TShortcutsDialogRunner* ShortcutsDialog() const { return FShortcutsDialog.get(); }
    TGroupableTemplatesRunner* GroupableTemplates() const { return FGroupableTemplates; }
    TGeneratedTemplatesRunner* GeneratedTemplates() const { return FGeneratedTemplates; }
    TWebMapControlFactory* MapControls() const { return FMapControls.get(); }
    TDriverListRunner* DriverListDialog() const { return FDriverList.get(); }
    TPushLibrary* PushLibrary() const { return FPushLibrary.get(); }
    TEventTemplatesRunner* EventTemplates() const { return FEventTemplates; }

private:
    void Connect();

    const QString FProgramDir;
    std::unique_ptr<TConnectionRecords> FRecords;
    QObject FRoot; // parent of the data modules
    TGlobals* FGlobals = nullptr;
    IOperatorMessages* FMessages = nullptr; // the program's own or the test's
    TStartupDialogs* FStartup = nullptr;
    TConnectionsModule* FConnections = nullptr;
    TClientCommandHandler* FCommands = nullptr;
    TServerClock* FClock = nullptr;
    TStationData* FStationData = nullptr;
    TOptions* FOptions = nullptr;
    TSession* FSession = nullptr;
    std::unique_ptr<TLoginDialog> FLogin;
    TReconnection* FReconnection = nullptr;
    std::unique_ptr<TModuleConnections> FModuleConnections;
    std::unique_ptr<TModuleObjectServer> FObjectServer; // the module as the objects tab sees it
    std::unique_ptr<TObjectPictureViewer> FPictureViewer;
    TConnectionWatch* FWatch = nullptr;
    TAlarmStateHandler* FAlarmState = nullptr;
    std::unique_ptr<TReportFileDialogs> FReportFiles; // the reports' file questions
    std::unique_ptr<TWebMapControlFactory> FMapControls; // the map page's browser
    std::unique_ptr<TMapImageFileDialog> FMapImageFiles; // where a map picture is saved
    TReportDataModule* FReports = nullptr;
    TOrvexNavManager* FNavigator = nullptr;
    std::unique_ptr<TDeskFormState> FFormState; // the card's state on the desk
    std::unique_ptr<TProgramListSession> FListSession;
    TEventsControlDM* FEvents = nullptr;
    TMainFrm* FMainFrm = nullptr;
    TEventDesk* FEventDesk = nullptr;        // owned by the main window
    TObjectsFra* FObjects = nullptr;         // on the main window's objects tab
    TObjectStateFra* FObjectState = nullptr; // on the object-state tab
    std::unique_ptr<TObjectMapRoads> FObjectMaps;
    std::unique_ptr<TObjectsFilterRunner> FObjectsFilter; // its window is the main window's
    std::unique_ptr<TChangeTestTimeRunner> FTestTime;
    std::unique_ptr<TDisableEventRunner> FDisableEvent;
    std::unique_ptr<TSpecialStateRunner> FSpecialState;
    // The Data menu's small dictionaries and the SMS templates.
    std::unique_ptr<TDictionaryDialogsRunner> FDictionaries;
    // The technicians and the objects each may see.
    std::unique_ptr<TTechniciansDialogRunner> FTechnicians;
    TUsersDialogRunner* FUsers = nullptr;
    std::unique_ptr<TReactionsDialogRunner> FReactions;
    std::unique_ptr<TSummerWinterTimeRunner> FSummerWinterTime;
    std::unique_ptr<TAboutRunner> FAbout;
    TOptionsDialogRunner* FOptionsDialog = nullptr;
    TShortcutList* FShortcuts = nullptr;
    std::unique_ptr<TShortcutTable> FShortcutTable;
    std::unique_ptr<TShortcutsDialogRunner> FShortcutsDialog;
    TGroupableTemplatesRunner* FGroupableTemplates = nullptr;
    TGeneratedTemplatesRunner* FGeneratedTemplates = nullptr;
    std::unique_ptr<TDriverListRunner> FDriverList;
    std::unique_ptr<TPushLibrary> FPushLibrary;
    TEventTemplatesRunner* FEventTemplates = nullptr;
};

// A wiring point the program leaves unconnected until the feature that serves it is built.
// A feature that has no wiring point yet (nothing in the program reaches for it) is listed
// with an empty point, so it is not forgotten either.
struct TWaitingConnection {
    QString Point;   // as Wiring::Unconnected() names it; empty when there is none yet
    QString Feature; // what will connect it
};
// The one list of them; it only shrinks.
const QList<TWaitingConnection>& WaitingConnections();
