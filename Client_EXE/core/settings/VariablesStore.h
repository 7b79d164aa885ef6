#pragma once

#include "Globals.h"
#include "VariablesOwner.h"

namespace sql {
class Connection;
}

// The settings store over one connection (the connection module's settings connection): the
// variables table and the first rows of statements. It answers once the connection module has
// connected the database the first time. The operator's rows are those of the owner's operator
// (without an owner nobody is logged in).
class TVariablesStore : public ISettingsStore {
public:
    explicit TVariablesStore(sql::Connection* connection, const IVariablesOwner* owner = nullptr)
        : FConnection(connection), FOwner(owner) {}

    void SetReady() { FReady = true; }

    bool Ready() const override { return FReady; }
    bool GetVariable(const QString& title, QString& text, bool global) override;
    bool GetVariableWithValue(const QString& title, QString& text, QString& val1,
                              bool global) override;
    void SetVariable(const QString& title, const QString& text, bool global) override;
    bool OpenSQL(const QString& text, QVariantMap& row) override;

private:
    QString Login() const { return FOwner ? FOwner->VariablesLogin() : QString(); }

    sql::Connection* FConnection;
    const IVariablesOwner* FOwner;
    bool FReady = false;
};
