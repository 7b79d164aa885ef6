/*
 * Binds the free settings routines to one connection and to the login asked afresh on each call,
 * and returns a statement's first row as a map of column names to values.
 */
#include "VariablesStore.h"

#include "SQLHelpers.h"

bool TVariablesStore::GetVariable(const QString& title, QString& text, bool global) {
    return ::GetVariable(title, text, global, Login(), FConnection);
}

bool TVariablesStore::GetVariableWithValue(const QString& title, QString& text, QString& val1,
                                           bool global) {
    return ::GetVariableWithValue(title, text, val1, global, Login(), FConnection);
}

void TVariablesStore::SetVariable(const QString& title, const QString& text, bool global) {
    ::SetVariable(title, text, global, Login(), FConnection);
}

bool TVariablesStore::OpenSQL(const QString& text, QVariantMap& row) {
    TMSQuery query(FConnection, QStringLiteral("GlobalsQuery"));
    ExecSQL(query, text);
    // With no rows the caller's map stays untouched; otherwise the fields are added to what it
    // already holds, replacing entries of the same name.
    if (query.IsEmpty())
        return false;
    for (int i = 0; i < query.Data().columns.size(); ++i)
        row.insert(query.Data().columns.at(i), query.Data().value(0, i));
    return true;
}
