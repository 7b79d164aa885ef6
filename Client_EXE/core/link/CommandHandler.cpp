#include "CommandHandler.h"

#include "ClientHooks.h"
#include "ConnectionsModule.h"
#include "ProgramLog.h"
#include "StationData.h"
#include "WireText.h"

#include <stdexcept>

TClientCommandHandler* ClientCommandHandler = nullptr;
QStringList ConnectedUserNames;

namespace {
// Calls a hook, or logs that the part filling it is not there yet.
template <class F, class... A> void CallHook(const F& hook, const char* name, A&&... args) {
    if (hook)
        hook(std::forward<A>(args)...);
    else
        ProgramLog(QStringLiteral("[TCPCC] %1 not available yet.").arg(QLatin1String(name)));
}

bool IsCurrentUserName(const QString& text) {
    const QString name = HookUserName();
    return !name.isEmpty() && (text == name || text == WireField::Plain(name));
}
bool IsCurrentUserId(const QString& text) {
    return text == HookUserId();
}
} // namespace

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
    if (OnUnknownCommand)
        OnUnknownCommand(line);
    return false;
}

void HandleServerLine(const QString& line) {
    const auto& connected = ClientHooks().DatabaseConnected;
    if (connected && !connected()) {
        ProgramLog(QStringLiteral("[TCPCC] Not connected to database."));
        return;
    }
    if (ClientCommandHandler)
        ClientCommandHandler->ProcessCommand(line);
}

// ---------------------------------------------------------------- the table

TClientCommandHandler::TClientCommandHandler(TConnectionsModule* module) : FModule(module) {
    RegisterAnswers();
    RegisterDesk();
    RegisterForwarding();
    RegisterDrivers();
    RegisterAcknowledgements();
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
        FModule->SendCommand(QStringLiteral("SendingUserName_") + WireField::Plain(HookUserName()) +
                             u'_' + QString::number(HookUserType()));
    });
}

void TClientCommandHandler::RegisterDesk() {
    TClientHooks& h = ClientHooks();
    RegisterCommand(QStringLiteral("ShowMessage"),
                    [](const QString& a) { HookShowPlainMessage(HookTranslate(a)); });
    RegisterCommand(QStringLiteral("SendMessage:"), [](const QString& a) {
        QString text = a;
        text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        HookShowMessageBox(text, QString(), 0, 4);
    });
    for (int list = 0; list < 3; ++list)
        RegisterCommand(QStringLiteral("Refresh%1").arg(list), [&h, list](const QString&) {
            CallHook(h.RefreshEventList, "RefreshEventList", list);
        });
    RegisterCommand(QStringLiteral("EventNoteAdded_"), [&h](const QString& a) {
        const QStringList f = SplitCommandFields(a);
        if (f.size() >= 2 && IsCurrentUserName(f[0]) && !f[1].isEmpty())
            CallHook(h.ShowAddedEventNotes, "ShowAddedEventNotes", f[1]);
    });
    RegisterCommand(QStringLiteral("IsWorkTime_"),
                    [this](const QString& a) { HandleIsWorkTime(a); });
    RegisterCommand(QStringLiteral("RefreshObjectsStatus"), [&h](const QString&) {
        CallHook(h.RefreshObjectsStatus, "RefreshObjectsStatus");
    });
    RegisterCommand(QStringLiteral("RefreshObjectsColors"), [&h](const QString&) {
        CallHook(h.RefreshObjectsColors, "RefreshObjectsColors");
    });
    RegisterCommand(QStringLiteral("objectStatusUpdated_"),
                    [this](const QString& a) { HandleObjectStatusUpdated(a); });
    RegisterCommand(QStringLiteral("ObjectEdited_"),
                    [this](const QString& a) { HandleObjectEdited(a); });
    RegisterCommand(QStringLiteral("ReloadEventLocking_"), [&h](const QString& a) {
        CallHook(h.ReloadEventLocking, "ReloadEventLocking", a);
    });
    RegisterCommand(QStringLiteral("listRefreshOptionChange"),
                    [this](const QString&) { HandleListRefreshOptionChange(); });
    RegisterCommand(QStringLiteral("ReloadAlarmStateSettings"), [&h](const QString&) {
        CallHook(h.ReloadAlarmStateSettings, "ReloadAlarmStateSettings");
    });
    RegisterCommand(QStringLiteral("SettingsUpdated_"), [this, &h](const QString& a) {
        CallHook(h.SettingsUpdated, "SettingsUpdated");
        FModule->AcknowledgeCommand(a, QStringLiteral("SettingUpdated"),
                                    QStringLiteral("SettingsUpdated_"));
    });
    RegisterCommand(QStringLiteral("InvalidExportPath"),
                    [&h](const QString&) { CallHook(h.InvalidExportPath, "InvalidExportPath"); });
    RegisterCommand(QStringLiteral("LockArchive"),
                    [](const QString&) { HookCloseReportPreviews(); });
    RegisterCommand(QStringLiteral("UnlockArchive"), [](const QString&) {});
    RegisterCommand(QStringLiteral("showObjectFilter_"), [&h](const QString& a) {
        if (IsCurrentUserId(a))
            CallHook(h.ShowObjectFilter, "ShowObjectFilter");
    });
    RegisterCommand(QStringLiteral("showHistoryFilter_"), [this, &h](const QString& a) {
        if (!IsCurrentUserId(a))
            return;
        if (!h.ShowHistoryFilter)
            ProgramLog(QStringLiteral("[TCPCC] ShowHistoryFilter not available yet."));
        else if (!h.ShowHistoryFilter())
            FModule->SendCancelDriverHistory();
    });
    RegisterCommand(QStringLiteral("saveHistoryImage_"), [&h](const QString& a) {
        if (IsCurrentUserId(a))
            CallHook(h.SaveHistoryImage, "SaveHistoryImage");
    });
    RegisterCommand(QStringLiteral("Restart_"), [this](const QString& a) { HandleRestart(a); });
    RegisterCommand(QStringLiteral("CallerCallback_"),
                    [this](const QString& a) { HandleCallerCallback(a); });
    RegisterCommand(QStringLiteral("OCoords_"), [this](const QString& a) { HandleOCoords(a); });
}

void TClientCommandHandler::RegisterForwarding() {
    TClientHooks& h = ClientHooks();
    RegisterCommand(QStringLiteral("ForwardEventOk_"), [this](const QString& a) {
        if (IsCurrentUserName(a))
            FModule->ForwardWait.Answer(true);
    });
    RegisterCommand(QStringLiteral("ForwardEvent_"),
                    [this](const QString& a) { HandleForwardEvent(a); });
    RegisterCommand(QStringLiteral("ForwardEventAccepted_"), [&h](const QString& a) {
        const QStringList f = SplitCommandFields(a);
        if (IsCurrentUserName(FieldAt(f, 0)))
            CallHook(h.RemoveForwardNotice, "RemoveForwardNotice", FieldAt(f, 1));
    });
    RegisterCommand(QStringLiteral("ForwardEventDeclined_"),
                    [this](const QString& a) { HandleForwardEventDeclined(a); });
    RegisterCommand(QStringLiteral("ForwardEventCanceled_"), [&h](const QString& a) {
        const QStringList f = SplitCommandFields(a);
        if (IsCurrentUserName(FieldAt(f, 0)))
            CallHook(h.RemoveForwardRequest, "RemoveForwardRequest", FieldAt(f, 1));
    });
    RegisterCommand(QStringLiteral("ConnectedUsers_"),
                    [this](const QString& a) { HandleConnectedUsers(a); });
}

void TClientCommandHandler::RegisterDrivers() {
    auto setDrivers = [](const QString& a) { StationData->SetDrivers(SplitCommandFields(a)); };
    RegisterCommand(QStringLiteral("RefreshDriverList"), setDrivers);
    RegisterCommand(QStringLiteral("RefreshDriverList_"), setDrivers);
    RegisterCommand(QStringLiteral("DriverAcquired_"), [](const QString& a) {
        const QStringList f = SplitCommandFields(a);
        if (IsCurrentUserId(FieldAt(f, 0)))
            StationData->SetAcquiredDriver(FieldAt(f, 1));
        else
            StationData->DoDriverAcquiredByOther(FieldAt(f, 1));
    });
    RegisterCommand(QStringLiteral("DriverNotAcquired_"), [](const QString& a) {
        if (IsCurrentUserId(a))
            StationData->DoDriverNotAcquired();
    });
    RegisterCommand(QStringLiteral("DriverReleased_"),
                    [](const QString& a) { StationData->DoDriverReleased(a); });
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
