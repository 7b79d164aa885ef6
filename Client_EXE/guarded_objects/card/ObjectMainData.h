#pragma once

#include "ObjectColors.h"
#include "ObjectEditSession.h"
#include "ObjectStates.h"

#include "sql/Connection.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

// The rules of the object card's main data: how the number parts are shown and typed, which
// state the three state boxes show, and the object types kept with the card's edit.

// ---- the object number ----
// Receiver and line: "_" (any digit) is shown as "?"; NULL shows empty.
QString NumberPartGetText(const QVariant& stored);
// A typed receiver or line: "?" is stored as "_". A NULL column takes nothing (the stored
// value comes back unchanged).
QVariant NumberPartSetText(const QVariant& stored, const QString& typed);
// The object id: upper-case hexadecimal without leading zeros; NULL shows empty.
QString ObjectIdGetText(const QVariant& stored);
// The object id's limit wherever it is typed (the card and the new-object dialog): at most
// six hexadecimal digits.
inline constexpr int ObjectIdDigits = 6;
inline constexpr qint64 MaxObjectId = 0xFFFFFF;
// A typed object id within the limit (nothing typed yet counts as within).
bool ObjectIdFits(const QString& typed);
// What the operator is told when a typed object id is beyond the limit.
QString ObjectIdLimitMessage();
// A typed object id is read as hexadecimal; text that is not, a value beyond the limit, and a
// NULL column leave the stored value.
QVariant ObjectIdSetText(const QVariant& stored, const QString& typed);
// The editors' masks (regular expressions; the blanks between the alternatives are not part
// of them).
extern const char* const ReceiverNrMask;
extern const char* const LineNrMask;
extern const char* const ObjectIdMask;
extern const char* const FreeEventsMask;
// A mask as the editors check it.
QString MaskPattern(const char* mask);

// ---- the state boxes ----
// The station's names and colours of the three object states ("ObjectColors",
// "ObjectStatusColors", "ObjectStateColors" and their "...Names" rows, val1 to val3).
struct TObjectStateTexts {
    TObjectColors Colors;
    TObjectStateNames Names;
    void Load(sql::Connection& db) {
        Colors.Load(db);
        Names.Load(db);
    }
};

// ---- the object types ----
// The types ticked for the card's row: read with the row, kept while the operator ticks, and
// written by Apply by deleting the row's types and inserting the ticked ones.
class TObjectTypesPart : public IObjectEditPart {
public:
    // MSObjectTypesQuery for the row (a new row has none).
    void Load(sql::Connection& db, qint64 objectId);
    QList<qint64> Checked() const { return FChecked; }
    void SetChecked(const QList<qint64>& typeIds);

    bool HasChanges() const override { return FChanged; }
    void Write(sql::Connection& db, qint64 objectId) override;
    void Discard() override;
    void Written() override;

private:
    QList<qint64> FStored;
    QList<qint64> FChecked;
    bool FChanged = false;
};
