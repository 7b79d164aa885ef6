#pragma once

#include "sql/Connection.h"

#include <QString>

#include <functional>

// How one of the object writes runs its transaction.
struct TObjectTransaction {
    QString Component{};      // the query component every statement of it runs under
    QString Name{};           // named in BEGIN and COMMIT; empty: an unnamed transaction
    bool Snapshot = false;    // at snapshot isolation, set back to read committed however it ends
    QString NoUserNote{};     // logged when there is no current user to set; empty: nothing
    QString RollbackFailed{}; // starts the log line when the rollback itself fails
};

// Runs the steps in one transaction with the user's context; on failure everything is rolled
// back and the error passes on.
void RunObjectTransaction(sql::Connection& db, const QString& userId, const TObjectTransaction& how,
                          const std::function<void()>& steps);
