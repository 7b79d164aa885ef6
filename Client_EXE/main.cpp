// OrvexMSclient: the operator's desktop client of the alarm-monitoring central station.
#include "AlarmStateHandler.h"
#include "CalendarFrm.h"
#include "CelebratingDaysFrm.h"
#include "ChangeTestTimeFrm.h"
#include "CommandHandler.h"
#include "ConnectionInfo.h"
#include "ConnectionsModule.h"
#include "CorrespPersonFrm.h"
#include "DestinationFrm.h"
#include "EventsControlDM.h"
#include "EventsCopyFrm.h"
#include "EventsExampleFrm.h"
#include "EventsExamplesFrm.h"
#include "Globals.h"
#include "Language.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MapFrm.h"
#include "MessageBoxFrm.h"
#include "ObjectImageFrm.h"
#include "OptionsFrm.h"
#include "OrvexNavManager.h"
#include "ProgramStart.h"
#include "ReportDataModule.h"
#include "RetranslatorFrm.h"
#include "RetranslatorsFrm.h"
#include "ServerClock.h"
#include "StartupUi.h"
#include "UsersFrm.h"

#include <QApplication>

namespace {
// The dialogs created ahead of use, in this order.
void CreateDialogs(QWidget* owner) {
    new TCalendarFrm(owner); // its runner keeps to its own instance
    CorrespPersonFrm = new TCorrespPersonFrm(owner);
    DestinationFrm = new TDestinationFrm(owner);
    ObjectImageFrm = new TObjectImageFrm(owner);
    RetranslatorsFrm = new TRetranslatorsFrm(owner);
    RetranslatorFrm = new TRetranslatorFrm(owner);
    EventsExamplesFrm = new TEventsExamplesFrm(owner);
    EventsExampleFrm = new TEventsExampleFrm(owner);
    EventsCopyFrm = new TEventsCopyFrm(owner);
    CelebratingDaysFrm = new TCelebratingDaysFrm(owner);
    UsersFrm = new TUsersFrm(owner);
    LoginFrm = new TLoginFrm(owner);
    OptionsFrm = new TOptionsFrm(owner);
    ChangeTestTimeFrm = new TChangeTestTimeFrm(owner);
    MapFrm = new TMapFrm(owner);
}
} // namespace

int ProgramMain(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvexMSClient"));
    InitProgramStart();
    InitLanguage();
    ApplyCommandLine(*AppLanguage, QCoreApplication::arguments());
    LoadConnectionRecords();

    // Data modules, in the order the main window relies on.
    Globals = new TGlobals(&app);
    ConnectionsModule = new TConnectionsModule(&app);
    ConnectionsModule->LoadCrashReportUpload();
    ClientCommandHandler = new TClientCommandHandler(ConnectionsModule);
    ServerClock = new TServerClock({}, &app);
    ServerClock->TimeClient = ConnectionsModule->MainTimeTCPClient;
    WireIncomingLines(ConnectionsModule, ClientCommandHandler);
    AlarmStateHandler = new TAlarmStateHandler(&app);
    ReportDataModule = new TReportDataModule(&app);
    auto* navManager = new TOrvexNavManager(&app);
    navManager->BindLibrary();
    EventsControlDM = new TEventsControlDM(&app);

    auto* mainFrm = new TMainFrm;
    MainFrm = mainFrm;
    mainFrm->Hooks.ShutDownNavigator = [navManager] {
        if (navManager->Opened())
            navManager->ShutDown();
    };
    mainFrm->Hooks.ShowChangeTestTime = [](const QString& eventId, const QString& eventText) {
        ShowChangeTestTime(eventId, eventText);
    };
    int exitCode = 0;
    if (mainFrm->FormCreate() && !ProgramEnding()) {
        CreateDialogs(mainFrm);
        mainFrm->show();
        exitCode = QApplication::exec();
    }
    delete mainFrm;
    FreeProgramStart();
    return exitCode;
}

int main(int argc, char** argv) {
    return ProgramMain(argc, argv);
}
