#pragma once
// The zones of the object card's row: number and name of each detector zone, so that a zone
// number in an event can be named. The operator's additions, changes and deletions wait here
// until Apply writes them with the row, and the grid shows them as they stand.

#include "ObjectEditSession.h"
#include "PendingRowsModel.h"

#include "sql/Connection.h"

#include <QList>
#include <QString>

// One zone as the card holds it. Key names it within the card (a zone not yet written has no
// id); Id is 0 for a zone not yet written.
struct TObjectZone {
    qint64 Id = 0;
    qint64 Key = 0;
    QString Number; // three upper-case hexadecimal digits
    QString Name;
    bool operator==(const TObjectZone&) const = default;
};

class TObjectZonesPart : public TPendingRowsModel<TObjectZone>, public IObjectEditPart {
    Q_OBJECT
public:
    enum TColumn { NumberColumn, NameColumn, ColumnCount };

    explicit TObjectZonesPart(QObject* parent = nullptr);

    // The zones of the row (none for a row not yet written: objectId <= 0), any pending change
    // dropped.
    void Load(sql::Connection& db, qint64 objectId);
    // A row was shown: nothing is known until its zones are read.
    void Forget();
    bool Loaded() const { return FLoaded; }
    qint64 ObjectId() const { return FObjectId; }

    // The zones as they stand with the pending changes, by number.
    const QList<TObjectZone>& Zones() const { return FRows.Rows(); }
    const TObjectZone* Zone(qint64 key) const { return FRows.Find(key); }
    // Another zone than the one with `exceptKey` (0: a new one) has the number / the name.
    // Compared as the database compares them: without regard to case.
    bool NumberTaken(const QString& number, qint64 exceptKey) const;
    bool NameTaken(const QString& name, qint64 exceptKey) const;

    // The operator's changes; each waits for Apply. Add returns the new zone's key.
    qint64 Add(const QString& number, const QString& name);
    void Change(qint64 key, const QString& number, const QString& name);
    void Remove(qint64 key);

    // IObjectEditPart
    bool HasChanges() const override { return FRows.HasChanges(); }
    // Deletes, updates and inserts the zones; then refuses (EObjectPartInvalid) when a number or
    // a name the edit wrote is held by another zone of the row, such as one another operator
    // added meanwhile.
    void Write(sql::Connection& db, qint64 objectId) override;
    void Discard() override;
    void Written() override;

private:
    QVariant Cell(const TObjectZone& zone, int column, int role) const override;
    // Runs `change` on the zones and shows them by number.
    template <class TChange>
    void Show(TChange change);

    qint64 FObjectId = 0;
    bool FLoaded = false;
    // The connection and the row id of the last write, for reading the zones again after the
    // commit (a new row has its id only then).
    sql::Connection* FWrittenDb = nullptr;
    qint64 FWrittenId = 0;
};
