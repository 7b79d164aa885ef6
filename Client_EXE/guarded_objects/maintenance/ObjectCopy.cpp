/*
 * Builds the tree of card fields that can be copied and carries out the chosen copy from one
 * object to another. The tree comes from walking the card's widgets, and each field gets a check
 * box only if its column passes the copy rules. The copy runs inside one transaction: first the
 * chosen columns of the object's row, then each checked related table in list order. Event
 * descriptions and contact persons need a second pass after their rows are inserted, because their
 * links and positions still reflect the source object.
 */
#include "ObjectCopy.h"

#include "ObjectRow.h"
#include "ObjectTransaction.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <map>

namespace {

void Exec(sql::Connection& db, const QString& text, const sql::Params& params = {}) {
    db.exec(text, params, {}, QStringLiteral("MSObjectsQuery"));
}

// Column names are joined into the SQL text and cannot be parameters, so only letters, digits and
// underscores pass, with no leading digit: "testtype" passes, "od.id" does not.
bool IsColumnName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

enum class TControlKind { PageControl, Container, Skipped, Control };

// How the walk treats a control: page controls and their pages become nodes, panels, group
// boxes and scroll boxes only hold controls, labels, buttons, grids and hyperlink frames are
// passed over, and any other control is a field when it is bound to one.
TControlKind KindOf(QWidget* w) {
    if (qobject_cast<QTabWidget*>(w))
        return TControlKind::PageControl;
    if (w->inherits("ThyperLinkFram") || w->inherits("THyperLinkFram") ||
        qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) ||
        qobject_cast<QToolButton*>(w) || qobject_cast<QAbstractItemView*>(w))
        return TControlKind::Skipped;
    if (qobject_cast<QScrollArea*>(w) || qobject_cast<QGroupBox*>(w) ||
        qobject_cast<QSplitter*>(w) || qobject_cast<QStackedWidget*>(w))
        return TControlKind::Container;
    // The exact class name is compared because every control derives from QWidget. A cast would
    // turn each edit box into a container and its field would be lost.
    const QByteArray cls = w->metaObject()->className();
    if (cls == "QWidget" || cls == "QFrame")
        return TControlKind::Container;
    return TControlKind::Control;
}

void Walk(QWidget* parent, TObjectCopyItem* node);

void WalkPages(QTabWidget* pages, TObjectCopyItem* node) {
    for (int i = 0; i < pages->count(); ++i) {
        // Pages whose tab is hidden are not offered.
        if (!pages->isTabVisible(i))
            continue;
        QWidget* page = pages->widget(i);
        // Only the root has no parent, so Tab is set for the card's own pages and not for pages of
        // a page control nested inside one.
        Walk(page, node->Add(page->objectName(), QString(), node->Parent == nullptr));
    }
}

void Walk(QWidget* parent, TObjectCopyItem* node) {
    // The content is reached through widget(), because a scroll area's direct children also
    // include its viewport and scroll bars.
    if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
        if (scroll->widget())
            Walk(scroll->widget(), node);
        return;
    }
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isHidden tells whether the control itself was hidden. isVisible would also be false for
        // controls on a page that is not in front, and their fields would drop out of the tree.
        if (!child || child->isWindow() || child->isHidden())
            continue;
        switch (KindOf(child)) {
        case TControlKind::PageControl:
            WalkPages(static_cast<QTabWidget*>(child), node->Add(child->objectName(), QString()));
            break;
        case TControlKind::Container:
            Walk(child, node);
            break;
        case TControlKind::Skipped:
            break;
        case TControlKind::Control: {
            // A control without an origin is not bound to a column and gets no node.
            const QString origin = child->property("fieldOrigin").toString();
            if (!origin.isEmpty())
                node->Add(child->objectName(), origin);
            break;
        }
        }
    }
}

bool HasTables(const QString& tab, const QList<TRefTable>& tables) {
    for (const TRefTable& t : tables)
        if (t.TabName == tab)
            return true;
    return false;
}

QString Code(const QVariant& c, const QVariant& v, const QVariant& z) {
    // Codes compare as the station's texts do: without regard to case or trailing blanks.
    const auto part = [](const QVariant& x) {
        QString s = x.toString();
        while (s.endsWith(u' '))
            s.chop(1);
        return s.toUpper();
    };
    // The separator keeps the parts apart: without it "1" and "23" would equal "12" and "3". A
    // null part counts as empty text.
    return part(c) + u'\x1f' + part(v) + u'\x1f' + part(z);
}

} // namespace

// The clause starts with AND because it is appended to SourceCondition and the source id. It
// reaches the server inside a quoted argument, so its text must hold no single quote. The
// unaliased table name refers to the source row and t to the target's row, so for target 7 a zone
// whose number object 7 already has is left out.
QString TRefTable::ExtraCondition(qint64 target) const {
    const QString t = QString::number(target);
    if (Table == QLatin1String("eventsdescription"))
        return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM eventsdescription t WHERE t.objectnr "
                              "= %1 AND t.clasificator = eventsdescription.clasificator AND "
                              "t.value = eventsdescription.value AND t.zonenr = "
                              "eventsdescription.zonenr)")
            .arg(t);
    if (Table == QLatin1String("objectHyperLinks"))
        return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM objectHyperLinks t WHERE t.objectID "
                              "= %1 AND t.linkAddress = objectHyperLinks.linkAddress)")
            .arg(t);
    if (Table == QLatin1String("driverReactionTimes"))
        return QStringLiteral(
                   " AND NOT EXISTS (SELECT 1 FROM driverReactionTimes t WHERE t.objectDbId = %1 "
                   "AND t.reactionTime = driverReactionTimes.reactionTime AND t.rangeStart = "
                   "driverReactionTimes.rangeStart AND t.rangeEnd = driverReactionTimes.rangeEnd "
                   "AND t.rangeName = driverReactionTimes.rangeName)")
            .arg(t);
    if (Table == QLatin1String("object_zones"))
        return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM nedu.dbo.object_zones t WHERE "
                              "t.object_db_id = %1 AND t.number = object_zones.number)")
            .arg(t);
    return QString();
}

// The order is both the copy order and the meaning of Index, by which the copy finds a table
// again. The sheduler table stands here twice, and only the type in the condition separates its
// two kinds of rows. Each condition ends so that an object id can be appended directly: "type = 2
// AND refId = " and 7.
QList<TRefTable> ObjectCopyRefTables() {
    struct Row {
        const char *Tab, *Caption, *Table, *Key, *Condition;
    };
    static const Row rows[] = {
        {"CorrespPersonsSht", "allpersons", "corresppersons", "objectid", "objectid = "},
        {"EventsSht", "allevents", "eventsdescription", "objectnr", "objectnr = "},
        {"SchemesSht", "allimages", "objectimages", "objectid", "objectid = "},
        {"MainDataSht", "objecttypes", "objecttypes", "objectid", "objectid = "},
        {"DisabledEventsSht", "disabledevents", "sheduler", "refId", "type = 2 AND refId = "},
        {"EventsSht", "objectstatusschedule", "sheduler", "refId", "type = 3 AND refId = "},
        {"MainDataSht", "objectLinks", "objectHyperLinks", "objectID", "objectID ="},
        {"driverReactionTimeSht", "allRanges", "driverReactionTimes", "objectDbId",
         "objectDbId = "},
        {"zoneListSht", "allZones", "object_zones", "object_db_id", "object_db_id = "},
    };
    QList<TRefTable> tables;
    int index = 0;
    for (const Row& r : rows) {
        TRefTable t;
        t.Index = index++;
        t.TabName = QLatin1String(r.Tab);
        t.CaptionKey = QLatin1String(r.Caption);
        t.Table = QLatin1String(r.Table);
        t.KeyColumn = QLatin1String(r.Key);
        t.SourceCondition = QLatin1String(r.Condition);
        tables << t;
    }
    return tables;
}

// The names are kept in lower case, so a column must be lowered before it is looked up.
const QSet<QString>& NeverCopiedColumns() {
    static const QSet<QString> columns = [] {
        QSet<QString> set;
        for (const char* c :
             {"objectid", "receivernr", "linenr", "mainsubgroup", "subgroup", "MainSubInfo",
              "MainSubTest", "MainSubPersons", "MainSubEvents", "MainSubSchemes",
              "MainSubOpenClose", "MainSubMoreNotes", "MainSubDisabled", "MainSubGenerated",
              "MainSubDriverReactionTimes", "MainSubZones"})
            set.insert(QString::fromLatin1(c).toLower());
        return set;
    }();
    return columns;
}

// The parent owns the new node, and the returned pointer is for use only. It stays valid while
// Children grows, since the vector moves the unique_ptr and not the node.
TObjectCopyItem* TObjectCopyItem::Add(const QString& name, const QString& origin, bool tab) {
    auto item = std::make_unique<TObjectCopyItem>();
    item->Name = name;
    item->Origin = origin;
    item->Tab = tab;
    item->Parent = this;
    Children.push_back(std::move(item));
    return Children.back().get();
}

// A field comes before the fields below it, so the result follows the order of the walk. The
// pointers belong to the tree and must not outlive it.
QList<TObjectCopyItem*> TObjectCopyItem::Fields() {
    QList<TObjectCopyItem*> fields;
    for (auto& child : Children) {
        if (!child->Origin.isEmpty())
            fields << child.get();
        fields << child->Fields();
    }
    return fields;
}

std::unique_ptr<TObjectCopyItem> BuildObjectCopyTree(QTabWidget* pages,
                                                     const QSet<QString>& origins,
                                                     const QList<TRefTable>& tables) {
    auto root = std::make_unique<TObjectCopyItem>();
    root->Name = pages->objectName();
    WalkPages(pages, root.get());
    for (auto& tab : root->Children)
        // The test type is set by radio buttons, so it is offered as a field of its own.
        if (tab->Name == QLatin1String("TestSht"))
            tab->Add(QStringLiteral("testtypeDmm"), QStringLiteral("dbo.objects.testtype"));
    for (TObjectCopyItem* field : root->Fields()) {
        const QString column = field->Column();
        // The origin is lowered before the lookup, so the caller must supply origins in lower
        // case. A field that fails one of the four tests stays in the tree with state -1.
        const bool copyable = origins.contains(field->Origin.toLower()) &&
                              !NeverCopiedColumns().contains(column.toLower()) &&
                              IsColumnName(column) && TObjectRow::IsWritable(column);
        field->State = copyable ? 0 : -1;
    }
    for (auto& tab : root->Children)
        if (tab->Name == QLatin1String("MoreNotesSht"))
            tab->Add(QStringLiteral("MoreNotesSht"), QStringLiteral("objects.NotesText"));
    // A page with nothing to copy is not offered.
    auto& tabs = root->Children;
    tabs.erase(std::remove_if(tabs.begin(), tabs.end(),
                              [&](const std::unique_ptr<TObjectCopyItem>& tab) {
                                  return tab->Fields().isEmpty() && !HasTables(tab->Name, tables);
                              }),
               tabs.end());
    return root;
}

// Fields with state -1 do not count. A page with two copyable fields, one field at -1 and one
// table has three items: three checked give 1, one checked gives 2, none gives 0. A page with
// nothing to check also gives 0.
int ObjectCopyTabState(TObjectCopyItem* tab, const QList<TRefTable>& tables) {
    int all = 0, checked = 0;
    for (TObjectCopyItem* field : tab->Fields())
        if (field->State >= 0) {
            ++all;
            checked += field->State == 1;
        }
    for (const TRefTable& t : tables)
        if (t.TabName == tab->Name) {
            ++all;
            checked += t.Checked;
        }
    if (all > 0 && checked == all)
        return 1;
    return checked == 0 ? 0 : 2;
}

// Links are repaired in memory in three steps, and only changed rows are written. Say source rows
// 10 and 11 link to each other and their copies 20 and 21 still carry links to 11 and 10. Row 20
// points to a row with the code of 11, which is also the code of 21, so 20 is linked to 21, and 21
// to 20 in the same way. Step three finds that they agree and keeps both.
void FixRestorePairs(sql::Connection& db, qint64 target) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT ed.Id, ed.relationID, ed.clasificator, ed.value, ed.zonenr, "
                       "p.objectnr pobject, p.clasificator pc, p.value pv, p.zonenr pz "
                       "FROM eventsdescription ed LEFT JOIN eventsdescription p ON p.Id = "
                       "ed.relationID WHERE ed.objectnr = :target ORDER BY ed.Id"),
        {{QStringLiteral("target"), target}}, {}, QStringLiteral("MSObjectsQuery"));
    struct Row {
        qint64 Relation;
        QString Code;
        bool PointsElsewhere; // at a row of another object
        QString PointedCode;
    };
    // The map is ordered by Id, so when several rows match in the searches below, the one with the
    // lowest Id is taken.
    std::map<qint64, Row> rows;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QVariant relation = rs.value(r, 1);
        // The left join gives null when the link leads to no row. Such a link does not count as
        // pointing elsewhere and is left to step two.
        const bool pointed = !rs.value(r, 5).isNull();
        rows[rs.value(r, 0).toLongLong()] = {relation.isNull() ? -1 : relation.toLongLong(),
                                             Code(rs.value(r, 2), rs.value(r, 3), rs.value(r, 4)),
                                             pointed && rs.value(r, 5).toLongLong() != target,
                                             Code(rs.value(r, 6), rs.value(r, 7), rs.value(r, 8))};
    }
    // The links as stored, kept for comparison, so that a row whose link ends up the same is not
    // updated.
    std::map<qint64, qint64> before;
    for (const auto& [id, row] : rows)
        before[id] = row.Relation;
    // 1. A link to another object's row goes to this object's row of the same code.
    std::map<qint64, qint64> next;
    for (const auto& [id, row] : rows) {
        next[id] = row.Relation;
        if (!row.PointsElsewhere)
            continue;
        for (const auto& [ownId, own] : rows)
            if (own.Code == row.PointedCode) {
                next[id] = ownId;
                break;
            }
    }
    for (auto& [id, row] : rows)
        row.Relation = next[id];
    // 2. A row linked to nothing of its own takes the row of its own that links to it.
    for (const auto& [id, row] : rows) {
        next[id] = row.Relation;
        if (rows.count(row.Relation))
            continue;
        // If row 20 has -1 and row 21 links to 20, row 20 takes 21 and the pair is closed.
        for (const auto& [otherId, other] : rows)
            if (other.Relation == id) {
                next[id] = otherId;
                break;
            }
    }
    for (auto& [id, row] : rows)
        row.Relation = next[id];
    // 3. A link to a row of its own that does not link back is dropped.
    std::map<qint64, bool> dropped;
    for (const auto& [id, row] : rows) {
        const auto pointed = rows.find(row.Relation);
        // With A to B, B to C and C to B, only A is dropped. A link that leads to none of the
        // target's rows is not dropped here. The decisions are made before the first write, so
        // dropping one row does not make its partner drop too.
        dropped[id] = pointed != rows.end() && pointed->second.Relation != id;
    }
    for (auto& [id, row] : rows) {
        if (dropped[id]) {
            Exec(db,
                 QStringLiteral("UPDATE eventsdescription SET relationID = -1, isRestoreEvent = 0 "
                                "WHERE Id = :id"),
                 {{QStringLiteral("id"), id}});
        } else if (row.Relation != before[id]) {
            Exec(db,
                 QStringLiteral("UPDATE eventsdescription SET relationID = :rel WHERE Id = :id"),
                 {{QStringLiteral("rel"), row.Relation}, {QStringLiteral("id"), id}});
        }
    }
}

// Persons with an id up to maxPersonIdBefore were there before the copy, and higher ids are the
// copied ones. Earlier persons at positions 1, 2 and 3 give an offset of 3, so copied persons at 1
// and 2 move to 4 and 5.
void FixPersonPositions(sql::Connection& db, qint64 target, qint64 maxPersonIdBefore) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT id, position FROM corresppersons WHERE objectid = :target ORDER BY "
                       "position, id"),
        {{QStringLiteral("target"), target}}, {}, QStringLiteral("MSObjectsQuery"));
    // The last of the earlier persons in their order gives where the copied ones start.
    bool earlier = false;
    qint64 offset = 0;
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.value(r, 0).toLongLong() <= maxPersonIdBefore) {
            earlier = true;
            offset = rs.value(r, 1).toLongLong();
        }
    // With no earlier persons the copied ones keep the positions they came with.
    if (!earlier)
        return;
    // Positions come from the result read at the start, so each copied person is shifted once.
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.value(r, 0).toLongLong() > maxPersonIdBefore)
            Exec(db,
                 QStringLiteral("UPDATE corresppersons SET position = :position WHERE id = :id"),
                 {{QStringLiteral("position"), rs.value(r, 1).toLongLong() + offset},
                  {QStringLiteral("id"), rs.value(r, 0)}});
}

namespace {
// An error thrown here leaves through the enclosing transaction, so the checks may stand between
// writes. The plan's column names are tested again because they go straight into the UPDATE text.
void CopyRows(sql::Connection& db, const TObjectCopyPlan& plan) {
    if (!plan.Columns.isEmpty()) {
        QStringList sets;
        for (const QString& column : plan.Columns) {
            if (!IsColumnName(column) || NeverCopiedColumns().contains(column.toLower()))
                throw sql::Error(QStringLiteral("The column \"%1\" is not copied.").arg(column));
            sets << QStringLiteral("od.") + column + QStringLiteral(" = os.") + column;
        }
        Exec(db,
             QStringLiteral("UPDATE od \r\nSET ") + sets.join(QStringLiteral(", ")) +
                 QStringLiteral("\r\nFROM objects od\r\nLEFT JOIN objects os ON os.id = "
                                ":source\r\nWHERE od.id = :target"),
             {{QStringLiteral("source"), plan.Source}, {QStringLiteral("target"), plan.Target}});
    }
    const QString target = QString::number(plan.Target);
    const QString source = QString::number(plan.Source);
    qint64 maxPersonIdBefore = 0;
    const QList<TRefTable> known = ObjectCopyRefTables();
    for (const TRefTable& table : plan.Tables) {
        if (!table.Checked)
            continue;
        // Table, key and condition come from the fixed list only.
        const TRefTable& fixed = known.at(table.Index);
        if (fixed.Table != table.Table)
            throw sql::Error(QStringLiteral("Unknown table \"%1\".").arg(table.Table));
        if (table.Replace)
            Exec(db, QStringLiteral("DELETE FROM ") + fixed.Table + QStringLiteral(" WHERE ") +
                         fixed.SourceCondition + target);
        // This must be read before the new rows are inserted, or copied persons could not be told
        // from earlier ones. When the target has no persons MAX is null, which becomes 0.
        if (fixed.Table == QLatin1String("corresppersons"))
            maxPersonIdBefore =
                db.queryFirst(QStringLiteral("SELECT MAX([id]) FROM nedu.dbo.[corresppersons] "
                                             "WHERE [objectid] = :target"),
                              {{QStringLiteral("target"), plan.Target}}, {},
                              QStringLiteral("MSObjectsQuery"))
                    .value(0, 0)
                    .toLongLong();
        if (!table.Skip)
            Exec(db, QStringLiteral("EXEC dbo.CopyRows '%1', '%2', %3, '%4'")
                         .arg(fixed.Table, fixed.KeyColumn, target,
                              fixed.SourceCondition + source + fixed.ExtraCondition(plan.Target)));
        // Comes after the insert, since the repair looks for each link's partner among the
        // target's own rows.
        if (fixed.Table == QLatin1String("eventsdescription"))
            FixRestorePairs(db, plan.Target);
        // After a replace there are no earlier persons to follow, and after a skip there are no
        // new ones to move.
        if (fixed.Table == QLatin1String("corresppersons") && !table.Replace && !table.Skip)
            FixPersonPositions(db, plan.Target, maxPersonIdBefore);
    }
}
} // namespace

// The check for the same object comes before the transaction is opened, so that refusal reaches
// the caller with nothing to roll back. Row and table changes share one transaction, because a
// failure in a later table must also undo the columns already written.
void RunObjectCopy(sql::Connection& db, const TObjectCopyPlan& plan, const QString& userId) {
    // Copying an object into itself would delete what it copies.
    if (plan.Source == plan.Target)
        throw EObjectCopySameObject();
    RunObjectTransaction(
        db, userId,
        {.Component = QStringLiteral("MSObjectsQuery"),
         .Name = QStringLiteral("[ObjectCopyFrm]"),
         .Snapshot = true,
         .RollbackFailed = QStringLiteral("[OBJECTS] The copy could not be rolled back: ")},
        [&] { CopyRows(db, plan); });
}
