/*
 * Lets the operator choose what goes from a source object into a target, and runs that copy.
 * Prepare builds a tree of tabs and fields plus a list of related tables; the tab list and the
 * field grid are two views of that data, and their checks are written back to it. Picking a source
 * reads its row and lookup names, which fill the grid's value column. OK asks about the checked
 * tables, turns the choices into a plan and hands it to RunObjectCopy. FFilling marks the code's
 * own filling of the views, so that it is not taken for the operator's clicks.
 */
#include "ObjectCopyFrm.h"
#include "ui_ObjectCopyFrm.h"

#include "ObjectServer.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectSelectionFra.h"
#include "ProgramLog.h"
#include "RichText.h"
#include "Session.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>

namespace {
// The lookup columns of a source row that are shown by name: column, name column, table.
struct TLookup {
    const char *Column, *NameColumn, *Table;
};
// Used twice: LoadSource makes one SELECT per entry whose column has a value, and
// ObjectCopyValueText blanks negative ids in these columns. A column missing here shows its raw
// number in the dialog.
const TLookup Lookups[] = {
    {"city", "name", "cities"},
    {"street", "name", "streets"},
    {"region", "name", "regions"},
    {"installer", "installedby", "installers"},
    {"destination", "name", "destinations"},
    {"assignedeventexampleid", "name", "eventsexamples"},
    {"generatedeventsexample", "name", "generatedeventsexamples"},
    {"installerCompany", "name", "installerCompany"},
    {"subdivision", "name", "Subdivisions"},
};

// A component's translation key: its name less the kind suffix.
QString KeyOf(const QString& name) {
    // The clamp matters for names shorter than three characters: QString::left with a negative
    // length returns the whole string, while here the key becomes empty. "CityCmb" gives "City".
    return name.left(qMax<qsizetype>(0, name.size() - 3));
}

// Data roles on the check item in column 0 of the field grid. A field row carries a pointer to its
// tree node under RowField, a table row carries the table's Index under RowTable, and RowChecked
// tells the two kinds apart by them.
enum { RowField = Qt::UserRole + 1, RowTable };
} // namespace

// Only builds and wires the widgets; the target, the tree and the tables come with Prepare, which
// has to run before the dialog is shown. The session is kept by reference and must outlive the
// dialog.
TObjectCopyFrm::TObjectCopyFrm(const TSession& session, QWidget* parent, sql::Connection* db)
    : QDialog(parent), ui(new Ui::TObjectCopyFrm), FSession(session), FDb(db) {
    ui->setupUi(this);
    ui->TabFieldsGrd->setHorizontalHeaderLabels(
        {QString(), Tr(QStringLiteral("field")), Tr(QStringLiteral("value"))});
    ui->TabFieldsGrd->verticalHeader()->hide();
    ui->TabFieldsGrd->horizontalHeader()->setStretchLastSection(true);
    ui->TabFieldsGrd->setColumnWidth(0, 28);
    ui->TabFieldsGrd->setColumnWidth(1, 200);
    ui->CopySplitter->setStretchFactor(0, 2);
    ui->CopySplitter->setStretchFactor(1, 1);
    ui->CopySplitter->setStretchFactor(2, 3);
    TObjectSelectionFra* picker = ui->ObjectSelectionFra1;
    // The source is one object or one of its subgroups.
    picker->AllObjectsChk()->setEnabled(false);
    picker->AllSubgroupsChk()->setChecked(false);
    picker->AllSubgroupsChk()->setEnabled(false);
    // setChecked emits no clicked signal, so the click handler is called directly to bring the
    // picker in line with the cleared box.
    picker->AllSubgroupsChkClick();
    connect(picker, &TObjectSelectionFra::ObjectSelected, this, [this] { LoadSource(); });
    connect(picker, &TObjectSelectionFra::SubgroupSelected, this, [this] { LoadSource(); });
    connect(picker, &TObjectSelectionFra::FilterChanged, this,
            [this](TObjectSelectionFra* p) { ui->OkBtn->setEnabled(p->ObjectCount() > 0); });
    connect(ui->ObjectTabsChk, &QListWidget::currentRowChanged, this, &TObjectCopyFrm::ShowTab);
    // A partly checked tab counts as checked here, so the handler passes true for anything but
    // Unchecked.
    connect(ui->ObjectTabsChk, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!FFilling)
            TabChecked(ui->ObjectTabsChk->row(item), item->checkState() != Qt::Unchecked);
    });
    // Texts set in the other columns raise itemChanged too; column 0 is the one that holds a
    // check.
    connect(ui->TabFieldsGrd, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!FFilling && item->column() == 0)
            RowChecked(item->row(), item->checkState() == Qt::Checked);
    });
    connect(ui->OkBtn, &QPushButton::clicked, this, &TObjectCopyFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TObjectCopyFrm::~TObjectCopyFrm() {
    delete ui;
}

TObjectSelectionFra* TObjectCopyFrm::ObjectSelectionFra1() const {
    return ui->ObjectSelectionFra1;
}
QListWidget* TObjectCopyFrm::ObjectTabsChk() const {
    return ui->ObjectTabsChk;
}
QTableWidget* TObjectCopyFrm::TabFieldsGrd() const {
    return ui->TabFieldsGrd;
}

// Gives null for an index out of range or before Prepare, which FillTabList uses as its loop end
// and ShowTab as "no tab". The node stays owned by FTree, so the pointer lasts until the next
// Prepare.
TObjectCopyItem* TObjectCopyFrm::TabNode(int index) const {
    if (!FTree || index < 0 || index >= int(FTree->Children.size()))
        return nullptr;
    return FTree->Children[size_t(index)].get();
}

// The order counts: the table list is fetched first because the tree is built with it, the picker
// is opened before its object count is read, and LoadSource comes last, when the grid has rows to
// put values in.
void TObjectCopyFrm::Prepare(QTabWidget* pages, const QSet<QString>& origins, qint64 targetObjectId,
                             qint64 targetGroupId) {
    RefTables = ObjectCopyRefTables();
    FTree = BuildObjectCopyTree(pages, origins, RefTables);
    TargetObjectId = targetObjectId;
    TargetGroupId = targetGroupId;
    TObjectSelectionFra* picker = ui->ObjectSelectionFra1;
    picker->ObjectsDBGrid()->setSelectionMode(QAbstractItemView::SingleSelection);
    picker->SubgroupsDBGrid()->setSelectionMode(QAbstractItemView::SingleSelection);
    picker->Open(FDb, FSession.UserId(), FSession.HasPermission(pcSeeAllObjects));
    ui->OkBtn->setEnabled(picker->ObjectCount() > 0);
    FillTabList();
    // FillTabList works with FFilling set, when ShowTab returns at once. Selecting the first tab
    // after it lets currentRowChanged through and fills the grid.
    if (ui->ObjectTabsChk->count() > 0)
        ui->ObjectTabsChk->setCurrentRow(0);
    LoadSource();
}

// Rebuilds the tab list from the tree's states: 1 is checked, 2 is partly checked, anything else
// unchecked. Clearing the list loses the current row, so it is remembered and put back. FShownTab
// keeps its value meanwhile, because ShowTab ignores the signals raised under FFilling.
void TObjectCopyFrm::FillTabList() {
    FFilling = true;
    const int current = ui->ObjectTabsChk->currentRow();
    ui->ObjectTabsChk->clear();
    for (int i = 0; TabNode(i); ++i) {
        TObjectCopyItem* tab = TabNode(i);
        auto* item = new QListWidgetItem(Tr(KeyOf(tab->Name)), ui->ObjectTabsChk);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(tab->State == 1   ? Qt::Checked
                            : tab->State == 2 ? Qt::PartiallyChecked
                                              : Qt::Unchecked);
    }
    if (current >= 0 && current < ui->ObjectTabsChk->count())
        ui->ObjectTabsChk->setCurrentRow(current);
    FFilling = false;
}

// Rebuilds the grid for one tab: first its fields, then the related tables that belong to it by
// tab name. An index without a tab, such as -1, leaves the grid empty.
void TObjectCopyFrm::ShowTab(int index) {
    if (FFilling)
        return;
    FShownTab = index;
    TObjectCopyItem* tab = TabNode(index);
    FFilling = true;
    QTableWidget* grid = ui->TabFieldsGrd;
    grid->setRowCount(0);
    if (tab) {
        // Returns the check item so that the caller can attach the field pointer or the table
        // index to it. None of the three items gets the editable flag.
        const auto addRow = [grid](bool checked, const QString& caption) {
            const int row = grid->rowCount();
            grid->insertRow(row);
            auto* check = new QTableWidgetItem;
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            check->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            grid->setItem(row, 0, check);
            auto* text = new QTableWidgetItem(caption);
            text->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(row, 1, text);
            auto* value = new QTableWidgetItem;
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(row, 2, value);
            return check;
        };
        // A field with a negative state is not offered: it gets no row here, and TabChecked leaves
        // its state alone.
        for (TObjectCopyItem* field : tab->Fields())
            if (field->State >= 0)
                addRow(field->State == 1, Tr(KeyOf(field->Name)))
                    ->setData(RowField, QVariant::fromValue(static_cast<void*>(field)));
        for (const TRefTable& table : std::as_const(RefTables))
            if (table.TabName == tab->Name)
                addRow(table.Checked, Tr(table.CaptionKey))->setData(RowTable, table.Index);
    }
    // FFilling is a plain flag, not a counter. It is cleared before RefreshValues, which sets and
    // clears it again for itself; a fill nested inside another would end the outer one's
    // protection early.
    FFilling = false;
    RefreshValues();
}

// The tab's own state is derived from its fields and tables, so this must follow any change to
// either. Null is accepted because no tab may be shown.
void TObjectCopyFrm::RecomputeTab(TObjectCopyItem* tab) {
    if (tab)
        tab->State = ObjectCopyTabState(tab, RefTables);
}

// Gives one state to the offered fields and the tables of a tab, then redraws the tab list from
// the model. The grid is redrawn only when it shows this tab; another tab's rows are built from
// the tree when it is selected.
void TObjectCopyFrm::TabChecked(int index, bool checked) {
    TObjectCopyItem* tab = TabNode(index);
    if (!tab)
        return;
    // A grey tab reached from unchecked counts as checked.
    for (TObjectCopyItem* field : tab->Fields())
        if (field->State >= 0)
            field->State = checked ? 1 : 0;
    for (TRefTable& table : RefTables)
        if (table.TabName == tab->Name)
            table.Checked = checked;
    RecomputeTab(tab);
    FillTabList();
    if (index == FShownTab)
        ShowTab(index);
}

// Writes a grid check back to the model. The grid already shows the new check, so only the tab's
// state and the tab list are brought up to date.
void TObjectCopyFrm::RowChecked(int row, bool checked) {
    QTableWidgetItem* check = ui->TabFieldsGrd->item(row, 0);
    if (!check)
        return;
    // A row without a field pointer is looked up as a table. The test is whether an index is
    // stored, not its value, so a table with index 0 is found as well.
    if (auto* field = static_cast<TObjectCopyItem*>(check->data(RowField).value<void*>()))
        field->State = checked ? 1 : 0;
    else if (const QVariant index = check->data(RowTable); index.isValid())
        for (TRefTable& table : RefTables)
            if (table.Index == index.toInt())
                table.Checked = checked;
    RecomputeTab(TabNode(FShownTab));
    FillTabList();
}

// Runs when the picker's selection changes, at the end of Prepare and again on OK. No selection
// gives an empty id, which converts to 0 and means there is no source.
void TObjectCopyFrm::LoadSource() {
    QString id;
    ui->ObjectSelectionFra1->GetSelectedId(id);
    FSourceId = id.toLongLong();
    // Both results are emptied first, so that without a connection or a selection RefreshValues
    // blanks the value column instead of showing the previous source.
    FSource = sql::ResultSet();
    FLookups = sql::ResultSet();
    if (!FDb || FSourceId == 0) {
        RefreshValues();
        return;
    }
    FSource =
        FDb->queryFirst(QStringLiteral("SELECT * FROM objects WHERE id = :id"),
                        {{QStringLiteral("id"), FSourceId}}, {}, QStringLiteral("MSObjectsQuery"));
    // Names of the row's lookups; the values are the row's own numbers.
    QStringList parts;
    if (!FSource.isEmpty())
        for (const TLookup& lookup : Lookups) {
            // A column the row lacks or holds as NULL adds no part. A city of 12 adds "SELECT
            // 'city' fieldname, name value FROM cities WHERE id = 12", and the parts are joined by
            // UNION into one query.
            const int column = FSource.columnIndex(QLatin1String(lookup.Column));
            if (column < 0 || FSource.value(0, column).isNull())
                continue;
            parts << QStringLiteral("SELECT '%1' fieldname, %2 value FROM %3 WHERE id = %4")
                         .arg(QLatin1String(lookup.Column), QLatin1String(lookup.NameColumn),
                              QLatin1String(lookup.Table),
                              QString::number(FSource.value(0, column).toLongLong()));
        }
    // Without any part the query still has to be valid, so it selects one row of NULLs. Its field
    // name reads as an empty string and matches no named column.
    FLookups = FDb->queryFirst(parts.isEmpty() ? QStringLiteral("SELECT NULL fieldname, NULL value")
                                               : parts.join(QStringLiteral("\r\nUNION\r\n")),
                               {}, {}, QStringLiteral("MSLookupQuery"));
    RefreshValues();
}

// The lookup's name wins over the row's own value. When the lookup table has no entry for the id,
// the raw value is used: a city of 12 then shows "12", while -1 shows nothing.
QString TObjectCopyFrm::FieldValue(const TObjectCopyItem* field) const {
    const QString column = field->Column();
    for (int row = 0; row < FLookups.rowCount(); ++row)
        if (FLookups.value(row, 0).toString().compare(column, Qt::CaseInsensitive) == 0)
            return FLookups.value(row, 1).toString();
    if (FSource.isEmpty() || !FSource.hasColumn(column))
        return QString();
    const QVariant value = FSource.value(0, column);
    // The notes are kept as rich text and shown plain. If the conversion throws, the value is left
    // empty so that the other rows are still refreshed.
    if (column.compare(QLatin1String("NotesText"), Qt::CaseInsensitive) == 0) {
        try {
            return RichTextToPlainText(value.toByteArray());
        } catch (...) {
            return QString();
        }
    }
    return ObjectCopyValueText(column, value);
}

QString ObjectCopyValueText(const QString& column, const QVariant& value) {
    if (value.isNull())
        return QString();
    // A negative number is blanked in the lookup columns alone; a coordinate of -0.5 keeps its
    // sign and is shown.
    for (const TLookup& lookup : Lookups)
        if (column.compare(QLatin1String(lookup.Column), Qt::CaseInsensitive) == 0 &&
            value.toLongLong() < 0)
            return QString();
    const int type = value.typeId();
    // A double holding 0.1 shows as 0.1, where seventeen digits would give 0.10000000000000001.
    if (type == QMetaType::Double || type == QMetaType::Float)
        // Fifteen significant digits: what a double holds of the decimal number typed.
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// Relies on ShowTab having put three items in each row. A table row has no field pointer and gets
// an empty value. setText raises itemChanged, hence FFilling.
void TObjectCopyFrm::RefreshValues() {
    QTableWidget* grid = ui->TabFieldsGrd;
    FFilling = true;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QTableWidgetItem* check = grid->item(row, 0);
        const auto* field = static_cast<TObjectCopyItem*>(check->data(RowField).value<void*>());
        grid->item(row, 2)->setText(field ? FieldValue(field) : QString());
    }
    FFilling = false;
}

// Collects the current choices without changing them. Several components can stand for one column,
// so a column is added once, compared without regard to case. A table's Replace and Skip answers
// go along as they stand.
TObjectCopyPlan TObjectCopyFrm::Plan() const {
    TObjectCopyPlan plan;
    plan.Source = FSourceId;
    plan.Target = TargetObjectId;
    if (FTree)
        for (TObjectCopyItem* field : FTree->Fields())
            if (field->State == 1 && !plan.Columns.contains(field->Column(), Qt::CaseInsensitive))
                plan.Columns << field->Column();
    for (const TRefTable& table : RefTables)
        if (table.Checked)
            plan.Tables << table;
    return plan;
}

void TObjectCopyFrm::OkBtnClick() {
    // The source is read again, so the plan is made for what the picker has selected now.
    LoadSource();
    if (FSourceId == TargetObjectId) {
        ShowPlainMessage(FSession.Boxes(), Tr(QStringLiteral("ObjectCopySameObject")));
        return;
    }
    for (TRefTable& table : RefTables) {
        // Answers from an earlier press of OK must not carry over, since the dialog stays open
        // after the same-object message.
        table.Replace = table.Skip = false;
        if (!table.Checked)
            continue;
        QString text = Tr(QStringLiteral("Replace?"));
        text.replace(QStringLiteral("%s"), Tr(table.CaptionKey));
        // Yes sets Replace, No sets neither flag, and closing the box sets Skip. A skipped table
        // is still checked and so still in the plan, marked as skipped.
        const int answer = ShowMessageBox(FSession.Boxes(), text, Tr(QStringLiteral("replace")),
                                          miConfirm, this, mbYes | mbNo);
        if (answer == mrYes)
            table.Replace = true;
        else if (answer != mrNo)
            table.Skip = true; // closed without an answer
    }
    // Built after the questions, because the plan takes the tables together with their answers.
    const TObjectCopyPlan plan = Plan();
    ProgramLog(QStringLiteral("[OBJECTS] [COPY] Object %1 into object %2.")
                   .arg(plan.Source)
                   .arg(plan.Target));
    try {
        RunObjectCopy(*FDb, plan, FSession.UserId());
    } catch (const std::exception& e) {
        // Nothing of the copy was written.
        ProgramLog(QStringLiteral("[OBJECTS] [COPY] The copy failed: ") +
                   QString::fromUtf8(e.what()));
        ShowPlainMessage(FSession.Boxes(), Tr(QStringLiteral("ObjectCopyFailed")) +
                                               QStringLiteral("\n") + QString::fromUtf8(e.what()));
        // Closes the dialog as rejected, so ShowObjectCopyDialog returns false and sends no
        // notices.
        reject();
        return;
    }
    accept();
}

// The dialog lives on the stack for this one call, and its result is read after the runner
// returns. Accepted is set only after RunObjectCopy has returned without an error, so the server
// hears of a finished copy. A null server leaves the result unchanged.
bool ShowObjectCopyDialog(IDialogRunner<TObjectCopyFrm>& dialogs, qint64 targetObjectId,
                          qint64 targetGroupId, QTabWidget* pages, const QSet<QString>& origins,
                          sql::Connection* db, const TSession& session, IObjectServer* server,
                          QWidget* owner) {
    TObjectCopyFrm dialog(session, owner, db);
    TranslateForm(&dialog);
    dialog.Prepare(pages, origins, targetObjectId, targetGroupId);
    dialogs.Run(dialog);
    const bool ok = dialog.result() == QDialog::Accepted;
    if (ok && server) {
        server->SendObjectNotice(QStringLiteral("ReloadObjectInformation_"), targetObjectId);
        server->SendObjectNotice(QStringLiteral("ReloadObject_"), targetObjectId);
        server->SendObjectEdited(targetObjectId, targetGroupId, QStringLiteral("DeletedNo"));
    }
    return ok;
}
