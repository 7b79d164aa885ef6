#pragma once
// The event descriptions of the object card's row. The operator's additions, changes and
// deletions wait here until Apply writes them with the row; pairs stay pairs meanwhile (a new
// row points at its partner by key) and get each other's ids when Apply writes them. The grid
// lists the main rows, each with its restore row beside it.

#include "EventDescriptionFrm.h"
#include "EventDescriptionsCopy.h"
#include "EventDescriptions.h"
#include "ObjectEditSession.h"
#include "PendingRows.h"

#include <QAbstractTableModel>
#include <QHash>

class TEventDescriptionsPart : public QAbstractTableModel, public IObjectEditPart {
    Q_OBJECT
public:
    enum TColumn {
        EventCodeColumn,
        NameColumn,
        ReactionColumn,
        WindowColumn,
        SoundColumn,
        SendSMSColumn,
        SmsNameColumn,
        SendViaTCPColumn,
        SendMailColumn,
        MailNameColumn,
        REventCodeColumn,
        RNameColumn,
        RReactionColumn,
        RWindowColumn,
        RSoundColumn,
        RSendSMSColumn,
        RSmsNameColumn,
        RSendViaTCPColumn,
        SeekRestoreColumn,
        RSendMailColumn,
        RMailNameColumn,
        ColumnCount
    };

    explicit TEventDescriptionsPart(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The row's descriptions (none for a row not yet written: objectId <= 0) and the names the
    // list shows; pending changes dropped.
    void Load(sql::Connection& db, qint64 objectId);
    void Forget();
    bool Loaded() const { return FLoaded; }
    qint64 ObjectId() const { return FObjectId; }

    // Every row as it stands, main and restore rows.
    const QList<TEventDescription>& Rows() const { return FRows.Rows(); }
    const TEventDescription* Find(qint64 key) const { return FRows.Find(key); }
    // The restore row listed beside a main row (nullptr: none).
    const TEventDescription* RestoreOf(qint64 key) const;
    // The stored row's id of a key (0 for a row not yet written).
    qint64 StoredId(qint64 key) const;

    // The operator's changes; each waits for Apply.
    qint64 Add(const TEventDescription& row);
    void Change(qint64 key, const TEventDescription& row);
    // Removes the main rows with their partners.
    void RemoveWithPartners(const QList<qint64>& keys);
    // The same on rows held elsewhere (a template's rows); returns the stored ids that went.
    static QList<qint64> RemoveWithPartners(TPendingRows<TEventDescription>& rows,
                                            const QList<qint64>& keys);
    void RemoveAll();
    // The editor's pair taken into the rows (new rows added, the pair pointing at each other, an
    // old partner deleted or set free); returns the main row's key.
    qint64 Save(const TEventDescriptionSave& save);
    static qint64 ApplySave(TPendingRows<TEventDescription>& rows,
                            const TEventDescriptionSave& save);
    // A copy from another object or template taken into the rows.
    void ApplyCopy(const TDescriptionCopy& copy);
    static void ApplyCopy(TPendingRows<TEventDescription>& rows, const TDescriptionCopy& copy);
    // The rows with this code as they stand, on rows held elsewhere.
    static QList<TEventDescription> RowsWithCode(const QList<TEventDescription>& rows,
                                                 const QString& c, const QString& v,
                                                 const QString& z, const QList<qint64>& except);
    // Broken pairs mended before the editor opens: a row whose partner is gone takes the
    // restore row that names it, or stands alone; a restore row whose event is gone or does not
    // name it back stands alone as an ordinary description. The mends wait with the other
    // changes; returns how many rows changed (each step is written to the program log).
    int RepairPairs();
    static int RepairPairs(TPendingRows<TEventDescription>& rows);
    // The rows with this code as they stand (the database compares codes without case).
    QList<TEventDescription> RowsWithCode(const QString& c, const QString& v, const QString& z,
                                          const QList<qint64>& except) const;
    // The pending rows as a value: a dialog whose Cancel undoes its work keeps a copy.
    const TPendingRows<TEventDescription>& Pending() const { return FRows; }
    void SetPending(const TPendingRows<TEventDescription>& rows);

    // ---- the list's order: the code (classifier, value and zone) unless a header was clicked
    // The header click on `column`: the code column turns between ascending and descending;
    // another column sorts descending first, then ascending.
    void HeaderClick(int column);
    int SortColumn() const { return FSortColumn; }
    bool SortDescending() const { return FSortDescending; }

    // IObjectEditPart
    bool HasChanges() const override { return FRows.HasChanges(); }
    // Deletes, inserts and updates the rows, then gives every pair its partners' ids and writes
    // the TCP forwards of the rows written.
    void Write(sql::Connection& db, qint64 objectId) override;
    void Discard() override;
    void Written() override;
    std::optional<TObjectPartMark> Mark() const override { return TObjectPartMark::EventsDesc; }

    // The grid's model: one line per main row.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    qint64 KeyAt(int line) const;
    int LineOf(qint64 key) const { return int(FLines.indexOf(key)); }

private:
    void Reset();
    // The text a column is sorted by (and shown as, for the text columns).
    QVariant Cell(const TEventDescription& row, const TEventDescription* restore,
                  int column) const;
    static bool IsCheckColumn(int column);

    TPendingRows<TEventDescription> FRows;
    TDescriptionNames FNames;
    QList<qint64> FLines; // the main rows' keys in the list's order
    QHash<qint64, qint64> FWrittenIds; // key -> id of the rows the last write inserted
    qint64 FObjectId = 0;
    bool FLoaded = false;
    int FSortColumn = EventCodeColumn;
    bool FSortDescending = false;
};

// Writes what changed in `rows` for their owner: deletes, inserts and updates, then every new
// pair gets its partner's id and the rows written get their TCP forwards. `ids` receives the id
// each new row got, by key (the rows keep them aside until Written()).
void WritePendingDescriptions(sql::Connection& db, TPendingRows<TEventDescription>& rows,
                              const TEventDescriptionOwner& owner, QHash<qint64, qint64>& ids);

// The code of `row`, forwarded to the object `target`, would come back around a circle of
// objects, the object's descriptions taken as `rows` stand: they are written in a transaction
// of their own, the station is asked, and the transaction is rolled back.
bool PendingForwardCycle(sql::Connection& db, qint64 objectId,
                         const TPendingRows<TEventDescription>& rows, const TEventDescription& row,
                         qint64 target);
