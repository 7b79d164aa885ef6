#pragma once
// What the object copy writes: chosen columns of another object's row and chosen related
// tables, into the object on the card, in one transaction.

#include "sql/Connection.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTabWidget;
class QWidget;

// One related table the copy may take with the object.
struct TRefTable {
    int Index = 0;
    QString TabName;    // the card page it belongs to
    QString CaptionKey; // translation key of its caption
    QString Table;
    QString KeyColumn;
    QString SourceCondition; // the condition prefix, followed by an object id
    bool Checked = false;    // copy it
    bool Replace = false;    // delete the target's rows first
    bool Skip = false;       // do not copy (the operator closed the question)

    // The condition that keeps a source row out when the target already has its equal
    // (empty for the tables without one).
    QString ExtraCondition(qint64 target) const;
};
// The nine tables, in the order they are copied.
QList<TRefTable> ObjectCopyRefTables();

// Columns of `objects` the copy never writes: the number, the subgroup structure and the
// sharing flags.
const QSet<QString>& NeverCopiedColumns();

// One node of the field tree: the card's page control, its pages and their bound controls.
struct TObjectCopyItem {
    QString Name;   // the control's name
    QString Origin; // "dbo.objects." and the column; empty for a page
    int State = 0;  // -1 no check box, 0 unchecked, 1 checked, 2 partly (pages)
    bool Tab = false;
    TObjectCopyItem* Parent = nullptr;
    std::vector<std::unique_ptr<TObjectCopyItem>> Children;

    TObjectCopyItem* Add(const QString& name, const QString& origin, bool tab = false);
    // The column an origin names (its last dot-separated part).
    QString Column() const { return Origin.section(u'.', -1); }
    // Every field node below, in tree order.
    QList<TObjectCopyItem*> Fields();
};

// The tree of the card's visible controls bound to a field (the property "fieldOrigin"),
// under the tabs whose page is shown. A field whose origin the card does not hold, or that is
// never copied, gets no check box. Pages without a field and without a table are left out.
std::unique_ptr<TObjectCopyItem> BuildObjectCopyTree(QTabWidget* pages,
                                                     const QSet<QString>& origins,
                                                     const QList<TRefTable>& tables);
// A page's state from its fields and tables: 1 all checked, 0 none, 2 some.
int ObjectCopyTabState(TObjectCopyItem* tab, const QList<TRefTable>& tables);

// A copy, as the operator chose it.
struct TObjectCopyPlan {
    qint64 Source = 0;
    qint64 Target = 0;
    QStringList Columns;     // of `objects`, in tree order
    QList<TRefTable> Tables; // the checked ones with their answers, in table order
};

// Refused before anything is written: the source is the target itself.
class EObjectCopySameObject : public std::runtime_error {
public:
    EObjectCopySameObject() : std::runtime_error("the source object is the target") {}
};

// Runs the copy in one named snapshot transaction; on failure it is rolled back and the error
// passes on. The isolation level is set back however it ends.
void RunObjectCopy(sql::Connection& db, const TObjectCopyPlan& plan, const QString& userId);

// The copied descriptions' restore-pair links point at the target's own rows.
void FixRestorePairs(sql::Connection& db, qint64 target);
// The copied persons follow the target's earlier persons, in their own order.
void FixPersonPositions(sql::Connection& db, qint64 target, qint64 maxPersonIdBefore);
