/*
 * Lets the operator edit patrol drivers and their zones, or pick drivers whose route history the
 * server is to show. Prepare reads the drivers into FRows, and the grid model mirrors that list
 * row for row. Edits change only memory: cells go into FRows, zone checks into FZoneChanges and
 * removals into FDeleted, until OK gathers them with PendingEdits and writes them in one Apply. In
 * history mode nothing is edited, and the chosen rows become requests to the server.
 * TDriverListRunner wraps the window, keeps a second one from opening and tells the server how it
 * ended.
 */
#include "DriverListFrm.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "Session.h"

#include "ui_DriverListFrm.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>

#include <algorithm>

namespace {
constexpr int ZoneIdRole = Qt::UserRole + 1;
} // namespace

TDriverListFrm::TDriverListFrm(TSession& session, TConnectionsModule* module, QWidget* parent)
    : QDialog(parent), ui(new Ui::TDriverListFrm), FSession(session), FModule(module),
      FModel(new QStandardItemModel(0, 4, this)) {
    ui->setupUi(this);
    ui->DriverListDbg->setModel(FModel);
    ui->DriverListDbg->verticalHeader()->hide();
    ui->DriverListDbg->horizontalHeader()->setSectionsMovable(false);
    ui->DriverListDbg->horizontalHeader()->setStretchLastSection(true);
    ui->DriverListDbg->horizontalHeader()->setMinimumSectionSize(90);
    ui->DriverListDbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(FModel, &QStandardItemModel::itemChanged, this, &TDriverListFrm::CellEdited);
    // The selection model belongs to the model set above, so this connection has to come after
    // setModel.
    connect(ui->DriverListDbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ShowZones(current.row()); });
    connect(ui->NoLangDriverZonesLst, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) {
                ZoneItemChanged(ui->NoLangDriverZonesLst->row(item));
            });
    connect(ui->NewBtn, &QPushButton::clicked, this, &TDriverListFrm::NewBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TDriverListFrm::DeleteBtnClick);
    connect(ui->OkBt1, &QPushButton::clicked, this, &TDriverListFrm::OkBt1Click);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TDriverListFrm::reject);
    connect(ui->ShowOnMapBtn, &QPushButton::clicked, this, &TDriverListFrm::ShowOnMapBtnClick);
    connect(ui->OkBt2, &QPushButton::clicked, this, &TDriverListFrm::accept);
    const QDateTime now = QDateTime::currentDateTime();
    ui->DateFrom->setDate(now.date());
    ui->DateTo->setDate(now.date());
    ui->TimeFrom->setTime(now.time());
    ui->TimeTo->setTime(now.time());
}

TDriverListFrm::~TDriverListFrm() {
    delete ui;
}

// The one rule for editing: list mode and the permission together. The buttons, the cells and the
// zone checks all follow it, and the handlers test it again before they change anything.
bool TDriverListFrm::MayEdit() const {
    return FMode == dmList && FSession.HasPermission(pcChangeObjectsSettings);
}

void TDriverListFrm::Prepare(TMode mode) {
    // The mode is set first because MayEdit reads it, and both the cells and the buttons below
    // depend on MayEdit.
    FMode = mode;
    FModel->setHorizontalHeaderLabels({Tr(QStringLiteral("Imei")), Tr(QStringLiteral("Name")),
                                       Tr(QStringLiteral("ObjID")),
                                       Tr(QStringLiteral("phone"))});
    const QList<TPatrolDriver> drivers =
        FModule ? TPatrolDriversTable(FModule->MSConnection).List() : QList<TPatrolDriver>();
    FRows.clear();
    // Each row keeps the driver twice, as edited and as read, so that PendingEdits can tell what
    // has changed.
    for (const TPatrolDriver& d : drivers)
        FRows << TRow{d, d};
    // From here on, row r of the model stands for FRows[r]. Whatever adds or removes a row must do
    // so in both.
    FModel->setRowCount(int(FRows.size()));
    for (int r = 0; r < FRows.size(); ++r)
        FillRow(r);
    const bool list = mode == dmList;
    ui->DriverPagesPgc->setCurrentWidget(list ? ui->DriverListSht : ui->DriverReportSht);
    ui->DriverListDbg->setSelectionMode(list ? QAbstractItemView::SingleSelection
                                             : QAbstractItemView::ExtendedSelection);
    ui->DriverListDbg->setEditTriggers(MayEdit() ? QAbstractItemView::DoubleClicked |
                                                       QAbstractItemView::EditKeyPressed |
                                                       QAbstractItemView::AnyKeyPressed
                                                 : QAbstractItemView::NoEditTriggers);
    ui->NewBtn->setEnabled(MayEdit());
    ui->DeleteBtn->setEnabled(MayEdit());
    // The zones belong to the list; the history only reads the drivers.
    ui->AssignedDriverZonesLab->setVisible(list);
    ui->NoLangPanel6->setVisible(list);
    // The buttons' column: as wide as its buttons in the list, room for the times in history.
    ui->ButtonsPnl->setFixedWidth(list ? ui->OkBt1->sizeHint().width() + 25 : 221);
    if (FModel->rowCount() > 0)
        SelectRow(0);
    ui->DriverListDbg->resizeColumnsToContents();
}

void TDriverListFrm::FillRow(int row) {
    const TPatrolDriver& d = FRows.at(row).Driver;
    // Setting texts raises itemChanged just as typing does. The flag makes CellEdited ignore these
    // changes; otherwise filling a row would count as an edit and call FillRow again.
    FFilling = true;
    const QString texts[4] = {d.Imei, d.Name, DriverNumberText(d), d.Phone};
    for (int c = 0; c < 4; ++c) {
        QStandardItem* item = FModel->item(row, c);
        if (!item) {
            item = new QStandardItem;
            FModel->setItem(row, c, item);
        }
        item->setText(texts[c]);
        item->setEditable(MayEdit());
    }
    FFilling = false;
}

void TDriverListFrm::SelectRow(int row) {
    if (row < 0 || row >= FModel->rowCount())
        return;
    ui->DriverListDbg->setCurrentIndex(FModel->index(row, 0));
    // Called directly as well, because currentRowChanged is not raised when the row is current
    // already. If the signal has just shown the zones, this second call finds the same driver and
    // returns.
    ShowZones(row);
}

// Takes a typed cell into FRows. The text is trimmed and held in memory only; the database is not
// touched before OK.
void TDriverListFrm::CellEdited(QStandardItem* item) {
    if (FFilling || !item)
        return;
    const int row = item->row();
    if (row < 0 || row >= FRows.size())
        return;
    TPatrolDriver& d = FRows[row].Driver;
    const QString text = item->text();
    switch (item->column()) {
    case dcImei:
        d.Imei = text.trimmed();
        break;
    case dcName:
        d.Name = text.trimmed();
        break;
    case dcPhone:
        d.Phone = text.trimmed();
        break;
    case dcNumber:
        // ParseDriverNumber leaves the driver untouched when it refuses the text, so the FillRow
        // below brings back the former number.
        if (!ParseDriverNumber(text, d))
            ShowMessageBox(FSession.Boxes(),
                           Tr(QStringLiteral("DriverNumberInvalid")).arg(text.trimmed()),
                           QString(), miError, this, mbOk);
        break;
    }
    // The cell shows what is held: a number typed with leading zeros as stored, a bad one as
    // it was before.
    FillRow(row);
}

void TDriverListFrm::ShowZones(int row) {
    if (FMode != dmList || row < 0 || row >= FRows.size() || !FModule)
        return;
    const qint64 driver = FRows.at(row).Driver.Id;
    if (FZonesShown && driver == FZonesDriver)
        return;
    // Each driver's zones are read once and then kept as the database had them. The operator's
    // changes stay apart in FZoneChanges. A failed read stores nothing, so selecting the driver
    // again tries once more.
    if (!FZoneBase.contains(driver)) {
        try {
            // A driver not written yet has no zones: every zone unassigned.
            FZoneBase.insert(driver, TPatrolDriversTable(FModule->MSConnection)
                                         .Zones(driver > 0 ? driver : 0));
            ++FZoneReads;
        } catch (const std::exception& e) {
            ShowMessageBox(FSession.Boxes(), QString::fromUtf8(e.what()), QString(), miError,
                           this, mbOk);
            return;
        }
    }
    FZonesShown = true;
    FZonesDriver = driver;
    FShownZones = FZoneBase.value(driver);
    // Lays the pending changes over the stored state. If zone 7 of driver 12 is stored as assigned
    // and the change for {12, 7} is false, it is shown unchecked; a zone without a change keeps
    // its stored state.
    for (TPatrolZone& z : FShownZones)
        z.Assigned = FZoneChanges.value({driver, z.Id}, z.Assigned);
    FFilling = true;
    ui->NoLangDriverZonesLst->clear();
    for (const TPatrolZone& z : FShownZones) {
        auto* item = new QListWidgetItem(z.Name, ui->NoLangDriverZonesLst);
        item->setData(ZoneIdRole, z.Id);
        item->setFlags(MayEdit() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                 : Qt::ItemIsEnabled);
        item->setCheckState(z.Assigned ? Qt::Checked : Qt::Unchecked);
    }
    FFilling = false;
}

void TDriverListFrm::ZoneItemChanged(int index) {
    if (FFilling || !MayEdit() || index < 0 || index >= FShownZones.size())
        return;
    TPatrolZone& zone = FShownZones[index];
    const bool assigned = ui->NoLangDriverZonesLst->item(index)->checkState() == Qt::Checked;
    // The list reports other item changes through the same signal, so only a real change of the
    // check goes on.
    if (assigned == zone.Assigned)
        return;
    zone.Assigned = assigned;
    const std::pair<qint64, qint64> key{FZonesDriver, zone.Id};
    // Looks up what the database had for this zone. With a stored true, unchecking records false,
    // and checking again removes that entry, so PendingEdits has nothing for the pair.
    bool stored = false;
    for (const TPatrolZone& z : FZoneBase.value(FZonesDriver))
        if (z.Id == zone.Id)
            stored = z.Assigned;
    // Checked back to what is stored: nothing left to write.
    if (assigned == stored)
        FZoneChanges.remove(key);
    else
        FZoneChanges.insert(key, assigned);
    emit ZoneChanged(TDriverZoneChange{FZonesDriver, zone.Id, assigned});
}

QList<TPatrolZone> TDriverListFrm::ShownZones() const {
    return FShownZones;
}

TDriverListEdits TDriverListFrm::PendingEdits() const {
    TDriverListEdits edits;
    // The id decides first: a new driver counts as added even if nobody has typed in its row. A
    // stored driver counts as changed only while it differs from what was read, so an edit typed
    // back to the old value is not written.
    for (const TRow& row : FRows)
        if (row.Driver.Id <= 0)
            edits.Added << row.Driver;
        else if (!(row.Driver == row.Original))
            edits.Changed << row.Driver;
    edits.Deleted = FDeleted;
    for (auto it = FZoneChanges.cbegin(); it != FZoneChanges.cend(); ++it)
        if (!FDeleted.contains(it.key().first))
            edits.Zones << TDriverZoneChange{it.key().first, it.key().second, it.value()};
    return edits;
}

void TDriverListFrm::NewBtnClick() {
    if (!MayEdit())
        return;
    TPatrolDriver d;
    // New drivers get negative ids, -1, then -2 and so on, which cannot meet a stored one. Zone
    // changes can thus be keyed to a driver before it has an id in the table; Apply translates
    // them later.
    d.Id = FNextNewId--;
    d.Imei = QStringLiteral("0000000000");
    d.Name = Tr(QStringLiteral("Driver"));
    FRows << TRow{d, d};
    FModel->setRowCount(int(FRows.size()));
    FillRow(int(FRows.size()) - 1);
    SelectRow(int(FRows.size()) - 1);
}

void TDriverListFrm::DeleteBtnClick() {
    const int row = ui->DriverListDbg->currentIndex().row();
    if (!MayEdit() || row < 0 || row >= FRows.size())
        return;
    const qint64 id = FRows.at(row).Driver.Id;
    // Only a stored driver has rows to delete. A new one disappears with its entry in FRows.
    if (id > 0)
        FDeleted << id;
    // A new driver's zone changes go with it.
    for (auto it = FZoneChanges.begin(); it != FZoneChanges.end();)
        it = it.key().first == id ? FZoneChanges.erase(it) : std::next(it);
    FRows.removeAt(row);
    // The check list still belongs to the removed driver, so ShowZones must fill it again for the
    // next one.
    FZonesShown = false;
    FModel->removeRow(row);
    if (FModel->rowCount() == 0)
        ui->NoLangDriverZonesLst->clear();
    else
        SelectRow(std::min(row, FModel->rowCount() - 1));
}

void TDriverListFrm::CommitOpenEditor() {
    // A cell still being typed in counts as typed, as when the operator leaves the grid.
    QWidget* focus = QApplication::focusWidget();
    // Focus on something inside the grid, other than the grid or its viewport, means an open cell
    // editor. Raising the delegate's commitData makes the view write the editor's text to the
    // model, which leads to CellEdited.
    if (focus && focus != ui->DriverListDbg && focus != ui->DriverListDbg->viewport() &&
        ui->DriverListDbg->isAncestorOf(focus))
        QMetaObject::invokeMethod(ui->DriverListDbg->itemDelegate(), "commitData",
                                  Q_ARG(QWidget*, focus));
}

void TDriverListFrm::OkBt1Click() {
    // This must come before PendingEdits, or the text of a cell still open would be missing from
    // what is saved.
    CommitOpenEditor();
    const TDriverListEdits edits = PendingEdits();
    if (!edits.IsEmpty() && FModule) {
        try {
            TPatrolDriversTable(FModule->MSConnection).Apply(edits);
        } catch (const std::exception& e) {
            // Nothing was written: the edits stay on screen to be put right or cancelled.
            const QString text = QString::fromUtf8(e.what());
            ProgramLog(QStringLiteral("[DriverList] Drivers not saved: ") + text);
            ShowMessageBox(FSession.Boxes(),
                           Tr(QStringLiteral("DriverListNotSaved")) + u'\n' + text, QString(),
                           miError, this, mbOk);
            return;
        }
        FApplied = true;
    }
    accept();
}

void TDriverListFrm::ShowOnMapBtnClick() {
    QList<int> rows;
    for (const QModelIndex& index : ui->DriverListDbg->selectionModel()->selectedRows())
        rows << index.row();
    // The selection comes in no promised order, so the rows are sorted: with rows 4 and 1
    // selected, the driver of row 1 is requested first.
    std::sort(rows.begin(), rows.end());
    if (FModule) {
        const QDateTime from(ui->DateFrom->date(), ui->TimeFrom->time());
        const QDateTime to(ui->DateTo->date(), ui->TimeTo->time());
        // The earlier history is cleared once, before the loop, so that the requests for several
        // drivers add up.
        FModule->SendClearDriverHistory();
        for (int row : rows)
            FModule->SendShowDriverHistory(FRows.at(row).Driver.Imei, from, to);
    }
    accept();
}

TDriverListRunner::TDriverListRunner(TSession& session, TConnectionsModule* module,
                                     IDialogRunner<TDriverListFrm>* dialogs, QObject* parent)
    : QObject(parent), FSession(session), FModule(module),
      FDialogs(dialogs ? *dialogs : ModalDialogRunner<TDriverListFrm>()) {}

bool TDriverListRunner::Show(TDriverListFrm::TMode mode) {
    TDriverListFrm dialog(FSession, FModule, qApp->activeWindow());
    TranslateForm(&dialog);
    // A failed read ends here with a message, before the window is shown. The caller gets false,
    // the same as for a cancelled window.
    try {
        dialog.Prepare(mode);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[DriverList] ") + text);
        ShowMessageBox(FSession.Boxes(), text, QString(), miError, nullptr, mbOk);
        return false;
    }
    ProgramLog(QStringLiteral("Driver list form opened."));
    FShowing = true;
    FDialogs.Run(dialog);
    FShowing = false;
    ProgramLog(QStringLiteral("Driver list form closed."));
    return dialog.result() == QDialog::Accepted;
}

void TDriverListRunner::ShowDriverList() {
    if (FShowing)
        return;
    const bool ok = Show(TDriverListFrm::dmList);
    if (!FModule)
        return;
    // The server is told after OK only, but the commit below also runs after Cancel.
    if (ok)
        FModule->SendReloadDriversSettings();
    CommitTransaction(&FModule->MSConnection, true);
}

void TDriverListRunner::ShowDriverHistory() {
    // Only one driver window at a time: a request while one is open is turned down.
    if (FShowing || !Show(TDriverListFrm::dmHistory)) {
        if (FModule)
            FModule->SendCancelDriverHistory();
    }
}
