/*
 * Lists the `smsmessages` rows, name and text, and lets an operator who may edit add, change or
 * delete one. FRemembered holds the id of the chosen row: ClickRow sets it, Reload looks it up
 * among the fresh rows and selects that row again. New and Change go through Edit, which opens the
 * editor, runs it and reloads; Delete first looks for event descriptions that still use the
 * template. FStored gathers over the dialog's life whether something was stored or deleted, for
 * the caller to ask afterwards.
 */
#include "SMSExampleFrm.h"
#include "ui_SMSExampleFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "NewSMSExampleFrm.h"
#include "ProgramLog.h"
#include "WheelRows.h"

#include "sql/Connection.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

TSMSExampleFrm::TSMSExampleFrm(sql::Connection& db, IOperatorMessages* boxes, bool canEdit,
                               IDialogRunner<TNewSMSExampleFrm>* editorRunner, QWidget* parent)
    : QDialog(parent), ui(new Ui::SMSExampleFrm), FDb(db), FBoxes(boxes), FCanEdit(canEdit),
      FEditorRunner(editorRunner) {
    ui->setupUi(this);
    WheelMovesCurrentRow(ui->SMSExamplesDbg);
    TranslateForm(this);
    setWindowTitle(Tr(QStringLiteral("SMSExamples")));
    ui->SMSExamplesDbg->setColumnCount(2);
    ui->SMSExamplesDbg->setHorizontalHeaderLabels(
        {Tr(QStringLiteral("name")), Tr(QStringLiteral("Text"))});
    ui->SMSExamplesDbg->verticalHeader()->hide();
    // The text takes the rest of the grid's width.
    ui->SMSExamplesDbg->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    ui->SMSExamplesDbg->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->SMSExamplesDbg->setColumnWidth(0, 160);
    if (!FCanEdit)
        ui->ChangeBtn->setText(Tr(QStringLiteral("Show")));
    connect(ui->NewBtn, &QPushButton::clicked, this, &TSMSExampleFrm::NewBtnClick);
    connect(ui->ChangeBtn, &QPushButton::clicked, this, &TSMSExampleFrm::ChangeBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TSMSExampleFrm::DeleteBtnClick);
    connect(ui->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // The grid has already moved its current cell by the time this signal comes; ClickRow is
    // needed to remember the row's id. Moving with the keyboard does not pass here, so it leaves
    // FRemembered alone.
    connect(ui->SMSExamplesDbg, &QTableWidget::cellClicked, this,
            [this](int row, int) { ClickRow(row); });
    connect(ui->SMSExamplesDbg, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        ClickRow(row);
        if (ui->ChangeBtn->isEnabled())
            ChangeBtnClick();
    });
}

TSMSExampleFrm::~TSMSExampleFrm() {
    delete ui;
}

void TSMSExampleFrm::FormShow() {
    // Forgetting the earlier choice makes Reload start at the first row.
    FRemembered = QVariant();
    Reload();
}

int TSMSExampleFrm::RowCount() const {
    return ui->SMSExamplesDbg->rowCount();
}

int TSMSExampleFrm::CurrentRow() const {
    return ui->SMSExamplesDbg->currentRow();
}

// The id sits in the user role of the name cell. Without a current row there is no such item and
// the result is null, which ChangeBtnClick and DeleteBtnClick take as nothing to do.
QVariant TSMSExampleFrm::CurrentId() const {
    const QTableWidgetItem* item = ui->SMSExamplesDbg->item(CurrentRow(), 0);
    return item ? item->data(Qt::UserRole) : QVariant();
}

void TSMSExampleFrm::ClickRow(int row) {
    // With three rows, 0 to 2 pass; -1 or 3 changes neither the current row nor FRemembered.
    if (row < 0 || row >= RowCount())
        return;
    ui->SMSExamplesDbg->setCurrentCell(row, 0);
    FRemembered = CurrentId();
}

// Rebuilds the grid from the table and may throw, which the callers handle: FormShow lets the
// error pass, Edit and DeleteBtnClick show it.
void TSMSExampleFrm::Reload() {
    const sql::ResultSet rs = FDb.queryFirst(
        QStringLiteral("SELECT ID, Name, Text FROM smsmessages ORDER BY Name, ID"));
    QTableWidget* grid = ui->SMSExamplesDbg;
    grid->setRowCount(rs.rowCount());
    int current = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        auto* name = new QTableWidgetItem(rs.value(r, 1).toString());
        name->setData(Qt::UserRole, rs.value(r, 0));
        grid->setItem(r, 0, name);
        grid->setItem(r, 1, new QTableWidgetItem(rs.value(r, 2).toString()));
        // The match is by id, since a changed name can move the row: with "Alarm" (id 4) and
        // "Fire" (id 9), renaming id 4 to "Zone" moves it from row 0 to row 1, and it is selected
        // there.
        if (!FRemembered.isNull() && rs.value(r, 0).toLongLong() == FRemembered.toLongLong())
            current = r;
    }
    // The remembered row again; the first when it is gone.
    if (rs.rowCount() > 0) {
        grid->setCurrentCell(current, 0);
        // When the remembered row was gone, this takes over the id of the first row, so the next
        // Reload follows that one. An empty list skips the block and leaves FRemembered as it was.
        FRemembered = CurrentId();
    }
    UpdateButtons();
}

void TSMSExampleFrm::UpdateButtons() {
    const bool rows = RowCount() > 0;
    ui->NewBtn->setEnabled(FCanEdit);
    ui->ChangeBtn->setEnabled(FCanEdit && rows);
    ui->DeleteBtn->setEnabled(FCanEdit && rows);
}

// The title follows the icon: miError gives the error title, another icon the warning title.
void TSMSExampleFrm::Tell(const QString& text, int icon) {
    ShowMessageBox(FBoxes, text, Tr(icon == miError ? QStringLiteral("error")
                                                    : QStringLiteral("Warning")),
                   icon, this, mbOk);
}

// A null id asks the editor for a new template. Opening and reloading have separate handlers, so
// the log tells which of the two failed.
void TSMSExampleFrm::Edit(const QVariant& id) {
    TNewSMSExampleFrm editor(FDb, FBoxes, this);
    try {
        editor.Open(id);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TSMSExampleFrm.Edit: ") + QString::fromUtf8(e.what()));
        Tell(QString::fromUtf8(e.what()), miError);
        // An editor that could not load its template is not run, and the list stays as it is.
        return;
    }
    (FEditorRunner ? *FEditorRunner : ModalDialogRunner<TNewSMSExampleFrm>()).Run(editor);
    // The flag is joined with OR, so a later editor closed without storing does not clear what an
    // earlier one stored.
    FStored = FStored || editor.IsStored();
    try {
        Reload();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TSMSExampleFrm.Reload: ") + QString::fromUtf8(e.what()));
        Tell(QString::fromUtf8(e.what()), miError);
    }
}

void TSMSExampleFrm::NewBtnClick() {
    if (FCanEdit)
        Edit(QVariant());
}

void TSMSExampleFrm::ChangeBtnClick() {
    const QVariant id = CurrentId();
    if (FCanEdit && !id.isNull())
        Edit(id);
}

void TSMSExampleFrm::DeleteBtnClick() {
    const QVariant id = CurrentId();
    if (!FCanEdit || id.isNull())
        return;
    try {
        // The event-description templates that send it, as SMS or as e-mail text (the first
        // twenty named): the template stays while they do.
        const sql::ResultSet uses = FDb.queryFirst(
            QStringLiteral("SELECT DISTINCT TOP 20 name FROM eventsdescription "
                           "WHERE exampleid <> -1 AND (SMSid = :id OR eMailId = :id) "
                           "ORDER BY name"),
            {{"id", id}});
        if (uses.rowCount() > 0) {
            // Builds a heading and a line for each use; an event named Fire gives "Event :: Fire"
            // when the words are not translated.
            QString text = Tr(QStringLiteral("SMSUsedIn")) + u'\n';
            for (int r = 0; r < uses.rowCount(); ++r)
                text += Tr(QStringLiteral("Event")) + QStringLiteral(" :: ") +
                        uses.value(r, 0).toString() + u'\n';
            Tell(text, miWarning);
            return;
        }
        if (ShowMessageBox(FBoxes, Tr(QStringLiteral("deleteSMSexample")),
                           Tr(QStringLiteral("Confirm")), miConfirm, this,
                           mbYes | mbNo) != mrYes)
            return;
        FDb.exec(QStringLiteral("DELETE FROM smsmessages WHERE ID = :id"), {{"id", id}});
        // Set before Reload, so the deletion is still reported to the caller when reading the list
        // again fails.
        FStored = true;
        Reload();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TSMSExampleFrm.Delete: ") + QString::fromUtf8(e.what()));
        Tell(QString::fromUtf8(e.what()), miError);
    }
}
