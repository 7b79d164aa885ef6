/*
 * Holds an object's event descriptions with their unsaved changes and shows each event on one grid
 * line together with its restore row. The two rows of a pair name each other through RelationKey,
 * and the static methods keep both ends in step on any TPendingRows. Methods that change the
 * part's rows end in Reset, which sorts the events and rebuilds FLines, the keys behind the grid
 * lines. Write sends the changes to the database and collects the new ids; Written then settles
 * the rows on those ids, while Discard drops the changes.
 */
#include "EventDescriptionsPart.h"

#include "Language.h"
#include "ProgramLog.h"

#include <algorithm>

namespace {

// The words stay untranslated because data compares them with "Yes" to set the check boxes;
// sorting works on them too.
QString YesNo(bool on) {
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Stands in column order, since headerData takes the caption by the column's number. A new column
// needs its entry at the same position, or later captions shift.
const char* const Captions[] = {"eventcode",  "name",       "reactionname", "window",
                                "sound",      "SendSMS",    "smsname",      "SendViaTCP",
                                "SendMail",   "mailname",   "Reventcode",   "Rname",
                                "reactionname", "Rwindow",  "Rsound",       "RsendSMS",
                                "Rsmsname",   "RSendViaTCP", "seekRestore", "RSendMail",
                                "Rmailname"};

int CompareText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive);
}

} // namespace

// Names are read before the rows are shown, because sorting by a reaction or message column
// compares names. Pending changes are replaced. If a read throws, the rows and FLoaded keep their
// former state.
void TEventDescriptionsPart::Load(sql::Connection& db, qint64 objectId) {
    FNames = ReadDescriptionNames(db);
    FRows.Load(ReadObjectDescriptions(db, objectId));
    FObjectId = objectId;
    FLoaded = true;
    FWrittenIds.clear();
    Reset();
}

void TEventDescriptionsPart::Forget() {
    FRows.Clear();
    FObjectId = 0;
    FLoaded = false;
    FWrittenIds.clear();
    Reset();
}

// Searches for a row pointing back at the key instead of following the event's own RelationKey, so
// a one-sided link is found too. The first match wins, and a row naming itself is passed over.
const TEventDescription* TEventDescriptionsPart::RestoreOf(qint64 key) const {
    for (const TEventDescription& row : Rows())
        if (row.Key != key && row.RelationKey == key)
            return &row;
    return nullptr;
}

qint64 TEventDescriptionsPart::StoredId(qint64 key) const {
    const TEventDescription* row = FRows.Find(key);
    return row ? row->Id : 0;
}

qint64 TEventDescriptionsPart::Add(const TEventDescription& row) {
    const qint64 key = FRows.Add(row);
    Reset();
    return key;
}

void TEventDescriptionsPart::Change(qint64 key, const TEventDescription& row) {
    FRows.Change(key, row);
    Reset();
}

void TEventDescriptionsPart::RemoveWithPartners(const QList<qint64>& keys) {
    RemoveWithPartners(FRows, keys);
    Reset();
}

// Returns the database ids of the removed rows, so rows never stored are removed without being
// reported. For event 10 paired with restore 11 and keys {10, 11}, the first round removes both
// and returns 10 and 11; the second finds no row 11 and moves on.
QList<qint64> TEventDescriptionsPart::RemoveWithPartners(TPendingRows<TEventDescription>& rows,
                                                         const QList<qint64>& keys) {
    QList<qint64> ids;
    for (qint64 key : keys) {
        const TEventDescription* row = rows.Find(key);
        if (!row)
            continue;
        // The full group is gathered before anything is removed, while the row pointer and the
        // links can still be read. A partner found from both sides appears twice; the Find below
        // then misses it the second time, so its id is not repeated.
        QList<qint64> gone{key};
        // The partner it names, and the restore row the list showed beside it.
        if (row->RelationKey != 0)
            gone << row->RelationKey;
        for (const TEventDescription& other : rows.Rows())
            if (other.Key != key && other.RelationKey == key) {
                gone << other.Key;
                break;
            }
        for (qint64 k : std::as_const(gone)) {
            const TEventDescription* going = rows.Find(k);
            if (going && going->Id > 0 && !ids.contains(going->Id))
                ids << going->Id;
            rows.Remove(k);
        }
    }
    return ids;
}

void TEventDescriptionsPart::RemoveAll() {
    // Keys are copied first, because removing rows while walking the same list would upset the
    // loop.
    QList<qint64> keys;
    for (const TEventDescription& row : Rows())
        keys << row.Key;
    for (qint64 key : std::as_const(keys))
        FRows.Remove(key);
    Reset();
}

// Puts an event and its optional restore into the rows so that both name each other, and returns
// the event's key. Take event 10 paired with 11, saved with a new restore: the restore gets a key
// such as -1, row 10 names -1, row -1 names 10, and row 11 stays as an unpaired event.
qint64 TEventDescriptionsPart::ApplySave(TPendingRows<TEventDescription>& rows,
                                         const TEventDescriptionSave& save) {
    for (qint64 key : save.Removed)
        rows.Remove(key);
    if (save.DeletedRestore)
        rows.Remove(save.DeletedRestore);
    TEventDescription main = save.Main;
    // The old partner is noted before RelationKey is overwritten; it is needed later to free that
    // row.
    const qint64 partner = main.RelationKey;
    main.IsRestoreEvent = false;
    qint64 mainKey = main.Key;
    // The event is stored before its restore because a new event has no key until Add, and the
    // restore must name that key. Its own link is not final yet, so it is stored again at the end.
    if (mainKey)
        rows.Change(mainKey, main);
    else
        mainKey = rows.Add(main);
    if (save.WithRestore) {
        TEventDescription restore = save.Restore;
        restore.IsRestoreEvent = true;
        restore.RelationKey = mainKey;
        // The restore goes where its event goes.
        restore.Forward = main.Forward;
        restore.ForwardedObjectId = main.ForwardedObjectId;
        qint64 restoreKey = restore.Key;
        if (restoreKey)
            rows.Change(restoreKey, restore);
        else
            restoreKey = rows.Add(restore);
        main.RelationKey = restoreKey;
        // An old partner the restore replaced is a description of its own now.
        if (partner && partner != restoreKey)
            if (const TEventDescription* old = rows.Find(partner)) {
                // Change gets an altered copy, since Find gives read-only access to the row. A
                // partner already taken out through Removed or DeletedRestore is not found and
                // needs no freeing.
                TEventDescription freed = *old;
                freed.RelationKey = 0;
                freed.IsRestoreEvent = false;
                rows.Change(partner, freed);
            }
    } else {
        // The pair is dissolved on both rows.
        if (partner)
            if (const TEventDescription* old = rows.Find(partner)) {
                TEventDescription freed = *old;
                freed.RelationKey = 0;
                freed.IsRestoreEvent = false;
                rows.Change(partner, freed);
            }
        main.RelationKey = 0;
    }
    rows.Change(mainKey, main);
    return mainKey;
}

qint64 TEventDescriptionsPart::Save(const TEventDescriptionSave& save) {
    const qint64 key = ApplySave(FRows, save);
    Reset();
    return key;
}

void TEventDescriptionsPart::ApplyCopy(const TDescriptionCopy& copy) {
    ApplyCopy(FRows, copy);
    Reset();
}

// Works in two rounds because the added rows may name each other by keys that mean nothing in this
// list. The first adds them unlinked and records the new keys; the second restores the links. If
// the copy pairs 1 with 2 and they become -7 and -8, then -7 is linked to -8 and -8 to -7.
void TEventDescriptionsPart::ApplyCopy(TPendingRows<TEventDescription>& rows,
                                       const TDescriptionCopy& copy) {
    QHash<qint64, qint64> keys; // the copy's keys -> the keys the rows got here
    for (const TEventDescription& row : copy.Added) {
        TEventDescription added = row;
        added.RelationKey = 0;
        keys.insert(row.Key, rows.Add(added));
    }
    const auto relink = [&](qint64 key, const TEventDescription& like) {
        const TEventDescription* now = rows.Find(key);
        if (!now)
            return;
        TEventDescription row = *now;
        // A partner that was not added in this copy is missing from the map, so its key is used as
        // it stands.
        row.RelationKey = keys.value(like.RelationKey, like.RelationKey);
        row.IsRestoreEvent = like.IsRestoreEvent;
        rows.Change(key, row);
    };
    for (const TEventDescription& row : copy.Added)
        relink(keys.value(row.Key), row);
    for (const TEventDescription& row : copy.Relinked)
        relink(row.Key, row);
}

QList<TEventDescription> TEventDescriptionsPart::RowsWithCode(const QString& c, const QString& v,
                                                              const QString& z,
                                                              const QList<qint64>& except) const {
    return RowsWithCode(Rows(), c, v, z, except);
}

// Finds rows whose three code parts all match, ignoring letter case. Keys in except are left out,
// so that a row being edited need not count as its own duplicate.
QList<TEventDescription> TEventDescriptionsPart::RowsWithCode(const QList<TEventDescription>& rows,
                                                              const QString& c, const QString& v,
                                                              const QString& z,
                                                              const QList<qint64>& except) {
    QList<TEventDescription> found;
    for (const TEventDescription& row : rows)
        if (!except.contains(row.Key) && CompareText(row.Clasificator, c) == 0 &&
            CompareText(row.Value, v) == 0 && CompareText(row.ZoneNr, z) == 0)
            found << row;
    return found;
}

int TEventDescriptionsPart::RepairPairs() {
    const int changed = RepairPairs(FRows);
    // The model is reset only after a real change, since a reset costs the views their selection.
    if (changed)
        Reset();
    return changed;
}

// Makes links mutual in three passes and returns how many changes it made. The order matters: for
// event 10 naming missing row 99 while restore 11 names 10, the first pass links 10 to 11, and the
// second then finds 11 in order. Run the other way round, the second pass would have cut 11 loose.
int TEventDescriptionsPart::RepairPairs(TPendingRows<TEventDescription>& rows) {
    const auto log = [](const QString& text) {
        ProgramLog(QStringLiteral("[Event descriptions] ") + text);
    };
    const auto id = [](const TEventDescription& row) {
        return row.Id > 0 ? QString::number(row.Id) : QStringLiteral("(new)");
    };
    const auto change = [&rows](const TEventDescription& row, qint64 relation, bool restore) {
        TEventDescription changed = row;
        changed.RelationKey = relation;
        changed.IsRestoreEvent = restore;
        rows.Change(row.Key, changed);
    };
    int changed = 0;
    log(QStringLiteral("Trying to fix broken event descriptions."));
    // An event whose partner is gone: the restore row that names it, else none.
    log(QStringLiteral("Checking for event descriptions with lose pointer to restore description."));
    // Rows are copied out before any are altered, because change writes into the list being
    // searched.
    QList<TEventDescription> found;
    for (const TEventDescription& row : rows.Rows())
        if (!row.IsRestoreEvent && row.RelationKey != 0 && !rows.Find(row.RelationKey))
            found << row;
    log(QStringLiteral("Found %1").arg(found.size()));
    for (const TEventDescription& row : std::as_const(found)) {
        qint64 restore = 0;
        for (const TEventDescription& other : rows.Rows())
            if (other.IsRestoreEvent && other.RelationKey == row.Key) {
                restore = other.Key;
                break;
            }
        change(row, restore, false);
        ++changed;
        log((restore ? QStringLiteral("Updated relation value for description ")
                     : QStringLiteral("Removed relation value for description ")) +
            id(row));
    }
    // A restore row whose event is gone or does not name it back.
    log(QStringLiteral("Checking for restore event descriptions with bad pointers."));
    found.clear();
    for (const TEventDescription& row : rows.Rows()) {
        if (!row.IsRestoreEvent)
            continue;
        // A restore row without a valid event cannot be reached from a grid line, as Reset leaves
        // restore rows out. Cleared of its link and its restore mark, it becomes an event with a
        // line of its own.
        const TEventDescription* partner = row.RelationKey ? rows.Find(row.RelationKey) : nullptr;
        if (!partner || partner->RelationKey != row.Key)
            found << row;
    }
    log(found.isEmpty()
            ? QStringLiteral("No descriptions found with bad pointers to main event descriptions.")
            : QStringLiteral("Found %1 descriptions.").arg(found.size()));
    for (const TEventDescription& row : std::as_const(found)) {
        change(row, 0, false);
        ++changed;
        log(QStringLiteral("Removed relation value for description ") + id(row));
    }
    // An event whose partner does not name it back.
    log(QStringLiteral("Checking for event descriptions with bad pointers."));
    found.clear();
    for (const TEventDescription& row : rows.Rows()) {
        if (row.IsRestoreEvent || row.RelationKey == 0)
            continue;
        const TEventDescription* partner = rows.Find(row.RelationKey);
        if (!partner || partner->RelationKey != row.Key)
            found << row;
    }
    log(found.isEmpty()
            ? QStringLiteral("No descriptions found with bad pointers to restore event descriptions.")
            : QStringLiteral("Found %1 descriptions.").arg(found.size()));
    for (const TEventDescription& row : std::as_const(found)) {
        change(row, 0, false);
        ++changed;
        log(QStringLiteral("Removed relation value for description ") + id(row));
    }
    return changed;
}

// Takes a copy of the rows, so later changes here do not reach the caller's list. The object id
// and the loaded state are not touched.
void TEventDescriptionsPart::SetPending(const TPendingRows<TEventDescription>& rows) {
    FRows = rows;
    Reset();
}

void TEventDescriptionsPart::HeaderClick(int column) {
    if (column < 0 || column >= ColumnCount)
        return;
    if (column == EventCodeColumn) {
        // The code column starts ascending and turns at each further click.
        FSortDescending = FSortColumn == EventCodeColumn && !FSortDescending;
    } else {
        // Other columns start descending and then alternate. For check columns this puts "Yes"
        // above "No" at the first click.
        FSortDescending = !(FSortColumn == column && FSortDescending);
    }
    FSortColumn = column;
    Reset();
}

// Does nothing without a stored object to own the rows. The map of new ids starts empty and is
// left filled for Written, which must come after a successful write.
void TEventDescriptionsPart::Write(sql::Connection& db, qint64 objectId) {
    if (objectId <= 0)
        return;
    FWrittenIds.clear();
    WritePendingDescriptions(db, FRows, {objectId, -1}, FWrittenIds);
}

// Sends deletions, insertions and updates in that order, then completes the links between new
// rows. With new rows -1 and -2 naming each other, -1 is inserted without a partner and gets id
// 501; -2 is inserted with relation 501 and gets 502; the last loop sets relation 502 on row 501.
// The caller decides about a transaction, as none is opened here.
void WritePendingDescriptions(sql::Connection& db, TPendingRows<TEventDescription>& rows,
                              const TEventDescriptionOwner& owner, QHash<qint64, qint64>& ids) {
    const auto changes = rows.Changes();
    for (qint64 id : changes.Deleted)
        DeleteEventDescription(db, id);
    const auto owned = [&owner](TEventDescription row) {
        row.ObjectNr = owner.ObjectId;
        row.ExampleId = owner.ExampleId;
        return row;
    };
    // A partner's id: a stored row's key is its id, a new row's id is known once inserted.
    const auto relationId = [&ids](qint64 key) -> qint64 {
        // A relation of -1 in the database call means no partner, or a new partner whose id is not
        // known yet.
        if (key > 0)
            return key;
        return key < 0 ? ids.value(key, -1) : -1;
    };
    for (const TEventDescription& row : changes.Inserted) {
        const qint64 id = InsertEventDescription(db, owned(row), relationId(row.RelationKey));
        ids.insert(row.Key, id);
        rows.Inserted(row.Key, id);
    }
    // Updates follow the insertions so that a stored row can name a partner that has just received
    // its id. Its forwards are written even when the list is empty, unlike those of a new row.
    for (const TEventDescription& row : changes.Updated) {
        UpdateEventDescription(db, owned(row), relationId(row.RelationKey));
        WriteTcpForwards(db, row.Id, row.TcpHosts);
    }
    for (const TEventDescription& row : changes.Inserted) {
        const qint64 id = ids.value(row.Key);
        // Only links to new partners need this second statement; a stored partner's id was already
        // right at insertion.
        if (row.RelationKey < 0)
            db.exec(QStringLiteral("UPDATE eventsdescription SET relationID = :relation WHERE Id "
                                   "= :id"),
                    {{QStringLiteral("relation"), relationId(row.RelationKey)},
                     {QStringLiteral("id"), id}},
                    {}, QStringLiteral("MSEventsQuery"));
        if (!row.TcpHosts.isEmpty())
            WriteTcpForwards(db, id, row.TcpHosts);
    }
}

void TEventDescriptionsPart::Discard() {
    FRows.Discard();
    FWrittenIds.clear();
    Reset();
}

// Changes temporary partner keys into database ids before the rows are marked as written, while
// FWrittenIds still holds the map. A link to -2 becomes 502 if that row received id 502; a key
// absent from the map becomes 0, no partner.
void TEventDescriptionsPart::Written() {
    // The rows that pointed at a new partner point at its id now.
    QList<TEventDescription> relinked;
    for (const TEventDescription& row : Rows())
        if (row.RelationKey < 0) {
            TEventDescription changed = row;
            changed.RelationKey = FWrittenIds.value(row.RelationKey, 0);
            relinked << changed;
        }
    for (const TEventDescription& row : std::as_const(relinked))
        FRows.Change(row.Key, row);
    FRows.Written();
    FWrittenIds.clear();
    Reset();
}

// Rebuilds the grid lines between beginResetModel and endResetModel, so views do not read a
// half-built list. The pointers in mains serve only for the sorting; FLines keeps keys, which stay
// usable when rows are moved or replaced.
void TEventDescriptionsPart::Reset() {
    beginResetModel();
    FLines.clear();
    QList<const TEventDescription*> mains;
    for (const TEventDescription& row : Rows())
        if (!row.IsRestoreEvent)
            mains << &row;
    const bool desc = FSortDescending;
    if (FSortColumn == EventCodeColumn) {
        // Codes are compared by classifier, then value, then zone, each deciding only when the
        // earlier parts are equal. The descending case tests c > 0 rather than negating the
        // ascending result, because stable_sort needs equal rows to compare false both ways.
        std::stable_sort(mains.begin(), mains.end(), [desc](const auto* a, const auto* b) {
            int c = CompareText(a->Clasificator, b->Clasificator);
            if (c == 0)
                c = CompareText(SortCodePart(a->Value), SortCodePart(b->Value));
            if (c == 0)
                c = CompareText(SortCodePart(a->ZoneNr), SortCodePart(b->ZoneNr));
            return desc ? c > 0 : c < 0;
        });
    } else {
        const int column = FSortColumn;
        // Other columns are sorted by the text of their cells, the restore row's cells included.
        // An event without a restore row gives empty text there and comes first in ascending
        // order.
        std::stable_sort(mains.begin(), mains.end(), [&](const auto* a, const auto* b) {
            const int c = CompareText(Cell(*a, RestoreOf(a->Key), column).toString(),
                                      Cell(*b, RestoreOf(b->Key), column).toString());
            return desc ? c > 0 : c < 0;
        });
    }
    for (const TEventDescription* row : std::as_const(mains))
        FLines << row->Key;
    endResetModel();
}

// SendViaTCPColumn and RSendViaTCPColumn are not among these, so they show the words Yes and No
// instead of a box.
bool TEventDescriptionsPart::IsCheckColumn(int column) {
    switch (column) {
    case WindowColumn:
    case SoundColumn:
    case SendSMSColumn:
    case SendMailColumn:
    case RWindowColumn:
    case RSoundColumn:
    case RSendSMSColumn:
    case RSendMailColumn:
        return true;
    default:
        return false;
    }
}

// One switch serves both halves of a line: columns from REventCodeColumn on read the restore row,
// the earlier ones the event. The null value for a missing restore is relied on by data, which
// then draws no check box.
QVariant TEventDescriptionsPart::Cell(const TEventDescription& row,
                                      const TEventDescription* restore, int column) const {
    if (column >= REventCodeColumn && !restore)
        return QVariant();
    const TEventDescription& r = column >= REventCodeColumn ? *restore : row;
    switch (column) {
    case EventCodeColumn:
    case REventCodeColumn:
        return UnderscoresToQuestionMarks(r.EventCode());
    case NameColumn:
    case RNameColumn:
        return r.Name;
    case ReactionColumn:
    case RReactionColumn:
        return FNames.Reaction(r.Reaction);
    case WindowColumn:
    case RWindowColumn:
        return YesNo(r.Window);
    case SoundColumn:
    case RSoundColumn:
        return YesNo(r.Sound);
    case SendSMSColumn:
    case RSendSMSColumn:
        return YesNo(r.SendSMS);
    case SmsNameColumn:
    case RSmsNameColumn:
        return FNames.Message(r.SMSid);
    case SendViaTCPColumn:
    case RSendViaTCPColumn:
        return YesNo(!r.TcpHosts.isEmpty());
    case SendMailColumn:
    case RSendMailColumn:
        return YesNo(r.SendMail);
    case MailNameColumn:
    case RMailNameColumn:
        return FNames.Message(r.EMailId);
    case SeekRestoreColumn:
        // How long the restore is waited for, when it is.
        return r.SeekRestore && r.ExpireAfter.isValid()
                   ? r.ExpireAfter.toDateTime().toString(QStringLiteral("HH:mm:ss"))
                   : QString();
    default:
        return QVariant();
    }
}

int TEventDescriptionsPart::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FLines.size());
}

int TEventDescriptionsPart::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TEventDescriptionsPart::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FLines.size())
        return {};
    const TEventDescription* row = FRows.Find(FLines.at(index.row()));
    if (!row)
        return {};
    // The restore row is looked up for each cell, so a change in the pair shows without a stored
    // link that could go stale.
    const QVariant cell = Cell(*row, RestoreOf(row->Key), index.column());
    if (IsCheckColumn(index.column())) {
        // A check box where there is a value; an empty cell where there is no restore row.
        if (role != Qt::CheckStateRole || cell.isNull())
            return {};
        return cell.toString() == QLatin1String("Yes") ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == NameColumn))
        return cell;
    return {};
}

QVariant TEventDescriptionsPart::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section >= 0 && section < ColumnCount ? Tr(QLatin1String(Captions[section]))
                                                 : QVariant();
}

// Gives 0 for a line outside the list, so callers can pass a line without checking it first.
qint64 TEventDescriptionsPart::KeyAt(int line) const {
    return line >= 0 && line < FLines.size() ? FLines.at(line) : 0;
}

// Tells whether forwarding the row to the target would close a circle, counting changes not yet
// saved. They are written inside a transaction, the check reads the database as if they were
// stored, and the transaction is rolled back whatever the answer.
bool PendingForwardCycle(sql::Connection& db, qint64 objectId,
                         const TPendingRows<TEventDescription>& rows, const TEventDescription& row,
                         qint64 target) {
    // A row not yet saved has no id another object could forward to.
    if (objectId <= 0)
        return ForwardedEventCycle(db, target, row);
    // Begun outside the try block: if this statement fails, there is no transaction to roll back.
    db.exec(QStringLiteral("BEGIN TRANSACTION"), {}, {}, QStringLiteral("MSEventsQuery"));
    bool cycle = true;
    try {
        // The write runs on a copy, so ids handed out inside the transaction never enter the
        // caller's rows; after the rollback they would name nothing.
        TEventDescriptionsPart pending;
        pending.SetPending(rows);
        if (pending.HasChanges())
            pending.Write(db, objectId);
        cycle = ForwardedEventCycle(db, target, row);
    } catch (...) {
        // An error must not leave the transaction open on a connection used by others, so it is
        // rolled back before the error goes on to the caller.
        db.exec(QStringLiteral("ROLLBACK TRANSACTION"), {}, {}, QStringLiteral("MSEventsQuery"));
        throw;
    }
    db.exec(QStringLiteral("ROLLBACK TRANSACTION"), {}, {}, QStringLiteral("MSEventsQuery"));
    return cycle;
}
