/*
 * Runs a caller's steps between BEGIN and COMMIT on one connection, and rolls back and rethrows
 * when something fails. RunObjectTransaction wraps RunWithUser in the snapshot isolation level
 * when asked, switching before BEGIN and back after the transaction has ended.
 */
#include "ObjectTransaction.h"

#include "ProgramLog.h"
#include "Session.h"

namespace {

QString Named(const QString& statement, const QString& name) {
    return name.isEmpty() ? statement : statement + u' ' + name;
}

void RunWithUser(sql::Connection& db, const QString& userId, const TObjectTransaction& how,
                 const std::function<void()>& steps) {
    const auto exec = [&](const QString& text) { db.exec(text, {}, {}, how.Component); };
    // Outside the try: a BEGIN that fails leaves nothing to roll back.
    exec(Named(QStringLiteral("BEGIN TRANSACTION"), how.Name));
    try {
        if (!userId.isEmpty() && userId != QLatin1String("0"))
            exec(UserContextInfo(userId));
        else if (!how.NoUserNote.isEmpty())
            ProgramLog(how.NoUserNote);
        steps();
        exec(Named(QStringLiteral("COMMIT TRANSACTION"), how.Name));
    } catch (...) {
        try {
            // The server may have ended the transaction itself on an error, and a ROLLBACK with
            // none open would fail too.
            if (db.isOpen() && db.transactionCount() > 0)
                exec(QStringLiteral("ROLLBACK TRANSACTION"));
        } catch (const std::exception& e) {
            ProgramLog(how.RollbackFailed + QString::fromUtf8(e.what()));
        }
        throw;
    }
}

} // namespace

void RunObjectTransaction(sql::Connection& db, const QString& userId, const TObjectTransaction& how,
                          const std::function<void()>& steps) {
    if (!how.Snapshot) {
        RunWithUser(db, userId, how, steps);
        return;
    }
    // The level belongs to the session, not to the transaction, so without the reset later
    // statements on this connection would still run at snapshot.
    const QString readCommitted = QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
    db.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL SNAPSHOT"), {}, {}, how.Component);
    try {
        RunWithUser(db, userId, how, steps);
    } catch (...) {
        try {
            db.exec(readCommitted, {}, {}, how.Component);
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("[OBJECTS] Isolation level not reset: ") +
                       QString::fromUtf8(e.what()));
        }
        throw;
    }
    db.exec(readCommitted, {}, {}, how.Component);
}
