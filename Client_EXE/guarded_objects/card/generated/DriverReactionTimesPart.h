#pragma once
// The drivers' reaction time ranges of the object card's row: named times of day with the
// reaction time expected within each, at most one of them the default range. The operator's
// additions, changes and deletions wait here until Apply writes them with the row.

#include "ObjectEditSession.h"
#include "PendingRowsModel.h"

#include "sql/Connection.h"

#include <QHash>
#include <QString>

// One range as the card holds it (Id 0: not written yet; Key names it within the edit).
struct TReactionRange {
    qint64 Id = 0;
    qint64 Key = 0;
    QString Name;
    QString Start = QStringLiteral("00:00:00"); // "hh:mm:ss" as typed
    QString End = QStringLiteral("00:00:00");
    int ReactionTime = 0;
    bool IsDefault = false;
    bool operator==(const TReactionRange&) const = default;
};

class TDriverReactionTimesPart : public TPendingRowsModel<TReactionRange>, public IObjectEditPart {
    Q_OBJECT
public:
    enum TColumn { NameColumn, StartColumn, EndColumn, ReactionColumn, DefaultColumn, ColumnCount };
    static constexpr int MaxReactionTime = 180;
    static constexpr int NameLength = 30;

    explicit TDriverReactionTimesPart(QObject* parent = nullptr);

    // The ranges of the row (none for a row not yet written: objectId <= 0), any pending change
    // dropped.
    void Load(sql::Connection& db, qint64 objectId);
    // Another row was shown: nothing is known until its ranges are read.
    void Forget();
    bool Loaded() const { return FLoaded; }
    qint64 ObjectId() const { return FObjectId; }

    const QList<TReactionRange>& Ranges() const { return FRows.Rows(); }
    const TReactionRange* Range(qint64 key) const { return FRows.Find(key); }
    // The key a range has now: a new range is known by its id once Apply wrote it.
    qint64 KeyNow(qint64 key) const { return FRenamed.value(key, key); }
    // The operator's changes; each waits for Apply. A new range runs from midnight to midnight
    // with reaction time 0 and is not the default; Add returns its key.
    qint64 Add();
    // The range takes the values (its default mark stays: SetDefault changes it).
    void Change(qint64 key, const TReactionRange& range);
    // A range never written is only dropped.
    void Remove(qint64 key);
    // Marks the range as the default one (any other range loses the mark) or clears its mark.
    void SetDefault(qint64 key, bool isDefault);

    // A time as the ranges store it: "hh:mm:ss", 00:00:00 to 23:59:59.
    static bool IsTime(const QString& text);
    // The first range Apply would refuse, and why (Invalid false: none).
    struct TRefusal {
        TObjectInvalid Invalid;
        qint64 Key = 0;
    };
    TRefusal FirstRefused() const;

    // IObjectEditPart
    bool HasChanges() const override { return FRows.HasChanges(); }
    // Deletes, updates and inserts the ranges. A range written as the default takes the mark
    // from every other range of the row, also one another operator marked meanwhile.
    void Write(sql::Connection& db, qint64 objectId) override;
    void Discard() override;
    void Written() override;
    TObjectInvalid Validate() const override { return FirstRefused().Invalid; }
    int RightsCode() const override;
    QString RefusedChange() const override { return QStringLiteral("RefusedDriverReactionTimes"); }

private:
    QVariant Cell(const TReactionRange& range, int column, int role) const override;
    // Shows the rows as they stand after a change made by `change`.
    template <class TChange>
    void Edit(TChange change);

    QHash<qint64, qint64> FNewIds;  // key -> id, from the write not yet committed
    QHash<qint64, qint64> FRenamed; // key -> id, of the last committed write
    qint64 FObjectId = 0;
    bool FLoaded = false;
};
