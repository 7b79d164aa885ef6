#include "CommandHandler.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "OperatorMessages.h"
#include "Options.h"
#include "ProgramLog.h"
#include "Session.h"
#include "StationData.h"
#include "WireText.h"

#include <QSysInfo>

#include <stdexcept>

QString TClientCommandHandler::UserId() const {
    return FSession ? FSession->UserId() : QStringLiteral("0");
}

QString TClientCommandHandler::UserName() const {
    return FSession ? FSession->UserName() : QString();
}

bool TClientCommandHandler::LockSingleEvent() const {
    return FOptions && FOptions->LockSingleEvent();
}

bool TClientCommandHandler::IsUserName(const QString& text) const {
    const QString name = UserName();
    return !name.isEmpty() && (text == name || text == WireField::Plain(name));
}

// ---------------------------------------------------------------- dispatch

void TCommandHandler::RegisterCommand(const QString& name,
                                      std::function<void(const QString&)> handler) {
    FCommands[name] = TCommandData{std::move(handler)};
}

QStringList TCommandHandler::Names() const {
    QStringList names;
    for (const auto& [name, data] : FCommands)
        names << name;
    return names;
}

bool TCommandHandler::Run(const TCommandData& data, const QString& name, const QString& argument,
                          const QString& line) {
    try {
        data.Handler(argument);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[TCPCC] Command %1 failed: %2 [%3]")
                    .arg(name, QString::fromLocal8Bit(e.what()), line));
    } catch (...) {
        ProgramLog(QStringLiteral("[TCPCC] Command %1 failed. [%2]").arg(name, line));
    }
    return true;
}

bool TCommandHandler::ProcessCommand(const QString& line) {
    const qsizetype p = line.indexOf(Separator);
    const QString key = p >= 0 ? line.left(p + 1) : line;
    const QString argument = p >= 0 ? line.mid(p + 1) : QString();
    auto it = FCommands.find(key);
    if (it != FCommands.end()) {
        if (it->second.Handler)
            return Run(it->second, it->first, argument, line);
    } else if (p < 0) {
        for (const auto& [name, data] : FCommands)
            if (data.Handler && line.startsWith(name, Qt::CaseSensitive))
                return Run(data, name, line.mid(name.size()), line);
    }
    return false;
}

TClientCommandHandler::TClientCommandHandler(TConnectionsModule* module, const TSession* session,
                                             TStationData* station, const TOptions* options,
                                             QObject* parent)
    : TWiredObject(parent), FModule(module), FSession(session), FStation(station),
      FOptions(options) {
    setObjectName(QStringLiteral("ClientCommandHandler"));
    RegisterAnswers();
    RegisterDesk();
    RegisterForwarding();
    RegisterDrivers();
    RegisterAcknowledgements();
    if (module)
        connect(module, &TConnectionsModule::DataReceived, this,
                &TClientCommandHandler::HandleServerLine);
}

TClientCommandHandler::~TClientCommandHandler() = default;

void TClientCommandHandler::HandleServerLine(const QString& line) {
    if (FModule && !FModule->DatabaseConnected()) {
        ProgramLog(QStringLiteral("[TCPCC] Not connected to database."));
        return;
    }
    ProcessCommand(line);
}

void TClientCommandHandler::RegisterAnswers() {
    RegisterCommand(QStringLiteral("CanRead"), [this](const QString& a) {
        FModule->CanReadWait.Answer(a == QLatin1String("Yes"));
    });
    auto canLoginYes = [this](const QString&) { FModule->CanLoginWait.Answer(true); };
    RegisterCommand(QStringLiteral("CanLoginYes"), canLoginYes);
    RegisterCommand(QStringLiteral("CanLoginYes_"), canLoginYes);
    RegisterCommand(QStringLiteral("CanLoginNo_"),
                    [this](const QString&) { FModule->CanLoginWait.Answer(false); });
    RegisterCommand(QStringLiteral("ReadyForWorkYes"),
                    [this](const QString&) { FModule->ReadyForWorkWait.Answer(true); });
    RegisterCommand(QStringLiteral("ReadyForWorkNo"),
                    [this](const QString&) { FModule->ReadyForWorkWait.Answer(false); });
    RegisterCommand(QStringLiteral("SendUserName"), [this](const QString&) {
        FModule->SendCommand(QStringLiteral("SendingUserName_") + WireField::Plain(UserName()) +
                             u'_' + QString::number(FSession ? FSession->UserType() : -1));
    });
}

void TClientCommandHandler::RegisterDesk() {
    RegisterCommand(QStringLiteral("ShowMessage"),
                    [this](const QString& a) { TellOperatorPlain(Messages, Tr(a)); });
    RegisterCommand(QStringLiteral("SendMessage:"), [this](const QString& a) {
        QString text = a;
        text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        TellOperator(Messages, text, QString(), miWarning, mbOk);
    });
    for (TEventList list : {TEventList::New, TEventList::Active, TEventList::Archive})
        RegisterCommand(QStringLiteral("Refresh%1").arg(int(list)),
                        [this, list](const QString&) { emit RefreshEventListRequested(list); });
    RegisterCommand(QStringLiteral("EventNoteAdded_"), [this](const QString& a) {
        const QStringList f = SplitCommandFields(a);
        if (f.size() >= 2 && IsUserName(f[0]) && !f[1].isEmpty())
            emit EventNoteAdded(f[1]);
    });
    RegisterCommand(QStringLiteral("IsWorkTime_"),
                    [this](const QString& a) { HandleIsWorkTime(a); });
    RegisterCommand(QStringLiteral("RefreshObjectsStatus"),
                    [this](const QString&) { emit RefreshObjectsStatusRequested(); });
    RegisterCommand(QStringLiteral("RefreshObjectsColors"),
                    [this](const QString&) { emit RefreshObjectsColorsRequested(); });
    RegisterCommand(QStringLiteral("objectStatusUpdated_"),
                    [this](const QString& a) { HandleObjectStatusUpdated(a); });
    RegisterCommand(QStringLiteral("ObjectEdited_"),
                    [this](const QString& a) { HandleObjectEdited(a); });
    RegisterCommand(QStringLiteral("ReloadEventLocking_"),
                    [this](const QString& a) { emit ReloadEventLockingRequested(a); });
    RegisterCommand(QStringLiteral("listRefreshOptionChange"),
                    [this](const QString&) { HandleListRefreshOptionChange(); });
    RegisterCommand(QStringLiteral("ReloadAlarmStateSettings"),
                    [this](const QString&) { HandleReloadAlarmStateSettings(); });
    RegisterCommand(QStringLiteral("SettingsUpdated_"), [this](const QString& a) {
        emit SettingsUpdated();
        FModule->AcknowledgeCommand(a, QStringLiteral("SettingUpdated"),
                                    QStringLiteral("SettingsUpdated_"));
    });
    RegisterCommand(QStringLiteral("InvalidExportPath"),
                    [this](const QString&) { emit InvalidExportPathReported(); });
    RegisterCommand(QStringLiteral("LockArchive"),
                    [this](const QString&) { emit ReportPreviewsCloseRequested(); });
    RegisterCommand(QStringLiteral("UnlockArchive"), [](const QString&) {});
    RegisterCommand(QStringLiteral("showObjectFilter_"), [this](const QString& a) {
        if (IsUserId(a))
            emit ObjectFilterRequested();
    });
    RegisterCommand(QStringLiteral("showHistoryFilter_"), [this](const QString& a) {
        if (IsUserId(a))
            emit DriverHistoryFilterRequested();
    });
    RegisterCommand(QStringLiteral("saveHistoryImage_"), [this](const QString& a) {
        if (IsUserId(a))
            emit HistoryImageSaveRequested();
    });
    RegisterCommand(QStringLiteral("Restart_"), [this](const QString& a) { HandleRestart(a); });
    RegisterCommand(QStringLiteral("CallerCallback_"),
                    [this](const QString& a) { HandleCallerCallback(a); });
    RegisterCommand(QStringLiteral("OCoords_"), [this](const QString& a) { HandleOCoords(a); });
}

void TClientCommandHandler::RegisterForwarding() {
    RegisterCommand(QStringLiteral("ForwardEventOk_"), [this](const QString& a) {
        if (IsUserName(a))
            FModule->ForwardWait.Answer(true);
    });
    RegisterCommand(QStringLiteral("ForwardEvent_"),
                    [this](const QString& a) { HandleForwardEvent(a); });
    RegisterCommand(QStringLiteral("ForwardEventAccepted_"), [this](const QString& a) {
        const QStringList f = SplitCommandFields(a);
        if (IsUserName(FieldAt(f, 0)))
            emit ForwardNoticeRemoved(FieldAt(f, 1));
    });
    RegisterCommand(QStringLiteral("ForwardEventDeclined_"),
                    [this](const QString& a) { HandleForwardEventDeclined(a); });
    RegisterCommand(QStringLiteral("ForwardEventCanceled_"), [this](const QString& a) {
        const QStringList f = SplitCommandFields(a);
        if (IsUserName(FieldAt(f, 0)))
            emit ForwardRequestRemoved(FieldAt(f, 1));
    });
    RegisterCommand(QStringLiteral("ConnectedUsers_"),
                    [this](const QString& a) { HandleConnectedUsers(a); });
}

void TClientCommandHandler::RegisterDrivers() {
    auto setDrivers = [this](const QString& a) {
        if (FStation)
            FStation->SetDrivers(SplitCommandFields(a));
    };
    RegisterCommand(QStringLiteral("RefreshDriverList"), setDrivers);
    RegisterCommand(QStringLiteral("RefreshDriverList_"), setDrivers);
    RegisterCommand(QStringLiteral("DriverAcquired_"), [this](const QString& a) {
        const QStringList f = SplitCommandFields(a);
        if (!FStation)
            return;
        if (IsUserId(FieldAt(f, 0)))
            FStation->SetAcquiredDriver(FieldAt(f, 1));
        else
            FStation->DoDriverAcquiredByOther(FieldAt(f, 1));
    });
    RegisterCommand(QStringLiteral("DriverNotAcquired_"), [this](const QString& a) {
        if (IsUserId(a) && FStation)
            FStation->DoDriverNotAcquired();
    });
    RegisterCommand(QStringLiteral("DriverReleased_"), [this](const QString& a) {
        if (FStation)
            FStation->DoDriverReleased(a);
    });
    RegisterCommand(QStringLiteral("DriverAction_"),
                    [this](const QString& a) { HandleDriverAction(a); });
    RegisterCommand(QStringLiteral("RefreshDislocationZones"),
                    [this](const QString&) { FModule->SendGetDislocationZones(); });
    RegisterCommand(QStringLiteral("RefreshDriversZones"),
                    [this](const QString&) { FModule->SendGetDriverZones(); });
}

void TClientCommandHandler::Acknowledge(const QString& key, const QString& tag) {
    RegisterCommand(
        key, [this, key, tag](const QString& a) { FModule->AcknowledgeCommand(a, tag, key); });
}

void TClientCommandHandler::RegisterAcknowledgements() {
    static const char* const rows[][2] = {
        {"ReloadReactions_", "ReloadReactions"},
        {"AddToRemindersList_", "AddReminder"},
        {"ReloadSMS_", "ReloadSMS"},
        {"ReloadObjectInformation_", "ReloadObjectInfo"},
        {"RemoveObjectFromTestControl_", "RemoveFromTests"},
        {"RemoveObject_", "RemoveObject"},
        {"ReloadObjectData_", "ReloadObjectData"},
        {"ReloadObject_", "ReloadObject"},
        {"ReloadObjectDesc_", "ReloadObjectDesc"},
        {"RemoveObjectAndSubgroups_", "RemoveObjectNSub"},
        {"ReloadObjectAndSubgroups_", "ReloadObjectNSub"},
        {"SheduleObjectStatusRestore_", "SheduleStatus"},
        {"SheduleObjectStatusRestoreRemove_", "SheduleRestore"},
        {"ReloadObjectDisabledEvents_", "ReloadDisabled"},
        {"ReloadEventDescriptionExample_", "ReloadDescEx"},
        {"RemoveEventDescriptionExample_", "RemoveDesc"},
        {"ReloadUsers_", "ReloadUsers"},
        {"ReloadGeneratedEvents_", "ReloadGenerated"},
        {"ReloadObjectStatusSchedule_", "ReloadObStatusShed"},
        {"ReloadCelebratingDays_", "ReloadCelebs"},
    };
    for (const auto& row : rows)
        Acknowledge(QLatin1String(row[0]), QLatin1String(row[1]));
}

QString ComputerName() {
    return QSysInfo::machineHostName().left(16);
}
