/*
 * Fills a two-level picker from the database. Open reads the visible objects into FObjects once;
 * after that, text in the number edits filters those rows in memory, from
 * ReceiverNrFilterEdtChange through FShown to ShowObjects. A change of filter or of object
 * selection makes LoadSubgroups query again for the second grid. FLoading is raised while this
 * code alters a grid itself, so that the selection handlers ignore those changes. GetSelectedId
 * reduces both selections and the two check boxes to one id.
 */
#include "ObjectSelectionFra.h"
#include "ui_ObjectSelectionFra.h"

#include "Helpers.h"
#include "Language.h"
#include "Session.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <algorithm>
#include <functional>

namespace {
// The model has to be set first: columns can be hidden only once the model has brought them, and
// setModel also creates the selection model that the constructor connects to afterwards. Hidden
// columns stay readable through the model.
void SetUpGrid(QTableView* grid, QStandardItemModel* model, const QList<int>& hidden) {
    grid->setModel(model);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    for (int column : hidden)
        grid->setColumnHidden(column, true);
}
} // namespace

// Both models have the frame as their Qt parent, so they go with it and the destructor deletes ui
// alone.
TObjectSelectionFra::TObjectSelectionFra(QWidget* parent)
    : QWidget(parent), ui(new Ui::TObjectSelectionFra),
      FObjectsModel(new QStandardItemModel(0, ocObjectColumns, this)),
      FSubgroupsModel(new QStandardItemModel(0, scSubgroupColumns, this)) {
    ui->setupUi(this);
    FObjectsModel->setHorizontalHeaderLabels(
        {QStringLiteral("id"), Tr(QStringLiteral("objectnr")), Tr(QStringLiteral("name")),
         QStringLiteral("receivernr"), QStringLiteral("linenr"), QStringLiteral("objectid_"),
         QStringLiteral("groupnr"), QStringLiteral("relationid")});
    FSubgroupsModel->setHorizontalHeaderLabels(
        {Tr(QStringLiteral("subgroup")), Tr(QStringLiteral("name")), QStringLiteral("groupnr"),
         QStringLiteral("relationid"), QStringLiteral("id")});
    // Of the eight object columns the operator sees number and name; of the five subgroup columns
    // likewise two. The rest carry ids for the code.
    SetUpGrid(ui->ObjectsDBGrid, FObjectsModel,
              {ocId, ocReceiverNr, ocLineNr, ocObjectNumber, ocGroupNr, ocRelationId});
    SetUpGrid(ui->SubgroupsDBGrid, FSubgroupsModel, {scGroupNr, scRelationId, scId});
    ui->ObjectsDBGrid->setColumnWidth(ocObjectNr, 110);
    ui->SubgroupsDBGrid->setColumnWidth(scSubgroup, 110);
    for (QLineEdit* edit : {ui->ReceiverNrFilterEdt, ui->LineNrFilterEdt, ui->ObjectIDFilterEdt})
        connect(edit, &QLineEdit::textChanged, this,
                &TObjectSelectionFra::ReceiverNrFilterEdtChange);
    // Qt emits clicked for the operator's clicks but not for setChecked, so code that sets a box
    // itself must also call the matching handler to bring the enabled states in line.
    connect(ui->AllObjectsChk, &QCheckBox::clicked, this, &TObjectSelectionFra::AllObjectsChkClick);
    connect(ui->AllSubgroupsChk, &QCheckBox::clicked, this,
            &TObjectSelectionFra::AllSubgroupsChkClick);
    connect(ui->ObjectsDBGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                // Without this test the rows removed by ShowObjects and the row chosen by
                // SelectFirstWhenNone would start subgroup queries of their own.
                if (FLoading)
                    return;
                // Loaded before the signal goes out, so a listener finds the second grid already
                // in step with the first.
                LoadSubgroups();
                emit ObjectSelected(this);
            });
    connect(ui->SubgroupsDBGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                if (!FLoading)
                    emit SubgroupSelected(this);
            });
}

TObjectSelectionFra::~TObjectSelectionFra() {
    delete ui;
}

QTableView* TObjectSelectionFra::ObjectsDBGrid() const {
    return ui->ObjectsDBGrid;
}
QTableView* TObjectSelectionFra::SubgroupsDBGrid() const {
    return ui->SubgroupsDBGrid;
}
QCheckBox* TObjectSelectionFra::AllObjectsChk() const {
    return ui->AllObjectsChk;
}
QCheckBox* TObjectSelectionFra::AllSubgroupsChk() const {
    return ui->AllSubgroupsChk;
}
// Counts the rows the filter keeps, not all the rows Open has read.
int TObjectSelectionFra::ObjectCount() const {
    return FObjectsModel->rowCount();
}
int TObjectSelectionFra::SubgroupCount() const {
    return FSubgroupsModel->rowCount();
}

// Receiver "1234", line "5_" and object id 43981 give "1234-5?-ABCD".
QString TObjectSelectionFra::ObjectNrText(const QString& receiverNr, const QString& lineNr,
                                          qint64 objectId) {
    return UnderscoresToQuestionMarks(receiverNr) + u'-' + UnderscoresToQuestionMarks(lineNr) +
           u'-' + QString::number(objectId, 16).toUpper();
}

// match(v, p) tells whether the value from position v fits the pattern from position p. An empty
// pattern fits only an empty value, which is why the filter skips empty edits instead of passing
// them here.
bool TObjectSelectionFra::LikeMatch(const QString& value, const QString& pattern) {
    // Backtracking over "%" only; the patterns are a few characters long.
    const std::function<bool(int, int)> match = [&](int v, int p) -> bool {
        if (p == pattern.size())
            return v == value.size();
        const QChar c = pattern.at(p);
        if (c == u'%') {
            // Tries each length for "%", from no characters up to the whole rest. With "1A2B"
            // against "1%B", k = 1 and k = 2 fail on "A" and "2"; k = 3 meets "B" and both strings
            // end together.
            for (int k = v; k <= value.size(); ++k)
                if (match(k, p + 1))
                    return true;
            return false;
        }
        // Comes after the "%" branch on purpose: "AB" against "AB%" has used up the value, yet the
        // trailing "%" must still match nothing.
        if (v == value.size())
            return false;
        if (c != u'_' && value.at(v).toUpper() != c.toUpper())
            return false;
        return match(v + 1, p + 1);
    };
    return match(0, 0);
}

// Without a connection the rows read before stay as they are. Otherwise the current filter texts
// are applied at once to the new rows, so the caller has no further step to take.
void TObjectSelectionFra::Open(sql::Connection* db, const QString& userId, bool seesAll) {
    FDb = db;
    if (!FDb)
        return;
    // The main subgroups the operator may see.
    FObjects = FDb->queryFirst(
        QStringLiteral(
            "SELECT o.id, o.receivernr, o.linenr, o.objectid objectid_, o.subgroup groupnr, "
            "dbo.HEX(o.objectid) objectid, ' ' objectnr, o.name NAME, o.relationid, o.groupid "
            "FROM &table o WHERE o.mainsubgroup = 'Yes' AND ") +
            VisibleObjectsCondition(QStringLiteral("o"), userId.toLongLong(), seesAll) +
            QStringLiteral(" ORDER BY o.receivernr, o.linenr, o.objectid"),
        {}, {{QStringLiteral("table"), QStringLiteral("objects")}},
        QStringLiteral("ObjectsMSQuery"));
    ReceiverNrFilterEdtChange();
}

// Rebuilds FShown as row numbers of FObjects in query order. The object id is compared in its
// hexadecimal form, as the operator sees it in the grid, not as the decimal number.
void TObjectSelectionFra::ReceiverNrFilterEdtChange() {
    const QString receiver = QuestionMarksToUnderscores(ui->ReceiverNrFilterEdt->text()).toUpper();
    const QString line = QuestionMarksToUnderscores(ui->LineNrFilterEdt->text()).toUpper();
    const QString object = ui->ObjectIDFilterEdt->text().toUpper();
    FShown.clear();
    for (int row = 0; row < FObjects.rowCount(); ++row) {
        const auto text = [&](const char* column) {
            return FObjects.value(row, QLatin1String(column)).toString();
        };
        if ((!receiver.isEmpty() && !LikeMatch(text("receivernr"), receiver)) ||
            (!line.isEmpty() && !LikeMatch(text("linenr"), line)) ||
            (!object.isEmpty() && !LikeMatch(text("objectid"), object)))
            continue;
        FShown << row;
    }
    // The grids are rebuilt first, so that FilterChanged reports a finished state. ObjectSelected
    // is not emitted on this path, even when another row has become the selected one.
    ShowObjects();
    emit FilterChanged(this);
}

void TObjectSelectionFra::ShowObjects() {
    FLoading = true;
    FObjectsModel->removeRows(0, FObjectsModel->rowCount());
    for (int row : std::as_const(FShown)) {
        const auto value = [&](const char* column) {
            return FObjects.value(row, QLatin1String(column));
        };
        QList<QStandardItem*> items;
        // The order must follow TObjectColumn, because the cells are later fetched by those column
        // numbers.
        const QVariant cells[ocObjectColumns] = {value("id"),
                                                 ObjectNrText(value("receivernr").toString(),
                                                              value("linenr").toString(),
                                                              value("objectid_").toLongLong()),
                                                 value("NAME"),
                                                 value("receivernr"),
                                                 value("linenr"),
                                                 value("objectid_"),
                                                 value("groupnr"),
                                                 value("relationid")};
        // The item shows text, while Qt::UserRole keeps the value as read, so ids are taken back
        // without parsing the display text. appendRow then hands the items to the model.
        for (const QVariant& cell : cells) {
            auto* item = new QStandardItem(cell.toString());
            item->setData(cell, Qt::UserRole);
            items << item;
        }
        FObjectsModel->appendRow(items);
    }
    // Lowered before the next call, which raises and lowers the flag itself. As the handler stayed
    // silent throughout, the subgroups have to be loaded explicitly afterwards.
    FLoading = false;
    SelectFirstWhenNone();
    LoadSubgroups();
}

// Keeps one object selected whenever the grid has rows. It leaves FLoading false, so it must not
// be called in the middle of a section that relies on the flag.
void TObjectSelectionFra::SelectFirstWhenNone() {
    if (FObjectsModel->rowCount() > 0 && !ui->ObjectsDBGrid->selectionModel()->hasSelection()) {
        FLoading = true;
        ui->ObjectsDBGrid->selectRow(0);
        FLoading = false;
    }
}

// Sorted because Qt promises no order for selectedRows; the first entry is thus the topmost
// selected row.
QList<int> TObjectSelectionFra::SelectedObjectRows() const {
    QList<int> rows;
    for (const QModelIndex& index : ui->ObjectsDBGrid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TObjectSelectionFra::LoadSubgroups() {
    SelectFirstWhenNone();
    // The subgroups of every object chosen ("1=2" when none is).
    QStringList relations;
    // Objects are joined to their subgroups by relation id: two selected rows with 7 and 9 give
    // "7, 9" for the IN list.
    for (int row : SelectedObjectRows())
        relations << QString::number(
            FObjectsModel->item(row, ocRelationId)->data(Qt::UserRole).toLongLong());
    FLoading = true;
    FSubgroupsModel->removeRows(0, FSubgroupsModel->rowCount());
    // An empty IN list is not valid SQL, so with no object selected the query is skipped and the
    // grid stays empty.
    if (FDb && !relations.isEmpty()) {
        // The relation ids are numbers the program read itself.
        FSubgroups = FDb->queryFirst(
            QStringLiteral("SELECT o.id, o.subgroup groupnr, o.receivernr, o.linenr, o.objectid, "
                           "o.name, o.relationid FROM &table o WHERE o.relationid IN (&relations) "
                           "ORDER BY o.receivernr, o.linenr, o.objectid, o.mainsubgroup, "
                           "o.subgroup"),
            {},
            {{QStringLiteral("table"), QStringLiteral("objects")},
             {QStringLiteral("relations"), relations.join(QStringLiteral(", "))}},
            QStringLiteral("MSSubgroupsQuery"));
        for (int row = 0; row < FSubgroups.rowCount(); ++row) {
            const auto value = [&](const char* column) {
                return FSubgroups.value(row, QLatin1String(column));
            };
            // The object number with the subgroup added in hexadecimal: "1234-5?-ABCD" and group
            // 10 give "1234-5?-ABCD-A".
            const QVariant cells[scSubgroupColumns] = {
                ObjectNrText(value("receivernr").toString(), value("linenr").toString(),
                             value("objectid").toLongLong()) +
                    u'-' + QString::number(value("groupnr").toLongLong(), 16).toUpper(),
                value("name"), value("groupnr"), value("relationid"), value("id")};
            QList<QStandardItem*> items;
            for (const QVariant& cell : cells) {
                auto* item = new QStandardItem(cell.toString());
                item->setData(cell, Qt::UserRole);
                items << item;
            }
            FSubgroupsModel->appendRow(items);
        }
    }
    FLoading = false;
}

void TObjectSelectionFra::AllObjectsChkClick() {
    const bool all = ui->AllObjectsChk->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->AllSubgroupsChk, ui->ObjectLab, ui->ReceiverNrFilterEdt, ui->LineNrFilterEdt,
             ui->ObjectIDFilterEdt, ui->SubGroupsLab, ui->SubGroupsEdt, ui->ObjectsDBGrid,
             ui->ObjectsLab})
        w->setEnabled(!all);
    // The subgroup grid depends on both boxes, so its state is worked out in one place instead of
    // in the loop above.
    AllSubgroupsChkClick();
}

void TObjectSelectionFra::AllSubgroupsChkClick() {
    const bool usable = !ui->AllObjectsChk->isChecked() && !ui->AllSubgroupsChk->isChecked();
    ui->SubgroupsLb1->setEnabled(usable);
    ui->SubgroupsDBGrid->setEnabled(usable);
}

// Subgroups count only when some are selected and the "all subgroups" box is off; otherwise the
// object row decides. With "all objects" checked or an empty list, id keeps the caller's value.
void TObjectSelectionFra::GetSelectedId(QString& id) {
    SelectFirstWhenNone();
    if (ui->AllObjectsChk->isChecked() || FObjectsModel->rowCount() == 0)
        return;
    const QModelIndexList subgroups = ui->SubgroupsDBGrid->selectionModel()->selectedRows();
    if (subgroups.isEmpty() || ui->AllSubgroupsChk->isChecked()) {
        const QModelIndex current = ui->ObjectsDBGrid->selectionModel()->currentIndex();
        const QList<int> rows = SelectedObjectRows();
        // The row the operator chose last, or the first chosen.
        int row = current.isValid() && rows.contains(current.row()) ? current.row()
                  : rows.isEmpty()                                  ? -1
                                                                    : rows.first();
        if (row >= 0)
            id = FObjectsModel->item(row, ocId)->data(Qt::UserRole).toString();
        return;
    }
    // The same rule for subgroups: the current row if it is still selected, otherwise the first
    // that Qt lists.
    const QModelIndex current = ui->SubgroupsDBGrid->selectionModel()->currentIndex();
    const int row = current.isValid() && ui->SubgroupsDBGrid->selectionModel()->isRowSelected(
                                             current.row(), QModelIndex())
                        ? current.row()
                        : subgroups.first().row();
    id = FSubgroupsModel->item(row, scId)->data(Qt::UserRole).toString();
}
