#pragma once
// The plug-in's state and services as its parts reach them: each part is handed the context in
// its constructor, so a part can be built and tested with a context of the test's own. The
// plug-in's one implementation is a manager's state (KastrelManager::Context()), one per
// manager. The map sees the same object through its own three small services (log, texts,
// settings).

#include "Invoke.h"
#include "ManagerConfig.h"
#include "ManagerDatabase.h"
#include "ManagerMode.h"
#include "MapServices.h"

#include <QString>

#include <cstdint>

class ManagerConnection;
class Translator;

class ManagerContext : public MapLog, public MapTranslation, public MapSettingsSource {
public:
    // ---- Texts and log (Log, Text and Hint come from the map's services) ----
    virtual Translator& Translation() = 0;

    // The library's folder (its settings file, its tile servers).
    virtual QString LibraryFolder() const = 0;
    // The texts of the settings' language, loaded anew.
    virtual void LoadTranslation() = 0;

    // ---- Settings ----
    // A copy of the current settings; a fresh record before the first opening.
    virtual ManagerConfig CurrentSettings() const = 0;
    // The settings become `config` and are saved; false when the file could not be written.
    virtual bool ReplaceSettings(const ManagerConfig& config) = 0;
    // Rebuilds the database connection values from the settings.
    virtual void BuildConnectionString() = 0;
    virtual DatabaseSettings DatabaseConnection() const = 0;
    // The window's database indicator.
    virtual void SQLServerState(bool on) = 0;

    // ---- The opening's state ----
    virtual int32_t UserID() const = 0;
    virtual int32_t Sender() const = 0;
    virtual int32_t EventID() const = 0;
    virtual void SetEventID(int32_t id) = 0;
    virtual int32_t EventRegionID() const = 0;
    virtual ManagerMode CurrentManagerMode() const = 0;
    virtual void SetCurrentManagerMode(ManagerMode mode) = 0;
    // The manager link, once the first opening made it.
    virtual ManagerConnection* Connection() const = 0;

    // ---- The host's callbacks ----
    virtual void CallEventAssigned(int32_t sender, int32_t eventId) = 0;
    virtual void CallEventCancelled(int32_t sender, int32_t eventId) = 0;
    virtual void CallEventFinished(int32_t eventId) = 0;
    // Opens the main program's object search (its query comes back through ShowObjectsOnMap);
    // logged when the host registered none.
    virtual void CallShowObjectFilter() = 0;

    MapSettings CurrentMapSettings() const override {
        const ManagerConfig c = CurrentSettings();
        return MapSettings{c.MapProviderIndex, c.ShowDriverTooltip, c.ShowObjectTooltip,
                           c.DriverTooltipElements, c.ObjectTooltipElements};
    }
    // Runs `work` on `owner`'s thread: waits (InvokeThis) or posts (BeginInvokeThis); a failure
    // is logged.
    void InvokeThis(QObject* owner, const QString& component, std::function<void()> work) {
        InvokeOn(owner, component, std::move(work), Qt::BlockingQueuedConnection, this);
    }
    void BeginInvokeThis(QObject* owner, const QString& component, std::function<void()> work) {
        InvokeOn(owner, component, std::move(work), Qt::QueuedConnection, this);
    }

    // The map's services over this context.
    MapServices ForMap() { return MapServices{this, this, this, nullptr}; }
};
