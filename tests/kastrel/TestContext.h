#pragma once
// A context of the test's own for a part of the plug-in: texts from a table (a key without a
// text shows as itself), settings, ids and mode held here, log lines collected. Nothing in it
// reaches a manager of the plug-in.

#include "KastrelTranslator.h"
#include "ManagerContext.h"

#include <QHash>
#include <QStringList>

namespace kastrel_test {

class TestContext : public ManagerContext {
public:
    QStringList Lines;
    QHash<QString, QString> Texts, Hints;
    ManagerConfig Settings;
    DatabaseSettings Database;
    int32_t User = 1, SenderId = 0, Event = -1, Region = -1;
    ManagerMode Mode = ManagerMode::None;
    QList<int32_t> Finished;
    int ObjectFilterOpenings = 0;

    void Log(const QString& text) override { Lines << text; }
    QString Text(const QString& key) const override { return Texts.value(key, key); }
    QString Hint(const QString& key) const override { return Hints.value(key, key); }
    Translator& Translation() override { return FTranslator; }
    QString LibraryFolder() const override { return QString(); }
    void LoadTranslation() override {}

    ManagerConfig CurrentSettings() const override { return Settings; }
    bool ReplaceSettings(const ManagerConfig& config) override {
        Settings = config;
        return true;
    }
    void BuildConnectionString() override {
        Database =
            DatabaseSettings{Settings.SQLServer, Settings.SQLUserName, Settings.SQLPassword, 2};
    }
    DatabaseSettings DatabaseConnection() const override { return Database; }
    void SQLServerState(bool) override {}

    int32_t UserID() const override { return User; }
    int32_t Sender() const override { return SenderId; }
    int32_t EventID() const override { return Event; }
    void SetEventID(int32_t id) override { Event = id; }
    int32_t EventRegionID() const override { return Region; }
    ManagerMode CurrentManagerMode() const override { return Mode; }
    void SetCurrentManagerMode(ManagerMode mode) override { Mode = mode; }
    ManagerConnection* Connection() const override { return nullptr; }

    void CallEventAssigned(int32_t, int32_t) override {}
    void CallEventCancelled(int32_t, int32_t) override {}
    void CallEventFinished(int32_t eventId) override { Finished << eventId; }
    void CallShowObjectFilter() override { ++ObjectFilterOpenings; }

private:
    Translator FTranslator;
};

} // namespace kastrel_test
