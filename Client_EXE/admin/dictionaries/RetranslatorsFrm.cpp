/*
 * Lists the `retranslators` rows in a two-column grid and lets an operator who may edit add,
 * change or delete one. The button handlers take the row's number from CurrentNumber; New and
 * Change share Edit, which runs the editor dialog, while Delete runs its own statement after a
 * confirmation. A stored or deleted entry goes through Stored, which tells the server, and then
 * through Reload, which reads the table again and sets the buttons. The constructor reads nothing
 * from the database, so FormShow has to be called to fill the grid.
 */
#include "RetranslatorsFrm.h"
#include "ui_RetranslatorsFrm.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "RetranslatorFrm.h"
#include "WheelRows.h"

#include "sql/Connection.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

TRetranslatorsFrm::TRetranslatorsFrm(sql::Connection& db, IOperatorMessages* boxes,
                                     TConnectionsModule* module, bool canEdit,
                                     IDialogRunner<TRetranslatorFrm>* editorRunner,
                                     QWidget* parent)
    : QDialog(parent), ui(new Ui::RetranslatorsFrm), FDb(db), FBoxes(boxes), FModule(module),
      FCanEdit(canEdit), FEditorRunner(editorRunner) {
    // setupUi creates the widgets behind `ui`, so it has to precede every other use of `ui` here.
    ui->setupUi(this);
    WheelMovesCurrentRow(ui->RetranslatorsDbg);
    TranslateForm(this);
    setWindowTitle(Tr(QStringLiteral("Retranslators")));
    ui->RetranslatorsDbg->setColumnCount(2);
    ui->RetranslatorsDbg->setHorizontalHeaderLabels(
        {Tr(QStringLiteral("Nr")), Tr(QStringLiteral("name"))});
    ui->RetranslatorsDbg->verticalHeader()->hide();
    ui->RetranslatorsDbg->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->RetranslatorsDbg->setColumnWidth(0, 60);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TRetranslatorsFrm::NewBtnClick);
    connect(ui->ChangeBtn, &QPushButton::clicked, this, &TRetranslatorsFrm::ChangeBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TRetranslatorsFrm::DeleteBtnClick);
    connect(ui->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // A double click obeys the Change button's state, so it opens no editor for an operator
    // without the right to edit.
    connect(ui->RetranslatorsDbg, &QTableWidget::cellDoubleClicked, this, [this] {
        if (ui->ChangeBtn->isEnabled())
            ChangeBtnClick();
    });
}

TRetranslatorsFrm::~TRetranslatorsFrm() {
    delete ui;
}

void TRetranslatorsFrm::FormShow() {
    Reload();
}

int TRetranslatorsFrm::RowCount() const {
    return ui->RetranslatorsDbg->rowCount();
}

void TRetranslatorsFrm::SetCurrentRow(int row) {
    ui->RetranslatorsDbg->setCurrentCell(row, 0);
}

// With no current cell the row is -1, the grid has no item there and the result is a null
// QVariant. Retranslator 0 gives a QVariant holding 0, which is not null, so it can be changed and
// deleted like the others.
QVariant TRetranslatorsFrm::CurrentNumber() const {
    const QTableWidgetItem* item = ui->RetranslatorsDbg->item(ui->RetranslatorsDbg->currentRow(), 0);
    return item ? item->data(Qt::UserRole) : QVariant();
}

void TRetranslatorsFrm::Reload() {
    // The current number is taken before the grid is touched, because the rows below are
    // overwritten and may move.
    const QVariant current = CurrentNumber();
    const sql::ResultSet rs = FDb.queryFirst(
        QStringLiteral("SELECT nr, dbo.HEX(nr) AS hexnr, name FROM retranslators ORDER BY nr"));
    QTableWidget* grid = ui->RetranslatorsDbg;
    grid->setRowCount(rs.rowCount());
    int row = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        // The cell shows the text from dbo.HEX, while the user role keeps `nr` as the table holds
        // it; CurrentNumber and the DELETE work with the latter. setItem gives the item to the
        // grid, which deletes the one it replaces.
        auto* nr = new QTableWidgetItem(rs.value(r, 1).toString());
        nr->setData(Qt::UserRole, rs.value(r, 0));
        grid->setItem(r, 0, nr);
        grid->setItem(r, 1, new QTableWidgetItem(rs.value(r, 2).toString()));
        // Finds the earlier entry by number, not by position. With numbers 1, 3, 7 and 3 current,
        // adding 2 moves the selection from row 1 to row 2. A number that is gone, deleted or
        // changed in the editor, leaves `row` at 0.
        if (!current.isNull() && rs.value(r, 0).toInt() == current.toInt())
            row = r;
    }
    if (rs.rowCount() > 0)
        grid->setCurrentCell(row, 0);
    UpdateButtons();
}

void TRetranslatorsFrm::UpdateButtons() {
    const bool rows = RowCount() > 0;
    ui->NewBtn->setEnabled(FCanEdit);
    ui->ChangeBtn->setEnabled(FCanEdit && rows);
    ui->DeleteBtn->setEnabled(FCanEdit && rows);
}

void TRetranslatorsFrm::Stored() {
    // The server routes with the retranslators it has read: it reads them again.
    if (FModule)
        FModule->SendReloadRetranslators();
}

void TRetranslatorsFrm::Edit(const QVariant& number) {
    TRetranslatorFrm editor(FDb, FBoxes, this);
    try {
        editor.Open(number);
        (FEditorRunner ? *FEditorRunner : ModalDialogRunner<TRetranslatorFrm>()).Run(editor);
        // The server is told before the list is read again, so a failing Reload does not hold the
        // notice back.
        if (editor.IsStored())
            Stored();
        Reload();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TRetranslatorsFrm.Edit: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FBoxes, QString::fromUtf8(e.what()));
    }
}

void TRetranslatorsFrm::NewBtnClick() {
    if (FCanEdit)
        Edit(QVariant());
}

void TRetranslatorsFrm::ChangeBtnClick() {
    const QVariant number = CurrentNumber();
    if (FCanEdit && !number.isNull())
        Edit(number);
}

void TRetranslatorsFrm::DeleteBtnClick() {
    const QVariant number = CurrentNumber();
    if (!FCanEdit || number.isNull())
        return;
    if (ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar tikrai norite ištrinti šį retransliatorių?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    try {
        // A failing DELETE jumps to the handler: the server is not told and the grid keeps its
        // rows.
        FDb.exec(QStringLiteral("DELETE FROM retranslators WHERE nr = :nr"), {{"nr", number}});
        Stored();
        Reload();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TRetranslatorsFrm.Delete: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FBoxes, QString::fromUtf8(e.what()));
    }
}
