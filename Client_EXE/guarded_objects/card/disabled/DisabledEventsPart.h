#pragma once
// The disabled codes of the object card's row. The operator's additions, changes and deletions
// wait here until Apply writes them with the row; the grid shows them as they stand.

#include "DisabledEvents.h"
#include "ObjectEditSession.h"
#include "PendingRowsModel.h"

class TDisabledEventsPart : public TPendingRowsModel<TDisabledEvent>, public IObjectEditPart {
    Q_OBJECT
public:
    enum TColumn { EventCodeColumn, NoteColumn, TimeColumn, ColumnCount };

    explicit TDisabledEventsPart(QObject* parent = nullptr);

    // The row's codes (none for a row not yet written: objectId <= 0), pending changes dropped.
    void Load(sql::Connection& db, qint64 objectId);
    // A row was shown: nothing is known until its codes are read.
    void Forget();
    bool Loaded() const { return FLoaded; }
    qint64 ObjectId() const { return FObjectId; }

    const QList<TDisabledEvent>& Rows() const { return FRows.Rows(); }
    const TDisabledEvent* Find(qint64 key) const { return FRows.Find(key); }
    // Another row than `exceptKey` (0: none) holds the code, among the rows as they stand:
    // added, changed and deleted ones not yet applied count as the operator left them.
    bool CodeTaken(const QString& code, qint64 exceptKey) const;
    // The stored row's id of a key (0 for a row not yet written).
    qint64 StoredId(qint64 key) const;
    // The object holds the code in a stored row the card never read: one another operator
    // added since.
    bool CodeStoredElsewhere(sql::Connection& db, const QString& code) const;

    // The operator's changes; each waits for Apply.
    qint64 Add(const TDisabledEvent& row);
    void Change(qint64 key, const TDisabledEvent& row);
    void Remove(const QList<qint64>& keys);

    // IObjectEditPart
    bool HasChanges() const override { return FRows.HasChanges(); }
    // Deletes, updates and inserts the rows; then refuses (EObjectPartInvalid, "Duplicate")
    // when a code the edit wrote is held twice by the object, such as by a row another operator
    // added meanwhile.
    void Write(sql::Connection& db, qint64 objectId) override;
    void Discard() override;
    void Written() override;
    int RightsCode() const override;
    QString RefusedChange() const override { return QStringLiteral("RefusedDisabledEvents"); }
    std::optional<TObjectPartMark> Mark() const override { return TObjectPartMark::DisabledEvents; }

private:
    QVariant Cell(const TDisabledEvent& row, int column, int role) const override;
    void Reset();

    qint64 FObjectId = 0;
    bool FLoaded = false;
};
