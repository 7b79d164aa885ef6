#pragma once
// The plug-in's manager: the state of one dispatch window's life (the opening's user, event,
// sender and mode, the host's callbacks, the settings, the texts, the log) and the window, the
// manager link and the settings record it makes on the first opening. The parts are handed its
// state through Context(); the manager itself answers the library's entry points.
//
// Each manager is an object of its own: two of them in one process keep apart everything they
// hold. The library's entry points share one (Exports.cpp). A manager that goes waits for its
// database probes and frees its window, link and settings; it calls the host no more.

#include "Kastrel.h"
#include "ManagerConfig.h"
#include "ManagerConnection.h"
#include "ManagerDatabase.h"
#include "ManagerMode.h"
#include "WindowMain.h"

#include <QString>

#include <functional>
#include <memory>

class ManagerContext;
class SettingsManager;
class Translator;
class QObject;

enum TPermission : int64_t { upChangeDriverSettings = 22 };

class KastrelManager {
public:
    // `libraryFolder`: where the settings file, the "Language" folder and the log live; empty:
    // the folder of the code itself (the library, or the program it is linked into).
    explicit KastrelManager(const QString& libraryFolder = QString());
    ~KastrelManager();
    KastrelManager(const KastrelManager&) = delete;
    KastrelManager& operator=(const KastrelManager&) = delete;

    // The common body of the four opening entry points.
    void OpenManager(int32_t AUserID, TEventOperation AAssignedEvent,
                     TEventOperation ACancelledEvent, TEventOperation AFinishedEvent,
                     int32_t ASender, bool ADriverSelectionMode);
    void ShutDown();
    void CancelAssignment();
    void ReEnableWindow();
    void CheckHealth();
    void ShowObjectsOnMap(const char* AObjects, int32_t ALen);
    void ObjectStateChange(int32_t AObjectID);

    // State read by the window and the later parts; each value under the state lock.
    int32_t EventID() const;
    void SetEventID(int32_t id);
    void SetEventAndRegion(int32_t eventId, int32_t regionId);
    int32_t EventRegionID() const;
    int32_t Sender() const;
    int32_t UserID() const;
    ManagerMode CurrentManagerMode() const;
    void SetCurrentManagerMode(ManagerMode mode);
    DatabaseSettings DatabaseConnection() const;
    void SetUserPermissions(int64_t permissions);
    int64_t UserPermissions() const;
    void SetShowObjectFilter(TShowObjectFilter callback);
    TShowObjectFilter ShowObjectFilter() const;

    // The state as the parts are handed it; lives as long as the manager.
    ManagerContext& Context();

    WindowMain* mainWindow() const;
    ManagerConnection* Connection() const;
    SettingsManager* Settings() const;
    // The settings record when there is none yet (the opening loads it; tests fill it in),
    // kept in `folder` (the library's folder when empty).
    SettingsManager* CreateSettings(const QString& folder = QString());
    // A copy of the current settings; a fresh record before the first opening.
    ManagerConfig CurrentSettings() const;
    // The settings become `config` and are saved to the settings file (nothing without a
    // settings record); false when the file could not be written.
    bool ReplaceSettings(const ManagerConfig& config);
    Translator& Translation();

    // The three host callbacks, made on the window's thread; failures are logged, never passed
    // on. EventAssigned is posted: the host hears it after the window went back to free work.
    void CallEventAssigned(int32_t sender, int32_t eventId);
    void CallEventCancelled(int32_t sender, int32_t eventId);
    void CallEventFinished(int32_t eventId);
    void CallShowObjectFilter();

    // The manager link's notifications, on the window's thread.
    void ConnectionStateChanged(bool connected);
    void MessageReceived(const ManagerMessagePtr& message);
    // Closing the window: the link is closed and stops reconnecting.
    void StopConnection();

    // Logging: hands the text to the current logger, the log file once the first opening set
    // it; nothing before.
    void DoLog(const QString& AMessage);
    void SetLogger(TLogOperation logger);
    QString LogFilePath() const;
    QString LibraryFolder() const;

    QString Translate(const QString& key, int kind = 0) const;

    // Rebuilds the database connection values from the settings (under the state lock).
    void BuildConnectionString();
    // The window's database indicator, when the window exists.
    void SQLServerState(bool on);

    // Runs `function` on `owner`'s thread: waits (InvokeThis) or posts (BeginInvokeThis).
    // Failures are logged and swallowed.
    void InvokeThis(QObject* owner, const QString& component, std::function<void()> function);
    void BeginInvokeThis(QObject* owner, const QString& component, std::function<void()> function);

    // A number written with a decimal point or comma; 0 when it is none.
    static double GetDouble(const QString& text);

    // Writes an escaped failure to the system's error log (source "Kastrel_{user}").
    void ReportFailure(const QString& message, const QString& detail);

private:
    struct State;

    // The context over this manager (KastrelManagerContext.cpp).
    std::unique_ptr<ManagerContext> MakeContext();

    void StartProbe(DatabaseSettings settings, ManagerMode mode);
    void MarkProbeDone(bool connected, ManagerMode mode, quint64 opening);
    void LogToFile(const QString& message) const;

    std::unique_ptr<State> FState;
    std::unique_ptr<ManagerContext> FContext;
};
