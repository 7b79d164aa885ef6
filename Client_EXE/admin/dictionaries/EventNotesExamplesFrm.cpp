/*
 * Edits an ordered list of notes in memory and writes it back as a whole. FNotes holds the truth
 * and the grid is its picture: New, Delete and Move change the list and have ShowRows rebuild the
 * grid, while text typed in the grid comes back through itemChanged. A note's place in the list is
 * its position, so no position is kept beside it. FDeleted collects the ids of removed stored
 * notes, and FChanged tells CloseBtnClick whether there is anything to write. FormShow must run
 * first, as it fills the list.
 */
#include "EventNotesExamplesFrm.h"
#include "ui_EventNotesExamplesFrm.h"

#include "DictionaryTransaction.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "WheelRows.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

TEventNotesExamplesFrm::TEventNotesExamplesFrm(sql::Connection& db, IOperatorMessages* boxes,
                                               bool canEdit, QWidget* parent)
    : QDialog(parent), ui(new Ui::EventNotesExamplesFrm), FDb(db), FBoxes(boxes),
      FCanEdit(canEdit) {
    ui->setupUi(this);
    WheelMovesCurrentRow(ui->NotesDbg);
    TranslateForm(this);
    setWindowTitle(Tr(QStringLiteral("NotesExamples")));
    QTableWidget* grid = ui->NotesDbg;
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({Tr(QStringLiteral("Position")), Tr(QStringLiteral("Note"))});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->setColumnWidth(0, 50);
    // Without the right to edit, the grid opens no editor at all; the button handlers check
    // FCanEdit for themselves.
    grid->setEditTriggers(FCanEdit ? QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TEventNotesExamplesFrm::NewBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TEventNotesExamplesFrm::DeleteBtnClick);
    connect(ui->UpBtn, &QPushButton::clicked, this, &TEventNotesExamplesFrm::UpBtnClick);
    connect(ui->DownBtn, &QPushButton::clicked, this, &TEventNotesExamplesFrm::DownBtnClick);
    connect(ui->CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
    // Carries a typed note into FNotes. ShowRows raises the same signal while it fills the cells,
    // and without the FShowing test opening the list would already count as a change. Column 0
    // holds the computed position and is ignored.
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (FShowing || item->column() != 1 || item->row() >= FNotes.size())
            return;
        FNotes[item->row()].Note = item->text();
        FChanged = true;
    });
}

TEventNotesExamplesFrm::~TEventNotesExamplesFrm() {
    delete ui;
}

void TEventNotesExamplesFrm::Tell(const QString& text) {
    ShowMessageBox(FBoxes, text, Tr(QStringLiteral("error")), miError, this, mbOk);
}

void TEventNotesExamplesFrm::FormShow() {
    // The id breaks ties, so notes sharing a position come in the same order at each reading.
    const sql::ResultSet rs = FDb.queryFirst(
        QStringLiteral("SELECT id, note, position FROM notesexamples ORDER BY position, id"));
    FNotes.clear();
    FDeleted.clear();
    bool gaps = false;
    for (int r = 0; r < rs.rowCount(); ++r) {
        FNotes << TNote{rs.value(r, 0), rs.value(r, 1).toString()};
        // Compares the stored position with the one the row should have. Positions 1, 2, 4 fail at
        // r = 2, since 4 is not 3; duplicates such as 1, 1, 2 fail at r = 1, and a null counts as
        // a gap too.
        gaps = gaps || rs.value(r, 2).isNull() || rs.value(r, 2).toInt() != r + 1;
    }
    // The positions are 1, 2, 3 ... in the order read; a gap is closed as the list opens.
    if (gaps && FCanEdit)
        InDictionaryTransaction(FDb, QStringLiteral("NotesExamples"), [this] {
            // Once one gap is found, the whole list is renumbered, which needs no search for the
            // first wrong row. A failure passes to the caller before the grid is filled. A reader
            // without the right to edit still sees 1, 2, 3, but the table stays as it was.
            for (int r = 0; r < FNotes.size(); ++r)
                FDb.exec(QStringLiteral("UPDATE notesexamples SET position = :position "
                                        "WHERE id = :id"),
                         {{"position", r + 1}, {"id", FNotes.at(r).Id}});
        });
    // The renumbering is already stored, so it does not count as a change waiting for Close.
    FChanged = false;
    ShowRows(FNotes.isEmpty() ? -1 : 0);
}

// Rebuilds the whole grid from FNotes and makes the given row current. The callers pass -1 just
// when the list is empty, and then there is no row to select.
void TEventNotesExamplesFrm::ShowRows(int current) {
    FShowing = true;
    QTableWidget* grid = ui->NotesDbg;
    grid->setRowCount(int(FNotes.size()));
    for (int r = 0; r < FNotes.size(); ++r) {
        auto* position = new QTableWidgetItem(QString::number(r + 1));
        // The position follows from the order, so its cell cannot be typed into; Up and Down
        // change it.
        position->setFlags(position->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, 0, position);
        // The grid owns its items: setItem deletes the one it replaces, so a rebuild leaks
        // nothing.
        grid->setItem(r, 1, new QTableWidgetItem(FNotes.at(r).Note));
    }
    if (current >= 0)
        grid->setCurrentCell(current, 1);
    FShowing = false;
    UpdateButtons();
}

int TEventNotesExamplesFrm::CurrentRow() const {
    return ui->NotesDbg->currentRow();
}

void TEventNotesExamplesFrm::SetCurrentRow(int row) {
    ui->NotesDbg->setCurrentCell(row, 1);
    UpdateButtons();
}

void TEventNotesExamplesFrm::SetCurrentNote(const QString& note) {
    const int row = CurrentRow();
    // Setting the cell's text raises itemChanged, and that handler updates FNotes and FChanged;
    // writing to FNotes here as well is not needed.
    if (FCanEdit && row >= 0 && row < FNotes.size())
        ui->NotesDbg->item(row, 1)->setText(note);
}

void TEventNotesExamplesFrm::UpdateButtons() {
    const int row = CurrentRow();
    const int count = int(FNotes.size());
    // With three notes, row 0 allows Down alone, row 1 both ways and row 2 Up alone. A single
    // note, or no current row, allows neither.
    const bool move = FCanEdit && count >= 2 && row >= 0;
    ui->NewBtn->setEnabled(FCanEdit);
    ui->DeleteBtn->setEnabled(FCanEdit && count > 0);
    ui->UpBtn->setEnabled(move && row > 0);
    ui->DownBtn->setEnabled(move && row < count - 1);
}

void TEventNotesExamplesFrm::NewBtnClick() {
    if (!FCanEdit)
        return;
    // The null id marks a note that Close has to insert.
    FNotes << TNote{};
    FChanged = true;
    ShowRows(int(FNotes.size()) - 1);
    ui->NotesDbg->setFocus();
}

void TEventNotesExamplesFrm::DeleteBtnClick() {
    const int row = CurrentRow();
    if (!FCanEdit || row < 0 || row >= FNotes.size())
        return;
    if (ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar tikrai norite istrinti si pavyzdi?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    // The id must be taken before the note leaves the list. A note not stored yet has nothing to
    // delete in the table and simply disappears.
    if (!FNotes.at(row).Id.isNull())
        FDeleted << FNotes.at(row).Id;
    FNotes.removeAt(row);
    FChanged = true;
    // The note that followed becomes current, or the new last one. Of three notes, deleting row 1
    // stays on row 1 and deleting row 2 goes to row 1; deleting the only note gives -1.
    ShowRows(qMin(row, int(FNotes.size()) - 1));
}

void TEventNotesExamplesFrm::Move(int by) {
    const int row = CurrentRow();
    const int to = row + by;
    // The current row needs its own test: with no selection, row is -1 and a move by 1 would give
    // a valid-looking target of 0.
    if (!FCanEdit || row < 0 || to < 0 || to >= FNotes.size())
        return;
    // The whole entry moves, id and text together, so Close later gives the same stored row its
    // new position.
    FNotes.swapItemsAt(row, to);
    FChanged = true;
    ShowRows(to);
}

void TEventNotesExamplesFrm::UpBtnClick() {
    Move(-1);
}

void TEventNotesExamplesFrm::DownBtnClick() {
    Move(1);
}

bool TEventNotesExamplesFrm::CloseBtnClick() {
    // Without changes, or without the right to edit, the dialog closes and the database is not
    // touched.
    if (FCanEdit && FChanged) {
        try {
            InDictionaryTransaction(FDb, QStringLiteral("NotesExamples"), [this] {
                for (const QVariant& id : std::as_const(FDeleted))
                    FDb.exec(QStringLiteral("DELETE FROM notesexamples WHERE id = :id"),
                             {{"id", id}});
                // The remaining notes are all written, changed or not, because a deletion or a
                // move shifts the others. With A, B, C and A deleted, B gets 1 and C gets 2.
                for (int r = 0; r < FNotes.size(); ++r) {
                    const TNote& note = FNotes.at(r);
                    if (note.Id.isNull())
                        FDb.exec(QStringLiteral("INSERT INTO notesexamples (note, position) "
                                                "VALUES (:note, :position)"),
                                 {{"note", note.Note}, {"position", r + 1}});
                    else
                        FDb.exec(QStringLiteral("UPDATE notesexamples SET note = :note, "
                                                "position = :position WHERE id = :id"),
                                 {{"note", note.Note}, {"position", r + 1}, {"id", note.Id}});
                }
            });
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("TEventNotesExamplesFrm.Close: ") +
                       QString::fromUtf8(e.what()));
            Tell(QString::fromUtf8(e.what()));
            // FChanged and FDeleted stay as they were and the transaction is rolled back, so the
            // next Close can try the same work again.
            return false;
        }
        FChanged = false;
        FDeleted.clear();
    }
    accept();
    return true;
}
