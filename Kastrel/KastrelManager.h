#pragma once
// The plug-in's single global state and the helpers every part of it shares. Created lazily
// by the first call that needs it (never while the library loads), never freed: the window and
// the settings live until the process ends.

#include "Kastrel.h"
#include "ManagerConfig.h"
#include "ManagerConnection.h"
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "WindowMain.h"

#include <QImage>
#include <QRecursiveMutex>
#include <QString>

#include <functional>

class ManagerContext;
class SettingsManager;
class Translator;
class QObject;

enum TPermission : int64_t { upChangeDriverSettings = 22 };

class ManagerClass : public ManagerQueries {
public:
    ManagerClass() = delete;

    // The common body of the four opening entry points.
    static void OpenManager(int32_t AUserID, TEventOperation AAssignedEvent,
                            TEventOperation ACancelledEvent, TEventOperation AFinishedEvent,
                            int32_t ASender, bool ADriverSelectionMode);
    static void ShutDown();
    static void CancelAssignment();
    static void ReEnableWindow();
    static void CheckHealth();
    static void ShowObjectsOnMap(const char* AObjects, int32_t ALen);
    static void ObjectStateChange(int32_t AObjectID);

    // State read by the window and the later parts; each value under the state lock.
    static int32_t EventID();
    static void SetEventID(int32_t id);
    static void SetEventAndRegion(int32_t eventId, int32_t regionId);
    static int32_t EventRegionID();
    static int32_t Sender();
    static int32_t UserID();
    static ManagerMode CurrentManagerMode();
    static void SetCurrentManagerMode(ManagerMode mode);
    static DatabaseSettings DatabaseConnection();
    static void SetUserPermissions(int64_t permissions);
    static int64_t UserPermissions();
    static void SetShowObjectFilter(TShowObjectFilter callback);
    static TShowObjectFilter ShowObjectFilter();

    // The state as the parts are handed it.
    static ManagerContext& Context();

    static WindowMain* mainWindow();
    static ManagerConnection* Connection();
    static SettingsManager* Settings();
    // The settings record when there is none yet (the opening loads it; tests fill it in),
    // kept in `folder` (the library's folder when empty).
    static SettingsManager* CreateSettings(const QString& folder = QString());
    // A copy of the current settings; a fresh record before the first opening.
    static ManagerConfig CurrentSettings();
    // The settings become `config` and are saved to the settings file (nothing without a
    // settings record); false when the file could not be written.
    static bool ReplaceSettings(const ManagerConfig& config);
    static Translator& Translation();

    // The three host callbacks, made on the window's thread; failures are logged, never passed
    // on. EventAssigned is posted: the host hears it after the window went back to free work.
    static void CallEventAssigned(int32_t sender, int32_t eventId);
    static void CallEventCancelled(int32_t sender, int32_t eventId);
    static void CallEventFinished(int32_t eventId);
    static void CallShowObjectFilter();

    // The manager link's notifications, on the window's thread.
    static void ConnectionStateChanged(bool connected);
    static void MessageReceived(const ManagerMessagePtr& message);
    // Closing the window: the link is closed and stops reconnecting.
    static void StopConnection();

    // Logging: hands the text to the current logger, the log file once the first opening set
    // it; nothing before.
    static void DoLog(const QString& AMessage);
    static void SetLogger(TLogOperation logger);
    static QString LogFilePath();
    static QString LibraryFolder();

    static QString Translate(const QString& key, int kind = 0);

    // Rebuilds the database connection values from the settings (under the state lock).
    static void BuildConnectionString();
    // The window's database indicator, when the window exists.
    static void SQLServerState(bool on);

    // Runs `function` on `owner`'s thread: waits (InvokeThis) or posts (BeginInvokeThis).
    // Failures are logged and swallowed.
    static void InvokeThis(QObject* owner, const QString& component,
                           std::function<void()> function);
    static void BeginInvokeThis(QObject* owner, const QString& component,
                                std::function<void()> function);

    static double GetDouble(const QString& text);

    // Writes an escaped failure to the system's error log (source "Kastrel_{user}").
    static void ReportFailure(const QString& message, const QString& detail);
};
