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
#include <QRecursiveMutex>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <exception>

// Everything one manager holds. The window, the link and the settings record are made by the
// first opening (or the first call that needs them) and freed with the manager.
struct KastrelManager::State {
    QRecursiveMutex stateLock;
    QRecursiveMutex logLock; // re-entered: the opening logs while it holds it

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
    QString libraryFolder;
    QString logFolder;
    // Counts the openings: a probe that finishes after a later opening must not set the mode
    // the later opening asked for back to its own.
    std::atomic<quint64> openingCount{0};
    // The openings' database probes; the manager waits for them before it goes.
    QThreadPool probes;
    // Parent of the links made for one message each (CheckHealth before any opening).
    QObject temporaries;
};

namespace {

// The folder of the module this code is linked into.
QString CodeFolder() {
    return module::folderOfAddress(reinterpret_cast<const void*>(&CodeFolder));
}

bool OnUserInterfaceThread() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString LogLine(const QString& message) {
    return QStringLiteral("[%1] %2\r\n")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), message);
}

bool FolderWritable(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

} // namespace

KastrelManager::KastrelManager(const QString& libraryFolder)
    : FState(std::make_unique<State>()), FContext(MakeContext()) {
    FState->libraryFolder = libraryFolder.isEmpty() ? CodeFolder() : libraryFolder;
}

// The probes first: they post to the window and log through this manager.
KastrelManager::~KastrelManager() {
    State& s = *FState;
    s.probes.waitForDone();
    delete s.window;
    delete s.connection;
    delete s.settings;
}

// Appends one line to this user's log file; a failed write is ignored.
void KastrelManager::LogToFile(const QString& message) const {
    QFile file(LogFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(LogLine(message).toUtf8());
}

void KastrelManager::MarkProbeDone(bool connected, ManagerMode mode, quint64 opening) {
    WindowMain* window = mainWindow();
    BeginInvokeThis(window, QStringLiteral("KastrelFrm"), [this, window, connected, mode, opening] {
        window->SetReady(true);
        if (!connected || opening != FState->openingCount.load())
            return;
        // A selection given up while the database was probed (Escape, closing, the host's
        // cancel) is not entered afterwards for an event that was already reported cancelled.
        const bool givenUp = mode == ManagerMode::DriverSelection && EventID() == -1;
        window->OpenedWithDatabase(givenUp ? ManagerMode::Free : mode);
    });
}

// The probe of each opening, on a worker thread: the database may take its full time-out.
void KastrelManager::StartProbe(DatabaseSettings settings, ManagerMode mode) {
    const quint64 opening = ++FState->openingCount;
    FState->probes.start([this, settings, mode, opening] {
        try {
            QThread::currentThread()->setObjectName(QStringLiteral("sqlTryConnect"));
            const auto failure = ManagerDatabase::Probe(settings);
            if (failure)
                DoLog(QStringLiteral("[SQL_CONNECT] Error occured while trying to connect to "
                                     "database. ") +
                      *failure);
            MarkProbeDone(!failure, mode, opening);
        } catch (const std::exception& e) {
            ReportFailure(QString::fromUtf8(e.what()), QStringLiteral("sqlTryConnect"));
        } catch (...) {
            ReportFailure(QStringLiteral("unknown failure"), QStringLiteral("sqlTryConnect"));
        }
    });
}

// ---- Opening and the other entry points -------------------------------------------------------

void KastrelManager::OpenManager(int32_t AUserID, TEventOperation AAssignedEvent,
                                 TEventOperation ACancelledEvent, TEventOperation AFinishedEvent,
                                 int32_t ASender, bool ADriverSelectionMode) {
    if (!OnUserInterfaceThread())
        return; // the window needs the host's QApplication and its thread
    State& s = *FState;
    WindowMain* window = nullptr;
    ManagerMode mode = ADriverSelectionMode ? ManagerMode::DriverSelection : ManagerMode::Free;
    {
        QMutexLocker logLock(&s.logLock);
        QMutexLocker stateLock(&s.stateLock);
        // The user first, so that every line of this opening goes to this user's log file.
        s.userId = AUserID;
        if (!s.logger)
            s.logger = [this](const QString& message) { LogToFile(message); };
        if (!s.settings)
            s.settings = new SettingsManager(LibraryFolder(), FContext.get());
        if (!s.settings->LoadSettings())
            s.settings->LoadSettingsFromOrvexRegistry();
        s.settings->LoadTranslation(s.translator);
        BuildConnectionString();
        if (!s.window) {
            s.eventAssigned = AAssignedEvent;
            s.eventCancelled = ACancelledEvent;
            s.eventFinished = AFinishedEvent;
            s.window = new WindowMain(*FContext);
            s.translator.TranslateWindow(s.window);
            s.window->SetServerStatus(false);
            s.window->SetSQLStatus(false);
        }
        if (!s.connection) {
            s.connection = new ManagerConnection(FContext.get());
            // The link goes with this manager, and its notifications with it.
            QObject::connect(s.connection, &ManagerConnection::OnConnectionStateChanged,
                             [this](bool connected) { ConnectionStateChanged(connected); });
            QObject::connect(
                s.connection, &ManagerConnection::OnMessageReceived,
                [this](const ManagerMessagePtr& message) { MessageReceived(message); });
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
void KastrelManager::ShutDown() {
    WindowMain* window = mainWindow();
    if (!window)
        return;
    window->SetReady(false);
    InvokeThis(window, QStringLiteral("KastrelFrm"), [window] { window->close(); });
}

// The host gave the selection up: no callback now or later, even when the window never got
// into selection (its database did not answer).
void KastrelManager::CancelAssignment() {
    if (WindowMain* window = mainWindow()) {
        window->SetManagerMode(ManagerMode::Free);
        SetEventID(-1);
    }
}

void KastrelManager::ReEnableWindow() {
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

void KastrelManager::CheckHealth() {
    State& s = *FState;
    QMutexLocker stateLock(&s.stateLock);
    if (!s.settings) {
        auto* settings = new SettingsManager(LibraryFolder(), FContext.get());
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
    auto* temporary = new ManagerConnection(FContext.get(), {}, &s.temporaries);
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

void KastrelManager::ShowObjectsOnMap(const char* AObjects, int32_t ALen) {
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

void KastrelManager::ObjectStateChange(int32_t AObjectID) {
    if (WindowMain* window = mainWindow())
        window->UpdateObjectMarkerState(AObjectID);
}

// ---- State --------------------------------------------------------------------------------------

int32_t KastrelManager::EventID() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->eventId;
}

void KastrelManager::SetEventID(int32_t id) {
    QMutexLocker lock(&FState->stateLock);
    FState->eventId = id;
}

void KastrelManager::SetEventAndRegion(int32_t eventId, int32_t regionId) {
    QMutexLocker lock(&FState->stateLock);
    FState->eventId = eventId;
    FState->eventRegionId = regionId;
}

int32_t KastrelManager::EventRegionID() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->eventRegionId;
}

int32_t KastrelManager::Sender() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->sender;
}

int32_t KastrelManager::UserID() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->userId;
}

ManagerMode KastrelManager::CurrentManagerMode() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->mode;
}

void KastrelManager::SetCurrentManagerMode(ManagerMode mode) {
    QMutexLocker lock(&FState->stateLock);
    FState->mode = mode;
}

DatabaseSettings KastrelManager::DatabaseConnection() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->database;
}

void KastrelManager::BuildConnectionString() {
    State& s = *FState;
    QMutexLocker lock(&s.stateLock);
    if (!s.settings)
        return;
    const ManagerConfig& c = s.settings->Settings;
    s.database = DatabaseSettings{c.SQLServer, c.SQLUserName, c.SQLPassword, 2};
}

void KastrelManager::SetUserPermissions(int64_t permissions) {
    QMutexLocker lock(&FState->stateLock);
    FState->permissions = permissions;
}

int64_t KastrelManager::UserPermissions() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->permissions;
}

void KastrelManager::SetShowObjectFilter(TShowObjectFilter callback) {
    QMutexLocker lock(&FState->stateLock);
    FState->showObjectFilter = callback;
}

TShowObjectFilter KastrelManager::ShowObjectFilter() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->showObjectFilter;
}

WindowMain* KastrelManager::mainWindow() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->window;
}

ManagerConnection* KastrelManager::Connection() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->connection;
}

SettingsManager* KastrelManager::Settings() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->settings;
}

SettingsManager* KastrelManager::CreateSettings(const QString& folder) {
    QMutexLocker lock(&FState->stateLock);
    if (!FState->settings)
        FState->settings =
            new SettingsManager(folder.isEmpty() ? LibraryFolder() : folder, FContext.get());
    return FState->settings;
}

ManagerConfig KastrelManager::CurrentSettings() const {
    QMutexLocker lock(&FState->stateLock);
    return FState->settings ? FState->settings->Settings : ManagerConfig();
}

// The save logs: the log lock comes first, as in the opening.
bool KastrelManager::ReplaceSettings(const ManagerConfig& config) {
    QMutexLocker logLock(&FState->logLock);
    QMutexLocker lock(&FState->stateLock);
    if (!FState->settings)
        return false;
    FState->settings->Settings = config;
    return FState->settings->SaveSettings();
}

Translator& KastrelManager::Translation() {
    return FState->translator;
}

QString KastrelManager::Translate(const QString& key, int kind) const {
    return FState->translator.Translate(key, kind == 1 ? Translator::Hint : Translator::Text);
}

// ---- Callbacks ----------------------------------------------------------------------------------

namespace {
void CallHost(KastrelManager& manager, TEventOperation callback, const char* name, int32_t sender,
              int32_t eventId) {
    if (!callback)
        return;
    try {
        callback(sender, eventId);
    } catch (...) {
        manager.DoLog(
            QStringLiteral("Error occured while calling back '%1'.").arg(QLatin1String(name)));
    }
}
} // namespace

void KastrelManager::CallEventAssigned(int32_t sender, int32_t eventId) {
    const TEventOperation callback = FState->eventAssigned;
    BeginInvokeThis(mainWindow(), QStringLiteral("EventAssigned"),
                    [this, callback, sender, eventId] {
                        CallHost(*this, callback, "EventAssigned", sender, eventId);
                    });
}

void KastrelManager::CallEventCancelled(int32_t sender, int32_t eventId) {
    CallHost(*this, FState->eventCancelled, "EventCancelled", sender, eventId);
}

void KastrelManager::CallEventFinished(int32_t eventId) {
    CallHost(*this, FState->eventFinished, "EventFinished", Sender(), eventId);
}

void KastrelManager::CallShowObjectFilter() {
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

void KastrelManager::ConnectionStateChanged(bool connected) {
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
void KastrelManager::MessageReceived(const ManagerMessagePtr& message) {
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

void KastrelManager::StopConnection() {
    if (ManagerConnection* connection = Connection()) {
        connection->Dispose();
        connection->Stop();
    }
}

// ---- Log ----------------------------------------------------------------------------------------

QString KastrelManager::LibraryFolder() const {
    return FState->libraryFolder;
}

// Beside the library when its folder is writable (a per-user installation); otherwise, as in
// a shared program folder, in the user's own data folder.
QString KastrelManager::LogFilePath() const {
    State& s = *FState;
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

void KastrelManager::DoLog(const QString& AMessage) {
    State& s = *FState;
    QMutexLocker lock(&s.logLock);
    if (s.logger)
        s.logger(AMessage);
}

void KastrelManager::SetLogger(TLogOperation logger) {
    State& s = *FState;
    QMutexLocker lock(&s.logLock);
    s.logger = std::move(logger);
}

void KastrelManager::ReportFailure(const QString& message, const QString& detail) {
    eventlog::reportError(QStringLiteral("Kastrel_%1").arg(UserID()),
                          QStringLiteral("Error occurred: %1.\n%2").arg(message, detail));
}

// ---- Helpers ------------------------------------------------------------------------------------

void KastrelManager::SQLServerState(bool on) {
    WindowMain* window = mainWindow();
    if (!window)
        return;
    BeginInvokeThis(window, QStringLiteral("sqlStatusImg"),
                    [window, on] { window->SetSQLStatus(on); });
}

void KastrelManager::InvokeThis(QObject* owner, const QString& component,
                                std::function<void()> function) {
    InvokeOn(owner, component, std::move(function), Qt::BlockingQueuedConnection, FContext.get());
}

void KastrelManager::BeginInvokeThis(QObject* owner, const QString& component,
                                     std::function<void()> function) {
    InvokeOn(owner, component, std::move(function), Qt::QueuedConnection, FContext.get());
}

double KastrelManager::GetDouble(const QString& text) {
    QString value = text;
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    return value.trimmed().toDouble();
}
