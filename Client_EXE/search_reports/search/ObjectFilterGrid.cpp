// The result grid of the object search: its columns and widths per operator, the three field
// choosers, sorting by column title, and the in-place change of an object's group.
#include "ObjectFieldChooser.h"
#include "ObjectFilterFrm.h"
#include "ui_ObjectFilterFrm.h"

#include "ColumnLayout.h"
#include "ObjectServer.h"
#include "Globals.h"
#include "Language.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The permission number CanChangeGroup passes to Session.HasPermission; without that permission
// the group column opens no editor.
constexpr int ChangeObjectGroups = 23;
// SortByColumn compares Sorting with these two texts character by character to decide which way to
// turn, so an order that differs even in spacing counts as another order and the next click starts
// again at NumberOrder.
const QString NumberOrder = QStringLiteral("receivernr, linenr, objectid2, subgroup");
const QString NumberOrderDesc =
    QStringLiteral("receivernr desc, linenr desc, objectid2 desc, subgroup desc");

// The design widths of the first columns; the rest take the grid's default.
int DesignWidth(const QString& field) {
    // Widths in pixels, used when the grid is set up and again as the stored widths of an operator
    // who has no settings yet.
    if (field == QLatin1String("objectid"))
        return 106;
    if (field == QLatin1String("name"))
        return 120;
    if (field == QLatin1String("contract"))
        return 96;
    return 100;
}

// A stored list read item by item: a damaged width costs that item only (logged).
QList<TTmpObject> ReadList(const QString& title, const QString& text) {
    // With no ";" in the text lastIndexOf gives -1, so the body is left(0) and the list comes back
    // empty. "name_32;city_16;con" is cut to "name_32;city_16;" and gives two items.
    QList<TTmpObject> items;
    // Text after the last ";" is no item.
    const QString body = text.left(text.lastIndexOf(u';') + 1);
    for (const QString& item : body.split(u';', Qt::SkipEmptyParts)) {
        try {
            // The split took the ";" away, so it is put back before parsing. Each item is parsed
            // by itself, which is what keeps an exception from losing its neighbours.
            items += ParseColumnsLayout(item + u';');
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("[OBJECTS] %1: %2").arg(title, QString::fromUtf8(e.what())));
        }
    }
    return items;
}

// Drops the numbers: a chosen list such as "name_0;city_0;" serves for its names and their order,
// while the widths come from the list of all fields.
QStringList Names(const QList<TTmpObject>& items) {
    QStringList names;
    for (const TTmpObject& item : items)
        names << item.Text;
    return names;
}

// Gives -1, 0 or 1. Nulls equal each other and come before any value, so a descending order puts
// them last. Two numbers compare by value, so 9 comes before 10; as texts "10" would come before
// "9". If either side is not a number, both compare as text without regard to case.
int Compare(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const auto numeric = [](const QVariant& v) {
        return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double ||
               v.typeId() == QMetaType::Int;
    };
    if (numeric(a) && numeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// The group column's drop-down list: the groups the operator's user group receives from.
class TGroupDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps a pointer to the frame's own result set, not a copy. SetGroupNames
    // assigns into that same object, so the next editor offers the new groups without the delegate
    // being set again.
    TGroupDelegate(TObjectFilterFrm* frame, const sql::ResultSet* groups)
        : QStyledItemDelegate(frame), Frame(frame), Groups(groups) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // Asked at each opening, since the permission, the current object and the visible columns
        // can change between clicks. A null editor leaves the cell read-only.
        if (!Frame->CanChangeGroup())
            return nullptr;
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("NoLangGroupEditor"));
        const int id = Groups->columnIndex(QStringLiteral("id"));
        const int name = Groups->columnIndex(QStringLiteral("groupname"));
        const int allowed = Groups->columnIndex(QStringLiteral("allowed"));
        // A group listed in several rows is offered once, under the name of its first "Yes" row.
        // The id travels as item data, because the cell itself holds just the name.
        for (int row = 0; row < Groups->rowCount(); ++row)
            if (Groups->value(row, allowed).toString() == QLatin1String("Yes") &&
                combo->findData(Groups->value(row, id)) < 0)
                combo->addItem(Groups->value(row, name).toString(), Groups->value(row, id));
        // The group is written when it is chosen, not when the operator leaves the row.
        auto* self = const_cast<TGroupDelegate*>(this);
        // The signal activated comes from the operator's choice and not from setCurrentIndex, so
        // filling the editor writes nothing. The commit must come before the close, as
        // setModelData still reads the combo box. The const_cast is needed because createEditor is
        // const and the two signals are not.
        connect(combo, &QComboBox::activated, self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // The current group is taken from SelectedObject, because the model's cell has the group's
        // name and not its id. The cast gives findData a 64-bit value to compare.
        const int current = Frame->SelectedObject ? Frame->SelectedObject->GroupId : 0;
        combo->setCurrentIndex(qMax(0, combo->findData(qlonglong(current))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // No group chosen is group 0.
        const qint64 id = combo->currentIndex() < 0 ? 0 : combo->currentData().toLongLong();
        // An unchanged group ends here, so closing the editor without a new choice runs no UPDATE
        // and sends no notice.
        if (!Frame->SelectedObject || id == Frame->SelectedObject->GroupId)
            return;
        // The model argument is left alone: ChangeGroup writes the database first and then sets
        // the cell texts itself. An exception must not leave through Qt's event handling, so it
        // becomes the Failed signal.
        try {
            Frame->ChangeGroup(id);
        } catch (const std::exception& e) {
            emit Frame->Failed(Tr(QStringLiteral("ObjectGroupChangeFailed")) + u' ' +
                               QString::fromUtf8(e.what()));
        }
    }

private:
    TObjectFilterFrm* Frame;
    const sql::ResultSet* Groups;
};

} // namespace

void TObjectFilterFrm::SetUpGrid() {
    QTableView* grid = ui->ObjectSearchDBG;
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the group column edits, and only from a click on the current row's cell.
    grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The delegate belongs to the logical column, so it stays with the group column when
    // ApplyGridColumns moves the columns about.
    grid->setItemDelegateForColumn(int(GridFields().indexOf(QStringLiteral("groupid"))),
                                   new TGroupDelegate(this, &GroupNames));
    // The operator cannot drag columns; their order comes from the filter chooser's list. The
    // moveSection calls in ApplyGridColumns work regardless of this setting.
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->setShowGrid(true);
    grid->setAlternatingRowColors(true);
    // The selected row and every odd row keep their colours whether the grid has the focus.
    QPalette palette = grid->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(208, 220, 233));
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
        palette.setColor(group, QPalette::AlternateBase, QColor(242, 250, 255));
    }
    grid->setPalette(palette);
    // Set before sectionResized is connected below, so the design widths are not reported to the
    // filter chooser as if the operator had dragged them.
    for (int c = 0; c < GridFields().size(); ++c)
        grid->setColumnWidth(c, DesignWidth(GridFields()[c]));
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TObjectFilterFrm::SortByColumn);
    // The signal comes for widths set by code as well as for dragged ones; GridColumnResized sorts
    // out which of them count.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { GridColumnResized(column, size); });
}

// ---------------------------------------------------------------- sorting

void TObjectFilterFrm::SortRows() {
    // An order the frame already has wins over the stored one. When both are empty the rows stay
    // as they were read.
    if (Globals && Sorting.isEmpty())
        Sorting = Globals->ObjectFilterSorting;
    if (Sorting.trimmed().isEmpty())
        return;
    struct Key {
        int Column;
        bool Desc;
    };
    QList<Key> keys;
    // "receivernr desc, name" gives two keys, receivernr descending and then name ascending. A
    // column the result does not have is left out, so an order stored for other columns does no
    // harm to the remaining keys.
    for (const QString& part : Sorting.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(u' ');
        const int column = Rows.columnIndex(words.value(0));
        if (column >= 0)
            keys.append(
                {column, words.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0});
    }
    // The first key that differs decides, and rows equal in all keys keep their present order.
    // This sorts Rows alone. Model is matched to it by row number, so ShowRows has to follow
    // before the grid is used again.
    Rows.stableSortRows([&keys](const sql::ResultSet::Row a, const sql::ResultSet::Row b) {
        for (const Key& k : keys) {
            const int c = Compare(a.value(k.Column), b.value(k.Column));
            if (c != 0)
                return k.Desc ? c > 0 : c < 0;
        }
        return false;
    });
}

void TObjectFilterFrm::SortByColumn(int column) {
    // A column number outside the design list gives an empty name and changes nothing.
    const QString field = GridFields().value(column);
    if (field.isEmpty())
        return;
    // The object number column sorts by its four parts and starts ascending. Other columns start
    // descending: clicks on "name" give "name desc", then "name", then "name desc" again.
    if (field == QLatin1String("objectid"))
        Sorting = Sorting == NumberOrder ? NumberOrderDesc : NumberOrder;
    else
        Sorting =
            Sorting == field + QStringLiteral(" desc") ? field : field + QStringLiteral(" desc");
    // Kept before the test for an open list, so a title clicked while the list is closed still
    // sets the order.
    if (Globals)
        Globals->ObjectFilterSorting = Sorting;
    if (!ListOpen)
        return;
    // The current object stays current; the host sees no scroll.
    const std::optional<TSelectedObject> current = SelectedObject;
    // The earlier value is put back at the end instead of false, so a caller that had already
    // silenced the signals keeps them silenced.
    const bool before = ScrollSignalsOff;
    ScrollSignalsOff = true;
    SortRows();
    ShowRows();
    // Sorting gives the object another row number, so it is found again by its id. Without a
    // current object, or when the id is not found, the first row becomes current.
    if (!current || !LocateObject(current->Id))
        MoveToFirst();
    RefreshSelectedObject();
    ScrollSignalsOff = before;
}

// ---------------------------------------------------------------- group column

void TObjectFilterFrm::SetGroupNames(const sql::ResultSet& rows) {
    // Assigned in place, because the group column's delegate holds a pointer to this member.
    GroupNames = rows;
    if (ListOpen) {
        const int column = int(GridFields().indexOf(QStringLiteral("groupid")));
        const int groupId = Rows.columnIndex(QStringLiteral("groupid"));
        // Rows already on screen get the new names at once. A null name means the group is not in
        // the host's list, and the cell then shows the groupname read with the row.
        for (int r = 0; r < Rows.rowCount() && groupId >= 0; ++r) {
            const QString name = GroupName(Rows.value(r, groupId));
            Model->item(r, column)->setText(name.isNull() ? RowField(r, "groupname") : name);
        }
    }
}

// The first row with the id gives the name. The result is a null string when a needed column is
// missing, the id is null or no row matches; SetGroupNames relies on that to choose its own
// fallback.
QString TObjectFilterFrm::GroupName(const QVariant& groupId) const {
    const int id = GroupNames.columnIndex(QStringLiteral("id"));
    const int name = GroupNames.columnIndex(QStringLiteral("groupname"));
    if (id < 0 || name < 0 || groupId.isNull())
        return QString();
    for (int row = 0; row < GroupNames.rowCount(); ++row)
        if (GroupNames.value(row, id).toLongLong() == groupId.toLongLong())
            return GroupNames.value(row, name).toString();
    return QString();
}

bool TObjectFilterFrm::CanChangeGroup() const {
    const int column = int(GridFields().indexOf(QStringLiteral("groupid")));
    // Changing is for the embedded mode with an open list and a current object. The column must be
    // visible too, since the choice is made in its cell.
    if (Mode != 3 || !ListOpen || !SelectedObject || !Session.HasPermission(ChangeObjectGroups) ||
        ui->ObjectSearchDBG->isColumnHidden(column))
        return false;
    // The object's group must be one of the listed ones, and the first row of it (the user
    // group's own answer) must not refuse it.
    const int id = GroupNames.columnIndex(QStringLiteral("id"));
    const int allowed = GroupNames.columnIndex(QStringLiteral("allowed"));
    // The search stops at the first match: rows (5, "No") and (5, "Yes") refuse group 5. Anything
    // but "No" lets the object leave its group, whereas createEditor demands "Yes" for a group it
    // may go to. A group that is not listed refuses.
    for (int row = 0; row < GroupNames.rowCount() && id >= 0; ++row)
        if (GroupNames.value(row, id).toInt() == SelectedObject->GroupId)
            return GroupNames.value(row, allowed).toString() != QLatin1String("No");
    return false;
}

bool TObjectFilterFrm::ChangeGroup(qint64 groupId) {
    if (!SelectedObject || !Connection)
        return false;
    // A copy, so the steps below keep speaking of the same object even if SelectedObject is set
    // anew meanwhile.
    const TSelectedObject object = *SelectedObject;
    // The relationid covers all subgroups of the object in one statement. If it throws, nothing
    // below runs: no notice goes out and the list keeps showing the old group.
    Connection->exec(
        QStringLiteral("UPDATE objects SET groupid = :groupid WHERE relationid = :relationid"),
        {{QStringLiteral("groupid"), groupId}, {QStringLiteral("relationid"), object.RelationId}},
        {}, QStringLiteral("MSObjectsSearchQuery"));
    // Sent after the UPDATE, so whoever reads the object again on this notice finds the new group.
    if (Server)
        Server->SendObjectNotice(QStringLiteral("ReloadObjectAndSubgroups_"), object.Id);
    // Every listed row of the object shows its new group.
    const int relation = Rows.columnIndex(QStringLiteral("relationid"));
    // Rows and Model are both changed, in the same row numbers, which spares a new search. The
    // rows are not sorted again, so the object keeps its place even in a list ordered by group.
    const int group = Rows.columnIndex(QStringLiteral("groupid"));
    const int column = int(GridFields().indexOf(QStringLiteral("groupid")));
    for (int r = 0; r < Rows.rowCount() && relation >= 0 && group >= 0; ++r)
        if (Rows.value(r, relation).toInt() == object.RelationId) {
            Rows.setValue(r, group, groupId);
            const QString name = GroupName(groupId);
            Model->item(r, column)->setText(name);
        }
    // SelectedObject still carries the old group until it is read from the changed row;
    // setEditorData and the test for an unchanged group depend on it.
    RefreshSelectedObject();
    return true;
}

// ---------------------------------------------------------------- field choosers

void TObjectFilterFrm::BuildChoosers() {
    // The three choosers share one row at the top of the tab page. Their widths differ in range: 1
    // to 50 for the printed and exported fields, 1 to 300 for the grid.
    auto* box = new QHBoxLayout;
    box->setObjectName(QStringLiteral("choosersLay"));
    FReportChooser = new TObjectFieldChooser(
        {QStringLiteral("ReportFieldsGrb"), QStringLiteral("ItemsListBox"),
         QStringLiteral("SelectedFieldsListBox"), QStringLiteral("ReportFieldParamsGrb"),
         QStringLiteral("ReportFieldWidthSpn"), 1},
        1, 50, true, ui->ChooseFieldsTbs);
    FExportChooser = new TObjectFieldChooser(
        {QStringLiteral("ExportFieldsGrb"), QStringLiteral("ExportItemsListBox"),
         QStringLiteral("SelectedExportFieldsListBox"), QStringLiteral("ExportFieldParamsGrb"),
         QStringLiteral("ExportFieldWidthSpn"), 5},
        1, 50, false, ui->ChooseFieldsTbs);
    FFilterChooser = new TObjectFieldChooser(
        {QStringLiteral("FilterFieldsGrb"), QStringLiteral("FilterItemsListBox"),
         QStringLiteral("SelectedFilterFieldsListBox"), QStringLiteral("FilterFieldParamsGrb"),
         QStringLiteral("FilterFieldWidthSpn"), 9},
        1, 300, true, ui->ChooseFieldsTbs);
    for (TObjectFieldChooser* chooser : {FReportChooser, FExportChooser, FFilterChooser})
        box->addWidget(chooser);
    // The cast holds only while the page's layout in the form is a box layout; a grid or form
    // layout there would break it.
    static_cast<QBoxLayout*>(ui->ChooseFieldsTbs->layout())->insertLayout(0, box, 1);
    // Choosing, dropping or reordering a field lays out all columns again, while a new width below
    // touches just its own column.
    connect(FFilterChooser, &TObjectFieldChooser::Moved, this, &TObjectFilterFrm::ApplyGridColumns);
    connect(FFilterChooser, &TObjectFieldChooser::Swapped, this,
            &TObjectFilterFrm::ApplyGridColumns);
    // Setting the width of a visible column comes back through GridColumnResized with the same
    // number. It goes no further there, because a header section given its present size emits
    // nothing.
    connect(FFilterChooser, &TObjectFieldChooser::WidthChanged, this,
            [this](const QString& field, int width) {
                const int column = int(GridFields().indexOf(field));
                if (column >= 0)
                    ui->ObjectSearchDBG->setColumnWidth(column, width);
            });
    // Leaving the chooser tab stores the printed and exported choices.
    connect(ui->ResultPgc, &QTabWidget::currentChanged, this, [this](int index) {
        // The signal tells just the new page, so FChooserShown remembers whether the page being
        // left was the chooser. Going from the chooser to the list stores the choices; going
        // between two other pages stores nothing.
        const int chooser = ui->ResultPgc->indexOf(ui->ChooseFieldsTbs);
        if (FChooserShown && index != chooser)
            ChooseFieldsTbsHide();
        FChooserShown = index == chooser;
    });
}

// A title that is not stored gives an empty text. Where that must be told apart from a stored
// empty text, HasSetting is asked first.
QString TObjectFilterFrm::Setting(const QString& title) const {
    QString text;
    GetVariable(title, text, false, Session.UserName(), Connection);
    return text;
}

bool TObjectFilterFrm::HasSetting(const QString& title) const {
    QString text;
    return GetVariable(title, text, false, Session.UserName(), Connection);
}

void TObjectFilterFrm::StoreSetting(const QString& title, const QString& text) const {
    // A failure is logged and not passed on, so the callers, which store several texts in a row,
    // go on with the next one.
    try {
        SetVariable(title, text, false, Session.UserName(), Connection);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[OBJECTS] %1 could not be stored: %2")
                       .arg(title, QString::fromUtf8(e.what())));
    }
}

void TObjectFilterFrm::LoadReportFields() {
    // A new installation (neither list stored) starts with a list worth printing.
    const auto build = [this](TObjectFieldChooser* chooser, const QStringList& available,
                              const QString& allTitle, const QString& chosenTitle,
                              const QString& firstAll, const QString& firstChosen) {
        // One stored title is enough to take both from the settings. An operator who stored an
        // empty choice therefore gets an empty list back and not the starting one.
        const bool stored = HasSetting(allTitle) || HasSetting(chosenTitle);
        const QList<TTmpObject> all = ReadList(allTitle, stored ? Setting(allTitle) : firstAll);
        QList<TTmpObject> offered;
        QList<TTmpObject> kept;
        // The program's own list decides which fields are offered, so a newly added field appears
        // with width 16 although no stored text mentions it. The inner loop runs to the end, so
        // for "name_32;name_20;" the last width, 20, holds.
        for (const QString& field : available) {
            int width = 16;
            for (const TTmpObject& item : all)
                if (item.Text == field)
                    width = item.Value;
            offered.append({field, width});
        }
        // Stored fields that are not on offer are handed over separately instead of being lost
        // from the list.
        for (const TTmpObject& item : all)
            if (!available.contains(item.Text))
                kept << item;
        chooser->Build(offered,
                       Names(ReadList(chosenTitle, stored ? Setting(chosenTitle) : firstChosen)),
                       kept);
    };
    build(FReportChooser, ObjectReportFieldNames(), QStringLiteral("AllObjectListReportFields"),
          QStringLiteral("DefaultObjectListReportFields"),
          QStringLiteral("objectnr_12;name_32;address_32;city_16;contract_12;"),
          QStringLiteral("objectnr_0;name_0;address_0;city_0;contract_0;"));
    // With no starting list of widths, the exported fields of a new operator all begin at 16.
    build(FExportChooser, ObjectExportFieldNames(), QStringLiteral("AllObjectListExportFields"),
          QStringLiteral("DefaultObjectListExportFields"), QString(),
          QStringLiteral("objectnr_0;name_0;address_0;city_0;contract_0;"));
}

void TObjectFilterFrm::LoadFilterFields() {
    const QString allTitle = QStringLiteral("AllObjectListFilterFields");
    const QString chosenTitle = QStringLiteral("DefaultObjectListFilterFields");
    if (HasSetting(allTitle) || HasSetting(chosenTitle)) {
        LoadGridFields(Setting(allTitle), Setting(chosenTitle));
    } else {
        // A new installation: the design columns, the first six of them shown.
        QString all, chosen;
        // Builds texts in the stored form, such as "name_120;" for all fields and "name_0;" for
        // the shown ones, so a new operator goes through the same loading as one with settings.
        // The field contract2 is left out of both, as ApplyGridColumns never shows it.
        for (const QString& field : GridFields()) {
            if (field == QLatin1String("contract2"))
                continue;
            all += field + u'_' + QString::number(DesignWidth(field)) + u';';
            if (GridFields().indexOf(field) < 6)
                chosen += field + QStringLiteral("_0;");
        }
        LoadGridFields(all, chosen);
    }
    LoadCriteriaFields(Setting(QStringLiteral("AllObjectListCriteriaFields")),
                       Setting(QStringLiteral("DefaultObjectListCriteriaFields")));
}

void TObjectFilterFrm::LoadGridFields(const QString& allFields, const QString& defaultFields) {
    FFilterChooser->Build(
        ReadList(QStringLiteral("AllObjectListFilterFields"), allFields),
        Names(ReadList(QStringLiteral("DefaultObjectListFilterFields"), defaultFields)));
    // Tag 0 marks the chooser as loaded. SaveFilterFields sets it to 1 after emptying the chooser,
    // and a second save then stops at once.
    FFilterChooser->Selected->setProperty("Tag", 0);
    ApplyGridColumns();
}

QString TObjectFilterFrm::GridAllFields() const {
    return FFilterChooser->AllText();
}
QString TObjectFilterFrm::GridChosenFields() const {
    return FFilterChooser->ChosenText();
}
QString TObjectFilterFrm::ReportAllFields() const {
    return FReportChooser->AllText();
}
QString TObjectFilterFrm::ReportChosenFields() const {
    return FReportChooser->ChosenText();
}
QString TObjectFilterFrm::ExportAllFields() const {
    return FExportChooser->AllText();
}
QString TObjectFilterFrm::ExportChosenFields() const {
    return FExportChooser->ChosenText();
}

void TObjectFilterFrm::SaveFilterFields() {
    // Without this stop a second log-off would store the emptied lists over the operator's
    // choices.
    if (FFilterChooser->Selected->property("Tag").toInt() == 1)
        return;
    StoreSetting(QStringLiteral("DefaultObjectListFilterFields"), GridChosenFields());
    StoreSetting(QStringLiteral("AllObjectListFilterFields"), GridAllFields());
    // Clearing must follow the two stores above, which read their texts from the chooser.
    FFilterChooser->Clear();
    FFilterChooser->Selected->setProperty("Tag", 1);
    StoreSetting(QStringLiteral("DefaultObjectListCriteriaFields"), CheckedCriteriaFields());
    {
        // Emptying the list must not reach the slots connected to it, which would take it for
        // changes made by the operator.
        const QSignalBlocker blocker(ui->CriteriaItemsListBox);
        ui->CriteriaItemsListBox->clear();
    }
    // From here SaveReportFields returns without storing, until Initialized is set again.
    Initialized = false;
}

void TObjectFilterFrm::SaveReportFields() {
    if (!Initialized)
        return;
    ChooseFieldsTbsHide();
}

void TObjectFilterFrm::ChooseFieldsTbsHide() {
    StoreSetting(QStringLiteral("DefaultObjectListReportFields"), ReportChosenFields());
    StoreSetting(QStringLiteral("AllObjectListReportFields"), ReportAllFields());
    StoreSetting(QStringLiteral("DefaultObjectListExportFields"), ExportChosenFields());
    StoreSetting(QStringLiteral("AllObjectListExportFields"), ExportAllFields());
}

void TObjectFilterFrm::ApplyGridColumns() {
    QTableView* grid = ui->ObjectSearchDBG;
    QHeaderView* header = grid->horizontalHeader();
    const QStringList chosen = FFilterChooser->Chosen();
    // Hiding and sizing columns below emits sectionResized; the flag keeps GridColumnResized from
    // writing those sizes into the chooser while its widths are being read.
    FApplyingColumns = true;
    grid->setUpdatesEnabled(false);
    for (int c = 0; c < GridFields().size(); ++c) {
        const QString& field = GridFields()[c];
        const bool shown = field != QLatin1String("contract2") && chosen.contains(field);
        grid->setColumnHidden(c, !shown);
        // A width of 0 or less counts as not set, and the column keeps the one it has.
        if (shown && FFilterChooser->Width(field) > 0)
            grid->setColumnWidth(c, FFilterChooser->Width(field));
    }
    // Places are filled from the left, so a later move does not disturb columns already placed.
    // With "city;name" chosen, city goes to 0 and name to 1, and the others shift right. Positions
    // are visual indexes, which count hidden columns too.
    for (int position = 0; position < chosen.size(); ++position) {
        const int column = int(GridFields().indexOf(chosen[position]));
        if (column >= 0)
            header->moveSection(header->visualIndex(column), position);
    }
    grid->setUpdatesEnabled(true);
    FApplyingColumns = false;
}

void TObjectFilterFrm::GridColumnResized(int column, int newSize) {
    // Hiding a column reports size 0; taking that over would lose the width it should have when
    // shown again.
    if (FApplyingColumns || newSize <= 0)
        return;
    FFilterChooser->SetWidth(GridFields().value(column), newSize);
}

bool TObjectFilterFrm::OfferWheel(QWheelEvent* wheel) {
    QScrollArea* criteria = ui->criteriaContainerScb;
    // The pointer's place is tested in the scroll area's own coordinates, so a wheel event that
    // arrived at another widget can be offered here as well.
    if (!criteria->isVisible() ||
        !criteria->rect().contains(criteria->mapFromGlobal(wheel->globalPosition().toPoint())))
        return false;
    QScrollBar* bar = criteria->verticalScrollBar();
    // Towards the operator a page down, away a page up.
    bar->setValue(bar->value() +
                  (wheel->angleDelta().y() < 0 ? bar->pageStep() : -bar->pageStep()));
    // The scroll bar keeps the value within its range, so at either end nothing moves, yet the
    // wheel still counts as taken.
    return true;
}
