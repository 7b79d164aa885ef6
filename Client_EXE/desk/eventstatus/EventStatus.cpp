/*
 * Changes an event's status or moves events to the archive, and answers with a TStatusResult and
 * LastError. SetEventStatus sends status 2 to Move and any other status through ChangeStatus and
 * then LockEvents; the refresh commands come last. The bulk archive calls go straight to Move with
 * their own keys. Move runs start, delete, commit or rollback, and end in that order on one
 * connection, since the transaction and the session settings belong to it.
 */
#include "EventStatus.h"

#include "EventStatusSql.h"

#include "sql/Connection.h"

namespace {

// Surrounding blanks are ignored and text that is not a whole number gives 0: " 42 " is 42, "4x"
// is 0.
qint64 IdOf(const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

QString What(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

void TEventStatusChanger::SendRefreshCommand(int refreshBits) {
    static const char* const names[] = {"Refresh0", "Refresh1", "Refresh2"};
    for (int i = 0; i < 3; ++i) {
        if ((refreshBits & (1 << i)) == 0)
            continue;
        const QString name = QString::fromLatin1(names[i]);
        Desk->Send(name);
    }
}

TStatusResult TEventStatusChanger::SetEventStatus(const QString& eventId, int status,
                                                  int refreshBits) {
    LastError.clear();
    sql::Connection* db = Desk->Connection();
    if (!db || !db->isOpen()) {
        LastError = QStringLiteral("The database is not connected.");
        return TStatusResult::Failed;
    }
    TStatusResult result;
    if (status == esArchived) {
        const qint64 id = IdOf(eventId);
        result = Move(*db, QStringLiteral("EXEC dbo.ToTempTable :id"), {{QStringLiteral("id"), id}},
                      EventStatusSql::MoveEvent(), {{QStringLiteral("id"), id}});
        // Only a move that never began skips the refresh; after a refused or rolled back move the
        // refresh commands are still sent.
        if (result == TStatusResult::StartFailed)
            return result;
    } else {
        result = ChangeStatus(*db, eventId, status);
        if (result != TStatusResult::Ok)
            return result;
        // Follows the status change because the whole-object rule selects rows by status 1 or 3. A
        // failure here is reported and the result stays Ok.
        LockEvents(*db, eventId, Desk->LockSingleEvent());
    }
    SendRefreshCommand(refreshBits);
    return result;
}

TStatusResult TEventStatusChanger::ChangeStatus(sql::Connection& db, const QString& eventId,
                                                int status) {
    const bool single = Desk->LockSingleEvent();
    const sql::Params params = {{QStringLiteral("id"), IdOf(eventId)},
                                {QStringLiteral("status"), status},
                                {QStringLiteral("username"), Desk->UserName()},
                                {QStringLiteral("uid"), IdOf(Desk->UserId())},
                                {QStringLiteral("single"), single ? 1 : 0}};
    qint64 changed = 0;
    try {
        // The statement's own WHERE decides whether the event is free, so a refusal is no
        // exception: it shows as zero changed rows.
        changed = db.exec(status == esTaken ? EventStatusSql::Take : EventStatusSql::Change, params);
    } catch (const std::exception& e) {
        LastError = What(e);
        return TStatusResult::Failed;
    }
    if (changed <= 0) {
        LastError = QStringLiteral("Event %1 is held by another operator or is no longer listed.")
                        .arg(eventId);
        return TStatusResult::NotAvailable;
    }
    return TStatusResult::Ok;
}

void TEventStatusChanger::LockRelatedEvents(const QString& eventId) {
    sql::Connection* db = Desk->Connection();
    if (db && db->isOpen())
        LockEvents(*db, eventId, false);
}

void TEventStatusChanger::LockEvents(sql::Connection& db, const QString& eventId, bool single) {
    const qint64 id = IdOf(eventId);
    // This text replaces &lockingWhat in the statement instead of being bound. With event 42,
    // single locking gives "e1.id = 42". The other form requires e2.id, which makes the LEFT JOIN
    // keep just the related rows.
    const QString lockingWhat = single ? QStringLiteral("e1.id = ") + QString::number(id)
                                       : QStringLiteral("e1.status IN (1,3) and e2.id IS NOT NULL");
    try {
        db.exec(EventStatusSql::LockedBy,
                {{QStringLiteral("eid"), id}, {QStringLiteral("uid"), IdOf(Desk->UserId())}},
                {{QStringLiteral("lockingWhat"), lockingWhat}}, QStringLiteral("MSLockedByQuery"));
        // UnlockOwnEvents frees rows in status 0 and 1, so an event just taken (3) keeps its lock,
        // while one just repeated (1) loses it unless KeptLocks names it.
        if (single)
            UnlockOwnEvents(db);
    } catch (const std::exception& e) {
        Desk->Report(QStringLiteral("EOrvexLockEvents"), What(e));
    }
}

void TEventStatusChanger::UnlockOwnEvents(sql::Connection& db) {
    QStringList kept;
    for (qint64 id : Desk->KeptLocks())
        kept << QString::number(id);
    // NOT IN () is a syntax error, so an empty list becomes "0". Kept ids 7 and 9 give "7,9".
    if (kept.isEmpty())
        kept << QStringLiteral("0");
    db.exec(EventStatusSql::UnlockEvents, {{QStringLiteral("uid"), IdOf(Desk->UserId())}},
            {{QStringLiteral("kept"), kept.join(u',')}}, QStringLiteral("MSUnlockEventsQuery"));
}

void TEventStatusChanger::ReleaseOwnLocks() {
    sql::Connection* db = Desk->Connection();
    if (!db || !db->isOpen())
        return;
    try {
        UnlockOwnEvents(*db);
    } catch (const std::exception& e) {
        Desk->Report(QStringLiteral("EOrvexLockEvents"), What(e));
    }
}

TStatusResult TEventStatusChanger::Move(sql::Connection& db, const QString& callProc,
                                        const QVariantMap& procParams, const QString& moveSql,
                                        const QVariantMap& moveParams) {
    // A failing procedure is reported and the move still goes on. It runs before the transaction
    // starts, so a later rollback does not reach it.
    try {
        db.exec(callProc, procParams);
    } catch (const std::exception& e) {
        Desk->Report(QStringLiteral("EOrvexToTempTable"), What(e));
    }

    try {
        // The script locks both event tables exclusively. It has several batches, so a failure can
        // leave the transaction open and the isolation level raised.
        db.runScript(EventStatusSql::MoveStart);
    } catch (const std::exception& e) {
        LastError = What(e);
        Desk->Report(QStringLiteral("EOrvexMoveToArchive"), LastError);
        // The session must not stay inside the half-begun transaction at SERIALIZABLE.
        try {
            // ROLLBACK with no open transaction is itself an error, so the count is checked first.
            if (db.transactionCount() > 0)
                db.exec(EventStatusSql::MoveRollback);
        } catch (const std::exception&) {
        }
        // Has its own try so that a failed rollback does not keep the session settings from being
        // restored.
        try {
            db.runScript(EventStatusSql::MoveEnd);
        } catch (const std::exception&) {
        }
        return TStatusResult::StartFailed;
    }

    sql::Params params = moveParams;
    params.insert(QStringLiteral("status"), 2);
    params.insert(QStringLiteral("closedby"), Desk->UserName());
    TStatusResult result = TStatusResult::Ok;
    bool moved = false;
    try {
        // A single event that has already left the list is no success.
        if (params.contains(QStringLiteral("id")) && moveSql == EventStatusSql::MoveEvent()) {
            // The move by object id also carries "id", so the statement text tells a single move
            // apart. The count runs under the table lock, so the row cannot leave before the
            // delete.
            const sql::ResultSet rs =
                db.queryFirst(QStringLiteral("SELECT COUNT(*) FROM nedu.dbo.events WHERE id = :id"),
                              {{QStringLiteral("id"), params.value(QStringLiteral("id"))}});
            if (rs.isEmpty() || rs.value(0, 0).toInt() == 0) {
                LastError = QStringLiteral("Event %1 is no longer in the event list.")
                                .arg(params.value(QStringLiteral("id")).toString());
                result = TStatusResult::NotAvailable;
            }
        }
        if (result == TStatusResult::Ok) {
            db.exec(moveSql, params);
            moved = true;
        }
    } catch (const std::exception& e) {
        LastError = QStringLiteral("Failed to move event to archive with an exception [ %1 ]. "
                                   "\r\n\r\nExecuted query is [ %2 ].")
                        .arg(What(e), moveSql);
        Desk->Report(QStringLiteral("EOrvexMoveToArchive"), LastError);
        // A duplicate key error names the violated constraint, so this text in the message marks
        // an id already in the archive.
        result = What(e).contains(QLatin1String("PK__events")) ? TStatusResult::DuplicateId
                                                               : TStatusResult::MoveFailed;
    }

    try {
        // NotAvailable is rolled back too, which ends the table locks. A failed rollback is only
        // reported, as the result already tells of a failure; a failed commit turns Ok into
        // MoveFailed.
        db.exec(moved ? EventStatusSql::MoveCommit : EventStatusSql::MoveRollback);
    } catch (const std::exception& e) {
        Desk->Report(QStringLiteral("EOrvexMoveToArchive"), What(e));
        if (moved) {
            LastError = What(e);
            result = TStatusResult::MoveFailed;
            try {
                if (db.transactionCount() > 0)
                    db.exec(EventStatusSql::MoveRollback);
            } catch (const std::exception&) {
            }
        }
    }
    try {
        // Both settings belong to the session and outlast the transaction, so they are reset after
        // a commit and after a rollback.
        db.runScript(EventStatusSql::MoveEnd);
    } catch (const std::exception& e) {
        Desk->Report(QStringLiteral("EOrvexMoveToArchive"), What(e));
    }

    if (result == TStatusResult::DuplicateId)
        Desk->Send(QStringLiteral("FixDuplicateEventIDs"));
    return result;
}

TStatusResult TEventStatusChanger::SetEventsToArchive(const QString& classifier,
                                                      const QString& eventCode,
                                                      const QString& zone) {
    LastError.clear();
    sql::Connection* db = Desk->Connection();
    if (!db || !db->isOpen())
        return TStatusResult::Failed;
    // Keys are cut to 2, 6 and 6 characters, so classifier "ABC" looks for "AB". The same map
    // serves the procedure and the move.
    const sql::Params keys = {{QStringLiteral("classificator"), classifier.left(2)},
                              {QStringLiteral("event"), eventCode.left(6)},
                              {QStringLiteral("zone"), zone.left(6)}};
    return Move(*db, QStringLiteral("EXEC dbo.ToTempTableByEvent :classificator, :event, :zone"),
                keys, EventStatusSql::MoveByEvent(), keys);
}

TStatusResult TEventStatusChanger::SetObjectEventsToArchive(const QString& objectId) {
    LastError.clear();
    sql::Connection* db = Desk->Connection();
    if (!db || !db->isOpen())
        return TStatusResult::Failed;
    const sql::Params keys = {{QStringLiteral("id"), IdOf(objectId)}};
    // "id" is compared with objectdbid here, not with an event's id. Move counts no rows for bulk
    // moves, so no matching event still gives Ok.
    return Move(*db, QStringLiteral("EXEC dbo.ToTempTableByObjId :id"), keys,
                EventStatusSql::MoveByObjectId(), keys);
}

TStatusResult TEventStatusChanger::SetObjectEventsToArchive(const QString& receiver,
                                                            const QString& line,
                                                            const QString& subgroup,
                                                            const QString& objectNr) {
    LastError.clear();
    sql::Connection* db = Desk->Connection();
    if (!db || !db->isOpen())
        return TStatusResult::Failed;
    const sql::Params keys = {{QStringLiteral("rc"), IdOf(receiver)},
                              {QStringLiteral("ln"), IdOf(line)},
                              {QStringLiteral("nr"), IdOf(objectNr)},
                              {QStringLiteral("gr"), IdOf(subgroup)}};
    return Move(*db, QStringLiteral("EXEC dbo.ToTempTableByObjNum :rc, :ln, :nr, :gr"), keys,
                EventStatusSql::MoveByObjectNumber(), keys);
}
