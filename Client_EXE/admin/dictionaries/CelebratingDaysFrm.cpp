/*
 * Edits the list of yearly holidays, each a month and a day, on a copy held in memory. FormShow
 * loads the table into FDays, and row r of the grid always stands for FDays[r]. Edits, additions
 * and deletions change only FDays, FDeleted and FChanged; the database is written when
 * CloseBtnClick calls Save, and CancelBtn drops everything. FShowing tells the handlers that the
 * code, not the operator, is changing the widgets.
 */
#include "CelebratingDaysFrm.h"
#include "ui_CelebratingDaysFrm.h"

#include "ConnectionsModule.h"
#include "DictionaryTransaction.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "WheelRows.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {
// The months' names are these keys' translations, January first.
const char* const MonthKeys[] = {"Sausis", "Vasaris", "Kovas",   "Balandis", "Geguzė", "Birzelis",
                                 "Liepa",  "Rugpjutis", "Rugsejis", "Spalis", "Lapkritis",
                                 "Gruodis"};

// A month outside 1 to 12 is shown as its number, so 13 gives "13" and the key array is never read
// past its end.
QString MonthName(int month) {
    return month >= 1 && month <= 12 ? Tr(QLatin1String(MonthKeys[month - 1]))
                                     : QString::number(month);
}
} // namespace

TCelebratingDaysFrm::TCelebratingDaysFrm(sql::Connection& db, IOperatorMessages* boxes,
                                         TConnectionsModule* module, bool canEdit,
                                         QWidget* parent)
    : QDialog(parent), ui(new Ui::CelebratingDaysFrm), FDb(db), FBoxes(boxes), FModule(module),
      FCanEdit(canEdit) {
    ui->setupUi(this);
    WheelMovesCurrentRow(ui->CelebratingDaysDbg);
    TranslateForm(this);
    setWindowTitle(Tr(QStringLiteral("Celebratingdays")));
    // January gets index 0 with 1 as its data. ShowCurrent therefore selects by Month - 1, while
    // EditCurrent reads the month back from the data.
    for (int m = 1; m <= 12; ++m)
        ui->MonthCbx->addItem(MonthName(m), m);
    ui->CelebratingDaysDbg->setColumnCount(2);
    ui->CelebratingDaysDbg->setHorizontalHeaderLabels(
        {Tr(QStringLiteral("Month")), Tr(QStringLiteral("Day"))});
    ui->CelebratingDaysDbg->verticalHeader()->hide();
    ui->CelebratingDaysDbg->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TCelebratingDaysFrm::NewBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TCelebratingDaysFrm::DeleteBtnClick);
    connect(ui->CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->CelebratingDaysDbg, &QTableWidget::currentCellChanged, this,
            [this] { ShowCurrent(); });
    connect(ui->MonthCbx, &QComboBox::currentIndexChanged, this, [this] { EditCurrent(); });
    connect(ui->DaySpn, &QSpinBox::valueChanged, this, [this] { EditCurrent(); });
}

TCelebratingDaysFrm::~TCelebratingDaysFrm() {
    delete ui;
}

void TCelebratingDaysFrm::FormShow() {
    const sql::ResultSet rs = FDb.queryFirst(
        QStringLiteral("SELECT id, month, day FROM celebratingdays ORDER BY month, day, id"));
    // Both lists start afresh, so calling this again discards edits that were not saved.
    FDays.clear();
    FDeleted.clear();
    for (int r = 0; r < rs.rowCount(); ++r)
        FDays << TDay{rs.value(r, 0), rs.value(r, 1).toInt(), rs.value(r, 2).toInt()};
    FChanged = false;
    ShowRows();
    if (!FDays.isEmpty())
        SetCurrentRow(0);
}

void TCelebratingDaysFrm::ShowRows() {
    // Resizing the grid can move the current cell and fire currentCellChanged while rows are half
    // filled; the flag makes ShowCurrent ignore that.
    FShowing = true;
    QTableWidget* grid = ui->CelebratingDaysDbg;
    const int current = grid->currentRow();
    grid->setRowCount(int(FDays.size()));
    for (int r = 0; r < FDays.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(MonthName(FDays.at(r).Month)));
        grid->setItem(r, 1, new QTableWidgetItem(QString::number(FDays.at(r).Day)));
    }
    // Deleting the last of five days leaves current at 4 with four days left, so row 3 is
    // selected. After deleting a day further up, the index stays and points to the day that
    // followed. With no days left, -1 clears the selection.
    if (current >= FDays.size())
        grid->setCurrentCell(int(FDays.size()) - 1, 0);
    // Lowered before the call, since ShowCurrent returns at once while the flag is up.
    FShowing = false;
    ShowCurrent();
}

int TCelebratingDaysFrm::CurrentRow() const {
    return ui->CelebratingDaysDbg->currentRow();
}

void TCelebratingDaysFrm::SetCurrentRow(int row) {
    ui->CelebratingDaysDbg->setCurrentCell(row, 0);
    // Called directly because setCurrentCell sends no signal when the row is already current.
    ShowCurrent();
}

void TCelebratingDaysFrm::ShowCurrent() {
    if (FShowing)
        return;
    const int row = CurrentRow();
    // Without the flag, moving from 1 January to 25 December would damage the new row: setting the
    // month to 12 would fire EditCurrent, which would store the day still in DaySpn, 1, over the
    // 25.
    FShowing = true;
    if (row >= 0 && row < FDays.size()) {
        ui->MonthCbx->setCurrentIndex(FDays.at(row).Month - 1);
        ui->DaySpn->setValue(FDays.at(row).Day);
    }
    FShowing = false;
    UpdateControls();
}

// Copies both editors into the current day and its grid row at once. The rows are not sorted
// again, so a changed day keeps its place until FormShow next loads the list.
void TCelebratingDaysFrm::EditCurrent() {
    const int row = CurrentRow();
    if (FShowing || !FCanEdit || row < 0 || row >= FDays.size())
        return;
    TDay& day = FDays[row];
    day.Month = ui->MonthCbx->currentData().toInt();
    day.Day = ui->DaySpn->value();
    FChanged = true;
    ui->CelebratingDaysDbg->item(row, 0)->setText(MonthName(day.Month));
    ui->CelebratingDaysDbg->item(row, 1)->setText(QString::number(day.Day));
}

void TCelebratingDaysFrm::UpdateControls() {
    const bool rows = !FDays.isEmpty();
    // The casts give the braced list one element type, which the loop needs for pointers to
    // different widget classes.
    for (QWidget* w : {static_cast<QWidget*>(ui->MonthCbx), static_cast<QWidget*>(ui->DaySpn),
                       static_cast<QWidget*>(ui->MonthLab), static_cast<QWidget*>(ui->DayLab)})
        w->setEnabled(rows && FCanEdit);
    ui->NewBtn->setEnabled(FCanEdit);
    ui->DeleteBtn->setEnabled(FCanEdit && rows);
}

void TCelebratingDaysFrm::NewBtnClick() {
    if (!FCanEdit)
        return;
    // The new day has a null Id, which is how Save tells an INSERT from an UPDATE.
    FDays << TDay{};
    FChanged = true;
    ShowRows();
    SetCurrentRow(int(FDays.size()) - 1);
}

void TCelebratingDaysFrm::DeleteBtnClick() {
    const int row = CurrentRow();
    if (!FCanEdit || row < 0 || row >= FDays.size())
        return;
    if (ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar tikrai norite ištrinti šią dieną?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    // Only days that came from the database need a DELETE; one added in this session just leaves
    // the list.
    if (!FDays.at(row).Id.isNull())
        FDeleted << FDays.at(row).Id;
    FDays.removeAt(row);
    FChanged = true;
    ShowRows();
}

bool TCelebratingDaysFrm::Save() {
    try {
        // Deletions go first, then every remaining day is written, whether edited or not. Three
        // loaded days with one deleted and one new day added give one DELETE, two UPDATEs and one
        // INSERT.
        InDictionaryTransaction(FDb, QStringLiteral("CelebratingDays"), [this] {
            for (const QVariant& id : std::as_const(FDeleted))
                FDb.exec(QStringLiteral("DELETE FROM celebratingdays WHERE id = :id"),
                         {{"id", id}});
            for (const TDay& day : std::as_const(FDays))
                if (day.Id.isNull())
                    FDb.exec(QStringLiteral("INSERT INTO celebratingdays (month, day) "
                                            "VALUES (:month, :day)"),
                             {{"month", day.Month}, {"day", day.Day}});
                else
                    FDb.exec(QStringLiteral("UPDATE celebratingdays SET month = :month, "
                                            "day = :day WHERE id = :id"),
                             {{"month", day.Month}, {"day", day.Day}, {"id", day.Id}});
        });
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TCelebratingDaysFrm.Save: ") + QString::fromUtf8(e.what()));
        ShowMessageBox(FBoxes, QString::fromUtf8(e.what()), Tr(QStringLiteral("error")),
                       miError, this, mbOk);
        // FDays, FDeleted and FChanged are left as they were, so the operator can try again.
        return false;
    }
    return true;
}

bool TCelebratingDaysFrm::CloseBtnClick() {
    // Without a change nothing is written or sent and the dialog simply closes. When Save fails it
    // stays open with FChanged still set.
    if (FCanEdit && FChanged) {
        if (!Save())
            return false;
        FStored = true;
        FChanged = false;
        // The server keeps the holidays it has read and what it derived from them.
        if (FModule) {
            // Sent only after Save has succeeded, so the server is not told of changes that were
            // not stored.
            FModule->SendReloadCelebratingDays();
            FModule->SendResetCelebratingDays();
        }
    }
    accept();
    return true;
}
