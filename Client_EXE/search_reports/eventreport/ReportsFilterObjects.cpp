// The event report window's objects: the objects grid and its number filter, the subgroups
// of the selected objects loaded a little later by a timer, and the single-object rules.
#include "ReportsFilterFrm.h"
#include "ui_ReportsFilterFrm.h"

#include "PrepareReportData.h"
#include "Session.h"

#include <QRegularExpression>
#include <QStandardItemModel>

namespace {

// A LIKE pattern of typed text over a value held in memory: "%" any text, "_" one character,
// letters in any case.
bool LikeMatch(const QString& text, const QString& pattern) {
    // Every character other than the two wildcards is escaped, so a typed "." or "(" matches only
    // itself. "12_%" becomes "12..*".
    QString expression;
    for (const QChar c : pattern)
        expression += c == u'%'   ? QStringLiteral(".*")
                      : c == u'_' ? QStringLiteral(".")
                                  : QRegularExpression::escape(QString(c));
    // The pattern is anchored at both ends, so it must cover the whole value as LIKE does: "12"
    // does not match "123", but "12%" does.
    const QRegularExpression re(QRegularExpression::anchoredPattern(expression),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

QString Upper(const QLineEdit* edit) {
    return edit->text().toUpper();
}

// selectedRows() makes no promise about order, so the rows are sorted to give callers the grid
// order. A row counts only when all its columns are selected.
QList<int> SortedRows(const QItemSelectionModel* selection) {
    QList<int> rows;
    for (const QModelIndex& index : selection->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void FillModel(QStandardItemModel* model, const QList<QStringList>& rows) {
    // Rows are removed instead of clearing the model, because clear() would drop the column
    // headers too. Removing rows also drops them from the grid's selection, so callers that need a
    // selection must set it again afterwards.
    model->removeRows(0, model->rowCount());
    for (const QStringList& texts : rows) {
        QList<QStandardItem*> items;
        for (const QString& text : texts)
            items << new QStandardItem(text);
        // The model takes ownership of the items here.
        model->appendRow(items);
    }
}

} // namespace

// Loads all objects the operator may see into memory, so that FilterObjects() can work without the
// database. The indexes in FShown refer to the previous list until FilterObjects() runs again, so
// it has to follow this call before any selected row is looked up.
void TReportsFilterFrm::ReadObjects() {
    // The object id comes twice: raw as objectid_ and in hexadecimal as objectid, which is the one
    // read below. subgroupNavIDS joins the ids of all objects with the same relationid, each led
    // by a dot, and adds a closing dot: 12 and 34 give ".12.34.", and no ids give ".". The filter
    // relies on a dot on both sides of each id.
    const QString statement =
        QStringLiteral(
            "SELECT  ob.id, receivernr receivernr, linenr linenr, objectid objectid_, subgroup "
            "groupnr, dbo.Hex(objectid) objectid,\n"
            "REPLACE(receivernr + '-'+ linenr + '-' + dbo.Hex(objectid), '_', '?') objectnr,\n"
            "ob.NAME, relationid, ob.groupid, navOb.NavObjId NavObjId,\n"
            "ISNULL((SELECT '.' + sn.NavObjId FROM objects so\n"
            "JOIN [VevOV].[dbo].[navOrvRelation] sr ON sr.orvexid = so.id\n"
            "JOIN [VevOV].[dbo].[objects] sn ON sn.id = sr.navid\n"
            "WHERE so.relationid = ob.relationid FOR XML PATH('')), '') + '.' subgroupNavIDS\n"
            "FROM (SELECT TOP (100) PERCENT id, mainsubgroup, receivernr, linenr, objectid, "
            "subgroup, name, relationid, groupid, city, address FROM objects ORDER BY receivernr, "
            "linenr, objectid, mainsubgroup, subgroup) ob\n"
            "LEFT JOIN users u ON u.id = ") +
        QString::number(UserId) +
        QStringLiteral(
            "\nLEFT JOIN receivefrom r ON r.usergroupid = u.usergroup AND r.objectgroupid = "
            "ob.groupid\n"
            "LEFT JOIN permissions p ON p.groupid = u.usergroup AND p.func = 19\n"
            "LEFT JOIN [VevOV].[dbo].[navOrvRelation] rel ON rel.orvexid = ob.id\n"
            "LEFT JOIN [VevOV].[dbo].[objects] navOb ON navOb.id = rel.navid\n"
            "WHERE mainsubgroup = 'Yes' AND ") +
        VisibleObjectsCondition(QStringLiteral("ob"), UserId,
                                Session.HasPermission(pcSeeAllObjects)) +
        QStringLiteral("\nORDER BY receivernr, linenr, ob.objectid");
    const sql::ResultSet rs =
        Connection->queryFirst(statement, {}, {}, QStringLiteral("ObjectsMSQuery"));
    FObjects.clear();
    for (int row = 0; row < rs.rowCount(); ++row) {
        const auto text = [&](const char* column) {
            return rs.value(row, QLatin1String(column)).toString();
        };
        TObjectRow o;
        o.Id = rs.value(row, QStringLiteral("id")).toLongLong();
        o.ReceiverNr = text("receivernr");
        o.LineNr = text("linenr");
        o.ObjectIdHex = text("objectid");
        o.GroupNr = rs.value(row, QStringLiteral("groupnr")).toLongLong();
        o.Number = text("objectnr");
        o.Name = text("NAME");
        o.RelationId = rs.value(row, QStringLiteral("relationid")).toLongLong();
        o.NavObjId = text("NavObjId");
        o.SubgroupNavIds = text("subgroupNavIDS");
        FObjects << o;
    }
    // Kept in the order of receiver, line and object id.
    std::stable_sort(
        FObjects.begin(), FObjects.end(), [](const TObjectRow& a, const TObjectRow& b) {
            // Receiver and line numbers are compared as text, so "10" comes before "9".
            if (a.ReceiverNr != b.ReceiverNr)
                return a.ReceiverNr < b.ReceiverNr;
            if (a.LineNr != b.LineNr)
                return a.LineNr < b.LineNr;
            // Object ids are compared by value, which puts "FF" (255) before "100" (256), where a
            // text comparison would do the opposite. Rows equal in all three keys keep the order
            // of the query.
            return a.ObjectIdHex.toLongLong(nullptr, 16) < b.ObjectIdHex.toLongLong(nullptr, 16);
        });
}

// Rebuilds FShown from the four filters, which must all match, with an empty filter letting every
// object through. It then refills the grid and renews the selection, which also schedules the
// loading of the subgroups.
void TReportsFilterFrm::FilterObjects() {
    // "?" is how "_" is shown in object numbers, so a typed "?" is turned back into "_". As a LIKE
    // wildcard that matches a stored "_" and any other single character alike.
    const QString receiver = QString(Upper(ui->ReceiverNrFilterEdt)).replace(u'?', u'_');
    const QString line = QString(Upper(ui->LineNrFilterEdt)).replace(u'?', u'_');
    const QString object = Upper(ui->ObjectIDFilterEdt);
    const QString navId = Upper(ui->NavIDFilterEdt);
    FShown.clear();
    for (int i = 0; i < FObjects.size(); ++i) {
        const TObjectRow& o = FObjects.at(i);
        if (!receiver.isEmpty() && !LikeMatch(o.ReceiverNr, receiver))
            continue;
        if (!line.isEmpty() && !LikeMatch(o.LineNr, line))
            continue;
        if (!object.isEmpty() && !LikeMatch(o.ObjectIdHex, object))
            continue;
        // With all subgroups chosen, the id typed is matched against the main subgroup's own id.
        // Otherwise it may belong to any subgroup of the object: "12" becomes "%.12.%", which
        // finds ".12.34." but not ".123.".
        if (!navId.isEmpty() && !(ui->AllSubgroupsChk->isChecked()
                                      ? LikeMatch(o.NavObjId, navId)
                                      : LikeMatch(o.SubgroupNavIds, QStringLiteral("%.") + navId +
                                                                        QStringLiteral(".%"))))
            continue;
        FShown << i;
    }
    // The grid has to be refilled as soon as FShown changes, because every selected row number is
    // looked up in FShown.
    ShowObjects();
    if (ui->allFilteredChk->isChecked()) {
        // FSelecting is raised around selection changes made by the code, here and in
        // ShowObjects() and SelectionRule(), and lowered straight after.
        FSelecting = true;
        ui->ObjectsDBGrid->selectAll();
        FSelecting = false;
        PendingLoad = 0;
    }
    SelectionRule();
}

void TReportsFilterFrm::ShowObjects() {
    FSelecting = true;
    QList<QStringList> rows;
    for (int i : std::as_const(FShown))
        rows << QStringList{FObjects.at(i).Number, FObjects.at(i).Name};
    FillModel(FObjectsModel, rows);
    FSelecting = false;
}

QList<int> TReportsFilterFrm::SelectedObjectRows() const {
    return SortedRows(ui->ObjectsDBGrid->selectionModel());
}

QList<int> TReportsFilterFrm::SelectedSubgroupRows() const {
    return SortedRows(ui->SubgroupsDBGrid->selectionModel());
}

// Keeps at least one object selected while any are shown, then schedules the loading of the
// subgroups. With an empty grid nothing is selected, and the load that follows empties the
// subgroups as well.
void TReportsFilterFrm::SelectionRule() {
    FSelecting = true;
    if (SelectedObjectRows().isEmpty() && !FShown.isEmpty())
        ui->ObjectsDBGrid->selectRow(0);
    FSelecting = false;
    // Many objects selected one after another load their subgroups once, a little later.
    PendingLoad = SelectedObjectRows().size() > 4 ? 6 : 0;
}

void TReportsFilterFrm::LoaderTimerTick() {
    // PendingLoad goes to idle before the load, so a request made while loading is not overwritten
    // and is served by a later tick.
    if (PendingLoad == 0) {
        PendingLoad = -1;
        LoadSubgroups();
    } else if (PendingLoad > 0) {
        --PendingLoad;
    }
}

// Replaces FSubgroups with the subgroups of the selected objects, found by their shared
// relationid, and then applies the rules that depend on how many objects are in scope.
void TReportsFilterFrm::LoadSubgroups() {
    QStringList relations;
    for (int row : SelectedObjectRows())
        relations << QStringLiteral("(ob.relationid = ") +
                         QString::number(FObjects.at(FShown.at(row)).RelationId) + u')';
    // Without a selection the condition is never true, so the query returns no rows and the old
    // subgroups are cleared by the usual path. The OR list is kept in brackets because the
    // navigation filter may be added with AND.
    QString where = relations.isEmpty() ? QStringLiteral("1=2")
                                        : u'(' + relations.join(QStringLiteral(" OR ")) + u')';
    sql::Params params;
    // The id narrows the subgroups only when single subgroups are chosen; with all subgroups,
    // FilterObjects() has already matched it to the main one. The text is bound as a parameter,
    // and "%" and "_" in it still work as wildcards.
    if (!ui->NavIDFilterEdt->text().isEmpty() && !ui->AllSubgroupsChk->isChecked()) {
        where += QStringLiteral(" AND (navO.NavObjId LIKE :navid)");
        params.insert(QStringLiteral("navid"), Upper(ui->NavIDFilterEdt));
    }
    // A subgroup marked MainSubInfo takes its address and city from the object named by MainSubId
    // instead of its own row. The joins are outer ones, so a subgroup without a city or navigation
    // id is still listed.
    const sql::ResultSet rs = Connection->queryFirst(
        QStringLiteral(
            "SELECT ob.id, ob.subgroup groupnr,\n"
            "REPLACE(ob.receivernr, '_', '?') + '-' + REPLACE(ob.linenr, '_', '?') + '-' + "
            "dbo.Hex(ob.objectid) + '-' + dbo.Hex(ob.subgroup) subgroup,\n"
            "ob.name, CASE WHEN ob.MainSubInfo = 'Yes' THEN mob.address ELSE ob.address END "
            "address,\n"
            "CASE WHEN ob.MainSubInfo = 'Yes' THEN mc.name ELSE c.name END cityName,\n"
            "ob.relationid, rel.navid , navO.NavObjId\n"
            "FROM (SELECT TOP (100) PERCENT * FROM objects ORDER BY receivernr, linenr, "
            "objectid, mainsubgroup, subgroup) ob\n"
            "LEFT JOIN objects mob ON mob.id = ob.MainSubId\n"
            "LEFT JOIN nedu.dbo.cities c ON c.id = ob.city\n"
            "LEFT JOIN nedu.dbo.cities mc ON mc.id = mob.city\n"
            "LEFT JOIN [VevOV].[dbo].[navOrvRelation] rel ON rel.orvexid = ob.id\n"
            "LEFT JOIN [VevOV].[dbo].[objects] navO ON navO.id = rel.navid\n"
            "WHERE ") +
            where + QStringLiteral("\nORDER BY ob.receivernr, ob.linenr, ob.objectid, ob.subgroup"),
        params, {}, QStringLiteral("MSSubgroupsQuery"));
    FSubgroups.clear();
    for (int row = 0; row < rs.rowCount(); ++row) {
        TSubgroupRow s;
        s.Id = rs.value(row, QStringLiteral("id")).toLongLong();
        s.GroupNr = rs.value(row, QStringLiteral("groupnr")).toLongLong();
        s.Number = rs.value(row, QStringLiteral("subgroup")).toString();
        s.Name = rs.value(row, QStringLiteral("name")).toString();
        s.Address = rs.value(row, QStringLiteral("address")).toString();
        s.CityName = rs.value(row, QStringLiteral("cityName")).toString();
        s.RelationId = rs.value(row, QStringLiteral("relationid")).toLongLong();
        FSubgroups << s;
    }
    ShowSubgroups();
    // The rule has to run after the grid is filled, because its count may select a row there.
    ApplySingleObjectRule();
}

void TReportsFilterFrm::ShowSubgroups() {
    QList<QStringList> rows;
    for (const TSubgroupRow& s : std::as_const(FSubgroups))
        rows << QStringList{s.Number, s.Name};
    FillModel(FSubgroupsModel, rows);
}

// Tells how many objects the report covers and is not a pure query: it selects the first subgroup
// when there are some and none is selected. The result depends on the subgroups being loaded for
// the current selection.
int TReportsFilterFrm::CountObjectsInScope() {
    const int subgroups = int(FSubgroups.size());
    if (subgroups > 0 && SelectedSubgroupRows().isEmpty())
        ui->SubgroupsDBGrid->selectRow(0);
    // The selected object is already represented by its subgroups, so one is taken off: one object
    // shown with one subgroup gives 1 + 1 - 1 = 1, and three shown with two subgroups give 4.
    if (ui->AllObjectsChk->isChecked())
        return int(FShown.size()) + subgroups - 1;
    if (ui->AllSubgroupsChk->isChecked())
        return subgroups;
    if (subgroups == 1)
        return 1;
    if (const int selected = int(SelectedSubgroupRows().size()); selected > 0)
        return selected;
    // An object without any loaded subgroups still counts as one.
    if (!SelectedObjectRows().isEmpty())
        return 1;
    return 0;
}

void TReportsFilterFrm::ApplySingleObjectRule() {
    // The comparison is with exactly 1, so an empty scope is treated like several objects.
    FSingleObject = CountObjectsInScope() == 1;
    ui->eventDescriptionsRbt->setVisible(FSingleObject);
    if (FSingleObject) {
        ui->DescriptionsPnl->setVisible(ui->eventDescriptionsRbt->isChecked());
        // The descriptions are loaded even when their panel is hidden, so the list matches the
        // object if the user switches to it.
        LoadDescriptionsOfCurrentSubgroup();
        return;
    }
    ui->DescriptionsPnl->hide();
    // The descriptions choice belongs to one object, so it cannot stay in force once its button is
    // hidden. Both the button and the filter kind go back to all events, keeping the screen and
    // the query builder in step.
    if (ui->eventDescriptionsRbt->isChecked()) {
        ui->AllEventsRbt->setChecked(true);
        SetEventFilterKind(efAllEvents);
    }
}

// The object is taken from the grid's current subgroup, then from the first selected subgroup,
// then from the first selected object. The bounds check guards against a current row outside the
// list, including the -1 of an invalid index.
void TReportsFilterFrm::LoadDescriptionsOfCurrentSubgroup() {
    qint64 objectId = 0;
    const int current = ui->SubgroupsDBGrid->currentIndex().row();
    const QList<int> selected = SelectedSubgroupRows();
    if (current >= 0 && current < FSubgroups.size())
        objectId = FSubgroups.at(current).Id;
    else if (!selected.isEmpty())
        objectId = FSubgroups.at(selected.first()).Id;
    else if (const QList<int> objects = SelectedObjectRows(); !objects.isEmpty())
        objectId = FObjects.at(FShown.at(objects.first())).Id;
    // An id of 0 means nothing was found; the list is then emptied so that no descriptions of an
    // earlier object remain.
    EventLists.Descriptions =
        objectId ? LoadDescriptions(*Connection, objectId) : QList<TDescriptionRow>();
    ShowDescriptions();
}
