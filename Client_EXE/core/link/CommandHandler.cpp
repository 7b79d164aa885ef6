/*
 * Turns text lines from the server into signals, answers to waiting questions, driver updates and
 * replies. HandleServerLine drops lines while the database is down, ProcessCommand splits a line
 * into key and argument and looks the key up in FCommands, and Run calls the handler found there.
 * The constructor fills FCommands from the table in Rows, so a new command needs a row and a
 * handler with the common signature. Several rows may share one handler, which then tells them
 * apart by the row's tag. Session, options and station may be null and are tested before use.
 */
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

// An empty name matches nothing, so a client without a user never takes a line with an empty name
// field as its own. The second form is the one OnSendUserName sends, so a name that comes back in
// that form is recognised too.
bool TClientCommandHandler::IsUserName(const QString& text) const {
    const QString name = UserName();
    return !name.isEmpty() && (text == name || text == WireField::Plain(name));
}

// ---------------------------------------------------------------- the table

std::span<const TClientCommandHandler::TRow> TClientCommandHandler::Rows() {
    using H = TClientCommandHandler;
    // Names keep their trailing separator, because ProcessCommand looks the key up with it. A
    // command that may come with or without it therefore has two rows, as CanLoginYes and
    // RefreshDriverList do. The third value is the tag handed to the handler. The array is static
    // because the returned span only points to it.
    static const TRow rows[] = {
        // Answers to the client's own questions.
        {"CanRead", &H::OnCanRead},
        {"CanLoginYes", &H::OnCanLogin, "Yes"},
        {"CanLoginYes_", &H::OnCanLogin, "Yes"},
        {"CanLoginNo_", &H::OnCanLogin, "No"},
        {"ReadyForWorkYes", &H::OnReadyForWork, "Yes"},
        {"ReadyForWorkNo", &H::OnReadyForWork, "No"},
        {"SendUserName", &H::OnSendUserName},
        // The desk.
        {"ShowMessage", &H::OnShowMessage},
        {"SendMessage:", &H::OnSendMessage},
        {"Refresh0", &H::OnRefreshList, "0"},
        {"Refresh1", &H::OnRefreshList, "1"},
        {"Refresh2", &H::OnRefreshList, "2"},
        {"EventNoteAdded_", &H::OnEventNoteAdded},
        {"IsWorkTime_", &H::HandleIsWorkTime},
        {"RefreshObjectsStatus", &H::OnRefreshObjectsStatus},
        {"RefreshObjectsColors", &H::OnRefreshObjectsColors},
        {"objectStatusUpdated_", &H::HandleObjectStatusUpdated},
        {"ObjectEdited_", &H::HandleObjectEdited},
        {"ReloadEventLocking_", &H::OnReloadEventLocking},
        {"listRefreshOptionChange", &H::OnListRefreshOptionChange},
        {"ReloadAlarmStateSettings", &H::HandleReloadAlarmStateSettings},
        {"SettingsUpdated_", &H::OnSettingsUpdated, "SettingUpdated"},
        {"InvalidExportPath", &H::OnInvalidExportPath},
        {"LockArchive", &H::OnLockArchive},
        {"UnlockArchive", &H::OnIgnored},
        {"showObjectFilter_", &H::OnShowObjectFilter},
        {"showHistoryFilter_", &H::OnShowHistoryFilter},
        {"saveHistoryImage_", &H::OnSaveHistoryImage},
        {"Restart_", &H::OnRestart},
        {"CallerCallback_", &H::HandleCallerCallback},
        {"OCoords_", &H::HandleOCoords},
        // Forwarding between operators.
        {"ForwardEventOk_", &H::OnForwardEventOk},
        {"ForwardEvent_", &H::HandleForwardEvent},
        {"ForwardEventAccepted_", &H::OnForwardEventAccepted},
        {"ForwardEventDeclined_", &H::HandleForwardEventDeclined},
        {"ForwardEventCanceled_", &H::OnForwardEventCanceled},
        {"ConnectedUsers_", &H::HandleConnectedUsers},
        // The patrol drivers.
        {"RefreshDriverList", &H::OnRefreshDriverList},
        {"RefreshDriverList_", &H::OnRefreshDriverList},
        {"DriverAcquired_", &H::OnDriverAcquired},
        {"DriverNotAcquired_", &H::OnDriverNotAcquired},
        {"DriverReleased_", &H::OnDriverReleased},
        {"DriverAction_", &H::HandleDriverAction},
        {"RefreshDislocationZones", &H::OnRefreshDislocationZones},
        {"RefreshDriversZones", &H::OnRefreshDriversZones},
        // Commands the server wants acknowledged with the row's tag.
        {"ReloadReactions_", &H::OnAcknowledge, "ReloadReactions"},
        {"AddToRemindersList_", &H::OnAcknowledge, "AddReminder"},
        {"ReloadSMS_", &H::OnAcknowledge, "ReloadSMS"},
        {"ReloadObjectInformation_", &H::OnAcknowledge, "ReloadObjectInfo"},
        {"RemoveObjectFromTestControl_", &H::OnAcknowledge, "RemoveFromTests"},
        {"RemoveObject_", &H::OnAcknowledge, "RemoveObject"},
        {"ReloadObjectData_", &H::OnAcknowledge, "ReloadObjectData"},
        {"ReloadObject_", &H::OnAcknowledge, "ReloadObject"},
        {"ReloadObjectDesc_", &H::OnAcknowledge, "ReloadObjectDesc"},
        {"RemoveObjectAndSubgroups_", &H::OnAcknowledge, "RemoveObjectNSub"},
        {"ReloadObjectAndSubgroups_", &H::OnAcknowledge, "ReloadObjectNSub"},
        {"SheduleObjectStatusRestore_", &H::OnAcknowledge, "SheduleStatus"},
        {"SheduleObjectStatusRestoreRemove_", &H::OnAcknowledge, "SheduleRestore"},
        {"ReloadObjectDisabledEvents_", &H::OnAcknowledge, "ReloadDisabled"},
        {"ReloadEventDescriptionExample_", &H::OnAcknowledge, "ReloadDescEx"},
        {"RemoveEventDescriptionExample_", &H::OnAcknowledge, "RemoveDesc"},
        {"ReloadUsers_", &H::OnAcknowledge, "ReloadUsers"},
        {"ReloadGeneratedEvents_", &H::OnAcknowledge, "ReloadGenerated"},
        {"ReloadObjectStatusSchedule_", &H::OnAcknowledge, "ReloadObStatusShed"},
        {"ReloadCelebratingDays_", &H::OnAcknowledge, "ReloadCelebs"},
    };
    return rows;
}

// ---------------------------------------------------------------- dispatch

QStringList TClientCommandHandler::Names() const {
    QStringList names;
    for (const auto& [name, row] : FCommands)
        names << name;
    return names;
}

// Returns true even when the handler throws: the command was known, and the result says only that.
// Exceptions end here because they must not pass from a slot into Qt's signal delivery.
bool TClientCommandHandler::Run(const TCommandData& row, const QString& argument,
                                const QString& line) {
    try {
        (this->*row.Handler)(row, argument);
    } catch (const std::exception& e) {
        // All values go into one arg call, which fills the places in a single pass. With chained
        // calls a "%2" inside the server's text could be taken for a place to fill.
        ProgramLog(QStringLiteral("[TCPCC] Command %1 failed: %2 [%3]")
                       .arg(row.Name, QString::fromLocal8Bit(e.what()), line));
    } catch (...) {
        ProgramLog(QStringLiteral("[TCPCC] Command %1 failed. [%2]").arg(row.Name, line));
    }
    return true;
}

// Cuts at the first separator only, so later ones stay in the argument for the handler to split.
// Returns false when no row with a handler fits.
bool TClientCommandHandler::ProcessCommand(const QString& line) {
    const qsizetype p = line.indexOf(Separator);
    const QString key = p >= 0 ? line.left(p + 1) : line;
    const QString argument = p >= 0 ? line.mid(p + 1) : QString();
    auto it = FCommands.find(key);
    if (it != FCommands.end()) {
        if (it->second.Handler)
            return Run(it->second, argument, line);
    } else if (p < 0) {
        // A line without a separator may have its argument joined to the name: "CanReadYes" is no
        // key, but it starts with "CanRead", which leaves "Yes" as the argument. The first name
        // that fits wins, so a new name that begins like an existing one could take its lines. A
        // line that has a separator and an unknown key does not come here.
        for (const auto& [name, row] : FCommands)
            if (row.Handler && line.startsWith(name, Qt::CaseSensitive))
                return Run(row, line.mid(name.size()), line);
    }
    return false;
}

// FCommands is keyed by name, so a name listed twice would keep its later row. Without a module
// the connection is skipped, and lines have to be passed in by a direct call.
TClientCommandHandler::TClientCommandHandler(TConnectionsModule* module, const TSession* session,
                                             TStationData* station, const TOptions* options,
                                             TGlobals* alarmSettings, QObject* parent)
    : TWiredObject(parent), FModule(module), FSession(session), FStation(station),
      FOptions(options), FAlarmSettings(alarmSettings) {
    setObjectName(QStringLiteral("ClientCommandHandler"));
    for (const TRow& row : Rows()) {
        const QString name = QLatin1String(row.Name);
        FCommands[name] = TCommandData{name, row.Handler, QLatin1String(row.Tag)};
    }
    if (module)
        connect(module, &TConnectionsModule::DataReceived, this,
                &TClientCommandHandler::HandleServerLine);
}

TClientCommandHandler::~TClientCommandHandler() = default;

// A dropped line is not kept for later, and this includes answers to the client's own questions. A
// direct call of ProcessCommand skips this test.
void TClientCommandHandler::HandleServerLine(const QString& line) {
    if (FModule && !FModule->DatabaseConnected()) {
        ProgramLog(QStringLiteral("[TCPCC] Not connected to database."));
        return;
    }
    ProcessCommand(line);
}

// ---------------------------------------------------------------- answers

void TClientCommandHandler::OnCanRead(const TCommandData&, const QString& argument) {
    // Anything but the exact text "Yes" counts as a refusal, an empty argument included.
    FModule->CanReadWait.Answer(argument == QLatin1String("Yes"));
}

// The answer lies in the command name, so it comes from the tag and the argument is not used.
void TClientCommandHandler::OnCanLogin(const TCommandData& row, const QString&) {
    FModule->CanLoginWait.Answer(row.Tag == QLatin1String("Yes"));
}

void TClientCommandHandler::OnReadyForWork(const TCommandData& row, const QString&) {
    FModule->ReadyForWorkWait.Answer(row.Tag == QLatin1String("Yes"));
}

void TClientCommandHandler::OnSendUserName(const TCommandData&, const QString&) {
    // Without a session the type is sent as -1, so the server still gets a reply of the same
    // shape.
    FModule->SendCommand(QStringLiteral("SendingUserName_") + WireField::Plain(UserName()) + u'_' +
                         QString::number(FSession ? FSession->UserType() : -1));
}

// ---------------------------------------------------------------- the desk

void TClientCommandHandler::OnShowMessage(const TCommandData&, const QString& argument) {
    // The argument is a translation key here, while OnSendMessage shows its text as it was
    // received.
    TellOperatorPlain(Messages, Tr(argument));
}

void TClientCommandHandler::OnSendMessage(const TCommandData&, const QString& argument) {
    // The text carries line breaks as a backslash followed by the letter n; each such pair becomes
    // CR LF for the message box.
    QString text = argument;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    TellOperator(Messages, text, QString(), miWarning, mbOk);
}

// The tags "0", "1" and "2" are cast straight to TEventList, so the values of that enum must stay
// in step with the table.
void TClientCommandHandler::OnRefreshList(const TCommandData& row, const QString&) {
    emit RefreshEventListRequested(TEventList(row.Tag.toInt()));
}

// The first field is a user name and the second is passed on with the signal. The size is tested
// before the fields are indexed, and a line for another user is ignored.
void TClientCommandHandler::OnEventNoteAdded(const TCommandData&, const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (f.size() >= 2 && IsUserName(f[0]) && !f[1].isEmpty())
        emit EventNoteAdded(f[1]);
}

void TClientCommandHandler::OnRefreshObjectsStatus(const TCommandData&, const QString&) {
    emit RefreshObjectsStatusRequested();
}

void TClientCommandHandler::OnRefreshObjectsColors(const TCommandData&, const QString&) {
    emit RefreshObjectsColorsRequested();
}

void TClientCommandHandler::OnReloadEventLocking(const TCommandData&, const QString& argument) {
    emit ReloadEventLockingRequested(argument);
}

void TClientCommandHandler::OnListRefreshOptionChange(const TCommandData&, const QString&) {
    HandleListRefreshOptionChange();
}

// The signal goes out before the acknowledgement, so directly connected slots have finished their
// work when the reply is sent.
void TClientCommandHandler::OnSettingsUpdated(const TCommandData& row, const QString& argument) {
    emit SettingsUpdated();
    FModule->AcknowledgeCommand(argument, row.Tag, row.Name);
}

void TClientCommandHandler::OnInvalidExportPath(const TCommandData&, const QString&) {
    emit InvalidExportPathReported();
}

// Locking the archive asks for the report previews to be closed.
void TClientCommandHandler::OnLockArchive(const TCommandData&, const QString&) {
    emit ReportPreviewsCloseRequested();
}

// Gives UnlockArchive a handler, so that ProcessCommand reports the line as known although there
// is nothing to do.
void TClientCommandHandler::OnIgnored(const TCommandData&, const QString&) {}

// This request and the two after it carry a user id, not a name as the forwarding lines do, hence
// the other test.
void TClientCommandHandler::OnShowObjectFilter(const TCommandData&, const QString& argument) {
    if (IsUserId(argument))
        emit ObjectFilterRequested();
}

void TClientCommandHandler::OnShowHistoryFilter(const TCommandData&, const QString& argument) {
    if (IsUserId(argument))
        emit DriverHistoryFilterRequested();
}

void TClientCommandHandler::OnSaveHistoryImage(const TCommandData&, const QString& argument) {
    if (IsUserId(argument))
        emit HistoryImageSaveRequested();
}

void TClientCommandHandler::OnRestart(const TCommandData&, const QString& argument) {
    HandleRestart(argument);
}

// ---------------------------------------------------------------- forwarding

void TClientCommandHandler::OnForwardEventOk(const TCommandData&, const QString& argument) {
    // This handler only ever answers yes. A line with another user's name leaves the wait as it
    // is.
    if (IsUserName(argument))
        FModule->ForwardWait.Answer(true);
}

// Acceptance removes a notice and cancellation, below, removes a request. Both lines hold the user
// name first and then the value passed on with the signal.
void TClientCommandHandler::OnForwardEventAccepted(const TCommandData&, const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (IsUserName(FieldAt(f, 0)))
        emit ForwardNoticeRemoved(FieldAt(f, 1));
}

void TClientCommandHandler::OnForwardEventCanceled(const TCommandData&, const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (IsUserName(FieldAt(f, 0)))
        emit ForwardRequestRemoved(FieldAt(f, 1));
}

// ---------------------------------------------------------------- drivers

void TClientCommandHandler::OnRefreshDriverList(const TCommandData&, const QString& argument) {
    // The bare form of the command arrives with an empty argument and takes the same path, so the
    // station is then given whatever the split makes of empty text.
    if (FStation)
        FStation->SetDrivers(SplitCommandFields(argument));
}

// Both outcomes matter to the station: a driver taken under this user's id becomes the acquired
// one, and the same field under another id is reported as taken by someone else.
void TClientCommandHandler::OnDriverAcquired(const TCommandData&, const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (!FStation)
        return;
    if (IsUserId(FieldAt(f, 0)))
        FStation->SetAcquiredDriver(FieldAt(f, 1));
    else
        FStation->DoDriverAcquiredByOther(FieldAt(f, 1));
}

// A refusal concerns just the user who asked, so other ids are ignored.
void TClientCommandHandler::OnDriverNotAcquired(const TCommandData&, const QString& argument) {
    if (IsUserId(argument) && FStation)
        FStation->DoDriverNotAcquired();
}

// No user is tested here, since the argument as a whole goes to the station and is not split into
// fields.
void TClientCommandHandler::OnDriverReleased(const TCommandData&, const QString& argument) {
    if (FStation)
        FStation->DoDriverReleased(argument);
}

void TClientCommandHandler::OnRefreshDislocationZones(const TCommandData&, const QString&) {
    // The line only prompts the client to send its own request; its argument is not used.
    FModule->SendGetDislocationZones();
}

void TClientCommandHandler::OnRefreshDriversZones(const TCommandData&, const QString&) {
    FModule->SendGetDriverZones();
}

// ---------------------------------------------------------------- acknowledgements

void TClientCommandHandler::OnAcknowledge(const TCommandData& row, const QString& argument) {
    // The reply is all that happens for these commands. For ReloadUsers_ the module gets the
    // argument, the tag "ReloadUsers" and the name with its separator. The tag cannot be derived
    // from the name: ReloadObjectInformation_ is answered with "ReloadObjectInfo".
    FModule->AcknowledgeCommand(argument, row.Tag, row.Name);
}

// Keeps the first 16 characters of the host name; a shorter name is returned whole.
QString ComputerName() {
    return QSysInfo::machineHostName().left(16);
}
