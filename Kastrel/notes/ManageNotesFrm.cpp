/*
 * Edits the finishing notes in a working list and writes the differences to the database on Save.
 * LoadNotes has to run first, since it fills both the working list FNotes and FSnapshot, the
 * loaded state that Write compares against. Adding, deleting and moving touch only FNotes;
 * deleting and moving find their notes by Position, which RowOfPosition turns back into a row.
 * SaveNotes runs Write inside a transaction, where a failing statement surfaces as StatementFailed
 * and leads to the rollback. SetButtons follows the selection and the list, so the edit methods
 * call it when they finish.
 */
#include "ManageNotesFrm.h"

#include "ManagerContext.h"
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "Pictures.h"
#include "sql/Connection.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The order has to match NotesListModel::Column, whose values are used as column indexes. Position
// and Id have an empty setter, so only the note's text can be written through these properties.
QList<ListProperty<NavigatorNote>> NoteProperties() {
    using P = ListProperty<NavigatorNote>;
    return {
        P{QStringLiteral("Position"),
          [](const NavigatorNote& n) -> QVariant { return n.Position; },
          {}},
        P{QStringLiteral("Note"), [](const NavigatorNote& n) -> QVariant { return n.Text; },
          [](NavigatorNote& n, const QVariant& v) { n.Text = v.toString(); }},
        P{QStringLiteral("Id"), [](const NavigatorNote& n) -> QVariant { return n.Id; }, {}},
    };
}

// A failed statement, with the log line of its kind.
class StatementFailed : public std::runtime_error {
public:
    // Only the message text of the cause survives. LogFormat travels with it so that the single
    // handler in SaveNotes can write the log line belonging to the statement that failed.
    StatementFailed(const QString& logFormat, const std::exception& cause)
        : std::runtime_error(cause.what()), LogFormat(logFormat) {}
    QString LogFormat;
};

// Turns a standard exception from the statement into StatementFailed, so SaveNotes needs one
// handler for them. In the format, {0} is the place of the cause's text; the format "%1" marks a
// failure without a log line of its own.
template <typename F> void Run(const char* logFormat, F&& statement) {
    try {
        statement();
    } catch (const StatementFailed&) {
        // An error that is already wrapped keeps its own log format instead of taking the outer
        // one.
        throw;
    } catch (const std::exception& e) {
        throw StatementFailed(QLatin1String(logFormat), e);
    }
}

QString Text(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- NotesListModel -----------------------------------------------------------------------------

NotesListModel::NotesListModel(ManagerContext& context, QObject* parent)
    : SortableBindingList<NavigatorNote>(NoteProperties(), parent), FContext(context) {}

QVariant NotesListModel::data(const QModelIndex& index, int role) const {
    // Only the look of the position column is decided here; its text and every other role still
    // come from the base list.
    if (index.isValid() && index.column() == PositionCol) {
        if (role == Qt::BackgroundRole)
            return QColor(Qt::lightGray);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    }
    return SortableBindingList<NavigatorNote>::data(index, role);
}

QVariant NotesListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const QVariant name =
        SortableBindingList<NavigatorNote>::headerData(section, orientation, role);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return name;
    // The base header becomes part of a translation key: the name Note gives
    // manageNotesFrm.NoteCol. Renaming a property in NoteProperties therefore changes the key that
    // is looked up.
    return FContext.Text(QStringLiteral("manageNotesFrm.%1Col").arg(name.toString()));
}

// ---- ManageNotesFrm -----------------------------------------------------------------------------

ManageNotesFrm::ManageNotesFrm(ManagerContext& context, Questions* questions, QWidget* parent)
    : QDialog(parent), FContext(context),
      FOwnQuestions(questions ? nullptr
                              : std::make_unique<MessageBoxQuestions>(this, QMessageBox::Question,
                                                                      QMessageBox::Critical)),
      FQuestions(questions ? questions : FOwnQuestions.get()),
      FNotes(new NotesListModel(context, this)) {
    setObjectName(QStringLiteral("manageNotesFrm"));
    setWindowTitle(QStringLiteral("ManageNotes"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("notesTbc"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("finishingNotesTbp"));
    tabs->addTab(page, QStringLiteral("Event finishing notes"));
    layout->addWidget(tabs);
    auto* pageLayout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    const auto button = [this](const char* name, const QString& caption, const QString& icon) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        if (!icon.isEmpty())
            b->setIcon(Pictures::Icon(icon));
        // Push buttons in a QDialog are auto-default, so Enter would press the focused one. With
        // that off, Enter goes to Save, which is made the default below.
        b->setAutoDefault(false);
        return b;
    };
    FAdd = button("addBtn", QStringLiteral("Add"), QStringLiteral("notes_add"));
    FDelete = button("deleteBtn", QStringLiteral("Delete"), QStringLiteral("notes_minus"));
    FMoveUp = button("moveUpBtn", QStringLiteral("Move up"), QString());
    FMoveDown = button("moveDownBtn", QStringLiteral("Move down"), QString());
    for (QPushButton* b : {FAdd, FDelete, FMoveUp, FMoveDown})
        bar->addWidget(b);
    bar->addStretch();
    pageLayout->addLayout(bar);
    FGrid = new QTableView(page);
    FGrid->setObjectName(QStringLiteral("notesGrd"));
    // The model has to be set before the column settings below, because the header has no sections
    // to hide or size until then.
    FGrid->setModel(FNotes);
    // SelectedRow asks for rows selected across all columns, which selecting by rows guarantees;
    // single selection makes the first such row the only one.
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->verticalHeader()->hide();
    FGrid->setColumnHidden(NotesListModel::IdCol, true);
    // The note takes nine tenths of the width, its position the rest.
    FGrid->horizontalHeader()->setSectionResizeMode(NotesListModel::PositionCol,
                                                    QHeaderView::Fixed);
    FGrid->horizontalHeader()->setSectionResizeMode(NotesListModel::NoteCol, QHeaderView::Stretch);
    FGrid->setColumnWidth(NotesListModel::PositionCol, 50);
    pageLayout->addWidget(FGrid);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* save = button("saveBtn", QStringLiteral("Save"), QStringLiteral("save"));
    auto* cancel = button("cancelBtn", QStringLiteral("Cancel"), QString());
    save->setDefault(true);
    bottom->addWidget(save);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    connect(FAdd, &QPushButton::clicked, this, &ManageNotesFrm::AddNote);
    connect(FDelete, &QPushButton::clicked, this, &ManageNotesFrm::RemoveNote);
    connect(FMoveUp, &QPushButton::clicked, this, &ManageNotesFrm::MoveUp);
    connect(FMoveDown, &QPushButton::clicked, this, &ManageNotesFrm::MoveDown);
    connect(save, &QPushButton::clicked, this, [this] {
        if (SaveNotes())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(FGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ManageNotesFrm::SetButtons);
    // A model reset clears the selection without emitting selectionChanged, so the buttons need
    // this second trigger.
    connect(FNotes, &QAbstractItemModel::modelReset, this, &ManageNotesFrm::SetButtons);

    SetButtons();
}

int ManageNotesFrm::SelectedRow() const {
    const QModelIndexList rows = FGrid->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ManageNotesFrm::SelectRow(int row) {
    // An index outside the list, such as -1 from SelectedRow, clears the selection rather than
    // being ignored.
    if (row < 0 || row >= FNotes->Count()) {
        FGrid->clearSelection();
        return;
    }
    FGrid->selectRow(row);
    // The current cell is put in the note column, because SaveNotes looks for an open editor at
    // the current index.
    FGrid->setCurrentIndex(FNotes->index(row, NotesListModel::NoteCol));
}

// Rows of other kinds, and rows without an id, are not the dialog's.
void ManageNotesFrm::LoadNotes() {
    FSnapshot.clear();
    QList<NavigatorNote> working;
    // Null and empty values become -1, which fails the id and type tests below and counts as a
    // missing position.
    const auto number = [](const QVariant& v) {
        return v.isNull() || v.toString().isEmpty() ? -1 : v.toInt();
    };
    try {
        const auto db = ManagerDatabase::OpenForWindow(FContext);
        const sql::ResultSet rows = db->queryFirst(ManagerQueries::Query_LoadAllNavigatorNotes);
        for (int row = 0; row < rows.rowCount(); ++row) {
            NavigatorNote note;
            note.Id = number(rows.value(row, QStringLiteral("Id")));
            note.Text = rows.value(row, QStringLiteral("Text")).toString();
            note.Position = number(rows.value(row, QStringLiteral("Position")));
            const int type = number(rows.value(row, QStringLiteral("Type")));
            if (note.Id < 1 || type != int(NoteType::Finishing))
                continue;
            // A missing position becomes the next number after the notes accepted so far: with two
            // in the snapshot, the third gets 3. The snapshot receives the same number, so this
            // substitution alone is no difference when saving.
            if (note.Position < 1)
                note.Position = int(FSnapshot.size()) + 1;
            FSnapshot << note;
            working << note;
        }
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("[ManageNotes] Error occured while loading notes. ") + Text(e));
    }
    // The query's row order is not relied on; the list is sorted by position once it is filled.
    FNotes->SetItems(working);
    FNotes->ApplySort(QStringLiteral("Position"), Qt::AscendingOrder);
    SetButtons();
}

void ManageNotesFrm::SetButtons() {
    const int count = FNotes->Count();
    const int row = SelectedRow();
    if (count == 0 || row < 0) {
        FMoveUp->setEnabled(false);
        FMoveDown->setEnabled(false);
        FDelete->setEnabled(false);
    } else if (row == count - 1) {
        FMoveUp->setEnabled(count != 1);
        FMoveDown->setEnabled(false);
        FDelete->setEnabled(true);
    } else if (row == 0) {
        FMoveUp->setEnabled(false);
        FMoveDown->setEnabled(count != 1);
        FDelete->setEnabled(true);
    } else {
        FMoveUp->setEnabled(true);
        FMoveDown->setEnabled(true);
        FDelete->setEnabled(true);
    }
}

void ManageNotesFrm::AddNote() {
    NavigatorNote note;
    // The new note goes to the end: with three notes in the list it gets position 4. Nothing is
    // stored until Save.
    note.Position = FNotes->Count() + 1;
    FNotes->Add(note);
    SetButtons();
}

// Gives the first row whose note has this position, or -1 when there is none. Callers use that -1
// to detect the ends of the list.
int ManageNotesFrm::RowOfPosition(int position) const {
    for (int row = 0; row < FNotes->Count(); ++row)
        if (FNotes->At(row).Position == position)
            return row;
    return -1;
}

void ManageNotesFrm::RemoveNote() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The position is read before the removal, because the renumbering below still needs it once
    // the note is gone.
    const int position = FNotes->At(row).Position;
    const int at = position < 1 ? -1 : RowOfPosition(position);
    if (at < 0)
        return;
    if (!FQuestions->AskYesNo(FContext.Text(QStringLiteral("deleteNoteConfirm")),
                              FContext.Text(QStringLiteral("delete"))))
        return;
    FNotes->RemoveAt(at);
    // Closes the gap left by the removed note: taking 2 out of 1, 2, 3, 4 turns 3 into 2 and 4
    // into 3, while 1 stays.
    for (int r = 0; r < FNotes->Count(); ++r) {
        NavigatorNote note = FNotes->At(r);
        if (note.Position > position) {
            --note.Position;
            FNotes->Replace(r, note);
        }
    }
    SetButtons();
}

void ManageNotesFrm::MoveUp() {
    Move(-1);
}

void ManageNotesFrm::MoveDown() {
    Move(1);
}

// The note and its neighbour by position change places; the selection follows the note.
void ManageNotesFrm::Move(int step) {
    const int row = SelectedRow();
    if (row < 0)
        return;
    const int position = FNotes->At(row).Position;
    const int from = RowOfPosition(position);
    // At the ends there is no neighbour: moving position 1 up looks for 0, finds no row, and the
    // move is dropped.
    const int to = RowOfPosition(position + step);
    if (from < 0 || to < 0)
        return;
    NavigatorNote a = FNotes->At(from);
    NavigatorNote b = FNotes->At(to);
    // Both notes are copied before either is replaced, so each can take the other's position. For
    // a move up from 3, the note gets 2 and its neighbour gets 3.
    a.Position = position + step;
    b.Position = position;
    FNotes->Replace(from, a);
    FNotes->Replace(to, b);
    FNotes->ApplySort(QStringLiteral("Position"), Qt::AscendingOrder);
    // Replacing changed the numbers but the sort changes the rows, so the selection is set after
    // it. In a list ordered by position the moved note is now exactly one row further in the
    // direction of step.
    SelectRow(row + step);
    SetButtons();
}

// Compares the working list with the notes as loaded and writes the differences.
bool ManageNotesFrm::Write(sql::Connection& db) {
    using Q = ManagerQueries;
    const QList<NavigatorNote>& working = FNotes->Items();
    // For an emptied list this comparison is the whole answer: three loaded and none left means
    // changed, while none loaded and none left does not, although the delete still runs.
    bool changed = working.size() != FSnapshot.size();
    if (working.isEmpty()) {
        qint64 deleted = 0;
        Run("Error occured while deleting all navigation notes. {0}", [&] {
            // One statement removes the notes by type, so notes of other types stay in the table.
            deleted = db.exec(Q::Query_DeleteAllNotes,
                              {{QStringLiteral("Type"), int(NoteType::Finishing)}});
        });
        FContext.Log(QStringLiteral("[ManageNotes] Deleted %1 note(s).").arg(deleted));
        return changed;
    }
    QList<NavigatorNote> inserts, updates;
    QList<int> removals;
    QSet<int> kept;
    for (const NavigatorNote& note : working) {
        // Id 0 marks a note not yet stored, as LoadNotes accepts only ids from 1.
        if (note.Id == 0)
            inserts << note;
        else
            kept.insert(note.Id);
    }
    // With 5, 6 and 7 loaded, and 5, 7 and a new note with Id 0 left, kept holds 5 and 7. Note 6
    // then becomes a removal, the new note an insert, and 5 and 7 are updated only if they differ
    // from their loaded copies.
    for (const NavigatorNote& old : FSnapshot) {
        if (!kept.contains(old.Id)) {
            removals << old.Id;
            continue;
        }
        for (const NavigatorNote& note : working)
            if (note.Id == old.Id && !(note == old))
                updates << note;
    }
    changed = changed || !inserts.isEmpty() || !updates.isEmpty() || !removals.isEmpty();

    FContext.Log(QStringLiteral("[ManageNotes] Removing %1 note(s).").arg(removals.size()));
    for (int id : removals)
        Run("Error occured while removing note. {0}", [&] {
            db.exec(Q::Query_RemoveNote, {{QStringLiteral("NoteId"), id}});
        });
    FContext.Log(QStringLiteral("[ManageNotes] Updating %1 note(s).").arg(updates.size()));
    for (const NavigatorNote& note : updates)
        Run("Error occured while updating note. {0}", [&] {
            db.exec(Q::Query_UpdateNote, {{QStringLiteral("Text"), note.Text},
                                          {QStringLiteral("Position"), note.Position},
                                          {QStringLiteral("NoteId"), note.Id}});
        });
    FContext.Log(QStringLiteral("[ManageNotes] Inserting %1 new note(s).").arg(inserts.size()));
    for (const NavigatorNote& note : inserts)
        Run("Error occured while inserting note. {0}", [&] {
            db.exec(Q::Query_InsertNote, {{QStringLiteral("Text"), note.Text},
                                          {QStringLiteral("Position"), note.Position},
                                          {QStringLiteral("Type"), int(NoteType::Finishing)}});
        });
    // Returned before the commit, so the caller must not publish it until COMMIT has succeeded.
    return changed;
}

// All or nothing: a failure rolls the transaction back and keeps the dialog open with the
// operator's list. Changed counts only a committed save, so a failed save announces nothing.
bool ManageNotesFrm::SaveNotes() {
    FChanged = false;
    // Text still being typed exists only in the cell's editor. It is pushed into the model first,
    // so that the blank check and Write both see it.
    if (QWidget* editor = FGrid->indexWidget(FGrid->currentIndex()))
        FGrid->itemDelegateForIndex(FGrid->currentIndex())
            ->setModelData(editor, FNotes, FGrid->currentIndex());
    QList<int> blank;
    for (int row = 0; row < FNotes->Count(); ++row)
        if (FNotes->At(row).Text.trimmed().isEmpty())
            blank << row;
    if (!blank.isEmpty()) {
        // Refusing leaves the list untouched and the dialog open, so the operator can fill in the
        // blank notes.
        if (!FQuestions->AskYesNo(FContext.Text(QStringLiteral("someNotesAreEmpty")), QString()))
            return false;
        QList<NavigatorNote> rest;
        for (int row = 0; row < FNotes->Count(); ++row)
            if (!blank.contains(row))
                rest << FNotes->At(row);
        // The remaining notes are renumbered in row order: if the second of three is blank, the
        // first and third get positions 1 and 2.
        for (int i = 0; i < rest.size(); ++i)
            rest[i].Position = i + 1;
        FNotes->SetItems(rest);
    }
    // Declared outside the try block so that the handler can still roll back on the same
    // connection.
    std::unique_ptr<sql::Connection> db;
    try {
        try {
            db = ManagerDatabase::OpenForWindow(FContext);
            db->exec(QStringLiteral("BEGIN TRANSACTION SavingFinishingNoteList"));
        } catch (const std::exception& e) {
            // Failures to connect or to begin are wrapped too, so they reach the same handler; the
            // "%1" format leaves them with the general log line only.
            throw StatementFailed(QStringLiteral("%1"), e);
        }
        const bool changed = Write(*db);
        Run("%1", [&] { db->exec(QStringLiteral("COMMIT TRANSACTION SavingFinishingNoteList")); });
        FChanged = changed;
        return true;
    } catch (const StatementFailed& e) {
        // A failed removal, update, insert or delete logs its own line first, and the general line
        // follows further down.
        if (e.LogFormat != QLatin1String("%1"))
            FContext.Log(FormatText(e.LogFormat, {Text(e)}));
        // The connection is null when opening it failed, and the count is zero when no transaction
        // is open; in both cases there is nothing to roll back.
        if (db && db->isOpen()) {
            try {
                if (db->transactionCount() > 0)
                    db->exec(QStringLiteral("ROLLBACK TRANSACTION SavingFinishingNoteList"));
            } catch (...) {
                // the connection goes with the failure; nothing was committed
            }
        }
        FContext.Log(QStringLiteral("[ManageNotes] Error occured while saving notes. ") + Text(e));
        // The operator sees a fixed text; the cause itself goes only to the log.
        FQuestions->ShowError(QStringLiteral("Could not save because of error."),
                              QStringLiteral("Error"));
        return false;
    }
}
