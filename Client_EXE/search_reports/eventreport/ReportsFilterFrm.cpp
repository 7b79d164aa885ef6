// The event report window: opening, the criteria controls, the event filters, preparing the
// statements and the preview.
#include "ReportsFilterFrm.h"
#include "ui_ReportsFilterFrm.h"

#include "ColumnLayout.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "PrepareReportData.h"
#include "ProgramLog.h"
#include "ReportDataModule.h"
#include "ReportFieldsFra.h"
#include "Session.h"

#include "report/ReportError.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// Runs the event report window: fills its controls from the database, gathers them into a
// TEventReportCriteria and has FReportData build the statements from it. ShowReportsFilter creates
// the form and must get through Prepare before showing it. From then on the signals wired in
// ConnectControls keep EventLists and the event filter kind in step with the controls. PrepareData
// serves both the preview and the file: it writes EventLists to the temporary tables, reads the
// criteria and, by FileBuild, either hands the statement to FReports or keeps it in the form.
// Everything runs on the one Connection, which the temporary tables depend on.
constexpr int ConditionRole = Qt::UserRole;

// The order of the keys is the column order that the fill methods and the itemChanged handlers
// count on; a key moved here must be moved there as well.
void SetColumns(QTableWidget* grid, const QStringList& keys) {
    grid->setColumnCount(int(keys.size()));
    QStringList titles;
    for (const QString& key : keys)
        titles << Tr(key);
    grid->setHorizontalHeaderLabels(titles);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
}

} // namespace

// Sets up widgets, models and signals without running a query; the data comes with Prepare. The
// models belong to the form as their parent, while ui is deleted by the destructor.
TReportsFilterFrm::TReportsFilterFrm(sql::Connection* connection, const TSession& session,
                                     TReportDataModule& reports, QWidget* parent)
    : QDialog(parent), Connection(connection), Session(session), FReports(reports),
      ui(new Ui::TReportsFilterFrm), FObjectsModel(new QStandardItemModel(this)),
      FSubgroupsModel(new QStandardItemModel(this)) {
    ui->setupUi(this);
    UserId = session.UserId().toLongLong();
    FieldsPage()->Connection = connection;
    FieldsPage()->Login = session.UserName();
    // The headers carry field names under FieldNameRole, so a column can be found by its name
    // apart from any visible title.
    for (QStandardItemModel* model : {FObjectsModel, FSubgroupsModel}) {
        model->setColumnCount(2);
        model->setHeaderData(0, Qt::Horizontal,
                             model == FObjectsModel ? QStringLiteral("objectnr")
                                                    : QStringLiteral("subgroup"),
                             FieldNameRole);
        model->setHeaderData(1, Qt::Horizontal, QStringLiteral("name"), FieldNameRole);
    }
    for (auto [view, model] : {std::pair{ui->ObjectsDBGrid, FObjectsModel},
                               std::pair{ui->SubgroupsDBGrid, FSubgroupsModel}}) {
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
    }
    SetColumns(ui->EventReactionsDbg, {QStringLiteral("reactionname")});
    // Column 0 holds the tick, and ShowDescriptions puts its four texts into columns 1 to 4.
    SetColumns(ui->DescriptionsDbg,
               {QStringLiteral("selected"), QStringLiteral("eventcode"), QStringLiteral("name"),
                QStringLiteral("reactionnameEx"), QStringLiteral("window")});
    for (TEventCodeGrid* grid : {ui->IncludeEventsDbg, ui->ExcludeEventsDbg})
        grid->SetNewRowText(Tr(QStringLiteral("clickToAddNew")));
    ui->NavIDFilterEdt->setMaxLength(10);
    // The timer is only set up here; it starts at the end of Prepare, when the lists it may act on
    // have been read.
    LoaderTimer.setInterval(500);
    connect(&LoaderTimer, &QTimer::timeout, this, &TReportsFilterFrm::LoaderTimerTick);
    // Must come after setModel above: a view gets a new selection model with each model, and
    // ConnectControls connects to the selection models.
    ConnectControls();
}

// The window takes back its registration only if it is still the registered one, so another
// window's entry is left alone.
TReportsFilterFrm::~TReportsFilterFrm() {
    LoaderTimer.stop();
    if (FReports.EventReportWindow() == this)
        FReports.SetEventReportWindow(nullptr);
    delete ui;
}

TReportFieldsFra* TReportsFilterFrm::FieldsPage() const {
    return ui->ReportFieldsFra;
}

// The check boxes for the objects and the radio buttons use clicked, which setChecked does not
// emit. Code that sets one of them must therefore call the matching update itself, as Prepare
// does.
void TReportsFilterFrm::ConnectControls() {
    connect(ui->PreviewBtn, &QPushButton::clicked, this, &TReportsFilterFrm::PreviewBtnClick);
    connect(ui->ChooseFieldsBtn, &QPushButton::clicked, this,
            &TReportsFilterFrm::ChooseFieldsBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FieldsPage(), &TReportFieldsFra::BackRequested, this,
            &TReportsFilterFrm::ShowCriteriaPage);
    // The preview button follows the chosen report list: with no field in it, the button is
    // disabled.
    connect(FieldsPage(), &TReportFieldsFra::ReportFieldsChanged, ui->PreviewBtn,
            &QWidget::setEnabled);
    for (QLineEdit* edit :
         {ui->ReceiverNrFilterEdt, ui->LineNrFilterEdt, ui->ObjectIDFilterEdt, ui->NavIDFilterEdt})
        connect(edit, &QLineEdit::textChanged, this, &TReportsFilterFrm::FilterObjects);
    for (QCheckBox* box :
         {ui->AllObjectsChk, ui->AllSubgroupsChk, ui->searchByNrChk, ui->allFilteredChk})
        connect(box, &QCheckBox::clicked, this, [this, box] {
            if (box == ui->allFilteredChk && box->isChecked()) {
                // selectAll changes the selection at once and so may run SelectionRule.
                // PendingLoad is cleared after it, which drops whatever that call left pending.
                ui->ObjectsDBGrid->selectAll();
                PendingLoad = 0;
            }
            UpdateObjectControls();
            if (box == ui->AllObjectsChk || box == ui->AllSubgroupsChk)
                ApplySingleObjectRule();
        });
    // Code that changes the selection itself sets FSelecting, so that the rule does not answer its
    // own changes.
    connect(ui->ObjectsDBGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                if (!FSelecting)
                    SelectionRule();
            });
    connect(ui->SubgroupsDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] {
                if (FSingleObject)
                    LoadDescriptionsOfCurrentSubgroup();
            });
    // The position in this list is the kind passed to SetEventFilterKind, so the buttons must
    // stand in the order of the ef values.
    const QList<QRadioButton*> kinds{ui->AllEventsRbt, ui->SelectedEventsRbt, ui->ByReactionRbt,
                                     ui->AllUnknownEventsRbt, ui->eventDescriptionsRbt};
    for (int kind = 0; kind < kinds.size(); ++kind)
        connect(kinds.at(kind), &QRadioButton::clicked, this,
                [this, kind] { SetEventFilterKind(kind); });
    // The two dependent boxes are only disabled and keep their ticks, which is why ReadCriteria
    // asks for isEnabled as well as isChecked.
    connect(ui->ShowNotesChk, &QCheckBox::toggled, this, [this](bool on) {
        ui->DriverActionsChk->setEnabled(on);
        ui->showSmsContentChk->setEnabled(on);
    });
    connect(ui->IncludeEventsDbg, &TEventCodeGrid::CodesChanged, this,
            [this] { EventLists.Include = ui->IncludeEventsDbg->Codes(); });
    connect(ui->ExcludeEventsDbg, &TEventCodeGrid::CodesChanged, this,
            [this] { EventLists.Exclude = ui->ExcludeEventsDbg->Codes(); });
    // A grid row is the index into EventLists.Reactions. The bound keeps a change in a row beyond
    // the list from writing past its end.
    connect(ui->EventReactionsDbg, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) {
                if (item->row() < EventLists.Reactions.size())
                    EventLists.Reactions[item->row()].Inc = item->checkState() == Qt::Checked;
            });
    // Only column 0 carries a tick; a change in the text columns must not touch Selected.
    connect(ui->DescriptionsDbg, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0 && item->row() < EventLists.Descriptions.size())
            EventLists.Descriptions[item->row()].Selected = item->checkState() == Qt::Checked;
    });
}

// Brings the window to its starting state, and runs once before it is shown. Exceptions are left
// to ShowReportsFilter, which then gives up the window. ReadObjects comes before FilterObjects, as
// the filter works on the objects read.
void TReportsFilterFrm::Prepare() {
    // The temporary tables of the event filters, empty; they are filled before each report.
    CreateReportTempTables(*Connection);
    EventLists = {};
    EventLists.Reactions = LoadReactions(*Connection);
    ShowReactions();
    ui->IncludeEventsDbg->SetCodes({});
    ui->ExcludeEventsDbg->SetCodes({});
    // The period starts as the whole current day, from 00:00:00 to 23:59:59.
    const QDate today = QDate::currentDate();
    ui->DateFromFrame->SetDate(today);
    ui->DateToFrame->SetDate(today);
    ui->DateFromFrame->UseMessages(Session.Boxes());
    ui->DateToFrame->UseMessages(Session.Boxes());
    ui->TimeFromFrame->SetTime(QTime(0, 0));
    ui->TimeToFrame->SetTime(QTime(23, 59, 59));
    // setChecked on the radio button below emits no clicked, so the kind and its panels are set by
    // this call.
    SetEventFilterKind(efAllEvents);
    ui->AllEventsRbt->setChecked(true);
    ui->PortraitRbt->setChecked(true);
    ui->DriverActionsChk->setEnabled(false);
    ui->showSmsContentChk->setEnabled(false);
    PendingLoad = 0;
    ReadObjects();
    FilterObjects();
    FillObjectGroups();
    FillCheckLists();
    UpdateObjectControls();
    ShowCriteriaPage();
    LoaderTimer.start();
}

// Each entry carries its SQL condition as item data, and ReadCriteria passes on the one of the
// current entry as GroupCondition.
void TReportsFilterFrm::FillObjectGroups() {
    // An empty combo box has index -1, which becomes 0, the entry for all groups.
    const int kept = qMax(0, ui->ObjectGroupComboBox->currentIndex());
    const sql::ResultSet rs = Connection->queryFirst(
        QStringLiteral("SELECT * FROM objectgroups og\nLEFT JOIN users u ON u.id = ") +
            QString::number(UserId) +
            QStringLiteral("\nLEFT JOIN receivefrom rf ON rf.usergroupid = u.usergroup\n"
                           "WHERE og.id = rf.objectgroupid"),
        {}, {}, QStringLiteral("ObjectGroupsQuery"));
    QComboBox* combo = ui->ObjectGroupComboBox;
    combo->clear();
    // The null test is needed because a null groupid never matches LIKE, not even '%'; without it,
    // objects with no group value would be missing under "All".
    combo->addItem(Tr(QStringLiteral("All")),
                   QStringLiteral("(ob.groupid like '%')or(ob.groupid is null)"));
    combo->addItem(Tr(QStringLiteral("GroupNotAttached")), QStringLiteral("ob.groupid=0"));
    // A group with id 12 gets the condition ob.groupid like '12', which has no wildcard and so
    // matches that group alone.
    for (int row = 0; row < rs.rowCount(); ++row)
        // Ids are numbers from the database: written as numbers they carry no other SQL.
        combo->addItem(rs.value(row, QStringLiteral("groupname")).toString(),
                       QStringLiteral("ob.groupid like '") +
                           QString::number(rs.value(row, QStringLiteral("id")).toLongLong()) +
                           u'\'');
    // The choice is kept by position, not by group: a kept index of 4 in a list of 3 entries falls
    // back to 0.
    combo->setCurrentIndex(kept < combo->count() ? kept : 0);
}

// Fills the three tick lists. The second argument of AddCheckItem is the value that CheckedValues
// gives back to ReadCriteria, so its kind must suit the conversion there.
void TReportsFilterFrm::FillCheckLists() {
    ui->TypesCmb->ClearItems();
    const sql::ResultSet types =
        Connection->queryFirst(QStringLiteral("SELECT * FROM objecttypenames ORDER BY name"), {},
                               {}, QStringLiteral("ObjectTypesQuery"));
    // Read by position: the table's first column must be the id and its second the name, since the
    // statement selects *.
    for (const sql::ResultSet::Row row : types.rows())
        ui->TypesCmb->AddCheckItem(row.value(1).toString(), row.value(0).toLongLong());
    ui->DriverListCmb->ClearItems();
    const sql::ResultSet terminals = Connection->queryFirst(
        QStringLiteral("SELECT [id]\n,[imei]\n,[name]\nFROM [TelvanoDrivers]"), {}, {},
        QStringLiteral("TelvanoDriversQuery"));
    // The IMEI stays text here and in the criteria, whereas object types and the drivers below go
    // by number.
    for (int row = 0; row < terminals.rowCount(); ++row)
        ui->DriverListCmb->AddCheckItem(terminals.value(row, QStringLiteral("name")).toString(),
                                        terminals.value(row, QStringLiteral("imei")).toString());
    ui->DriverListCm2->ClearItems();
    const sql::ResultSet drivers =
        Connection->queryFirst(QStringLiteral("SELECT * FROM nedu.dbo.NavigatorDrivers"), {}, {},
                               QStringLiteral("NavigatorDriversQuery"));
    for (int row = 0; row < drivers.rowCount(); ++row)
        ui->DriverListCm2->AddCheckItem(drivers.value(row, QStringLiteral("name")).toString(),
                                        drivers.value(row, QStringLiteral("id")).toLongLong());
}

// Redraws the grid from EventLists.Reactions, one row for each entry in the same order. Signals
// are blocked so that filling the grid does not run the itemChanged handler, which writes back
// into that list.
void TReportsFilterFrm::ShowReactions() {
    const QSignalBlocker block(ui->EventReactionsDbg);
    ui->EventReactionsDbg->setRowCount(int(EventLists.Reactions.size()));
    for (int row = 0; row < EventLists.Reactions.size(); ++row) {
        auto* item = new QTableWidgetItem(EventLists.Reactions.at(row).Name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(EventLists.Reactions.at(row).Inc ? Qt::Checked : Qt::Unchecked);
        ui->EventReactionsDbg->setItem(row, 0, item);
    }
}

void TReportsFilterFrm::ShowDescriptions() {
    const QSignalBlocker block(ui->DescriptionsDbg);
    ui->DescriptionsDbg->setRowCount(int(EventLists.Descriptions.size()));
    for (int row = 0; row < EventLists.Descriptions.size(); ++row) {
        const TDescriptionRow& d = EventLists.Descriptions.at(row);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(d.Selected ? Qt::Checked : Qt::Unchecked);
        ui->DescriptionsDbg->setItem(row, 0, tick);
        const QStringList texts{d.EventCode, d.Name, d.ReactionNameEx, d.Window};
        for (int column = 0; column < texts.size(); ++column) {
            // Without the checkable and editable flags the texts can only be selected; column + 1
            // leaves column 0 to the tick.
            auto* item = new QTableWidgetItem(texts.at(column));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            ui->DescriptionsDbg->setItem(row, column + 1, item);
        }
    }
}

// Stores the kind in FReportData, from where ReadCriteria takes it, and shows the controls that go
// with it. The description panel is hidden first, so that only the case for descriptions brings it
// back.
void TReportsFilterFrm::SetEventFilterKind(int kind) {
    FReportData.EventFilterKind = quint8(kind);
    ui->DescriptionsPnl->hide();
    switch (kind) {
    case efAllEvents:
    case efUnknownEvents:
        ui->CodesPnl->hide();
        ui->EventReactionsDbg->hide();
        break;
    case efChosenCodes:
        ui->CodesPnl->show();
        ui->EventReactionsDbg->hide();
        break;
    case efByReaction:
        ui->EventReactionsDbg->show();
        ui->CodesPnl->hide();
        break;
    case efByDescription:
        // The rows are loaded before the panel appears, so it opens with those of the current
        // subgroup.
        LoadDescriptionsOfCurrentSubgroup();
        ui->DescriptionsPnl->show();
        break;
    default:
        break;
    }
}

// Enables the object controls by the four boxes and changes no tick. With only searchByNrChk
// ticked, the number fields stay usable while both grids and the other two narrowing boxes are
// disabled. With only AllSubgroupsChk ticked, the object grid stays enabled and the subgroup grid
// does not. AllObjectsChk disables everything else handled here.
void TReportsFilterFrm::UpdateObjectControls() {
    const bool a = ui->AllObjectsChk->isChecked();
    const bool s = ui->AllSubgroupsChk->isChecked();
    const bool n = ui->searchByNrChk->isChecked();
    const bool f = ui->allFilteredChk->isChecked();
    ui->searchByNrChk->setEnabled(!a);
    ui->allFilteredChk->setEnabled(!(a || n));
    ui->AllSubgroupsChk->setEnabled(!(a || f || n));
    for (QWidget* w :
         {static_cast<QWidget*>(ui->NumberLab), static_cast<QWidget*>(ui->ReceiverNrFilterEdt),
          static_cast<QWidget*>(ui->LineNrFilterEdt), static_cast<QWidget*>(ui->ObjectIDFilterEdt)})
        w->setEnabled(!a);
    ui->SubgroupsDBGrid->setEnabled(!(a || s || f || n));
    ui->SubgroupsGridLab->setEnabled(!(a || s || f || n));
    ui->ObjectsDBGrid->setEnabled(!(a || f || n));
    ui->ObjectsLab->setEnabled(!(a || f || n));
}

// Takes a snapshot of the controls without changing them or running a query. PreviewBtnClick uses
// it to check the dates, and PrepareData calls it again for the build, adding the archive
// databases itself.
TEventReportCriteria TReportsFilterFrm::ReadCriteria() const {
    TEventReportCriteria c;
    c.DateFrom = QDateTime(ui->DateFromFrame->GetDate(), ui->TimeFromFrame->GetTime());
    c.DateTo = QDateTime(ui->DateToFrame->GetDate(), ui->TimeToFrame->GetTime());
    c.ShowRepeated = ui->ShowRepeatedChk->isChecked();
    c.ReceiverNr = ui->ReceiverNrFilterEdt->text();
    c.LineNr = ui->LineNrFilterEdt->text();
    c.ObjectId = ui->ObjectIDFilterEdt->text();
    c.NavId = ui->NavIDFilterEdt->text().toUpper();
    c.AllObjects = ui->AllObjectsChk->isChecked();
    c.AllSubgroups = ui->AllSubgroupsChk->isChecked();
    c.SearchByNr = ui->searchByNrChk->isChecked();
    c.ObjectsGridHasRows = !FShown.isEmpty();
    // A grid row leads to its object in two steps, because the grid shows a filtered list: with
    // FShown holding 2 and 5, row 1 is FObjects 5. Subgroup rows below index FSubgroups directly.
    for (int row : SelectedObjectRows()) {
        const TObjectRow& o = FObjects.at(FShown.at(row));
        c.SelectedObjects.append({o.RelationId, o.GroupNr});
    }
    for (int row : SelectedSubgroupRows())
        c.SelectedSubgroups.append({FSubgroups.at(row).RelationId, FSubgroups.at(row).GroupNr});
    c.EventFilterKind = FReportData.EventFilterKind;
    // ConditionRole must stay Qt::UserRole, the role under which QComboBox::addItem stores its
    // data.
    c.GroupCondition = ui->ObjectGroupComboBox->currentData(ConditionRole).toString();
    c.Contract = ui->ContractEdt->text();
    c.Contract2 = ui->contract2Edt->text();
    for (const QVariant& id : ui->TypesCmb->CheckedValues())
        c.TypeIds << id.toLongLong();
    c.ShowNotes = ui->ShowNotesChk->isChecked();
    // A tick left in a disabled box does not count. isEnabled is also false while the whole window
    // is disabled, so the criteria have to be read before that.
    c.KeepDriverActions = ui->DriverActionsChk->isEnabled() && ui->DriverActionsChk->isChecked();
    c.KeepSmsContent = ui->showSmsContentChk->isEnabled() && ui->showSmsContentChk->isChecked();
    c.NoteFilter = ui->NoteFilterEdt->text();
    c.NoNoteFilter = ui->NoNoteFilterEdt->text();
    for (const QVariant& imei : ui->DriverListCmb->CheckedValues())
        c.DriverImeis << imei.toString();
    for (const QVariant& id : ui->DriverListCm2->CheckedValues())
        c.DispatchDriverIds << id.toLongLong();
    c.Landscape = ui->LandscapeRbt->isChecked();
    c.ForFile = FileBuild;
    c.CurrentUserId = UserId;
    c.SeesAllObjects = Session.HasPermission(pcSeeAllObjects);
    return c;
}

// With exactly one object in scope its address and city would repeat on each line, so both columns
// are dropped; WriteCsv gives them in the heading.
QStringList TReportsFilterFrm::OmittedKeys() {
    if (CountObjectsInScope() == 1)
        return {QStringLiteral("address"), QStringLiteral("city")};
    return {};
}

// Builds the statements for the given fields; callers handle its exceptions. The steps depend on
// each other: the first row is selected before ReadCriteria reads the selection, and the temporary
// tables are filled before the statement that uses them is handed on.
void TReportsFilterFrm::PrepareData(const QList<TReportField>& fields) {
    const QStringList omitted = OmittedKeys();
    // The object selection starts with the first object when none is chosen.
    if (!FShown.isEmpty() && SelectedObjectRows().isEmpty())
        ui->ObjectsDBGrid->selectRow(0);
    // The lists are written just before each build, so a reconnection loses none of them.
    FillReportTempTables(*Connection, EventLists);
    TEventReportCriteria criteria = ReadCriteria();
    criteria.ArchiveDatabases = ListArchiveDatabases(*Connection);
    TPrepareReportData& builder = FReportData;
    builder.Prepare(criteria, fields, omitted);
    // The two results are kept apart so that saving a file does not replace the statement behind
    // the preview.
    if (FileBuild) {
        FFileQuery = builder.Query;
        FFileParams = builder.Params;
    } else {
        FReports.SetEventsQuery(builder.Query, builder.Params);
    }
}

void TReportsFilterFrm::ShowCriteriaPage() {
    ui->PagesPgc->setCurrentWidget(ui->CriteriaTbs);
}

// The field table has to be generated first, as the chosen lists are then loaded against it and
// drop keys that are no longer offered. The focus display comes last, when the lists are filled
// and the page is shown.
void TReportsFilterFrm::ChooseFieldsBtnClick() {
    FieldsPage()->GenerateFieldsList();
    FieldsPage()->LoadDefaultFieldsAndRemoveTheSame();
    ui->PagesPgc->setCurrentWidget(ui->ChooseFieldsTbs);
    FieldsPage()->ShowFieldInFocus();
}

void TReportsFilterFrm::PreviewBtnClick() {
    if (Busy)
        return;
    // Set before the guard object below exists, whose destructor clears it again on each way out:
    // the early returns, an exception and the normal end. Until then a further click returns at
    // once.
    Busy = true;
    struct Done {
        TReportsFilterFrm* self;
        ~Done() {
            self->setEnabled(true);
            self->activateWindow();
            self->Busy = false;
        }
    } done{this};
    // Only the two dates are used from this reading; an invalid one stops the report before any
    // field or temporary table is touched.
    const TEventReportCriteria dates = ReadCriteria();
    if (!dates.DateFrom.isValid() || !dates.DateTo.isValid()) {
        ShowMessageBoxFor(Session.Boxes(), Tr(QStringLiteral("reportDatesInvalid")), miWarning,
                          mbOk, this);
        return;
    }
    try {
        // The choices are read again from the stored settings, so the preview works even if the
        // fields page was not opened in this window.
        FieldsPage()->GenerateFieldsList();
        FieldsPage()->LoadDefaultFieldsAndRemoveTheSame();
        const QList<TReportField> fields = FieldsPage()->ChosenReportFields();
        if (fields.isEmpty())
            return;
        PrepareData(fields);
        // Disabled only after PrepareData: the note boxes would otherwise report themselves as
        // disabled, and ReadCriteria would ignore their ticks.
        setEnabled(false);
        FReports.PreviewReport(TReportDataModule::rkEvents, ui->LandscapeRbt->isChecked(), this);
    } catch (const std::exception& e) {
        // The operator may change the criteria and try again.
        ProgramLog(QStringLiteral("[Reports] The event report failed: %1")
                       .arg(QString::fromUtf8(e.what())));
        ShowMessageBoxFor(Session.Boxes(),
                          Tr(QStringLiteral("reportFailed")) + QStringLiteral("\n") +
                              QString::fromUtf8(e.what()),
                          miError, mbOk, this);
    }
}

// Opens the window and returns when it is closed. With a null or closed connection it returns
// without a message; if Prepare fails, the operator gets a message and no window.
void ShowReportsFilter(const TSession& session, TReportDataModule& reports) {
    sql::Connection* connection = reports.Connection;
    if (!connection || !connection->isOpen())
        return;
    TReportsFilterFrm form(connection, session, reports, nullptr);
    try {
        form.Prepare();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Reports] The event report window could not be opened: %1")
                       .arg(QString::fromUtf8(e.what())));
        ShowPlainMessage(session.Boxes(), Tr(QStringLiteral("reportWindowFailed")));
        return;
    }
    // The form lives on this stack, so the registration must end before the function does. The
    // line after exec sees to that, and the destructor does it when an exception skips that line.
    reports.SetEventReportWindow(&form);
    TranslateForm(&form);
    form.exec();
    reports.SetEventReportWindow(nullptr);
}
