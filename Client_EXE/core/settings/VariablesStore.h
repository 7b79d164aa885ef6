#pragma once

#include "Globals.h"

namespace sql {
class Connection;
}

// The settings store over one connection (the connection module's settings connection): the
// variables table and the first rows of statements. It answers once the connection module has
// connected the database the first time.
class TVariablesStore : public ISettingsStore {
public:
    explicit TVariablesStore(sql::Connection* connection) : FConnection(connection) {}

    void SetReady() { FReady = true; }

    bool Ready() const override { return FReady; }
    bool GetVariable(const QString& title, QString& text, bool global) override;
    bool GetVariableWithValue(const QString& title, QString& text, QString& val1,
                              bool global) override;
    void SetVariable(const QString& title, const QString& text, bool global) override;
    bool OpenSQL(const QString& text, QVariantMap& row) override;

private:
    sql::Connection* FConnection;
    bool FReady = false;
};
