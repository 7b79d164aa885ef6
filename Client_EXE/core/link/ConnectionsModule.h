#pragma once

#include "ConnectionInfo.h"
#include "OperatorMessages.h"
#include "ReplyWait.h"
#include "SQLHelpers.h"
#include "TCPClientDataReader.h"
#include "VariablesStore.h"
#include "Wiring.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class IStartupUi;
class TSession;

class TIdTime;
class QTimer;
class TTimeoutBuffer;

// What accepting a forwarded or requested event asks of the desk.
class IForwardAcceptance {
public:
    virtual ~IForwardAcceptance() = default;
    // A request from the other operator: the open event goes back to the active list first
    // when it is the requested event or one of its object's. False when it cannot go back (its
    // reminder is ticked): the request is then not accepted.
    virtual bool RepeatOpenEvent(const QString& eventId, const QString& objectNumberText) = 0;
};

// How accepting a forward or request ended.
enum class TForwardAcceptResult {
    Accepted,  // the locks moved (Moved tells how many events), the answer sent
    Refused,   // the open event could not go back to the active list; nothing sent
    Invalid,   // the peer's ids or names are not this station's; nothing sent
    Failed,    // the database refused the change; nothing sent
};
struct TForwardAcceptance {
    TForwardAcceptResult Result = TForwardAcceptResult::Failed;
    qint64 Moved = 0;
    QString Error;
};

// The program's connections. This half holds the server link: the TCP line connection, the
// send routines, the request/reply waits and one builder per outgoing command. The database
// connections sit beside it in the same module.
class TConnectionsModule : public TWiredObject {
    Q_OBJECT
public:
    // The session names the operator in the commands, the settings rows and the database's
    // audit context; without one nobody is logged in.
    explicit TConnectionsModule(const TSession* session = nullptr, QObject* parent = nullptr,
                                QString codePage = TWireCodec::DefaultCodePage());
    ~TConnectionsModule() override;

    // ---- database (ConnectionsModuleDatabase.cpp) ----
    sql::Connection MSConnection;            // the main connection
    sql::Connection MSConnectionForSettings; // settings reads and writes (a clone of the main one)
    sql::Connection MSConnectionNotify;      // opened and closed with the main one, nothing else
    TVariablesStore SettingsStore;           // Globals' settings store, on MSConnectionForSettings
    TMSQuery* MSMainQuery;                   // the working query of the SQL helpers
    TMSQuery* MSHelperQuery;
    TIdTime* MainTimeTCPClient;
    QTimer* DatabasePingTimer;               // the 1 s connection watch
    quint16 TimePort = 37;

    // Opens the main and the settings connection; a failed connect shows its message only when
    // showMessage is set (a host that does not answer is always reported).
    bool ConnectDatabase(TDatabaseConnectionInfo& info, bool showMessage);
    bool DisconnectDatabase();
    bool DatabaseConnected() const { return MSConnection.isOpen(); }
    // Opens the server link and the time client. A database that is down is connected first
    // with the database record; without one the server is not tried.
    bool ConnectServer(TTCPConnectionInfo& info, TDatabaseConnectionInfo* database = nullptr);
    bool DisconnectServer();
    bool ConnectTimeServer(const QString& host);
    bool DisconnectTimeServer();
    // The stored choice of crash-report uploads; asked of the operator once the key exists.
    void LoadCrashReportUpload(IStartupUi& ui);
    void SetCrashReportUpload(bool on);
    bool GetCrashReportUpload() const { return FCrashReportUpload; }
    // The SQL trace: every statement into the program log (event-list refreshes as "R").
    static QString SQLTraceLine(const QString& connectionName, const QString& component,
                                const QString& statement);
    // The reader stops handing lines over (the program is closing); the link itself is closed
    // with the database afterwards.
    void StopReader();

    // ---- server link ----
    TLineClient* MainTCPClient;

    // Connects the line link (blocking up to timeoutMs) and starts reading it.
    bool ConnectServerLink(const QString& host, quint16 port, int timeoutMs = 5000);
    void DisconnectServerLink();
    bool ServerLinkConnected() const { return MainTCPClient->Connected(); }
    // The link may be read: set by a successful connect of the server link, cleared on every
    // loss and disconnect (the reader reads nothing then). Stopping the reader leaves it set.
    bool LinkOnline() const { return FLinkOnline; }
    QString ServerHost() const { return FServerHost; }

    // Sends one line with CR LF; False (logged, nothing queued) when the link is down or the
    // line holds a line break of its own.
    bool SendCommand(const QString& line);
    // Numbers the command in the confirmed-command buffer and sends it; resent until echoed.
    bool SendCommandWithAnswer(const QString& command,
                               const QString& expected = QStringLiteral("OK"),
                               int timeoutSeconds = 5);
    // The buffer used for confirmed commands: the module's own, made by the first confirmed
    // command, unless one is given.
    void SetTimeoutBuffer(TTimeoutBuffer* buffer) { FBuffer = buffer; }
    TTimeoutBuffer* Buffer() const;
    void AcknowledgeCommand(const QString& reply, const QString& tag, const QString& key);

    // ---- request/reply waits ----
    bool CheckIfConnected(const QString& userName, int userType);
    bool CheckIfReadyForWork();
    bool CanRead(const QString& eventId);
    TReplyWait CanLoginWait{QStringLiteral("CheckIfConnected")};
    TReplyWait ReadyForWorkWait{QStringLiteral("CheckIfReadyForWork")};
    TReplyWait CanReadWait{QStringLiteral("CanRead")};
    TReplyWait ForwardWait{QStringLiteral("ForwardEvent"), false};
    // "ConnectedUsers_" answers the chooser's and the edit lock's questions too: an answer
    // counts only while somebody waits for one.
    TReplyWait ConnectedUsersWait{QStringLiteral("GetConnectedUsers"), false};
    // Whether the server lists the operator as connected now; false without an answer.
    bool IsUserConnected(const QString& userName);
    // The server's list of connected operators: the answer while somebody waits for one.
    void AnswerConnectedUsers(const QStringList& names);
    static constexpr int ConnectedUsersMs = 3000;
    // How long the log-in's two server questions wait for their answers (tests shorten it).
    int ServerAnswerMs = 5000;
    static constexpr int CanReadMs = 2000;
    static constexpr int ForwardConfirmMs = 1000;

    // ---- confirmed commands ----
    void SendReloadObjectInformation(qint64 objectId);
    void SendRemoveObjectFromTestControl(qint64 objectId);
    void SendSettingsUpdated(bool telvano);
    void SendRemoveObject(qint64 objectId);
    void SendReloadObjectData(qint64 objectId);
    void SendReloadObject(qint64 objectId);
    void SendReloadObjectDesc(qint64 objectId);
    void SendRemoveObjectAndSubgroups(qint64 objectId);
    void SendReloadObjectAndSubgroups(qint64 objectId);
    void SendReloadObjectDisabledEvents(qint64 objectId);
    void SendReloadObjectStatusSchedule(qint64 objectId);
    // kind: "DeletedNo", "DeletedYes" or "FullRefresh".
    void SendObjectEdited(qint64 objectId, qint64 groupId, const QString& kind);
    void SendReloadEventDescriptionExample(qint64 templateId);
    void SendRemoveEventDescriptionExample(qint64 templateId);
    void SendReloadUsers();
    void SendReloadGeneratedEvents();
    void SendReloadReactions();
    void SendReloadSMS();
    void SendReloadCelebratingDays();
    void SendResetCelebratingDays();
    void SendAddToRemindersList(qint64 eventId);

    // ---- plain commands ----
    void SendReloadRetranslators();
    void SendReloadTechnicians();
    void SendReloadAlarmStateSettings();
    void SendReloadEventLocking(bool singleEventLocking);
    void SendFixDuplicateEventIDs();
    // The three message requests: true when the line went out.
    bool SendSMSMessageFor(qint64 objectId, qint64 eventDescId, const QString& zone,
                           const QString& eventName, qint64 eventId);
    bool SendMailMessageFor(qint64 objectId, qint64 eventDescId, const QString& zone,
                            const QString& eventName, qint64 eventId);
    // The body is passed as typed: the builder quotes it.
    bool SendCustomSMSMessage(qint64 objectId, qint64 eventDescId, const QString& phone,
                              const QString& body, int senderKind, qint64 eventId,
                              const QString& note, const QString& eventName);
    // Both send only when agent.ini gives an agent number of 0 or more.
    enum class TCallRequest { Sent, NoAgentNumber, NotSent };
    TCallRequest SendCallNumber(const QString& phone);
    bool SendCallDriver(qint64 eventId);
    void SendAddObjectNote(qint64 objectId, const QString& note);
    void SendGenerateEvent(qint64 objectId, qint64 templateId, int kind = 2);
    void SendAcquireDriver(const QString& objectNumberText, const QString& eventId,
                           const QString& driverId, const QString& title, qint64 objectId,
                           const QString& latitude = QString(),
                           const QString& longitude = QString());
    void SendReleaseDriver(qint64 eventId);
    void SendDriverHistoryReq(qint64 eventId);
    void SendSetObjectCoords(qint64 eventId);
    void SendRefreshDriverList();
    void SendReloadDriversSettings();
    void SendDriverMsg(const QString& driverId, const QString& text, int mode,
                       const QStringList& responseIds);
    void SendDriverText(const QString& driverId, const QString& text, int mode = 0);
    void SendChangeDriverName(const QString& driverId, const QString& newName);
    void SendShowDriverHistory(const QString& driverId, const QDateTime& from, const QDateTime& to);
    void SendClearDriverHistory();
    void SendCancelDriverHistory();
    void SendGetDislocationZones();
    void SendGetDriverZones();
    void SendGetConnectedUsers();
    void SendObjectMarkers(const QString& markers);
    void SendAlarmObjectMarkers(const QString& markers);
    void SendObjectTracks(const QString& tracks);
    void SendTrackedObjects(const QString& objectIds);
    // Both wait up to 1000 ms for "ForwardEventOk_"; the result is whether it came.
    bool SendForwardEvent(const QString& targetUser, const QString& objectNumberText,
                          const QString& eventCode, const QString& eventId);
    bool SendRequestEvent(const QString& holderUser, const QString& objectNumberText,
                          const QString& eventCode, const QString& eventId);
    TPort<IForwardAcceptance> ForwardAcceptance{"ConnectionsModule.ForwardAcceptance"};
    // What a failed connect tells the operator, and the wait window around a database connect.
    TOperatorMessagesPort Messages{"ConnectionsModule.Messages"};
    // The Yes of the forward dialog. The events pass to the new holder (this operator for a
    // forward, the requester for a request) only from the operator who gives them: a late or
    // forged line never moves a third operator's events. newHolderId "0" means this operator.
    // Under single-event locking the one event passes, else every event of its object.
    TForwardAcceptance AcceptForwardedEvent(const QString& sender, const QString& newHolderId,
                                            const QString& eventId, const QString& kind,
                                            const QString& objectNumberText, bool singleEvent);
    void DeclineForwardedEvent(const QString& sender, const QString& key, const QString& kind);
    // The request dialog's note on an event the holder keeps: his client lists it.
    void SendEventNoteAdded(const QString& holderUser, const QString& eventId);
    // The asking side ends a conversation: key is the event id, or the object number text.
    void SendForwardEventCanceled(const QString& otherUser, const QString& key);

    // The 32-bit DOS file date-time of a local time, as the driver history wants it.
    static qint32 DosDateTime(const QDateTime& local);
    // Where agent.ini is read (the program folder unless set).
    QString AgentDir;
    static constexpr int DriverMsgChunk = 199;

signals:
    // One received line, on the user-interface thread.
    void DataReceived(const QString& line);
    // The link broke without being asked to (kind 0: the receiver's own kind).
    void ConnectionWithServerLost(int kind);
    // The database or the server link was connected or disconnected (the status panels).
    void ConnectionStateChanged(bool databaseConnected, bool serverConnected);
    // The server link and the time client came up (every event list is read anew, the server
    // clock reads the server at its next tick).
    void ServerConnected();
    // The settings connection was opened: SettingsStore answers from now on.
    void SettingsStoreReady();

private:
    // The operator's id and name as the commands carry them.
    QString UserIdField() const;
    QString UserNameField() const;
    QString OperatorId() const;
    QString OperatorName() const;

    const TSession* FSession;
    bool SendConfirmed(const QString& command) { return SendCommandWithAnswer(command); }
    bool SendForward(const QString& line);
    void OnConnectionLost();
    void SetLinkOffline();

    void AfterDatabaseConnect();
    void AnnounceUser(sql::Connection& connection);
    void InitDatabaseHalf();
    std::unique_ptr<TMSQuery> FMainQuery, FHelperQuery;
    bool FExpectedDatabaseClose = false;
    bool FCrashReportUpload = false;

    std::atomic<bool> FLinkOnline{false};
    QStringList FConnectedUserNames; // the answer to the last question
    QMutex FSendLock;
    QString FServerHost;
    TTimeoutBuffer* FBuffer = nullptr;
    std::unique_ptr<TTimeoutBuffer> FOwnBuffer;
};
