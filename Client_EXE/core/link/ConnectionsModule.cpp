/*
 * Carries commands to the server over the line client and turns some of its replies into plain yes
 * or no results. SendCommand is the way out for the commands here: the questions pass it to a
 * reply wait that blocks up to a time limit, and SendCommandWithAnswer first registers the line
 * with a timeout buffer that can send it again. Incoming lines leave through DataReceived, and the
 * command handler brings answers back through methods such as AnswerConnectedUsers and
 * AcknowledgeCommand. The link's state is held twice, in FLinkOnline and in the client's own
 * online switch.
 */
#include "ConnectionsModule.h"

#include "CommandHandler.h"
#include "Globals.h"

#include "Session.h"
#include "ProgramLog.h"
#include "TimeoutBuffer.h"
#include "WireText.h"

TConnectionsModule::TConnectionsModule(const TSession* session, QObject* parent, QString codePage)
    : TWiredObject(parent), SettingsStore(&MSConnectionForSettings, session),
      MainTCPClient(new TLineClient(codePage, TLineSplitter::DefaultMaxLineLength, this)),
      FSession(session) {
    connect(MainTCPClient, &TLineClient::DataReceived, this, &TConnectionsModule::DataReceived);
    connect(MainTCPClient, &TLineClient::OverlongLine, this, [](qint64 dropped) {
        ProgramLog(QStringLiteral("[SConnection] Over-long line of %1 bytes discarded.").arg(dropped));
    });
    connect(MainTCPClient, &TLineClient::ConnectionLost, this,
            &TConnectionsModule::OnConnectionLost);
    InitDatabaseHalf();
}

// Without a session the id is "0" and the name empty, so commands can be put together before
// anybody has logged in.
QString TConnectionsModule::OperatorId() const {
    return FSession ? FSession->UserId() : QStringLiteral("0");
}

QString TConnectionsModule::OperatorName() const {
    return FSession ? FSession->UserName() : QString();
}

QString TConnectionsModule::UserIdField() const {
    return WireField::Plain(OperatorId());
}

QString TConnectionsModule::UserNameField() const {
    return WireField::Plain(OperatorName());
}

TConnectionsModule::~TConnectionsModule() {
    // Nothing is resent through a module that is going.
    FOwnBuffer.reset();
    // Globals outlives the module in tests and at the program's end: it must not read through
    // a store that is gone.
    if (Globals && Globals->Settings.IsConnected() && Globals->Settings.Get() == &SettingsStore)
        Globals->Settings.Connect(nullptr);
}

// The host is remembered even when the connection fails. The link is marked online last, once the
// waits have been reset.
bool TConnectionsModule::ConnectServerLink(const QString& host, quint16 port, int timeoutMs) {
    FServerHost = host;
    if (!MainTCPClient->Connect(host, port, timeoutMs)) {
        ProgramLog(QStringLiteral("[SConnection] Could not connect to %1:%2.").arg(host).arg(port));
        return false;
    }
    // Answers still owed on the former link cannot arrive on this one; left counted, they could be
    // taken for the answers to new questions.
    for (TReplyWait* wait :
         {&CanLoginWait, &ReadyForWorkWait, &CanReadWait, &ForwardWait, &ConnectedUsersWait})
        wait->ForgetOwedAnswers();
    FLinkOnline = true;
    MainTCPClient->SetOnline(true);
    return true;
}

// Switches off the client alone; FLinkOnline keeps its value, unlike in SetLinkOffline.
void TConnectionsModule::StopReader() {
    MainTCPClient->SetOnline(false);
}

void TConnectionsModule::DisconnectServerLink() {
    // The state goes offline before the socket closes, so nobody sees an online link that is
    // already shut.
    SetLinkOffline();
    MainTCPClient->Disconnect();
}

void TConnectionsModule::SetLinkOffline() {
    FLinkOnline = false;
    MainTCPClient->SetOnline(false);
}

// Both switches are off before the signals go out, so a slot that asks for the state already finds
// the link down.
void TConnectionsModule::OnConnectionLost() {
    SetLinkOffline();
    ProgramLog(QStringLiteral("*** Server TCP Connection Loss Detected"));
    emit ConnectionStateChanged(DatabaseConnected(), false);
    emit ConnectionWithServerLost(0);
}

// True means the line was written, not that the server answered. The lock covers the write and its
// log entry, so lines sent from several threads come one after another and are logged in that
// order.
bool TConnectionsModule::SendCommand(const QString& line) {
    const bool connected = MainTCPClient->Connected();
    QMutexLocker lock(&FSendLock);
    if (line.contains(u'\r') || line.contains(u'\n')) {
        // A line break inside would make the server read two commands.
        ProgramLog(QStringLiteral("[SConnection] Refused a command holding a line break. [%1]")
                    .arg(WireField::StripControls(line)));
        return false;
    }
    if (!connected || !MainTCPClient->WriteLine(line)) {
        ProgramLog(
            QStringLiteral("[SConnection] Could not send command. TCP Offline. [%1]").arg(line));
        return false;
    }
    ProgramLog(QStringLiteral("[SConnection] Sending [%1]").arg(line));
    return true;
}

// A buffer set from outside goes before the module's own; null means that neither exists yet.
TTimeoutBuffer* TConnectionsModule::Buffer() const {
    return FBuffer ? FBuffer : FOwnBuffer.get();
}

// The own buffer is made at the first use and resends through SendCommand of this module, which is
// why the destructor drops it first. The line is registered before it is sent, so that even a very
// quick answer finds its entry. What goes out is the line Register returns, not the command as
// given; an empty one means there is nothing to send.
bool TConnectionsModule::SendCommandWithAnswer(const QString& command, const QString& expected,
                                               int timeoutSeconds) {
    if (!FBuffer && !FOwnBuffer)
        FOwnBuffer = std::make_unique<TTimeoutBuffer>(
            [this](const QString& line) { return SendCommand(line); });
    const QString line = Buffer()->Register(command, expected, timeoutSeconds);
    if (line.isEmpty())
        return false;
    return SendCommand(line);
}

void TConnectionsModule::AcknowledgeCommand(const QString& reply, const QString& tag,
                                            const QString& key) {
    // No buffer means that no command was registered here, so there is nothing to acknowledge.
    if (TTimeoutBuffer* buffer = Buffer())
        buffer->Acknowledge(reply, tag, key);
}

bool TConnectionsModule::CheckIfConnected(const QString& userName, int userType) {
    // The name sits right after the word, so nothing in it may look like a field or a line end.
    QString name = WireField::StripControls(userName);
    // No separator follows the command word: the name "ann" with type 2 gives
    // "CheckIfConnectedann_2".
    const QString line =
        QStringLiteral("CheckIfConnected") + name + u'_' + QString::number(userType);
    // Sending is handed over as a function, so the wait itself starts it and learns from the
    // result whether the line went out.
    return CanLoginWait.Wait([&] { return SendCommand(line); }, ServerAnswerMs);
}

bool TConnectionsModule::CheckIfReadyForWork() {
    return ReadyForWorkWait.Wait([&] { return SendCommand(QStringLiteral("CheckIfReadyForWork")); },
                                 ServerAnswerMs);
}

// Event 55 asked by operator 7 is sent as "CanRead_55_7".
bool TConnectionsModule::CanRead(const QString& eventId) {
    const QString line = QStringLiteral("CanRead_") + WireField::Plain(eventId) + u'_' +
                         WireField::Plain(OperatorId());
    return CanReadWait.Wait([&] { return SendCommand(line); }, CanReadMs);
}

// False covers several cases: no answer in time, an empty name, or a name not in the list. Case is
// ignored in the comparison.
bool TConnectionsModule::IsUserConnected(const QString& userName) {
    const bool answered = ConnectedUsersWait.Wait(
        [this] {
            // Emptied as the question goes out, so names from an earlier answer cannot be taken
            // for this one.
            FConnectedUserNames.clear();
            return SendCommand(QStringLiteral("GetConnectedUsers_") +
                               WireField::Plain(OperatorId()));
        },
        ConnectedUsersMs);
    return answered && !userName.isEmpty() &&
           FConnectedUserNames.contains(userName, Qt::CaseInsensitive);
}

// A list that arrives while nobody waits is not kept here. The names are stored before Answer,
// because the waiting IsUserConnected reads them as soon as it is released.
void TConnectionsModule::AnswerConnectedUsers(const QStringList& names) {
    if (!ConnectedUsersWait.Waiting())
        return;
    FConnectedUserNames = names;
    ConnectedUsersWait.Answer(true);
}

// The confirmation is produced by the asked operator's client, whose HandleForwardEvent sends
// "ForwardEventOk_" once the fields have passed its checks; it does not mean that the operator has
// accepted.
bool TConnectionsModule::SendForward(const QString& line) {
    return ForwardWait.Wait([&] { return SendCommand(line); }, ForwardConfirmMs);
}
