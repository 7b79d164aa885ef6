// The lookup lists of the object search frame and its criteria chooser.
#include "ObjectFilterFrm.h"
#include "ui_ObjectFilterFrm.h"

#include "ColumnLayout.h"
#include "Language.h"
#include "Session.h"

#include <QListWidget>
#include <QStandardItemModel>

namespace {

// ConditionRole and PanelRole are the same number. They do not collide because the first is set on
// combo and type-model items and the second only on the items of CriteriaItemsListBox.
constexpr int ConditionRole = Qt::UserRole;
constexpr int CityIdRole = Qt::UserRole + 1;
constexpr int PanelRole = Qt::UserRole;

// Each lookup item carries the SQL condition it stands for, so choosing an item chooses a piece of
// a WHERE clause. The city id is set only when one is passed, so an "All" item has no valid
// CityIdRole data, and FilterStreets relies on that.
void AddItem(QComboBox* combo, const QString& text, const QString& condition,
             const QVariant& cityId = {}) {
    combo->addItem(text);
    combo->setItemData(combo->count() - 1, condition, ConditionRole);
    if (cityId.isValid())
        combo->setItemData(combo->count() - 1, cityId, CityIdRole);
}

// Reads the id column of one row as a 64-bit integer and writes it back as digits for use inside a
// condition.
QString Id(const sql::ResultSet& rs, int row) {
    // Ids are numbers from the database; written as numbers they cannot carry other SQL.
    return QString::number(rs.value(row, QStringLiteral("id")).toLongLong());
}

} // namespace

void TObjectFilterFrm::FillLookups() {
    // Stays set through all the refills and index changes below, since clear() and
    // setCurrentIndex() make a combo emit its change signals.
    Preparing = true;
    const QList<QComboBox*> combos = ui->criteriaContainerScb->findChildren<QComboBox*>();
    QHash<QComboBox*, int> remembered;
    // A combo without a selection reports -1, which is remembered as 0, the first row.
    for (QComboBox* combo : combos)
        remembered.insert(combo, qMax(0, combo->currentIndex()));
    FillTypes();
    FillGroups();
    FillSimpleLookup(ui->CityCmb, QStringLiteral("SELECT id, name FROM cities ORDER BY name"),
                     QStringLiteral("city"));
    // FilterStreets works on the rows ReadStreets stores and on the current item of CityCmb, so
    // both must be filled before it runs.
    ReadStreets();
    FilterStreets();
    FillSimpleLookup(ui->RegionCmb, QStringLiteral("SELECT id, name FROM regions ORDER BY name"),
                     QStringLiteral("region"));
    FillDestinations();
    FillCategories();
    FillObjectStates();
    // Positions are put back only where the new list is long enough: position 7 in a list that now
    // has 5 items is dropped. TypesCmb is left out because its choice lies in check marks, not in
    // a current row.
    for (QComboBox* combo : combos)
        if (combo != ui->TypesCmb && remembered.value(combo) < combo->count())
            combo->setCurrentIndex(remembered.value(combo));
    ShowCheckedTypes();
    Preparing = false;
}

void TObjectFilterFrm::FillTypes() {
    const sql::ResultSet rs =
        Connection->queryFirst(QStringLiteral("SELECT * FROM objecttypenames ORDER BY name"));
    // The list is built once; later preparations keep the operator's checks.
    if (TypesModel->rowCount() > 0)
        return;
    for (int row = 0; row < rs.rowCount(); ++row) {
        auto* item = new QStandardItem(rs.value(row, QStringLiteral("name")).toString());
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        // Here the role holds the bare type id as a number, not an SQL condition as in the combos
        // filled through AddItem.
        item->setData(rs.value(row, QStringLiteral("id")).toLongLong(), ConditionRole);
        // The model takes ownership of the item.
        TypesModel->appendRow(item);
    }
}

// The query for the list and the condition of its "All" item both depend on Context.CurrentUserId
// and Context.SeesAllObjects. A change to who may see a group has to be made in both.
void TObjectFilterFrm::FillGroups() {
    // The groups the operator may see: all of them, or those his user group receives from.
    const sql::ResultSet rs = Connection->queryFirst(
        Context.SeesAllObjects
            ? QStringLiteral("SELECT * FROM objectgroups og ORDER BY og.id")
            : QStringLiteral(
                  "SELECT * FROM objectgroups og LEFT JOIN users u ON u.id = &uid LEFT JOIN "
                  "usergroups ug ON "
                  "ug.id = u.usergroup LEFT JOIN receivefrom rf ON rf.usergroupid = ug.id "
                  "WHERE rf.objectgroupid "
                  "= og.id"),
        {}, {{QStringLiteral("uid"), QString::number(Context.CurrentUserId)}});
    // Every group the operator may see.
    const QString all = QStringLiteral("(ob.groupid is null) or ") +
                        VisibleObjectsCondition(QStringLiteral("ob"), Context.CurrentUserId,
                                                Context.SeesAllObjects);
    ui->ObjectGroupCmb->clear();
    AddItem(ui->ObjectGroupCmb, Tr(QStringLiteral("All")), all);
    AddItem(ui->ObjectGroupCmb, Tr(QStringLiteral("GroupNotAttached")),
            QStringLiteral("ob.groupid=0"));
    for (int row = 0; row < rs.rowCount(); ++row)
        AddItem(ui->ObjectGroupCmb, rs.value(row, QStringLiteral("groupname")).toString(),
                QStringLiteral("ob.groupid = ") + Id(rs, row));
}

// Fills a combo from a statement that must return the columns id and name. With the column "city"
// and a row whose id is 12, the item's condition becomes "city = 12"; the "All" item gets "1=1",
// which every row meets.
void TObjectFilterFrm::FillSimpleLookup(QComboBox* combo, const QString& statement,
                                        const QString& conditionColumn) {
    const sql::ResultSet rs = Connection->queryFirst(statement);
    combo->clear();
    AddItem(combo, Tr(QStringLiteral("All")), QStringLiteral("1=1"));
    for (int row = 0; row < rs.rowCount(); ++row)
        AddItem(combo, rs.value(row, QStringLiteral("name")).toString(),
                conditionColumn + QStringLiteral(" = ") + Id(rs, row),
                rs.value(row, QStringLiteral("id")));
}

// Keeps the streets in memory so that FilterStreets can narrow them again without a query. It
// reads the columns by position, so the order in this SELECT must not change alone.
void TObjectFilterFrm::ReadStreets() {
    Streets =
        Connection
            ->queryFirst(QStringLiteral(
                "SELECT s.id, s.cityid city, s.name + ', ' + c.name name, c.name AS cityName "
                "FROM streets s LEFT JOIN cities c ON c.id = s.cityid ORDER BY s.name, c.name"))
            .rows;
}

void TObjectFilterFrm::FilterStreets() {
    // Rows: id, city, name, cityName.
    const bool picked = Picked.value(ui->CityCmb, true);
    // Invalid while "All" is the current city, which switches off the comparison by id below.
    const QVariant cityId = ui->CityCmb->currentData(CityIdRole);
    const QString typed = ui->CityCmb->currentText();
    // Must be read before clear(), which discards the current position.
    const int index = ui->StreetCmb->currentIndex();
    ui->StreetCmb->clear();
    AddItem(ui->StreetCmb, Tr(QStringLiteral("All")), QStringLiteral("1=1"));
    for (const QVariantList& street : std::as_const(Streets)) {
        // A city picked from the list is matched by id: with city 5 picked, a street whose city is
        // 7 is skipped.
        if (picked && cityId.isValid() && street.value(1).toLongLong() != cityId.toLongLong())
            continue;
        // Typed text is matched against any part of the city name, ignoring case, so "ber" keeps
        // the streets of Berlin. Empty text or the "All" caption keeps every street.
        if (!picked && typed != Context.AllText && !typed.isEmpty() &&
            !street.value(3).toString().contains(typed, Qt::CaseInsensitive))
            continue;
        AddItem(ui->StreetCmb, street.value(2).toString(),
                QStringLiteral("street = ") + QString::number(street.value(0).toLongLong()));
    }
    if (index >= 0 && index < ui->StreetCmb->count())
        ui->StreetCmb->setCurrentIndex(index);
}

void TObjectFilterFrm::FillDestinations() {
    const sql::ResultSet rs =
        Connection->queryFirst(QStringLiteral("SELECT id, name FROM destinations ORDER BY name"));
    ui->DestinationCmb->clear();
    // LIKE '%' does not match NULL, hence the second half. The OR stands at the top level, so the
    // condition needs brackets around it before it is joined to others with AND.
    AddItem(ui->DestinationCmb, Tr(QStringLiteral("All")),
            QStringLiteral("(ob.destination like '%')or(ob.destination is null)"));
    AddItem(ui->DestinationCmb, Tr(QStringLiteral("DestinationNotAttached")),
            QStringLiteral("ob.destination =-1"));
    // The pattern has no wildcard: id 12 gives "like '12'", which matches 12 but not 112.
    for (int row = 0; row < rs.rowCount(); ++row)
        AddItem(ui->DestinationCmb, rs.value(row, QStringLiteral("name")).toString(),
                QStringLiteral("ob.destination like '") + Id(rs, row) + u'\'');
}

void TObjectFilterFrm::FillCategories() {
    const sql::ResultSet rs = Connection->queryFirst(
        QStringLiteral("SELECT id, name FROM nedu.dbo.[personcategories] ORDER BY name"));
    ui->correspPersonCategoryCmb->clear();
    AddItem(ui->correspPersonCategoryCmb, Tr(QStringLiteral("All")),
            QStringLiteral("(cp.category LIKE '%') OR (cp.category IS NULL)"));
    // Both -1 and NULL count as no category here, while the matching destination item tests for -1
    // alone.
    AddItem(ui->correspPersonCategoryCmb, Tr(QStringLiteral("PersonCategoryNotAttached")),
            QStringLiteral("(cp.category = -1) OR (cp.category IS NULL)"));
    for (int row = 0; row < rs.rowCount(); ++row)
        AddItem(ui->correspPersonCategoryCmb, rs.value(row, QStringLiteral("name")).toString(),
                QStringLiteral("cp.category LIKE '") + Id(rs, row) + u'\'');
}

void TObjectFilterFrm::FillObjectStates() {
    const sql::ResultSet rs = Connection->queryFirst(
        QStringLiteral("SELECT [val1] as '0', [val2] as '1', [val3] as '2' FROM nedu.dbo.variables "
                       "WHERE title = 'ObjectStateColorsNames'"));
    ui->objectStatesCmb->clear();
    AddItem(ui->objectStatesCmb, Tr(QStringLiteral("All")), QString());
    // The loop number is both the column of the single row read and the value compared with
    // reacttoeachevent. Without a row the three items are still added, with blank captions and
    // working conditions.
    for (int state = 0; state < 3; ++state)
        AddItem(ui->objectStatesCmb, rs.isEmpty() ? QString() : rs.value(0, state).toString(),
                QStringLiteral("ob.reacttoeachevent = ") + QString::number(state));
}

// Walks the layout, so the panels come in their present layout order, hidden ones included.
// Spacers have no widget and are passed over, as is findPnl.
QList<QWidget*> TObjectFilterFrm::CriteriaPanels() const {
    QList<QWidget*> panels;
    QLayout* layout = ui->criteriaContainerWgt->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget(); w && w != ui->findPnl)
            panels << w;
    return panels;
}

QWidget* TObjectFilterFrm::PanelByName(const QString& name) const {
    for (QWidget* panel : CriteriaPanels())
        if (panel->objectName() == name)
            return panel;
    return nullptr;
}

void TObjectFilterFrm::LoadCriteriaFields(const QString& allFields, const QString& defaultFields) {
    const QList<TTmpObject> all = ParseColumnsLayout(allFields);
    QStringList checked;
    for (const TTmpObject& item : ParseColumnsLayout(defaultFields))
        checked << item.Text;
    // Filling the list and setting check marks would emit a change signal for each item; with
    // signals blocked, the panels are arranged once by the call at the end.
    const QSignalBlocker blocker(ui->CriteriaItemsListBox);
    ui->CriteriaItemsListBox->clear();
    for (const TTmpObject& field : all) {
        // Only the caption loses "Criteria": a field "CityCriteria" is shown as the translation of
        // "City". PanelRole keeps the full name, because PanelByName compares it with the panel's
        // object name.
        QString shown = field.Text;
        shown.remove(QStringLiteral("Criteria"));
        auto* item = new QListWidgetItem(Tr(shown), ui->CriteriaItemsListBox);
        item->setData(PanelRole, field.Text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(field.Text) ? Qt::Checked : Qt::Unchecked);
    }
    ApplyCriteriaPanels();
}

// Joins the checked names in list order, each followed by "_0;", so A and C checked give
// "A_0;C_0;". Nothing checked gives an empty text.
QString TObjectFilterFrm::CheckedCriteriaFields() const {
    QString text;
    for (int i = 0; i < ui->CriteriaItemsListBox->count(); ++i) {
        const QListWidgetItem* item = ui->CriteriaItemsListBox->item(i);
        if (item->checkState() == Qt::Checked)
            text += item->data(PanelRole).toString() + QStringLiteral("_0;");
    }
    return text;
}

void TObjectFilterFrm::ApplyCriteriaPanels() {
    // Painting is held back until all panels are moved, so the steps in between are not drawn.
    ui->criteriaContainerScb->setUpdatesEnabled(false);
    ui->findPnl->setVisible(Mode != 3);
    // The cast is unchecked: the container's layout has to remain a box layout, as insertWidget by
    // position needs one.
    auto* layout = static_cast<QBoxLayout*>(ui->criteriaContainerWgt->layout());
    // From the last item to the first, each checked panel goes on top: they end in list order.
    for (int i = ui->CriteriaItemsListBox->count() - 1; i >= 0; --i) {
        const QListWidgetItem* item = ui->CriteriaItemsListBox->item(i);
        QWidget* panel = PanelByName(item->data(PanelRole).toString());
        if (!panel)
            continue;
        // With A, B and C listed and B unchecked, C goes to position 0, then A goes above it,
        // which leaves A, C at the top.
        if (item->checkState() == Qt::Checked) {
            layout->removeWidget(panel);
            layout->insertWidget(0, panel);
            panel->show();
        } else {
            // A hidden panel stays in the layout, so PanelByName still finds it when its field is
            // checked again.
            panel->hide();
        }
    }
    ui->criteriaContainerScb->setUpdatesEnabled(true);
}
