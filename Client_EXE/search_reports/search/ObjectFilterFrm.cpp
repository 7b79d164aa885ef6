/*
 * Runs the object search form: criteria controls on one side, the result grid with its selected
 * object on the other. A search reads the controls into TObjectCriteria, builds SearchSQL from
 * them, queries the database and hands the result to OpenRows, which sorts it and fills the grid.
 * RefreshList repeats the stored statement instead of reading the controls again. Rows and Model
 * must stay in step, row for row, because the selected object is looked up in Rows by the grid's
 * row number. Init has to run before use, and it ends by clearing the criteria, which either
 * empties the list or starts a first search.
 */
#include "ObjectFilterFrm.h"
#include "ui_ObjectFilterFrm.h"

#include "ColumnLayout.h"
#include "Globals.h"
#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "SQLLogger.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// For the lookup combos this role holds the item's SQL condition; in the types model it holds the
// type's id.
constexpr int ConditionRole = Qt::UserRole;

// Keeps the hourglass for the length of a search, also when it fails.
struct WaitCursor {
    // Override cursors stack in Qt, so each set needs one restore; the destructor provides it on
    // every way out of the scope.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The event is cast unchecked, so the caller must have made sure that it is a key event.
bool IsEnter(QEvent* event) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TObjectFilterFrm::TObjectFilterFrm(const TSession& session, TReportDataModule& reports,
                                   TGlobals* viewSettings, QWidget* parent)
    : QWidget(parent), Session(session), FReports(reports), FViewSettings(viewSettings),
      ui(new Ui::TObjectFilterFrm), Model(new QStandardItemModel(this)),
      TypesModel(new QStandardItemModel(this)) {
    ui->setupUi(this);
    // Column c of the model is GridFields()[c] from here on; the untranslated field name is kept
    // in the header under FieldNameRole.
    Model->setColumnCount(int(GridFields().size()));
    for (int c = 0; c < GridFields().size(); ++c)
        Model->setHeaderData(c, Qt::Horizontal, GridFields()[c], FieldNameRole);
    ui->ObjectSearchDBG->setModel(Model);
    ui->ObjectSearchDBG->setColumnHidden(int(GridFields().indexOf(QStringLiteral("contract2"))),
                                         true);
    SetUpGrid();
    ui->TypesCmb->setModel(TypesModel);
    // The types combo shows the checked names; its text is never typed.
    ui->TypesCmb->setEditable(true);
    // The combo has to be editable to own a line edit that can show several names at once;
    // read-only keeps the operator from typing there.
    ui->TypesCmb->lineEdit()->setReadOnly(true);
    ui->TypesCmb->view()->installEventFilter(this);

    // Enter in any criteria control starts the search.
    for (QLineEdit* edit : ui->criteriaContainerScb->findChildren<QLineEdit*>()) {
        // The search also finds the line edits inside editable combos. Enter in those does not
        // search twice, because eventFilter runs the search and swallows the key before
        // returnPressed can arise.
        connect(edit, &QLineEdit::returnPressed, this, &TObjectFilterFrm::RunSearchSafely);
        edit->installEventFilter(this);
    }
    for (QComboBox* combo : ui->criteriaContainerScb->findChildren<QComboBox*>())
        combo->installEventFilter(this);
    for (QComboBox* combo :
         {ui->CityCmb, ui->StreetCmb, ui->RegionCmb, ui->correspPersonCategoryCmb}) {
        // Membership in Picked marks the combos where a picked item and typed text mean different
        // things; eventFilter and Choice go by it.
        Picked.insert(combo, true);
        combo->lineEdit()->installEventFilter(this);
    }
    // While Preparing is set, changes of the city text do not filter the streets again.
    connect(ui->CityCmb, &QComboBox::currentTextChanged, this, [this] {
        if (!Preparing)
            FilterStreets();
    });
    // The clicked signal comes from the operator and not from setChecked, so the resets in
    // ClearCriteria and ResetHiddenCriteria do not start a search.
    connect(ui->SubgroupsChk, &QCheckBox::clicked, this, &TObjectFilterFrm::RunSearchSafely);
    connect(ui->exactNumberChk, &QCheckBox::clicked, this, &TObjectFilterFrm::RunSearchSafely);
    connect(ui->findBtn, &QPushButton::clicked, this, &TObjectFilterFrm::RunSearchSafely);
    connect(ui->FindBt1, &QPushButton::clicked, ui->findBtn, &QPushButton::click);
    connect(ui->ClearBtn, &QPushButton::clicked, this, &TObjectFilterFrm::ClearBtnClick);
    connect(ui->ClearBt1, &QPushButton::clicked, this, &TObjectFilterFrm::ClearBtnClick);
    connect(ui->ShowOnMapBt1, &QPushButton::clicked, this, &TObjectFilterFrm::ShowOnMapBtnClick);
    connect(ui->ShowOnMapBtn, &QPushButton::clicked, this, &TObjectFilterFrm::ShowOnMapBtnClick);
    connect(ui->ReportBtn, &QPushButton::clicked, this, &TObjectFilterFrm::ReportBtnClick);
    connect(ui->ReportBt1, &QPushButton::clicked, this, &TObjectFilterFrm::ReportBtnClick);
    connect(ui->DesignBtn, &QPushButton::clicked, this, &TObjectFilterFrm::DesignBtnClick);
    connect(ui->LandscapeRd1, &QRadioButton::toggled, this,
            &TObjectFilterFrm::ReportOrientationRd1Click);
    connect(ui->CriteriaItemsListBox, &QListWidget::itemChanged, this,
            &TObjectFilterFrm::ApplyCriteriaPanels);
    // The connection has to follow setModel, which gives the view a new selection model. A
    // receiver of BeforeScroll still finds the old SelectedObject and one of AfterScroll the new.
    // With ScrollSignalsOff set the signals are withheld, but the selected object is still
    // updated.
    connect(ui->ObjectSearchDBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] {
                if (!ScrollSignalsOff)
                    emit BeforeScroll();
                RefreshSelectedObject();
                if (!ScrollSignalsOff)
                    emit AfterScroll();
            });
    ui->NoLangToggleCriteriaPnl->installEventFilter(this);
    BuildChoosers();
}

TObjectFilterFrm::~TObjectFilterFrm() {
    delete ui;
}

QPushButton* TObjectFilterFrm::NewButton() const {
    return ui->newBtn;
}
QPushButton* TObjectFilterFrm::DeleteButton() const {
    return ui->deleteBtn;
}
QPushButton* TObjectFilterFrm::PrintButton() const {
    return ui->printBtn;
}
QPushButton* TObjectFilterFrm::ReportButton() const {
    return ui->ReportBt1;
}
QPushButton* TObjectFilterFrm::ClearHeaderButton() const {
    return ui->ClearBt1;
}
QTableView* TObjectFilterFrm::Grid() const {
    return ui->ObjectSearchDBG;
}
QTabWidget* TObjectFilterFrm::PageControl() const {
    return ui->ResultPgc;
}
bool TObjectFilterFrm::SubgroupsChecked() const {
    return ui->SubgroupsChk->isChecked();
}

const QStringList& TObjectFilterFrm::GridFields() {
    // Design order; contract2 is kept hidden.
    static const QStringList fields = {
        QStringLiteral("objectid"),    QStringLiteral("name"),
        QStringLiteral("contract"),    QStringLiteral("groupid"),
        QStringLiteral("address"),     QStringLiteral("phone"),
        QStringLiteral("latitude"),    QStringLiteral("longitude"),
        QStringLiteral("notes"),       QStringLiteral("city"),
        QStringLiteral("street"),      QStringLiteral("region"),
        QStringLiteral("destination"), QStringLiteral("transinstdate"),
        QStringLiteral("objectstate"), QStringLiteral("objectstatus"),
        QStringLiteral("contract2")};
    return fields;
}

void TObjectFilterFrm::Init(QString& resultText, int mode) {
    // The translated word has to be in place before a statement is built, since a typed lookup
    // text equal to it restricts nothing.
    Context.AllText = Tr(QStringLiteral("All"));
    TranslateComponent(this);
    ui->PerformFilteringLab->setText(Tr(QStringLiteral("PerformFiltering")));
    SetMode(mode);
    // The report starts in portrait; the choice is not kept.
    ui->PortraitRd1->setChecked(true);
    ui->PortraitRdb->setChecked(true);
    LoadReportFields();
    LoadFilterFields();
    FillLookups();
    // Filling the lookups selects items from code, so the combos start as picked, not typed.
    for (auto it = Picked.begin(); it != Picked.end(); ++it)
        it.value() = true;
    // This is the statement RefreshList would use until the first search replaces it.
    SearchSQL = BuildObjectBaseSQL(ui->SubgroupsChk->isChecked(), Context);
    FSearchRun = false;
    Initialized = true;
    resultText = ResultText;
    // Clearing comes last because it can run a search at once, which needs the fields, lookups and
    // context set up above.
    ClearBtnClick();
}

void TObjectFilterFrm::SetMode(int mode) {
    Mode = mode;
    // Mode 3 shows the header panel in place of the filter buttons and the find panel. Selecting
    // is offered in modes 0 and 2, the report in 0, the map button in 1, the field choosers in 0
    // and 3, and the subgroups box in each of the four but 2.
    const bool embedded = mode == 3;
    ui->NoLangHeaderPnl->setVisible(embedded);
    ui->NoLangFilterButtonsPnl->setVisible(!embedded);
    ui->findPnl->setVisible(!embedded);
    ui->SelectBtn->setVisible(mode == 0 || mode == 2);
    ui->ReportBtn->setVisible(mode == 0);
    ui->ReportOrientationRdg->setVisible(mode == 0);
    ui->ShowOnMapBtn->setVisible(mode == 1);
    const int chooser = ui->ResultPgc->indexOf(ui->ChooseFieldsTbs);
    ui->ResultPgc->setTabVisible(chooser, mode == 0 || mode == 3);
    ui->SubgroupsChk->setVisible(mode == 0 || mode == 1 || mode == 3);
}

void TObjectFilterFrm::RunSearchSafely() {
    // This is the slot form of PerformSearch: an exception must not travel through Qt's signal
    // handling, so it goes out as the Failed signal with the reason appended.
    try {
        PerformSearch();
    } catch (const std::exception& e) {
        emit Failed(Tr(QStringLiteral("SearchFailed")) + u' ' + QString::fromUtf8(e.what()));
    }
}

void TObjectFilterFrm::PerformSearch() {
    const bool window = FWindowMode != 0;
    if (!window)
        ProgramLog(QStringLiteral("[OBJECTS] [FILTER] Filtering ..."));
    ui->PerformFilteringPnl->hide();
    const WaitCursor wait;
    // Hidden panels are emptied before the criteria are read; otherwise a text the operator can no
    // longer see would still narrow the result.
    ResetHiddenCriteria();
    // The statement and its bound values are kept in the member so that RefreshList can repeat
    // this very search.
    SearchSQL = BuildObjectSearchSQL(ReadCriteria(), Context, {window, FWindowMode == 3});
    FSearchRun = true;
    if (!Connection)
        throw sql::Error(QStringLiteral("The object search has no database connection"));
    if (Mode == 3)
        emit BeforeOpen();
    OpenRows(Connection->queryFirst(SearchSQL.Text, SearchSQL.Params, {},
                                    QStringLiteral("MSObjectsSearchQuery")));
    ui->TotalObjectsLab->setText(Tr(QStringLiteral("TotalRecordsFound")) + u' ' +
                                 QString::number(Rows.rowCount()));
    // OpenRows selects the first row with the scroll signals off, so the host in mode 3 is told by
    // hand that there is a current object.
    RefreshSelectedObject();
    if (Mode == 3)
        emit AfterScroll();
    if (!window)
        ProgramLog(QStringLiteral("[OBJECTS] [FILTER] Finished."));
}

void TObjectFilterFrm::RefreshList() {
    if (!ListOpen || !Connection)
        return;
    // A copy is needed, because refilling the grid changes the current row and with it
    // SelectedObject.
    const std::optional<TSelectedObject> remembered = SelectedObject;
    // The scroll signals rest while the rows are read again and the list finds its object.
    ScrollSignalsOff = true;
    // The destructor switches the signals on again if the query or the refill throws.
    struct Restore {
        bool& Flag;
        ~Restore() { Flag = false; }
    } restore{ScrollSignalsOff};
    if (Mode == 3)
        emit BeforeRefresh();
    // Criteria changed since the last search have no effect here, as the stored statement is used.
    Rows = Connection->queryFirst(SearchSQL.Text, SearchSQL.Params, {},
                                  QStringLiteral("MSObjectsSearchQuery"));
    SortRows();
    ShowRows();
    int row = -1;
    if (remembered) {
        const int id = Rows.columnIndex(QStringLiteral("id"));
        const int relation = Rows.columnIndex(QStringLiteral("relationid"));
        // The same object is looked for first, then a row with the same relation id, and last the
        // first row. If object 15 with relation 4 is gone, a remaining row of relation 4 becomes
        // current. A relation id of 0 means none and is not matched.
        for (int r = 0; r < Rows.rowCount() && row < 0; ++r)
            if (id >= 0 && Rows.value(r, id).toInt() == remembered->Id)
                row = r;
        for (int r = 0; r < Rows.rowCount() && row < 0; ++r)
            if (relation >= 0 && remembered->RelationId != 0 &&
                Rows.value(r, relation).toInt() == remembered->RelationId)
                row = r;
    }
    if (row < 0 && Rows.rowCount() > 0)
        row = 0;
    if (row >= 0)
        ui->ObjectSearchDBG->selectRow(row);
    // Needed even after selectRow: in an empty list no row is selected, and the old object has to
    // be dropped.
    RefreshSelectedObject();
    if (Mode == 3)
        emit AfterRefresh();
    // The signals are back on before CountChanged, so a receiver that moves the selection is heard
    // as usual.
    ScrollSignalsOff = false;
    UpdateCounts();
    emit CountChanged(Rows.rowCount());
}

TLookupChoice TObjectFilterFrm::Choice(QComboBox* combo) const {
    TLookupChoice choice;
    // Condition and Text are both filled in; Picked tells the statement builder which one counts.
    // With no current item the condition stays empty.
    choice.Picked = Picked.value(combo, true);
    if (combo->currentIndex() >= 0)
        choice.Condition = combo->currentData(ConditionRole).toString();
    choice.Text = combo->currentText();
    return choice;
}

TObjectCriteria TObjectFilterFrm::ReadCriteria() const {
    TObjectCriteria c;
    c.NavId = ui->navIdEdt->text();
    c.NavClientName = ui->navClientNameEdt->text();
    c.ReceiverNr = ui->ReceiverNrEdt->text();
    c.LineNr = ui->LineNrEdt->text();
    c.ObjectId = ui->ObjectIDEdt->text();
    c.Subgroups = ui->SubgroupsChk->isChecked();
    c.ExactNumber = ui->exactNumberChk->isChecked();
    c.Name = ui->ObjectNameEdt->text();
    c.GroupCondition = ui->ObjectGroupCmb->currentData(ConditionRole).toString();
    c.Phone = ui->PhoneEdt->text();
    c.Address = ui->AddressEdt->text();
    c.City = Choice(ui->CityCmb);
    c.Street = Choice(ui->StreetCmb);
    c.Region = Choice(ui->RegionCmb);
    c.Contract = ui->ConctractEdt->text();
    c.Contract2 = ui->contract2Edt->text();
    c.TransInstDate = ui->TranceiverMontageEdt->text();
    c.DestinationCondition = ui->DestinationCmb->currentData(ConditionRole).toString();
    c.PersonName = ui->CorrespPersonEdt->text();
    c.PersonPhone = ui->CorrespPersonsPhoneEdt->text();
    c.PersonKey = ui->CorrespPersonKeyEdt->text();
    c.PersonCategory = Choice(ui->correspPersonCategoryCmb);
    // Checked types are collected as ids from the model, not from the combo's text, which is for
    // display. OnlyObjectId is left at 0, so the search is not tied to one object.
    for (int row = 0; row < TypesModel->rowCount(); ++row)
        if (TypesModel->item(row)->checkState() == Qt::Checked)
            c.TypeIds << TypesModel->item(row)->data(ConditionRole).toLongLong();
    c.ObjectStateCondition = ui->objectStatesCmb->currentData(ConditionRole).toString();
    return c;
}

void TObjectFilterFrm::OpenRows(const sql::ResultSet& rows) {
    Rows = rows;
    ListOpen = true;
    // Refilling and selecting the first row would otherwise send a scroll signal for each change
    // of the current row. AfterOpen and CountChanged follow when the list is complete and the
    // signals are on again.
    ScrollSignalsOff = true;
    SortRows();
    ShowRows();
    if (Rows.rowCount() > 0)
        ui->ObjectSearchDBG->selectRow(0);
    ScrollSignalsOff = false;
    UpdateCounts();
    emit AfterOpen();
    emit CountChanged(Rows.rowCount());
}

void TObjectFilterFrm::ShowRows() {
    Model->removeRows(0, Model->rowCount());
    Model->setRowCount(Rows.rowCount());
    QList<int> columns;
    // Column positions are looked up once for the whole result; -1 marks a field the statement did
    // not return, and its cells stay empty.
    for (const QString& field : GridFields())
        columns << Rows.columnIndex(field);
    const int group = int(GridFields().indexOf(QStringLiteral("groupid")));
    for (int r = 0; r < Rows.rowCount(); ++r) {
        for (int c = 0; c < GridFields().size(); ++c) {
            QString text = columns[c] >= 0 ? Rows.value(r, columns[c]).toString() : QString();
            auto* item = new QStandardItem;
            // The group cell is the one the operator can edit in the grid.
            item->setEditable(c == group);
            // The statement selects a blank for the number; the column shows it built.
            if (c == 0)
                text = ObjectNumberText(RowField(r, "receivernr"), RowField(r, "linenr"),
                                        RowField(r, "objectid2").toLongLong(),
                                        RowField(r, "subgroup").toLongLong(), QStringLiteral("-"));
            else if (c == group) {
                // The host's group names by id; the statement's own name without them.
                const QString name =
                    GroupName(columns[c] >= 0 ? Rows.value(r, columns[c]) : QVariant());
                // A null name means that the host has none for this id; an empty but non-null name
                // is kept as it is.
                text = name.isNull() ? RowField(r, "groupname") : name;
            }
            item->setText(text);
            Model->setItem(r, c, item);
        }
    }
    // Without a language the raw field names serve as headers.
    if (HasLanguage())
        TranslateComponent(ui->ObjectSearchDBG);
    else
        for (int c = 0; c < GridFields().size(); ++c)
            Model->setHeaderData(c, Qt::Horizontal, GridFields()[c]);
}

QString TObjectFilterFrm::RowField(int row, const char* field) const {
    // A missing column reads as an empty text, which the numeric uses in ShowRows turn into 0.
    const int column = Rows.columnIndex(QString::fromLatin1(field));
    return column >= 0 ? Rows.value(row, column).toString() : QString();
}

void TObjectFilterFrm::UpdateCounts() {
    ui->CountLab->setText(QString::number(GetObjectCount()));
}

void TObjectFilterFrm::CloseList() {
    // The list is marked closed first, because emptying the model can change the current row, and
    // RefreshSelectedObject then has to find no list.
    ListOpen = false;
    Rows = {};
    Model->removeRows(0, Model->rowCount());
    UpdateCounts();
}

void TObjectFilterFrm::RefreshSelectedObject() {
    const int row = ui->ObjectSearchDBG->currentIndex().row();
    // No current row gives -1. The upper check covers moments when the grid and Rows differ in
    // length, as during a refill.
    if (!ListOpen || row < 0 || row >= Rows.rowCount()) {
        SelectedObject.reset();
        return;
    }
    auto value = [&](const char* column) {
        const int index = Rows.columnIndex(QString::fromLatin1(column));
        return index >= 0 ? Rows.value(row, index) : QVariant();
    };
    TSelectedObject selected;
    const QString number = Model->item(row, 0)->text();
    // The last part, the subgroup, is cut off and the dashes are spaced: "1-2-00AB-3" becomes "1 -
    // 2 - 00AB".
    selected.NumberText =
        number.left(number.lastIndexOf(u'-')).replace(u'-', QStringLiteral(" - "));
    selected.Id = value("id").toInt();
    selected.Subgroup = value("subgroup").toInt();
    selected.RelationId = value("relationid").toInt();
    // An object without a main subgroup counts as its own, so MainSubId is filled either way.
    selected.MainSubId = value("MainSubId").isNull() ? selected.Id : value("MainSubId").toInt();
    selected.GroupId = value("groupid").toInt();
    SelectedObject = selected;
}

int TObjectFilterFrm::GetObjectCount() const {
    return ListOpen ? Rows.rowCount() : 0;
}

bool TObjectFilterFrm::LocateObject(qint64 id) {
    const int column = Rows.columnIndex(QStringLiteral("id"));
    if (!ListOpen || column < 0)
        return false;
    for (int r = 0; r < Rows.rowCount(); ++r)
        if (Rows.value(r, column).toLongLong() == id) {
            // Selecting sends the scroll signals unless they are off. The refresh after it covers
            // a row that was already current, where no change is reported. If the id is not found,
            // the selection stays where it was.
            ui->ObjectSearchDBG->selectRow(r);
            RefreshSelectedObject();
            return true;
        }
    return false;
}

bool TObjectFilterFrm::LocateObjectQuietly(qint64 id) {
    // The earlier value is put back rather than false, so a call made while the signals are
    // already off does not switch them on; the catch does the same before passing the exception
    // on.
    const bool before = ScrollSignalsOff;
    ScrollSignalsOff = true;
    bool found = false;
    try {
        found = LocateObject(id);
    } catch (...) {
        ScrollSignalsOff = before;
        throw;
    }
    ScrollSignalsOff = before;
    return found;
}

bool TObjectFilterFrm::MoveToFirst() {
    if (!ListOpen || Rows.rowCount() == 0)
        return false;
    // The selected object follows through the grid's currentRowChanged, not through a call here.
    ui->ObjectSearchDBG->selectRow(0);
    return true;
}

void TObjectFilterFrm::DeleteCurrentObject() {
    const int row = ui->ObjectSearchDBG->currentIndex().row();
    if (!ListOpen || row < 0 || row >= Rows.rowCount())
        return;
    ProgramLog(QStringLiteral("Deleting current object [%1]")
                   .arg(Rows.value(row, QStringLiteral("id")).toString()));
    // The row leaves the shown list; no statement goes to the database from here. The current row
    // can change while the model drops its row, so the selected object is read once more below,
    // when Rows and Model agree again.
    Rows.removeRow(row);
    Model->removeRow(row);
    UpdateCounts();
    RefreshSelectedObject();
    emit AfterDelete();
    emit CountChanged(Rows.rowCount());
}

void TObjectFilterFrm::ClearBtnClick() {
    // In the window modes clearing always lists anew, whatever ObjectListInitialState says.
    if (FWindowMode != 0) {
        // The window's map loses the markers shown before, and the window lists anew.
        if (FWindowMode == 1)
            if (IObjectMaps* maps = Maps.Get())
                maps->SendObjectMarkers(QString());
        ClearCriteria();
        RunSearchSafely();
        return;
    }
    ProgramLog(QStringLiteral("[OBJECTS] [FILTER] Clear button clicked."));
    ClearCriteria();
    // With ObjectListInitialState off, clearing lists the objects without criteria; with it on,
    // the list is closed and the panel asking for a search appears.
    if (!ObjectListInitialState) {
        RunSearchSafely();
        return;
    }
    CloseList();
    SelectedObject.reset();
    if (Mode == 3)
        emit AfterRefresh();
    emit CountChanged(0);
    ui->PerformFilteringPnl->show();
}

void TObjectFilterFrm::ClearCriteria() {
    // Edits inside combos are skipped, since resetting the combo's index below sets their text.
    for (QLineEdit* edit : ui->criteriaContainerScb->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(edit->parent()))
            edit->clear();
    for (QComboBox* combo : ui->criteriaContainerScb->findChildren<QComboBox*>())
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    for (int row = 0; row < TypesModel->rowCount(); ++row)
        TypesModel->item(row)->setCheckState(Qt::Unchecked);
    // The index reset above may have put an item's name into the types combo; with nothing checked
    // this empties its text. The subgroups box keeps its state, unlike the exact-number box.
    ShowCheckedTypes();
    ui->exactNumberChk->setChecked(false);
}

void TObjectFilterFrm::ResetHiddenCriteria() {
    for (QWidget* panel : CriteriaPanels()) {
        // The navigation id and contract2 texts restrict the search even while hidden.
        if (!panel->isHidden() || panel == ui->navIdFilterPnl || panel == ui->contract2Criteria)
            continue;
        for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(edit->parent()))
                edit->clear();
        for (QComboBox* combo : panel->findChildren<QComboBox*>())
            combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
        if (panel == ui->typesCriteria)
            for (int row = 0; row < TypesModel->rowCount(); ++row)
                TypesModel->item(row)->setCheckState(Qt::Unchecked);
        // The subgroups box belongs to the object number panel and is switched off along with it.
        if (panel == ui->objectidCriteria)
            ui->SubgroupsChk->setChecked(false);
    }
}

void TObjectFilterFrm::ShowCheckedTypes() {
    QStringList names;
    for (int row = 0; row < TypesModel->rowCount(); ++row)
        if (TypesModel->item(row)->checkState() == Qt::Checked)
            names << TypesModel->item(row)->text();
    // Two checked types read "A; B"; with none checked the text is empty.
    ui->TypesCmb->setEditText(names.join(QStringLiteral("; ")));
}

bool TObjectFilterFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->TypesCmb->view() && event->type() == QEvent::Hide) {
        // After the combo has put the clicked item's text in.
        QTimer::singleShot(0, this, &TObjectFilterFrm::ShowCheckedTypes);
        return false;
    }
    if (watched == ui->NoLangToggleCriteriaPnl && event->type() == QEvent::MouseButtonRelease) {
        // Returning false lets the panel handle the release as well.
        NoLangToggleCriteriaPnlClick();
        return false;
    }
    // Events can come from a combo or from the line edit inside it; both lead to the same combo.
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (!combo && watched->parent())
        combo = qobject_cast<QComboBox*>(watched->parent());
    if (!combo) {
        // A click into a criteria edit: the next click into a combo selects its text again.
        if (qobject_cast<QLineEdit*>(watched) && event->type() == QEvent::MouseButtonPress)
            FirstClickCombo = nullptr;
        return QWidget::eventFilter(watched, event);
    }
    // Combos outside Picked do not distinguish picked from typed, so Enter is the one key handled
    // for them.
    if (!ui->criteriaContainerScb->isAncestorOf(combo) || !Picked.contains(combo)) {
        if (event->type() == QEvent::KeyPress && IsEnter(event)) {
            RunSearchSafely();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Pressing the mouse on the combo counts as picking from the list until a key says
        // otherwise.
        Picked[combo] = true;
        break;
    case QEvent::MouseButtonRelease:
        // The first release on a combo selects its whole text, for typing over it.
        if (FirstClickCombo != combo &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FirstClickCombo = combo;
            // The selection is delayed until the release has been handled, which could otherwise
            // set the cursor and undo it. Later releases on the same combo leave the text alone,
            // so the cursor can be placed.
            QTimer::singleShot(0, combo->lineEdit(), &QLineEdit::selectAll);
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (IsEnter(event)) {
            RunSearchSafely();
            return true;
        }
        if (key == Qt::Key_PageDown) {
            // Opening the list by key counts as picking, like the mouse press.
            Picked[combo] = true;
            combo->showPopup();
            return true;
        }
        if (key == Qt::Key_PageUp) {
            combo->hidePopup();
            return true;
        }
        // Each key that gets this far marks the text as typed, arrow keys included, and from then
        // on the combo's text counts instead of its item's condition.
        Picked[combo] = false;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TObjectFilterFrm::NoLangToggleCriteriaPnlClick() {
    ui->ObjectFilterGrp->setVisible(ui->ObjectFilterGrp->isHidden());
    // The state is read after the change above: Tag is 1 when the criteria have just been hidden
    // and 0 when they are shown.
    ui->NoLangToggleCriteriaPnl->setProperty("Tag", ui->ObjectFilterGrp->isHidden() ? 1 : 0);
}
