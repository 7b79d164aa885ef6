// The context every part is handed: the manager's state behind the ManagerContext interface.

#include "KastrelTranslator.h"
#include "KastrelManager.h"
#include "ManagerContext.h"
#include "SettingsManager.h"

namespace {

class StateContext final : public ManagerContext {
public:
    void Log(const QString& text) override { ManagerClass::DoLog(text); }
    QString Text(const QString& key) const override { return ManagerClass::Translate(key); }
    QString Hint(const QString& key) const override { return ManagerClass::Translate(key, 1); }
    Translator& Translation() override { return ManagerClass::Translation(); }
    QString LibraryFolder() const override { return ManagerClass::LibraryFolder(); }
    void LoadTranslation() override {
        if (SettingsManager* settings = ManagerClass::Settings())
            settings->LoadTranslation(ManagerClass::Translation());
    }

    ManagerConfig CurrentSettings() const override { return ManagerClass::CurrentSettings(); }
    bool ReplaceSettings(const ManagerConfig& config) override {
        return ManagerClass::ReplaceSettings(config);
    }
    void BuildConnectionString() override { ManagerClass::BuildConnectionString(); }
    DatabaseSettings DatabaseConnection() const override {
        return ManagerClass::DatabaseConnection();
    }
    void SQLServerState(bool on) override { ManagerClass::SQLServerState(on); }

    int32_t UserID() const override { return ManagerClass::UserID(); }
    int32_t Sender() const override { return ManagerClass::Sender(); }
    int32_t EventID() const override { return ManagerClass::EventID(); }
    void SetEventID(int32_t id) override { ManagerClass::SetEventID(id); }
    int32_t EventRegionID() const override { return ManagerClass::EventRegionID(); }
    ManagerMode CurrentManagerMode() const override { return ManagerClass::CurrentManagerMode(); }
    void SetCurrentManagerMode(ManagerMode mode) override {
        ManagerClass::SetCurrentManagerMode(mode);
    }
    ManagerConnection* Connection() const override { return ManagerClass::Connection(); }

    void CallEventAssigned(int32_t sender, int32_t eventId) override {
        ManagerClass::CallEventAssigned(sender, eventId);
    }
    void CallEventCancelled(int32_t sender, int32_t eventId) override {
        ManagerClass::CallEventCancelled(sender, eventId);
    }
    void CallEventFinished(int32_t eventId) override { ManagerClass::CallEventFinished(eventId); }
};

} // namespace

// Stateless: everything it answers lives in the manager's state.
ManagerContext& ManagerClass::Context() {
    static StateContext context;
    return context;
}
