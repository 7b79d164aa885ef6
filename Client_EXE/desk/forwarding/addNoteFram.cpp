/*
 * Shows the notes of one event and writes new ones through the host's connection. LoadNotes fills
 * the notes table and the templates, which feed both the template table and the drop-down. Clicks,
 * scrolling and typing all end up as the text of the combo box, and NoTextBtnClick takes the note
 * from there alone. The insert itself decides whether the event is still live; when no row goes
 * in, CheckEventNotArchived looks the event up and locks the inputs. The host has to set EventId,
 * EventsDbPrefix and Connection before LoadNotes, since each query reads them afresh.
 */
#include "addNoteFram.h"

#include "EventNotes.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include "ui_addNoteFram.h"

#include "sql/Connection.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <stdexcept>

namespace {
// The note goes in only while its event is in the current database: a check and a separate
// insert would let a note land on an event archived in between.
const QString InsertLiveNoteSql = QStringLiteral(
    "INSERT INTO nedu.dbo.eventsnotes (eventid, objectid, note, UserName) "
    "SELECT :eventid, :objectid, :note, :username "
    "WHERE EXISTS (SELECT [id] FROM nedu.dbo.[events] WHERE [id] = :liveid)");

// A row outside the result gives an empty text, so a table signal carrying -1 or a row of an older
// list does no harm.
QString TemplateText(const sql::ResultSet& templates, int row) {
    return row < 0 || row >= templates.rowCount()
               ? QString()
               : templates.value(row, QStringLiteral("note")).toString();
}

// The prefix becomes part of a table name in the statement text, where a bound parameter cannot
// stand, so only these two exact spellings are let through.
bool KnownPrefix(const QString& prefix) {
    return prefix == QLatin1String("nedu.dbo.") || prefix == QLatin1String("nedu_archive.dbo.");
}
} // namespace

TaddNoteFram::TaddNoteFram(QWidget* parent) : QWidget(parent), ui(new Ui::TaddNoteFram) {
    ui->setupUi(this);
    ui->EventNotesGrb->setColumnCount(2);
    ui->EventNotesGrb->setHorizontalHeaderLabels({Tr(QStringLiteral("Note")),
                                                  Tr(QStringLiteral("NoteTime"))});
    ui->EventNotesGrb->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->EventNotesGrb->horizontalHeader()->setSectionResizeMode(1,
                                                                QHeaderView::ResizeToContents);
    ui->NotesExamplesGrb->setColumnCount(1);
    ui->NotesExamplesGrb->horizontalHeader()->setStretchLastSection(true);
    QComboBox* combo = ui->NewNoteLookupCombo;
    // lineEdit() is null unless the form makes the combo box editable; this line and the filter
    // below depend on that.
    combo->lineEdit()->setMaxLength(NoteFieldLength);
    // Composing tells that the operator has begun a note. Nothing in this class sets it back to
    // false.
    connect(combo, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            Composing = true;
    });
    // Enter in the note line saves the note and goes no further: a dialog around the frame
    // would take it for its default button.
    // The line is the combo box's focus proxy: the keys come to the box itself.
    combo->installEventFilter(this);
    combo->lineEdit()->installEventFilter(this);
    connect(ui->NoTextBtn, &QPushButton::clicked, this, &TaddNoteFram::NoTextBtnClick);
    connect(ui->NotesExamplesGrb, &QTableWidget::cellClicked, this,
            [this](int row) { TemplateClicked(row); });
    connect(ui->NotesExamplesGrb, &QTableWidget::currentCellChanged, this,
            [this](int row) { TemplateScrolled(row); });
    // The first click of the pair has already put the template into the combo through
    // TemplateClicked, so the double click only has to save.
    connect(ui->NotesExamplesGrb, &QTableWidget::cellDoubleClicked, this,
            [this] { NoTextBtnClick(); });
    ui->NotesExamplesGrb->installEventFilter(this);
}

TaddNoteFram::~TaddNoteFram() {
    delete ui;
}

sql::Connection* TaddNoteFram::Db() const {
    return Connection;
}

// With no open connection or an unknown prefix everything shown stays as it was. A failed read is
// only logged: notes already shown and the earlier Templates remain, and the template lists are
// rebuilt from whatever Templates then holds.
void TaddNoteFram::LoadNotes() {
    sql::Connection* db = Db();
    if (!db || !db->isOpen() || !KnownPrefix(EventsDbPrefix))
        return;
    try {
        ShowNotes(db->queryFirst(QStringLiteral("SELECT * FROM &eventsnotesdb WHERE eventid = :id"),
                                 {{QStringLiteral("id"), EventId}},
                                 {{QStringLiteral("eventsnotesdb"),
                                   EventsDbPrefix + QStringLiteral("eventsnotes")}},
                                 QStringLiteral("MSEventNotesQuery")));
        Templates = ReadNoteTemplates(*db);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Notes] The notes of event %1 could not be read: %2")
                       .arg(EventId)
                       .arg(QString::fromUtf8(e.what())));
    }
    FillTemplates();
}

void TaddNoteFram::ShowNotes(const sql::ResultSet& notes) {
    ui->EventNotesGrb->setRowCount(notes.rowCount());
    for (int r = 0; r < notes.rowCount(); ++r) {
        ui->EventNotesGrb->setItem(
            r, 0, new QTableWidgetItem(notes.value(r, QStringLiteral("note")).toString()));
        ui->EventNotesGrb->setItem(
            r, 1,
            new QTableWidgetItem(sql::ResultSet::toDateTime(notes.value(r, QStringLiteral("notetime")))
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
}

int TaddNoteFram::NoteCount() const {
    return ui->EventNotesGrb->rowCount();
}

QString TaddNoteFram::NoteText(int row) const {
    const QTableWidgetItem* item = ui->EventNotesGrb->item(row, 0);
    return item ? item->text() : QString();
}

// Rebuilds both views of Templates with their signals blocked, so that filling them does not pass
// for input by the operator.
void TaddNoteFram::FillTemplates() {
    {
        // Without the block, a change of the current cell during the rebuild would reach
        // TemplateScrolled and could overwrite the note text.
        const QSignalBlocker block(ui->NotesExamplesGrb);
        ui->NotesExamplesGrb->clearContents();
        ui->NotesExamplesGrb->setRowCount(Templates.rowCount());
        for (int r = 0; r < Templates.rowCount(); ++r)
            ui->NotesExamplesGrb->setItem(r, 0, new QTableWidgetItem(TemplateText(Templates, r)));
    }
    // An editable combo box takes the first item added as its current one. Blocked signals keep
    // that from setting Composing, and EmptyCombo then removes the text; otherwise the first
    // template would stand there ready to be saved.
    const QSignalBlocker block(ui->NewNoteLookupCombo);
    ui->NewNoteLookupCombo->clear();
    for (int r = 0; r < Templates.rowCount(); ++r)
        ui->NewNoteLookupCombo->addItem(TemplateText(Templates, r));
    EmptyCombo();
}

// Index -1 selects no template, so currentText() is empty and NoTextBtnClick has nothing to write.
// The blocker restores the previous state, so a call from within FillTemplates leaves the outer
// block in force.
void TaddNoteFram::EmptyCombo() {
    const QSignalBlocker block(ui->NewNoteLookupCombo);
    ui->NewNoteLookupCombo->setCurrentIndex(-1);
    ui->NewNoteLookupCombo->setEditText(QString());
}

void TaddNoteFram::TemplateClicked(int row) {
    Composing = true;
    ui->NewNoteLookupCombo->setEditText(TemplateText(Templates, row));
}

// Moving through the templates copies them into the note only once Composing is set, by typing, a
// click or focus on the table; a move before that leaves the combo empty. Row -1 means there is no
// current cell.
void TaddNoteFram::TemplateScrolled(int row) {
    if (Composing && row >= 0)
        ui->NewNoteLookupCombo->setEditText(TemplateText(Templates, row));
}

bool TaddNoteFram::eventFilter(QObject* watched, QEvent* event) {
    QComboBox* combo = ui->NewNoteLookupCombo;
    if ((watched == combo || watched == combo->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            NoTextBtnClick();
            // Enter is swallowed even when nothing was saved, for example on an empty note, so the
            // surrounding dialog does not close on it.
            return true;
        }
    }
    if (watched == ui->NotesExamplesGrb) {
        if (event->type() == QEvent::FocusIn)
            Composing = true;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                NoTextBtnClick();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A lookup that fails or has no open connection counts as not live, so in doubt the inputs are
// locked. Nothing in this class enables them again.
bool TaddNoteFram::CheckEventNotArchived() {
    sql::Connection* db = Db();
    bool live = false;
    try {
        live = db && db->isOpen() &&
               db->queryFirst(QStringLiteral("SELECT [id] FROM nedu.dbo.[events] WHERE [id] = :id"),
                              {{QStringLiteral("id"), EventId}}, {}, QStringLiteral("TempQuery"))
                       .rowCount() > 0;
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Notes] Event %1 could not be looked up: %2")
                       .arg(EventId)
                       .arg(QString::fromUtf8(e.what())));
    }
    // The list type is spelled out because the three pointers have different classes and none
    // could be deduced.
    if (!live)
        for (QWidget* w : std::initializer_list<QWidget*>{ui->NoTextBtn, ui->NewNoteLookupCombo,
                                                          ui->NotesExamplesGrb})
            w->setEnabled(false);
    return live;
}

// The event id is bound twice, as the value stored and as the one looked up by the EXISTS
// condition. If the event has left the table, the SELECT yields no row, 0 rows are inserted and
// the result is false.
bool TaddNoteFram::InsertNote(const QString& text) {
    sql::Connection* db = Db();
    // Thrown rather than returned as false, because false makes the caller tell the operator that
    // the event is archived.
    if (!db || !db->isOpen())
        throw std::runtime_error("The database is not connected.");
    return db->exec(InsertLiveNoteSql,
                    {{QStringLiteral("eventid"), EventId},
                     {QStringLiteral("objectid"), ObjectId},
                     {QStringLiteral("note"), text.left(NoteFieldLength)},
                     {QStringLiteral("username"), UserName},
                     {QStringLiteral("liveid"), EventId}},
                    {}, QStringLiteral("MSEventsNotesInsertQuery")) > 0;
}

void TaddNoteFram::NoTextBtnClick() {
    const QString text = ui->NewNoteLookupCombo->currentText();
    if (text.isEmpty())
        return;
    try {
        if (!InsertNote(text)) {
            CheckEventNotArchived();
            ShowMessageBoxFor(Boxes, Tr(QStringLiteral("cannotAddNoteEventInArchive")), miError,
                              mbOk, this);
            return;
        }
    } catch (const std::exception& e) {
        ShowPlainMessage(Boxes, Tr(QStringLiteral("EventNoteFailed")) + u' ' +
                                    QString::fromUtf8(e.what()));
        // The combo keeps its text on this path, so the operator can try again without retyping.
        return;
    }
    LoadNotes();
    Composing = true; // the next note is begun at once
    // LoadNotes empties the combo only if it gets as far as FillTemplates; after an early return
    // the saved text would still be there, and another Enter would write it twice.
    EmptyCombo();
    // Emitted last, when the list and the combo already show the state after the save.
    emit NoteAdded();
}
