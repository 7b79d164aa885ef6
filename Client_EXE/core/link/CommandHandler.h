#pragma once

#include "EventLists.h"
#include "OperatorMessages.h"
#include "StationData.h"
#include "Wiring.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class TConnectionsModule;
class TOptions;
class TSession;

// One registered incoming command: the handler takes the text after the command's key.
struct TCommandData {
    std::function<void(const QString& argument)> Handler;
};

// A table of incoming command names (case-insensitive, sorted) and their handlers.
class TCommandHandler {
public:
    virtual ~TCommandHandler() = default;

    void RegisterCommand(const QString& name, std::function<void(const QString&)> handler);
    // Runs the handler of the line: the key up to and including the first "_" (the whole line
    // without one) looked up ignoring case; a line without "_" whose key is not registered goes
    // to the first name that is a case-sensitive prefix of it. True when a handler ran.
    // A handler that throws is logged with the line; the link goes on.
    bool ProcessCommand(const QString& line);
    bool IsRegistered(const QString& name) const { return FCommands.count(name) > 0; }
    QStringList Names() const;

    const QString Separator = QStringLiteral("_");

private:
    struct CaseInsensitiveLess {
        bool operator()(const QString& a, const QString& b) const {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };
    bool Run(const TCommandData& data, const QString& name, const QString& argument,
             const QString& line);
    std::map<QString, TCommandData, CaseInsensitiveLess> FCommands;
};

// The client's incoming command table. What a command asks of the desk, the object list, the
// patrol binding and the other windows leaves it as a signal; the program's assembly connects
// them. Made with the connection module, it takes every line the module receives.
class TClientCommandHandler : public TWiredObject, public TCommandHandler {
    Q_OBJECT
public:
    // The session says which commands are meant for this operator; without one nobody is
    // logged in. The station data takes the drivers' notices; without it they are dropped. The
    // options say how events are locked; without them, by whole objects.
    explicit TClientCommandHandler(TConnectionsModule* module, const TSession* session = nullptr,
                                   TStationData* station = nullptr,
                                   const TOptions* options = nullptr, QObject* parent = nullptr);
    ~TClientCommandHandler() override;

    // The one entry point of server lines: dropped (and logged) while the main database
    // connection is down, else dispatched.
    void HandleServerLine(const QString& line);

    // Reads "listAutoRefresh" and tells the object list; also run once at start-up.
    void HandleListRefreshOptionChange();
    // The "Restart_" steps when the argument names this computer.
    void HandleRestart(const QString& argument);
    // User names of the connected operators, as last told by the server.
    QStringList ConnectedUserNames() const { return FConnectedUserNames; }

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
    void RegisterAnswers();
    void RegisterDesk();
    void RegisterForwarding();
    void RegisterDrivers();
    void RegisterAcknowledgements();
    void Acknowledge(const QString& key, const QString& tag);
    void HandleForwardEvent(const QString& argument);
    void HandleForwardEventDeclined(const QString& argument);
    void HandleConnectedUsers(const QString& argument);
    void HandleObjectStatusUpdated(const QString& argument);
    void HandleObjectEdited(const QString& argument);
    void HandleDriverAction(const QString& argument);
    void HandleCallerCallback(const QString& argument);
    void HandleOCoords(const QString& argument);
    void HandleIsWorkTime(const QString& argument);
    void HandleReloadAlarmStateSettings();
    void ReportOpenTransactions();

    TConnectionsModule* FModule;
    const TSession* FSession;
    TStationData* FStation;
    QStringList FConnectedUserNames;
    const TOptions* FOptions;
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
