#pragma once

// The registered database code as one immutable snapshot, so a connection and the translation
// cache see a consistent set while another thread registers more.
#include "sql/Extensions.h"

#include <QHash>
#include <memory>

namespace sql::detail {

struct ScalarEntry {
    QString name;
    int argCount;
    ScalarFunction function;
    NativeScalarFunction native = nullptr; // used instead of function when set
    QString resultType;                    // upper case; empty when unknown
};

struct Registry {
    quint64 generation = 0;
    QHash<QString, ScalarEntry> scalars; // key: lower-case name
    QHash<QString, Procedure> procedures;
    QHash<QString, TableFunction> tableFunctions;
    QList<ConnectionSetup> setups;
};

std::shared_ptr<const Registry> registry();

} // namespace sql::detail
