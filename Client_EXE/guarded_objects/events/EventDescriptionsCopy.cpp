/*
 * Copies descriptions between owners in two stages. The first works on lists alone: it adds the
 * source rows whose code is new to the target, then repairs the pair links, which at that point
 * may still hold source keys. It ends with links that are mutual, and reports only added rows and
 * target rows whose link or role changed. The second stage writes such a result, inserting all new
 * rows before linking them, since a partner's id is unknown until it is inserted.
 */
#include "EventDescriptionsCopy.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>

namespace {

// "e 1_3 001" and "E 1?3 001" give the same key. The set lookup and SameDescriptionCode both use
// it, so adding and re-linking agree on what counts as the same code.
QString CodeKey(const TEventDescription& row) {
    return UnderscoresToQuestionMarks(row.EventCode()).toUpper();
}

} // namespace

bool SameDescriptionCode(const TEventDescription& a, const TEventDescription& b) {
    return CodeKey(a) == CodeKey(b);
}

TDescriptionCopy CopyEventDescriptions(const QList<TEventDescription>& source,
                                       const QList<TEventDescription>& target, qint64 objectNr,
                                       qint64 exampleId) {
    // Starting at 0 keeps new keys negative even if all existing ones are positive. With keys 5
    // and -2 the first new key is -3.
    qint64 lowest = 0;
    for (const auto* rows : {&source, &target})
        for (const TEventDescription& row : *rows)
            lowest = std::min(lowest, row.Key);

    // 1. The source rows whose code the target lacks, owned by the target. The forwards over TCP
    // and to other objects, and the e-mail, stay with the source.
    QList<TEventDescription> rows = target;
    QSet<QString> codes;
    for (const TEventDescription& row : target)
        codes.insert(CodeKey(row));
    TDescriptionCopy copy;
    for (const TEventDescription& from : source) {
        if (codes.contains(CodeKey(from)))
            continue;
        // Also stops a second source row with the same code from being added.
        codes.insert(CodeKey(from));
        TEventDescription row;
        row.Key = --lowest;
        row.ObjectNr = objectNr;
        row.ExampleId = exampleId;
        row.Name = from.Name;
        row.ValueFrom = from.ValueFrom;
        row.ValueTo = from.ValueTo;
        row.Value = from.Value;
        row.ZoneNr = from.ZoneNr;
        row.Clasificator = from.Clasificator;
        row.UseInterval = from.UseInterval;
        row.Reaction = from.Reaction;
        row.Window = from.Window;
        row.Sound = from.Sound;
        row.SendSMS = from.SendSMS;
        row.SMSid = from.SMSid;
        row.RelationKey = from.RelationKey; // a source row's key until re-linked
        row.IsRestoreEvent = from.IsRestoreEvent;
        row.ExpireAfter = from.ExpireAfter;
        row.SeekRestore = from.SeekRestore;
        row.SMSsender = from.SMSsender;
        row.SendSMStoPerson = from.SendSMStoPerson;
        rows << row;
    }

    // 2. The pairs re-linked inside the target.
    QHash<qint64, int> inside;
    for (int i = 0; i < rows.size(); ++i)
        inside.insert(rows[i].Key, i);
    // Target rows come first in the list, so they win over added ones.
    const auto byCode = [&](const TEventDescription& like) -> qint64 {
        for (const TEventDescription& row : std::as_const(rows))
            if (SameDescriptionCode(row, like))
                return row.Key;
        return 0;
    };
    // A row pointing outside points at the target's row with the outside row's code; that row
    // takes the outside row's part in the pair (event or restore) once it is paired.
    QHash<qint64, bool> roles;
    // Example: source rows 10 and 11 are a pair, 11 the restore, and the target has only 11's
    // code, unpaired, as row 20. Row 10 is added as -1, still pointing at 11; here it is turned to
    // 20, and 20 is noted as a restore. The next step points 20 back at -1.
    for (TEventDescription& row : rows) {
        if (row.RelationKey == 0 || inside.contains(row.RelationKey))
            continue;
        const auto outside =
            std::find_if(source.begin(), source.end(),
                         [&](const TEventDescription& s) { return s.Key == row.RelationKey; });
        row.RelationKey = outside == source.end() ? 0 : byCode(*outside);
        if (row.RelationKey)
            roles.insert(row.RelationKey, outside->IsRestoreEvent);
    }
    // A row pointing nowhere inside takes the row that names it as its pair (all read before
    // any is changed).
    QList<QPair<int, qint64>> named;
    // The first row in list order that names this one wins; other claimants are unlinked below.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].RelationKey != 0 && inside.contains(rows[i].RelationKey))
            continue;
        for (const TEventDescription& other : std::as_const(rows))
            if (other.Key != rows[i].Key && other.RelationKey == rows[i].Key) {
                named.append({i, other.Key});
                break;
            }
    }
    for (const auto& [i, key] : std::as_const(named)) {
        rows[i].RelationKey = key;
        if (roles.contains(rows[i].Key))
            rows[i].IsRestoreEvent = roles.value(rows[i].Key);
    }
    // A row whose pair names another row loses its pair.
    QList<qint64> lonely;
    // If 20 and 21 name each other and -1 also names 20, only -1 is unlinked and becomes a plain
    // event. Rows that had no partner by now are skipped and keep their IsRestoreEvent.
    for (const TEventDescription& row : std::as_const(rows)) {
        if (row.RelationKey == 0)
            continue;
        const auto at = inside.constFind(row.RelationKey);
        if (at == inside.constEnd() || rows[*at].RelationKey != row.Key)
            lonely << row.Key;
    }
    for (qint64 key : std::as_const(lonely)) {
        TEventDescription& row = rows[inside.value(key)];
        row.RelationKey = 0;
        row.IsRestoreEvent = false;
    }

    // Rows were only appended, so the first target.size() positions still match `target` one to
    // one.
    for (int i = 0; i < rows.size(); ++i) {
        if (i >= target.size())
            copy.Added << rows[i];
        else if (rows[i].RelationKey != target[i].RelationKey ||
                 rows[i].IsRestoreEvent != target[i].IsRestoreEvent)
            copy.Relinked << rows[i];
    }
    return copy;
}

void WriteDescriptionCopy(sql::Connection& db, const TDescriptionCopy& copy) {
    QHash<qint64, qint64> ids;
    for (const TEventDescription& row : copy.Added)
        ids.insert(row.Key, InsertEventDescription(db, row, -1));
    // Maps a key to the id to store: a negative key to its inserted row's id, a positive key to
    // itself, 0 to -1 for no partner.
    const auto id = [&](qint64 key) -> qint64 {
        if (key < 0)
            return ids.value(key, -1);
        return key > 0 ? key : -1;
    };
    const auto relink = [&](qint64 rowId, const TEventDescription& row) {
        db.exec(QStringLiteral("UPDATE eventsdescription SET relationID = :relation, "
                               "isRestoreEvent = :restore WHERE Id = :id"),
                {{QStringLiteral("relation"), id(row.RelationKey)},
                 {QStringLiteral("restore"), row.IsRestoreEvent ? 1 : 0},
                 {QStringLiteral("id"), rowId}},
                {}, QStringLiteral("MSEventsCopyQuery"));
    };
    // New rows without a partner already hold -1 from the insert and need no update.
    for (const TEventDescription& row : copy.Added)
        if (row.RelationKey)
            relink(ids.value(row.Key), row);
    // Uses Key as the row id, so the target rows must already be in the database. A row that lost
    // its pair is written too, with -1.
    for (const TEventDescription& row : copy.Relinked)
        relink(row.Key, row);
}
