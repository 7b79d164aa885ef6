#pragma once

#include "ProgramLog.h"

#include "sql/Connection.h"

// Runs work (the statements of one dialog's save) in one transaction named name: all of it is
// written, or nothing. Inside a transaction the connection already holds, a save point of its
// own, rolled back on failure. The failure passes on to the caller.
template <class F> void InDictionaryTransaction(sql::Connection& db, const QString& name, F work) {
    const bool nested = db.transactionCount() > 0;
    db.exec((nested ? QStringLiteral("SAVE TRANSACTION [") : QStringLiteral("BEGIN TRANSACTION [")) +
            name + u']');
    try {
        work();
        if (!nested)
            db.exec(QStringLiteral("COMMIT TRANSACTION [") + name + u']');
    } catch (...) {
        try {
            db.exec(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION [") + name + u']');
        } catch (const std::exception& e) {
            ProgramLog(name + QStringLiteral(" rollback: ") + QString::fromUtf8(e.what()));
        }
        throw;
    }
}
