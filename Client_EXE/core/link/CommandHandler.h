#pragma once

#include "EventLists.h"
#include "OperatorMessages.h"
#include "StationData.h"
#include "Wiring.h"

#include <QString>
#include <QStringList>

#include <map>
#include <span>

class TConnectionsModule;
class TGlobals;
class TOptions;
class TSession;

class TClientCommandHandler;

// One row of the incoming command table: the member of the table that runs the command, and the
// tag the row hands it (a list's number, a wait's answer, an acknowledgement's tag). The member
// takes the row and the text after the command's key.
struct TCommandData {
    using THandler = void (TClientCommandHandler::*)(const TCommandData& row,
                                                     const QString& argument);
    QString Name;
    THandler Handler = nullptr;
    QString Tag;
};

// The client's incoming command table. What a command asks of the desk, the object list, the
// patrol binding and the other windows leaves it as a signal; the program's assembly connects
// them. Made with the connection module, it takes every line the module receives.
class TClientCommandHandler : public TWiredObject {
    Q_OBJECT
public:
    // The session says which commands are meant for this operator; without one nobody is
    // logged in. The station data takes the drivers' notices; without it they are dropped. The
    // options say how events are locked; without them, by whole objects. The alarm-state
    // settings are read anew when the server asks; without them the command is dropped.
    explicit TClientCommandHandler(TConnectionsModule* module, const TSession* session = nullptr,
                                   TStationData* station = nullptr,
                                   const TOptions* options = nullptr,
                                   TGlobals* alarmSettings = nullptr, QObject* parent = nullptr);
    ~TClientCommandHandler() override;

    // The one entry point of server lines: dropped (and logged) while the main database
    // connection is down, else dispatched.
    void HandleServerLine(const QString& line);

    // Runs the handler of the line: the key up to and including the first "_" (the whole line
    // without one) looked up ignoring case; a line without "_" whose key is not registered goes
    // to the first name that is a case-sensitive prefix of it. True when a handler ran.
    // A handler that throws is logged with the line; the link goes on.
    bool ProcessCommand(const QString& line);
    bool IsRegistered(const QString& name) const { return FCommands.count(name) > 0; }
    QStringList Names() const;

    const QString Separator = QStringLiteral("_");

    // Reads "listAutoRefresh" and tells the object list; also run once at start-up.
    void HandleListRefreshOptionChange();
    // The "Restart_" steps when the argument names this computer.
    void HandleRestart(const QString& argument);
    // User names of the connected operators, as last told by the server.
    QStringList ConnectedUserNames() const { return FConnectedUserNames; }
    TGlobals* AlarmSettings() const { return FAlarmSettings; }

    // The server's messages to the operator.
    TOperatorMessagesPort Messages{"ClientCommandHandler.Messages"};

signals:
    // "Refresh0".."Refresh2", and the lists an object state change touches.
    void RefreshEventListRequested(TEventList list);
    // "RefreshObjectsColors": the event data module's object-state colours.
    void RefreshObjectsColorsRequested();
    // "objectStatusUpdated_": each object id of the argument for the patrol binding, and the
    // whole ",id," list for the card's object state.
    void ObjectStateChanged(qint64 objectId);
    void ObjectStatusUpdated(const QString& objectIds);
    // "ReloadEventLocking_": the argument ("0" back to whole-object locking).
    void ReloadEventLockingRequested(const QString& argument);
    // "ReloadAlarmStateSettings" changed the counter's window or minimum priority.
    void AlarmStateRebuildRequested();
    // "SettingsUpdated_": the main window's settings queries and state icons.
    void SettingsUpdated();
    void InvalidExportPathReported();
    // "LockArchive": every report preview closes.
    void ReportPreviewsCloseRequested();
    // "DriverAction_": one entry of a driver's log for an event.
    void DriverActionReceived(const QString& eventId, const TLogEntry& entry);
    // "IsWorkTime_" for this operator.
    void WorkTimeAnswered(const QString& objectId, const QString& eventId, bool yes);

    // The object list and card.
    void RefreshObjectsStatusRequested();
    void ObjectEdited(const QString& mark); // "DeletedYes" or "FullRefresh"
    // An object was saved by another operator (not deleted): a card showing it reads it anew.
    void ObjectChangedElsewhere(qint64 objectId);
    void ObjectListAutoRefreshChanged(int minutes);
    void PendingObjectApplyRequested(); // "Restart_": the card's pending Apply

    // Forwarding between operators and notes from other operators.
    // fields: all fields of "ForwardEvent_" but the target; key: the notice's key.
    void ForwardRequested(const QStringList& fields, const QString& sender, const QString& key);
    void ForwardNoticeRemoved(const QString& key);
    void ForwardRequestRemoved(const QString& key);
    void ConnectedUsersReceived(const QStringList& names);
    void EventNoteAdded(const QString& eventId);

    // Maps and the patrol driver dialogs.
    void ObjectFilterRequested();
    // The receiver shows the driver-history dialog and sends "CancelDriverHistory_" when the
    // operator does not confirm it.
    void DriverHistoryFilterRequested();
    void HistoryImageSaveRequested();

private:
    struct CaseInsensitiveLess {
        bool operator()(const QString& a, const QString& b) const {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };
    bool Run(const TCommandData& row, const QString& argument, const QString& line);
    // Every incoming command this client knows, its handler and the tag the handler is given.
    struct TRow {
        const char* Name;
        TCommandData::THandler Handler;
        const char* Tag = "";
    };
    static std::span<const TRow> Rows();
    std::map<QString, TCommandData, CaseInsensitiveLess> FCommands;

    // The rows' handlers (the table in the source names each with its command).
    void OnCanRead(const TCommandData&, const QString& argument);
    void OnCanLogin(const TCommandData& row, const QString&);
    void OnReadyForWork(const TCommandData& row, const QString&);
    void OnSendUserName(const TCommandData&, const QString&);
    void OnShowMessage(const TCommandData&, const QString& argument);
    void OnSendMessage(const TCommandData&, const QString& argument);
    void OnRefreshList(const TCommandData& row, const QString&);
    void OnEventNoteAdded(const TCommandData&, const QString& argument);
    void OnRefreshObjectsStatus(const TCommandData&, const QString&);
    void OnRefreshObjectsColors(const TCommandData&, const QString&);
    void OnReloadEventLocking(const TCommandData&, const QString& argument);
    void OnListRefreshOptionChange(const TCommandData&, const QString&);
    void OnSettingsUpdated(const TCommandData& row, const QString& argument);
    void OnInvalidExportPath(const TCommandData&, const QString&);
    void OnLockArchive(const TCommandData&, const QString&);
    void OnIgnored(const TCommandData&, const QString&);
    void OnShowObjectFilter(const TCommandData&, const QString& argument);
    void OnShowHistoryFilter(const TCommandData&, const QString& argument);
    void OnSaveHistoryImage(const TCommandData&, const QString& argument);
    void OnRestart(const TCommandData&, const QString& argument);
    void OnForwardEventOk(const TCommandData&, const QString& argument);
    void OnForwardEventAccepted(const TCommandData&, const QString& argument);
    void OnForwardEventCanceled(const TCommandData&, const QString& argument);
    void OnRefreshDriverList(const TCommandData&, const QString& argument);
    void OnDriverAcquired(const TCommandData&, const QString& argument);
    void OnDriverNotAcquired(const TCommandData&, const QString& argument);
    void OnDriverReleased(const TCommandData&, const QString& argument);
    void OnRefreshDislocationZones(const TCommandData&, const QString&);
    void OnRefreshDriversZones(const TCommandData&, const QString&);
    void OnAcknowledge(const TCommandData& row, const QString& argument);
    void HandleForwardEvent(const TCommandData&, const QString& argument);
    void HandleForwardEventDeclined(const TCommandData&, const QString& argument);
    void HandleConnectedUsers(const TCommandData&, const QString& argument);
    void HandleObjectStatusUpdated(const TCommandData&, const QString& argument);
    void HandleObjectEdited(const TCommandData&, const QString& argument);
    void HandleDriverAction(const TCommandData&, const QString& argument);
    void HandleCallerCallback(const TCommandData&, const QString& argument);
    void HandleOCoords(const TCommandData&, const QString& argument);
    void HandleIsWorkTime(const TCommandData&, const QString& argument);
    void HandleReloadAlarmStateSettings(const TCommandData&, const QString&);
    void ReportOpenTransactions();

    TConnectionsModule* FModule;
    const TSession* FSession;
    TStationData* FStation;
    QStringList FConnectedUserNames;
    const TOptions* FOptions;
    TGlobals* const FAlarmSettings; // the alarm-state settings "ReloadAlarmStateSettings" reads
    bool LockSingleEvent() const;
    // The operator's id ("0" when nobody is logged in) and name (empty then).
    QString UserId() const;
    QString UserName() const;
    // A command's field names this operator: his name as sent or as the wire carries it.
    bool IsUserName(const QString& text) const;
    bool IsUserId(const QString& text) const { return text == UserId(); }
};

// This computer's name as "Restart_" names it (at most 16 characters).
QString ComputerName();
