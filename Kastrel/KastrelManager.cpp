#include "KastrelManager.h"

#include "Invoke.h"
#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "ManagerDatabase.h"
#include "SettingsManager.h"
#include "eventlog/EventLog.h"
#include "module/ModulePath.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <exception>

namespace {

struct State {
    QRecursiveMutex stateLock;
    QRecursiveMutex logLock; // re-entered: the opening logs while it holds it
    QMutex messageHandlerLock;

    WindowMain* window = nullptr;
    ManagerConnection* connection = nullptr;
    SettingsManager* settings = nullptr;
    Translator translator;
    TEventOperation eventAssigned = nullptr;
    TEventOperation eventCancelled = nullptr;
    TEventOperation eventFinished = nullptr;
    TShowObjectFilter showObjectFilter = nullptr;
    int32_t eventId = -1;
    int32_t eventRegionId = -1;
    int32_t sender = 0;
    int32_t userId = 0;
    ManagerMode mode = ManagerMode::None;
    DatabaseSettings database;
    int64_t permissions = 0;
    TLogOperation logger; // the log file, set by the first opening
    QString logFolder;
};

// Never destroyed: the library is not unloaded and its window outlives any static teardown.
State& S() {
    static State* state = new State;
    return *state;
}

bool OnUserInterfaceThread() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString LogLine(const QString& message) {
    return QStringLiteral("[%1] %2\r\n")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), message);
}

// Appends one line to this user's log file; a failed write is ignored.
void LogToFile(const QString& message) {
    QFile file(ManagerClass::LogFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(LogLine(message).toUtf8());
}

bool FolderWritable(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

// Counts the openings: a probe that finishes after a later opening must not set the mode the
// later opening asked for back to its own.
std::atomic<quint64> openingCount{0};

void MarkProbeDone(bool connected, ManagerMode mode, quint64 opening) {
    WindowMain* window = ManagerClass::mainWindow();
    ManagerClass::BeginInvokeThis(window, QStringLiteral("KastrelFrm"), [=] {
        window->SetReady(true);
        if (!connected || opening != openingCount.load())
            return;
        // A selection given up while the database was probed (Escape, closing, the host's
        // cancel) is not entered afterwards for an event that was already reported cancelled.
        const bool givenUp = mode == ManagerMode::DriverSelection && ManagerClass::EventID() == -1;
        window->OpenedWithDatabase(givenUp ? ManagerMode::Free : mode);
    });
}

// The probe of each opening, on a worker thread: the database may take its full time-out.
void StartProbe(DatabaseSettings settings, ManagerMode mode) {
    const quint64 opening = ++openingCount;
    QThreadPool::globalInstance()->start([settings, mode, opening] {
        try {
            QThread::currentThread()->setObjectName(QStringLiteral("sqlTryConnect"));
            const auto failure = ManagerDatabase::Probe(settings);
            if (failure)
                ManagerClass::DoLog(
                    QStringLiteral("[SQL_CONNECT] Error occured while trying to connect to "
                                   "database. ") +
                    *failure);
            MarkProbeDone(!failure, mode, opening);
        } catch (const std::exception& e) {
            ManagerClass::ReportFailure(QString::fromUtf8(e.what()),
                                        QStringLiteral("sqlTryConnect"));
        } catch (...) {
            ManagerClass::ReportFailure(QStringLiteral("unknown failure"),
                                        QStringLiteral("sqlTryConnect"));
        }
    });
}

} // namespace

// ---- Opening and the other entry points -------------------------------------------------------

void ManagerClass::OpenManager(int32_t AUserID, TEventOperation AAssignedEvent,
                               TEventOperation ACancelledEvent, TEventOperation AFinishedEvent,
                               int32_t ASender, bool ADriverSelectionMode) {
    if (!OnUserInterfaceThread())
        return; // the window needs the host's QApplication and its thread
    State& s = S();
    WindowMain* window = nullptr;
    ManagerMode mode = ADriverSelectionMode ? ManagerMode::DriverSelection : ManagerMode::Free;
    {
        QMutexLocker logLock(&s.logLock);
        QMutexLocker stateLock(&s.stateLock);
        // The user first, so that every line of this opening goes to this user's log file.
        s.userId = AUserID;
        if (!s.logger)
            s.logger = &LogToFile;
        if (!s.settings)
            s.settings = new SettingsManager(LibraryFolder(), &Context());
        if (!s.settings->LoadSettings())
            s.settings->LoadSettingsFromOrvexRegistry();
        s.settings->LoadTranslation(s.translator);
        BuildConnectionString();
        if (!s.window) {
            s.eventAssigned = AAssignedEvent;
            s.eventCancelled = ACancelledEvent;
            s.eventFinished = AFinishedEvent;
            s.window = new WindowMain(Context());
            s.translator.TranslateWindow(s.window);
            s.window->SetServerStatus(false);
            s.window->SetSQLStatus(false);
        }
        if (!s.connection) {
            s.connection = new ManagerConnection(&Context());
            QObject::connect(s.connection, &ManagerConnection::OnConnectionStateChanged,
                             &ManagerClass::ConnectionStateChanged);
            QObject::connect(s.connection, &ManagerConnection::OnMessageReceived,
                             &ManagerClass::MessageReceived);
        }
        s.sender = ASender;
        const ManagerConfig& config = s.settings->Settings;
        if (!s.connection->Connected() && !config.ServerIP.trimmed().isEmpty() &&
            config.ServerPort != 0) {
            s.connection->Stop();
            s.connection->Disconnect();
            s.connection->Connect(config.ServerIP, config.ServerPort);
        }
        if (mode == ManagerMode::Free) {
            const ManagerConfig& c = s.settings->Settings;
            s.window->SetMapLocation(c.MapLatitude, c.MapLongitude, c.MapZoom);
        }
        s.window->StartStatusTimer();
        s.window->StartMap();
        window = s.window;
    }
    window->show();
    window->raise();
    window->activateWindow();
    StartProbe(DatabaseConnection(), mode);
}

// The window's closing does the rest: the link, the timers, the messages, a selection given up.
void ManagerClass::ShutDown() {
    WindowMain* window = mainWindow();
    if (!window)
        return;
    window->SetReady(false);
    InvokeThis(window, QStringLiteral("KastrelFrm"), [window] { window->close(); });
}

// The host gave the selection up: no callback now or later, even when the window never got
// into selection (its database did not answer).
void ManagerClass::CancelAssignment() {
    if (WindowMain* window = mainWindow()) {
        window->SetManagerMode(ManagerMode::Free);
        SetEventID(-1);
    }
}

void ManagerClass::ReEnableWindow() {
    WindowMain* window = mainWindow();
    if (!window)
        return;
    DoLog(QStringLiteral("Trying to enable window."));
    InvokeThis(window, QStringLiteral("KastrelFrm"), [window] {
        window->setEnabled(true);
        window->raise();
        window->activateWindow();
    });
}

void ManagerClass::CheckHealth() {
    State& s = S();
    QMutexLocker stateLock(&s.stateLock);
    if (!s.settings) {
        auto* settings = new SettingsManager(LibraryFolder(), &Context());
        if (!settings->LoadSettings()) {
            delete settings;
            return;
        }
        s.settings = settings;
    }
    if (s.connection) {
        s.connection->Send(ManagerMessages::CheckHealth()); // dropped while the link is down
        return;
    }
    // No link yet: one made for this message alone, closed once it is out. It needs the host's
    // event loop, on this thread.
    const ManagerConfig& config = s.settings->Settings;
    if (config.ServerIP.trimmed().isEmpty() || config.ServerPort == 0 ||
        !QCoreApplication::instance() ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    auto* temporary = new ManagerConnection(&Context());
    QObject::connect(temporary, &ManagerConnection::OnConnected, temporary, [temporary] {
        temporary->Send(ManagerMessages::CheckHealth());
        temporary->Dispose();
        temporary->deleteLater();
    });
    // An attempt that fails is not repeated; the object goes after a while either way.
    QTimer::singleShot(2 * 60 * 1000, temporary, &QObject::deleteLater);
    temporary->Connect(config.ServerIP, config.ServerPort);
    temporary->Stop();
}

void ManagerClass::ShowObjectsOnMap(const char* AObjects, int32_t ALen) {
    DoLog(QStringLiteral("Requested to show objects on the map."));
    WindowMain* window = mainWindow();
    if (!window) {
        DoLog(QStringLiteral("Main window is non existent so unable to show objects on the map."));
        return;
    }
    // Copied before anything else: the host may free its buffer as soon as this returns.
    QString text;
    if (AObjects && ALen > 0)
        text = QString::fromUtf8(AObjects, ALen);
    window->SetBaseObjectMarkerQuery(text);
    window->ShowObjectsOnMap();
}

void ManagerClass::ObjectStateChange(int32_t AObjectID) {
    if (WindowMain* window = mainWindow())
        window->UpdateObjectMarkerState(AObjectID);
}

// ---- State --------------------------------------------------------------------------------------

int32_t ManagerClass::EventID() {
    QMutexLocker lock(&S().stateLock);
    return S().eventId;
}

void ManagerClass::SetEventID(int32_t id) {
    QMutexLocker lock(&S().stateLock);
    S().eventId = id;
}

void ManagerClass::SetEventAndRegion(int32_t eventId, int32_t regionId) {
    QMutexLocker lock(&S().stateLock);
    S().eventId = eventId;
    S().eventRegionId = regionId;
}

int32_t ManagerClass::EventRegionID() {
    QMutexLocker lock(&S().stateLock);
    return S().eventRegionId;
}

int32_t ManagerClass::Sender() {
    QMutexLocker lock(&S().stateLock);
    return S().sender;
}

int32_t ManagerClass::UserID() {
    QMutexLocker lock(&S().stateLock);
    return S().userId;
}

ManagerMode ManagerClass::CurrentManagerMode() {
    QMutexLocker lock(&S().stateLock);
    return S().mode;
}

void ManagerClass::SetCurrentManagerMode(ManagerMode mode) {
    QMutexLocker lock(&S().stateLock);
    S().mode = mode;
}

DatabaseSettings ManagerClass::DatabaseConnection() {
    QMutexLocker lock(&S().stateLock);
    return S().database;
}

void ManagerClass::BuildConnectionString() {
    State& s = S();
    QMutexLocker lock(&s.stateLock);
    if (!s.settings)
        return;
    const ManagerConfig& c = s.settings->Settings;
    s.database = DatabaseSettings{c.SQLServer, c.SQLUserName, c.SQLPassword, 2};
}

void ManagerClass::SetUserPermissions(int64_t permissions) {
    QMutexLocker lock(&S().stateLock);
    S().permissions = permissions;
}

int64_t ManagerClass::UserPermissions() {
    QMutexLocker lock(&S().stateLock);
    return S().permissions;
}

void ManagerClass::SetShowObjectFilter(TShowObjectFilter callback) {
    QMutexLocker lock(&S().stateLock);
    S().showObjectFilter = callback;
}

TShowObjectFilter ManagerClass::ShowObjectFilter() {
    QMutexLocker lock(&S().stateLock);
    return S().showObjectFilter;
}

WindowMain* ManagerClass::mainWindow() {
    QMutexLocker lock(&S().stateLock);
    return S().window;
}

ManagerConnection* ManagerClass::Connection() {
    QMutexLocker lock(&S().stateLock);
    return S().connection;
}

SettingsManager* ManagerClass::Settings() {
    QMutexLocker lock(&S().stateLock);
    return S().settings;
}

SettingsManager* ManagerClass::CreateSettings(const QString& folder) {
    QMutexLocker lock(&S().stateLock);
    if (!S().settings)
        S().settings = new SettingsManager(folder.isEmpty() ? LibraryFolder() : folder, &Context());
    return S().settings;
}

ManagerConfig ManagerClass::CurrentSettings() {
    QMutexLocker lock(&S().stateLock);
    return S().settings ? S().settings->Settings : ManagerConfig();
}

// The save logs: the log lock comes first, as in the opening.
bool ManagerClass::ReplaceSettings(const ManagerConfig& config) {
    QMutexLocker logLock(&S().logLock);
    QMutexLocker lock(&S().stateLock);
    if (!S().settings)
        return false;
    S().settings->Settings = config;
    return S().settings->SaveSettings();
}

Translator& ManagerClass::Translation() {
    return S().translator;
}

QString ManagerClass::Translate(const QString& key, int kind) {
    return S().translator.Translate(key, kind == 1 ? Translator::Hint : Translator::Text);
}

// ---- Callbacks ----------------------------------------------------------------------------------

namespace {
void CallHost(TEventOperation callback, const char* name, int32_t sender, int32_t eventId) {
    if (!callback)
        return;
    try {
        callback(sender, eventId);
    } catch (...) {
        ManagerClass::DoLog(
            QStringLiteral("Error occured while calling back '%1'.").arg(QLatin1String(name)));
    }
}
} // namespace

void ManagerClass::CallEventAssigned(int32_t sender, int32_t eventId) {
    const TEventOperation callback = S().eventAssigned;
    BeginInvokeThis(mainWindow(), QStringLiteral("EventAssigned"), [callback, sender, eventId] {
        CallHost(callback, "EventAssigned", sender, eventId);
    });
}

void ManagerClass::CallEventCancelled(int32_t sender, int32_t eventId) {
    CallHost(S().eventCancelled, "EventCancelled", sender, eventId);
}

void ManagerClass::CallEventFinished(int32_t eventId) {
    CallHost(S().eventFinished, "EventFinished", Sender(), eventId);
}

void ManagerClass::CallShowObjectFilter() {
    const TShowObjectFilter callback = ShowObjectFilter();
    if (!callback) {
        DoLog(QStringLiteral("Was attempting to show object filter, however filter is not set."));
        return;
    }
    try {
        callback();
    } catch (...) {
        DoLog(QStringLiteral("Error occured while calling back 'ShowObjectFilter'."));
    }
}

// ---- The manager link ---------------------------------------------------------------------------

void ManagerClass::ConnectionStateChanged(bool connected) {
    WindowMain* window = mainWindow();
    if (!window)
        return;
    InvokeThis(window, QStringLiteral("KastrelFrm"), [window, connected] {
        window->SetServerStatus(connected);
        if (window->Ready()) {
            window->RefreshActiveDriverTable();
            if (connected)
                window->RefreshAssignedEventsTable();
        }
        // The grid's link pictures change even when no reload succeeded.
        if (!window->SQLStatus())
            window->ActiveDriverListVisualRefresh();
    });
}

namespace {
template <typename M> const M* As(const ManagerMessagePtr& message) {
    return dynamic_cast<const M*>(message.get());
}
} // namespace

// The classes are tested in this order; any other class is ignored without a word.
void ManagerClass::MessageReceived(const ManagerMessagePtr& message) {
    using namespace ManagerMessages;
    WindowMain* window = mainWindow();
    const auto reloadTables = [window] {
        if (!window)
            return;
        window->RefreshActiveDriverTable();
        window->RefreshAssignedEventsTable();
    };
    if (As<RPCUserID>(message)) {
        DoLog(QStringLiteral("Request for user id has been received."));
        RPCUserID answer;
        answer.UserID = UserID();
        if (ManagerConnection* connection = Connection())
            connection->Send(answer);
        return;
    }
    if (As<RPCDriverStateChanged>(message)) {
        DoLog(QStringLiteral("Driver state change notification received."));
        reloadTables();
        return;
    }
    if (!window)
        return; // everything below is the window's
    if (const auto* m = As<StateTimeout>(message)) {
        window->DisplayTimeoutMessage(*m);
    } else if (const auto* m = As<StateRequest>(message)) {
        if (m->NewStateID != 1) // the driver going idle asks nobody
            window->DisplayStateRequestMessage(*m);
    } else if (const auto* m = As<RPCConfirmFinish>(message)) {
        if (m->StateID == 5) {
            RPCConfirmFinish request = *m;
            request.DoFinish = false; // until the operator accepts
            window->DisplayFinishConfrimMessage(request);
        }
    } else if (const auto* m = As<DriverGPSChanged>(message)) {
        window->QueueGPSChange(*m);
    } else if (const auto* m = As<OwnershipRequest>(message)) {
        window->HandleOwnership(*m);
    } else if (As<DriverListChanged>(message)) {
        DoLog(QStringLiteral("Driver list change notification received."));
        reloadTables();
    } else if (As<StateListChanged>(message)) {
        DoLog(QStringLiteral("State list change notification received."));
        reloadTables();
    } else if (const auto* m = As<CancelStateRequest>(message)) {
        DoLog(QStringLiteral("State request cancellation notification received."));
        window->HandleCancelStateRequest(*m);
    } else if (const auto* m = As<ManagerMessages::AssignEvent>(message)) {
        DoLog(QStringLiteral("Event assignment message received."));
        window->HandleAssignEvent(*m);
    } else if (const auto* m = As<SetObjectCoordinatesResponse>(message)) {
        DoLog(QStringLiteral("Object coordinate set up result received."));
        window->HandleObjectCoorinatesResponse(*m);
    }
}

void ManagerClass::StopConnection() {
    if (ManagerConnection* connection = Connection()) {
        connection->Dispose();
        connection->Stop();
    }
}

// ---- Log ----------------------------------------------------------------------------------------

QString ManagerClass::LibraryFolder() {
    static const QString folder =
        module::folderOfAddress(reinterpret_cast<const void*>(&ManagerClass::LibraryFolder));
    return folder;
}

// Beside the library when its folder is writable (a per-user installation); otherwise, as in
// a shared program folder, in the user's own data folder.
QString ManagerClass::LogFilePath() {
    State& s = S();
    QMutexLocker lock(&s.logLock);
    if (s.logFolder.isEmpty()) {
        s.logFolder = LibraryFolder();
        if (!FolderWritable(s.logFolder)) {
            s.logFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Orvex/Kastrel");
            QDir().mkpath(s.logFolder);
        }
    }
    return QDir(s.logFolder).filePath(QStringLiteral("Manager_%1.log").arg(UserID()));
}

void ManagerClass::DoLog(const QString& AMessage) {
    State& s = S();
    QMutexLocker lock(&s.logLock);
    if (s.logger)
        s.logger(AMessage);
}

void ManagerClass::SetLogger(TLogOperation logger) {
    State& s = S();
    QMutexLocker lock(&s.logLock);
    s.logger = std::move(logger);
}

void ManagerClass::ReportFailure(const QString& message, const QString& detail) {
    eventlog::reportError(QStringLiteral("Kastrel_%1").arg(UserID()),
                          QStringLiteral("Error occurred: %1.\n%2").arg(message, detail));
}

// ---- Helpers ------------------------------------------------------------------------------------

void ManagerClass::SQLServerState(bool on) {
    WindowMain* window = mainWindow();
    if (!window)
        return;
    BeginInvokeThis(window, QStringLiteral("sqlStatusImg"),
                    [window, on] { window->SetSQLStatus(on); });
}

void ManagerClass::InvokeThis(QObject* owner, const QString& component,
                              std::function<void()> function) {
    InvokeOn(owner, component, std::move(function), Qt::BlockingQueuedConnection, &Context());
}

void ManagerClass::BeginInvokeThis(QObject* owner, const QString& component,
                                   std::function<void()> function) {
    InvokeOn(owner, component, std::move(function), Qt::QueuedConnection, &Context());
}

double ManagerClass::GetDouble(const QString& text) {
    QString value = text;
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    return value.trimmed().toDouble();
}
