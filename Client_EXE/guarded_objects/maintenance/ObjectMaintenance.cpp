/*
 * Holds the SQL that deletes, renumbers and re-parents object rows. Each writing command passes
 * its statements as a lambda to InTransaction, which runs them through RunObjectTransaction;
 * throwing from inside the lambda is how a command gives up and has its earlier statements undone.
 * Rows that refer to an object are dealt with by hand here, and statements that find them through
 * the objects table have to run while the object rows still exist. LockedByOther stands apart: it
 * reads once and opens no transaction.
 */
#include "ObjectMaintenance.h"

#include "ObjectTransaction.h"

#include <functional>

namespace {

// Drops the number of affected rows. Where that number decides whether the command may go on,
// db.exec is called directly.
void Exec(sql::Connection& db, const QString& text, const sql::Params& params = {}) {
    db.exec(text, params, {}, QStringLiteral("MSTmpQuery"));
}

// The rows' own satellites that the list's commands delete with them; `rows` selects the
// object rows' ids (parameter :id).
void DeleteSatellites(sql::Connection& db, const QString& rows, const sql::Params& byId) {
    // The text in `rows` goes inside the brackets, so it may be a subselect or a single parameter:
    // ":id" gives "WHERE objectDbId IN (:id)".
    const QString in = QStringLiteral(" IN (") + rows + u')';
    Exec(db, QStringLiteral("DELETE FROM driverReactionTimes WHERE objectDbId") + in, byId);
    Exec(db, QStringLiteral("DELETE FROM nedu.dbo.object_zones WHERE object_db_id") + in, byId);
    Exec(db, QStringLiteral("DELETE FROM objectHyperLinks WHERE objectID") + in, byId);
    // Disabled event codes and the guard-state schedule of the rows.
    Exec(db, QStringLiteral("DELETE FROM sheduler WHERE type >= 2 AND type <= 5 AND refId") + in,
         byId);
    Exec(db, QStringLiteral("DELETE FROM groupsnames WHERE objectid") + in, byId);
}

// Runs the steps in one transaction with the user's context; on failure everything is rolled
// back and the error passes on. The isolation level is set back however it ends.
void InTransaction(sql::Connection& db, const QString& userId, bool snapshot, const QString& what,
                   const std::function<void()>& steps) {
    // `what` begins the note for a missing user, for example "Deleting object without setting
    // connection context ...". The steps run inside this call, so lambdas that capture the
    // caller's variables by reference stay valid.
    RunObjectTransaction(db, userId,
                         {.Component = QStringLiteral("MSTmpQuery"),
                          .Snapshot = snapshot,
                          .NoUserNote = what + QStringLiteral(" without setting connection context "
                                                              "as there is no data about current "
                                                              "user."),
                          .RollbackFailed = QStringLiteral("[OBJECTS] Rollback failed: ")},
                         steps);
}

} // namespace

namespace ObjectMaintenance {

// Expects the id of a main row. Its subgroups are found by MainSubId = :id, so with a subgroup's
// id only that one row would match.
void DeleteObject(sql::Connection& db, qint64 id, const QString& userId) {
    const sql::Params byId{{QStringLiteral("id"), id}};
    InTransaction(db, userId, true, QStringLiteral("Deleting object"), [&] {
        // Every row of the object: the main subgroup and each row that points at it.
        const auto joined = [&](const char* table, const char* alias, const char* key) {
            // The first call becomes "DELETE FROM objecttypes FROM objecttypes ot RIGHT OUTER JOIN
            // objects ob ON ... WHERE ot.objectid = ob.id". The WHERE drops the join's unmatched
            // rows, so just the rows of this object are deleted.
            Exec(db,
                 QStringLiteral("DELETE FROM %1 FROM %1 %2 RIGHT OUTER JOIN objects ob ON (ob.id "
                                "= :id) OR (ob.MainSubId = :id) WHERE %2.%3 = ob.id")
                     .arg(QLatin1String(table), QLatin1String(alias), QLatin1String(key)),
                 byId);
        };
        joined("objecttypes", "ot", "objectid");
        joined("eventsdescription", "ed", "objectnr");
        joined("corresppersons", "cp", "objectid");
        joined("objectimages", "oi", "objectid");
        // Event descriptions of other objects may forward to this one; they are kept and lose the
        // reference. The subselect needs the subgroup rows, so this runs before they are deleted.
        Exec(db,
             QStringLiteral("UPDATE eventsdescription SET forwardedobjectid = NULL WHERE "
                            "forwardedobjectid = :id OR forwardedobjectid IN (SELECT id FROM "
                            "objects WHERE MainSubId = :id)"),
             byId);
        DeleteSatellites(
            db, QStringLiteral("SELECT id FROM objects WHERE id = :id OR MainSubId = :id"), byId);
        // Last, because the statements above find the subgroups through these rows.
        Exec(db, QStringLiteral("DELETE FROM objects WHERE id = :id OR MainSubId = :id"), byId);
    });
}

void DeleteSubgroup(sql::Connection& db, qint64 id, const QString& userId) {
    const sql::Params byId{{QStringLiteral("id"), id}};
    InTransaction(db, userId, false, QStringLiteral("Deleting subgroup"), [&] {
        Exec(db, QStringLiteral("DELETE FROM objecttypes WHERE objectid = :id"), byId);
        Exec(db, QStringLiteral("DELETE FROM corresppersons WHERE objectid = :id"), byId);
        Exec(db, QStringLiteral("DELETE FROM eventsdescription WHERE objectnr = :id"), byId);
        Exec(db, QStringLiteral("DELETE FROM objectimages WHERE objectid = :id"), byId);
        DeleteSatellites(db, QStringLiteral(":id"), byId);
        // A main subgroup never goes alone: its subgroups would point at nothing.
        const qint64 deleted =
            db.exec(QStringLiteral("DELETE FROM objects WHERE id = :id AND MainSubId IS NOT NULL"),
                    byId, {}, QStringLiteral("MSTmpQuery"));
        // Zero rows means the id does not exist or belongs to a main subgroup. The exception rolls
        // back the deletes already made above.
        if (deleted != 1)
            throw sql::Error(QStringLiteral("The row %1 is no subgroup of an object.").arg(id));
        Exec(db,
             QStringLiteral("UPDATE eventsdescription SET forwardedobjectid= NULL WHERE "
                            "forwardedobjectid = :id"),
             byId);
    });
}

void RenumberSubgroup(sql::Connection& db, qint64 id, int subgroup, const QString& userId) {
    const sql::Params params{{QStringLiteral("id"), id}, {QStringLiteral("subgroup"), subgroup}};
    InTransaction(db, userId, false, QStringLiteral("Renumbering subgroup"), [&] {
        const qint64 changed =
            db.exec(QStringLiteral("UPDATE objects SET subgroup = :subgroup WHERE id = :id"),
                    params, {}, QStringLiteral("MSTmpQuery"));
        if (changed != 1)
            throw sql::Error(QStringLiteral("The object row %1 does not exist.").arg(id));
        Exec(db,
             QStringLiteral("UPDATE objects SET obdindx = receivernr + '-' + linenr + '-' + "
                            "CONVERT(varchar, objectid) + '-' + CONVERT(varchar, subgroup) "
                            "WHERE id = :id"),
             params);
    });
}

// One UPDATE switches the old and the new main row together, so there is no state with two or
// none. With subgroups 0, 1 and 2 and 2 chosen, row 2 gets a NULL MainSubId and 'Yes', while rows
// 0 and 1 get :id and 'No'. The flags become 'No' on the chosen row and keep their value on the
// others.
QString SetMainSubgroupStatement() {
    QString flags;
    for (const char* flag :
         {"MainSubEvents", "MainSubInfo", "MainSubMoreNotes", "MainSubOpenClose", "MainSubPersons",
          "MainSubSchemes", "MainSubTest", "MainSubDisabled", "MainSubGenerated"})
        flags += QStringLiteral(", %1 = CASE WHEN subgroup = :subgroup THEN 'No' ELSE %1 END")
                     .arg(QLatin1String(flag));
    return QStringLiteral("UPDATE objects SET MainSubId = CASE WHEN subgroup = :subgroup THEN "
                          "NULL ELSE :id END, mainsubgroup = CASE WHEN subgroup = :subgroup "
                          "THEN 'Yes' ELSE 'No' END") +
           flags +
           QStringLiteral(" WHERE receivernr = :receivernr AND linenr = :linenr AND objectid = "
                          ":objectnr");
}

// `id` and `subgroup` must describe the same row: the statement finds the new main row by its
// number but writes `id` into the others as their parent.
void SetMainSubgroup(sql::Connection& db, qint64 id, int subgroup, const QString& receiverNr,
                     const QString& lineNr, qint64 objectNr, const QString& userId) {
    InTransaction(db, userId, false, QStringLiteral("Setting main subgroup"), [&] {
        Exec(db, SetMainSubgroupStatement(),
             {{QStringLiteral("subgroup"), subgroup},
              {QStringLiteral("id"), id},
              {QStringLiteral("receivernr"), receiverNr},
              {QStringLiteral("linenr"), lineNr},
              {QStringLiteral("objectnr"), objectNr}});
    });
}

// The lock is looked for on any row with this relationid. A Locked of 0 or the user's own id does
// not count, nor does NULL, for which NOT IN is not true. A user id that is no number converts to
// 0, and then any nonzero lock counts as another's.
bool LockedByOther(sql::Connection& db, qint64 relationId, const QString& userId) {
    return !db.queryFirst(
                  QStringLiteral("SELECT id FROM nedu.dbo.objects WHERE relationid = :r "
                                 "AND Locked NOT IN (0, :me)"),
                  {{QStringLiteral("r"), relationId}, {QStringLiteral("me"), userId.toLongLong()}},
                  {}, QStringLiteral("MSTmpQuery"))
                .isEmpty();
}

} // namespace ObjectMaintenance
