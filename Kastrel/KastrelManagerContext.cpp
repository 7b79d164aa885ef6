// The context every part is handed: one manager's state behind the ManagerContext interface.

#include "KastrelManager.h"
#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "SettingsManager.h"

namespace {

// Holds nothing of its own: everything it answers lives in its manager.
class StateContext final : public ManagerContext {
public:
    // Only binds the reference and calls nothing on the manager, so building a context needs none
    // of the manager's state to be ready yet.
    explicit StateContext(KastrelManager& manager) : FManager(manager) {}

    void Log(const QString& text) override { FManager.DoLog(text); }
    QString Text(const QString& key) const override { return FManager.Translate(key); }
    // The same lookup as Text(), which leaves the kind at its default 0; kind 1 asks for the hint
    // under the same key.
    QString Hint(const QString& key) const override { return FManager.Translate(key, 1); }
    Translator& Translation() override { return FManager.Translation(); }
    QString LibraryFolder() const override { return FManager.LibraryFolder(); }
    void LoadTranslation() override {
        // Before a settings record exists there is nothing to load from: the call does nothing and
        // the translator stays as it is.
        if (SettingsManager* settings = FManager.Settings())
            settings->LoadTranslation(FManager.Translation());
    }

    // Returned by value: a part that edits its copy changes nothing until it hands it back through
    // ReplaceSettings().
    ManagerConfig CurrentSettings() const override { return FManager.CurrentSettings(); }
    bool ReplaceSettings(const ManagerConfig& config) override {
        return FManager.ReplaceSettings(config);
    }
    void BuildConnectionString() override { FManager.BuildConnectionString(); }
    DatabaseSettings DatabaseConnection() const override { return FManager.DatabaseConnection(); }
    void SQLServerState(bool on) override { FManager.SQLServerState(on); }

    int32_t UserID() const override { return FManager.UserID(); }
    int32_t Sender() const override { return FManager.Sender(); }
    int32_t EventID() const override { return FManager.EventID(); }
    void SetEventID(int32_t id) override { FManager.SetEventID(id); }
    int32_t EventRegionID() const override { return FManager.EventRegionID(); }
    ManagerMode CurrentManagerMode() const override { return FManager.CurrentManagerMode(); }
    void SetCurrentManagerMode(ManagerMode mode) override { FManager.SetCurrentManagerMode(mode); }
    // The link stays the manager's, which makes it on the first opening and frees it at its end; a
    // part must not delete it.
    ManagerConnection* Connection() const override { return FManager.Connection(); }

    void CallEventAssigned(int32_t sender, int32_t eventId) override {
        FManager.CallEventAssigned(sender, eventId);
    }
    void CallEventCancelled(int32_t sender, int32_t eventId) override {
        FManager.CallEventCancelled(sender, eventId);
    }
    void CallEventFinished(int32_t eventId) override { FManager.CallEventFinished(eventId); }
    void CallShowObjectFilter() override { FManager.CallShowObjectFilter(); }

private:
    // A plain reference, so the context must not outlive its manager; the manager keeps it in
    // FContext, which goes with it.
    KastrelManager& FManager;
};

} // namespace

// Defined here because StateContext is local to this file; callers get only the interface.
std::unique_ptr<ManagerContext> KastrelManager::MakeContext() {
    return std::make_unique<StateContext>(*this);
}

ManagerContext& KastrelManager::Context() {
    // Dereferenced without a check, so FContext must be filled before the first call.
    return *FContext;
}
