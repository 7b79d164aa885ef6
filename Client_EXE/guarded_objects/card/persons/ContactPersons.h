#pragma once
// The object's contact persons as the card edits them: read with the row, added, changed,
// deleted and moved while the operator works, and written by Apply with the card's row.

#include "ObjectEditSession.h"
#include "PendingRows.h"

#include "sql/Connection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The columns of `corresppersons` a person's dialog edits, with their text limits (0: not a
// text).
struct TPersonColumn {
    const char* Name;
    int Length;
};
extern const TPersonColumn PersonColumns[16];

// The person's number: shown and typed in hexadecimal, 1 to 1000; NULL shows nothing.
inline constexpr int MaxPersonId = 1000;
QString PersonIdGetText(const QVariant& stored);
// A typed text read as hexadecimal; empty stores NULL. Text that is not a number in the range
// leaves `stored`.
QVariant PersonIdSetText(const QVariant& stored, const QString& typed);

// One person: the edited columns, and where it stands in the list.
struct TContactPerson {
    qint64 Id = 0;  // the row's id; 0 until Apply writes a new person
    qint64 Key = 0; // the person within the edit: the id, or a negative number for a new one
    int Position = 0;
    QVariantMap Values; // column name -> value, as PersonColumns
    QVariant Value(const char* column) const { return Values.value(QLatin1String(column)); }
    // Nothing written differs: the position and every edited column, values of different types
    // that mean the same stored value taken as equal.
    bool operator==(const TContactPerson& other) const;
};

// A new person's values: the three "Yes"/"No" columns "No", everything else empty.
QVariantMap NewPersonValues();

class TContactPersonsPart : public IObjectEditPart {
public:
    // The object row's persons in their order, and the categories offered (objectId <= 0: a new
    // row, no persons).
    void Load(sql::Connection& db, qint64 objectId);
    // Another row shown: nothing read for it yet.
    void Clear(qint64 objectId);
    qint64 ObjectId() const { return FObjectId; }
    const QList<TContactPerson>& Persons() const { return FPersons.Rows(); }
    int IndexOf(qint64 key) const { return FPersons.IndexOf(key); }
    // Id and name of each person category.
    const QList<QPair<qint64, QString>>& Categories() const { return FCategories; }
    QString CategoryName(const QVariant& id) const;

    // The changes, kept until Apply or Cancel. Add returns the new person's key.
    qint64 Add(const QVariantMap& values);
    void Change(qint64 key, const QVariantMap& values);
    // The others close up: positions stay 1, 2, 3 ...
    void Delete(qint64 key);
    // Swaps positions with the neighbour above (up) or below; the first up and the last down
    // change nothing. True when something moved.
    bool Move(qint64 key, bool up);

    bool HasChanges() const override { return FPersons.HasChanges(); }
    void Write(sql::Connection& db, qint64 objectId) override;
    void Discard() override;
    void Written() override;

private:
    void Renumber();

    qint64 FObjectId = -1;
    TPendingRows<TContactPerson> FPersons;
    QList<QPair<qint64, QString>> FCategories;
};
