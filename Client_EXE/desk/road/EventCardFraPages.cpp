// The pages of the event card, each read when it is shown, and the parts of the card that
// follow the lists: the object's state, its counts and its current events.
#include "ConnectionsModule.h"
#include "EventCardFra.h"
#include "EventCardPages.h"
#include "Helpers.h"
#include "HistoryGrid.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "Options.h"
#include "RichTextDocument.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "WindowHandler.h"

#include "ui_EventCardFra.h"

#include "ProgramLog.h"
#include "sql/Connection.h"
#include "sql/Error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolTip>

namespace {

// FillGrid looks each Field up by name in the result set, so the order of a query's columns does
// not matter. The order of the entries in these tables is the order on screen.
struct TColumn {
    const char* Field;
    const char* Key; // the header's translation key
};

// FillEventNotes fits grid columns 0 and 1 to their contents by position, so the time and the user
// must stay the first two entries.
const TColumn NoteColumns[] = {
    {"notetime", "NoteTime"}, {"UserName", "NoteUser"}, {"note", "Note"}};
// SetUpHistory hands these same fields, in this order, to THistoryGrid; adding or moving an entry
// here changes both the grid and what its rules are told.
const TColumn HistoryColumns[] = {
    {"receivedtime", "ReceivedTime"},     {"eventcode", "EventCode"}, {"eventname", "EventName"},
    {"retranslatorname", "Retranslator"}, {"receivedlevel", "Level"}, {"status", "Status"}};
const TColumn ContactColumns[] = {
    {"position", "Position"}, {"name", "PersonName"}, {"phone", "Phone"}, {"phone2", "Phone2"},
    {"phone3", "Phone3"},     {"office", "Office"},   {"notes", "Notes"}};

// Times show to the second, as in the event lists; other values as they are.
QString CellText(const sql::ResultSet& rows, int row, int column) {
    // A negative index stands for a field the rows do not have; its cell stays empty.
    if (column < 0)
        return QString();
    const QVariant value = rows.value(row, column);
    // The column's name decides, not the value's type: "notetime" and "receivedtime" both end in
    // "time", in either case. A value there that gives no valid time falls through and shows as
    // plain text.
    if (rows.columns.value(column).endsWith(QLatin1String("time"), Qt::CaseInsensitive)) {
        const QDateTime at = sql::ResultSet::toDateTime(value);
        if (at.isValid())
            return at.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    }
    return value.toString();
}

// N is deduced from the column table, so the grid's column count follows the table by itself.
template <size_t N>
void FillGrid(QTableWidget* grid, const sql::ResultSet& rows, const TColumn (&columns)[N]) {
    grid->clearContents();
    grid->setColumnCount(int(N));
    QStringList headers;
    for (const TColumn& c : columns)
        headers << Tr(QLatin1String(c.Key));
    grid->setHorizontalHeaderLabels(headers);
    grid->setRowCount(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        // WorkTimeAnswer may have hidden this row for an earlier list, and clearContents does not
        // undo that; without this line a new record could stay invisible.
        grid->setRowHidden(r, false);
        for (int c = 0; c < int(N); ++c) {
            const int index = rows.columnIndex(QLatin1String(columns[c].Field));
            auto* item = new QTableWidgetItem(CellText(rows, r, index));
            // A note wider than its column is read whole in the tip.
            if (qstrcmp(columns[c].Field, "note") == 0 || qstrcmp(columns[c].Field, "notes") == 0)
                item->setToolTip(item->text());
            // The grid takes ownership of the item and deletes it at the next clearContents.
            grid->setItem(r, c, item);
        }
    }
}

} // namespace

// Without a connection or with an empty card the work is not called and the result is false, with
// no message even when `report` is true. Only an exception from the work is told or logged.
// Nothing is rolled back here, so the work should finish its reading before it changes a member or
// a widget.
bool TEventCardFra::Run(const std::function<void(sql::Connection&)>& work, bool report) {
    sql::Connection* db = Database ? Database->CardConnection() : nullptr;
    if (!db || Data.IsEmpty())
        return false;
    try {
        work(*db);
        return true;
    } catch (const std::exception& e) {
        if (report)
            ShowPlainMessage(Boxes(), Tr(QStringLiteral("EventCardReadFailed")) + u' ' +
                                          QString::fromUtf8(e.what()));
        else
            ProgramLog(QStringLiteral("TMainFrm.EventCard: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TEventCardFra::EventInformationPageControlChange() {
    QWidget* page = ui->EventInformationPageControl->currentWidget();
    if (page == ui->HistorySht) {
        // The box must be set before RefreshHistory, which reads its state from the box and not
        // from the options. The signals are blocked so that loading the saved choice does not pass
        // for a change by the operator.
        const QSignalBlocker block(ui->viewAllChk);
        ui->viewAllChk->setChecked(FOptions->HistoryViewAll() == QLatin1String("Yes"));
        RefreshHistory();
    } else if (page == ui->ContactsSht) {
        RefreshContacts();
    } else if (page == ui->LongNotesSht) {
        LoadNotesTextFromDB();
    } else if (page == ui->ObjectNotesSht) {
        RefreshObjectNotes();
    } else if (page == ui->PicturesSht) {
        RefreshPictures();
    } else if (page == ui->DataSht) {
        RefreshEventNotes();
    }
}

// Draws the notes already held in Data and reads nothing itself; RefreshEventNotes reads them
// first.
void TEventCardFra::FillEventNotes() {
    FillGrid(ui->EventNotesDbg, Data.Notes, NoteColumns);
    // The time and the user keep one line; the note takes the rest.
    ui->EventNotesDbg->resizeColumnToContents(0);
    ui->EventNotesDbg->resizeColumnToContents(1);
    ui->EventNotesDbg->scrollToBottom();
}

void TEventCardFra::RefreshEventNotes() {
    Run([this](sql::Connection& db) {
        // The assignment happens only once the reading has returned, so a failed read leaves both
        // the old notes and the grid as they were.
        Data.Notes = ReadEventNotes(db, Data);
        FillEventNotes();
    });
}

// Must run before any history is shown: ShowHistoryRows uses HistoryRules without checking it for
// null.
void TEventCardFra::SetUpHistory() {
    QStringList fields;
    for (const TColumn& c : HistoryColumns)
        fields << QLatin1String(c.Field);
    HistoryRules = new THistoryGrid(ui->HistoryDbg, fields, this);
    // The grid's rules ask for notes by event id. If the reading fails, they still get an answer,
    // an empty list, and the failure is only logged.
    connect(HistoryRules, &THistoryGrid::NotesWanted, this, [this](const QList<qint64>& ids) {
        QList<THistoryNote> notes;
        Run([&](sql::Connection& db) { notes = LoadHistoryEventsNotes(db, ids); }, false);
        HistoryRules->SetNotes(notes);
    });
    // A header click orders the rows read, without reading them again.
    connect(HistoryRules, &THistoryGrid::OrderChanged, this, [this] {
        // Showing the rows moves the selection back to the first row, so the notes below have to
        // be read again for that row.
        ShowHistoryRows();
        ShowHistoryNotes();
    });
}

// Sorting comes before filling, so grid row r is also row r of History, which ShowHistoryNotes
// relies on. Marking comes last because FillGrid replaces every item and would drop anything set
// on the old ones.
void TEventCardFra::ShowHistoryRows() {
    // Refilling and selecting raise no signals from the grid; the callers therefore call
    // ShowHistoryNotes themselves.
    const QSignalBlocker block(ui->HistoryDbg);
    HistoryRules->OpenEventId = EventId().toLongLong();
    HistoryRules->Sort(History);
    FillGrid(ui->HistoryDbg, History, HistoryColumns);
    HistoryRules->Mark(History);
    // With no history the current row becomes -1, which makes ShowHistoryNotes empty its grid.
    ui->HistoryDbg->setCurrentCell(History.isEmpty() ? -1 : 0, 0);
}

void TEventCardFra::RefreshHistory() {
    Run([this](sql::Connection& db) {
        History = LoadHistory(db, Data, FOptions->HistoryRepeated() == QLatin1String("Yes"),
                              ui->viewAllChk->isChecked());
        ShowHistoryRows();
    });
    // Runs after a failed read too, and then shows the notes for the rows kept from before.
    ShowHistoryNotes();
}

void TEventCardFra::ShowHistoryNotes() {
    const int row = ui->HistoryDbg->currentRow();
    if (row < 0 || row >= History.rowCount()) {
        ui->HistoryNotesDbg->setRowCount(0);
        return;
    }
    const qint64 id = History.value(row, QStringLiteral("ID")).toLongLong();
    Run([this, id](sql::Connection& db) {
        FillGrid(ui->HistoryNotesDbg, LoadHistoryNotes(db, id), NoteColumns);
    });
}

void TEventCardFra::ShowRepeatedChkClick() {
    FOptions->SetHistoryRepeated(ui->ShowRepeatedChk->isChecked() ? QStringLiteral("Yes")
                                                                  : QStringLiteral("No"));
    // The captures are evaluated here, after the option was set, so the new value is the one
    // saved. RefreshHistory takes the choice from the options, so it takes effect even if saving
    // it to the database fails.
    Run([login = OperatorName(), value = FOptions->HistoryRepeated()](sql::Connection& db) {
        SetVariable(QStringLiteral("HistoryRepeated"), value, false, login, &db);
    });
    RefreshHistory();
}

// Works like ShowRepeatedChkClick, except that RefreshHistory reads this choice from the check box
// itself.
void TEventCardFra::viewAllChkClick() {
    FOptions->SetHistoryViewAll(ui->viewAllChk->isChecked() ? QStringLiteral("Yes")
                                                            : QStringLiteral("No"));
    Run([login = OperatorName(), value = FOptions->HistoryViewAll()](sql::Connection& db) {
        SetVariable(QStringLiteral("HistoryViewAll"), value, false, login, &db);
    });
    RefreshHistory();
}

void TEventCardFra::RefreshContacts() {
    // Closes any earlier question first, so a late answer to it cannot hide rows of the list read
    // now.
    WorkTimeTarget.clear();
    Run([this](sql::Connection& db) {
        Contacts = LoadContacts(db, Data);
        FillGrid(ui->ContactsDbg, Contacts, ContactColumns);
    });
    // Persons shown only in working hours on an object that seeks its opening schedule: the
    // server tells whether it is working time now.
    for (int r = 0; r < Contacts.rowCount(); ++r) {
        // Only the first row that meets both conditions leads to a question; the loop ends after
        // it, whether or not the command was sent.
        if (Contacts.value(r, QStringLiteral("OpenCloseSeekState_")).toInt() != 2 ||
            Contacts.value(r, QStringLiteral("ShowAtWorkTimeOnly_")).toString() !=
                QLatin1String("Yes"))
            continue;
        const QString target = QString::number(
            Contacts.value(r, QStringLiteral("TargetObjectForWorkTime_")).toLongLong());
        // For target 15, operator 3 and event 120 the command is "IsWorkTime_15_3_120". The target
        // is remembered only when SendCommand reports success; otherwise WorkTimeAnswer finds no
        // open question and leaves the rows alone.
        if (FLink.Module &&
            FLink.Module->SendCommand(
                QStringLiteral("IsWorkTime_%1_%2_%3").arg(target, OperatorId(), EventId())))
            WorkTimeTarget = target;
        break;
    }
}

// An answer counts only while the card is visible and both ids match the open question. A "no"
// hides the persons marked for working hours only, and a "yes" shows them again. The target stays
// set, so a later answer for the same object and event is applied as well.
void TEventCardFra::WorkTimeAnswer(const QString& objectId, const QString& eventId, bool yes) {
    if (isHidden() || eventId.trimmed() != EventId() || WorkTimeTarget.isEmpty() ||
        objectId.trimmed() != WorkTimeTarget)
        return;
    for (int r = 0; r < Contacts.rowCount() && r < ui->ContactsDbg->rowCount(); ++r)
        ui->ContactsDbg->setRowHidden(
            r, !yes && Contacts.value(r, QStringLiteral("ShowAtWorkTimeOnly_")).toString() ==
                           QLatin1String("Yes"));
}

void TEventCardFra::RefreshPictures() {
    Run([this](sql::Connection& db) {
        Images = LoadImages(db, Data);
        // The combo is filled in the order of Images, so its index serves as the row of Images in
        // FixImageSize and PreviewBtnClick.
        const QSignalBlocker block(ui->ImagesCm1);
        ui->ImagesCm1->clear();
        for (int r = 0; r < Images.rowCount(); ++r)
            ui->ImagesCm1->addItem(Images.value(r, QStringLiteral("imagename")).toString(),
                                   Images.value(r, QStringLiteral("Id")));
    });
    SelectDefaultImage();
}

void TEventCardFra::SelectDefaultImage() {
    // The first picture marked "Yes" wins: for No, Yes, Yes the row is 1. With none marked it is
    // 0, and with no pictures -1, which clears the selection.
    int row = Images.isEmpty() ? -1 : 0;
    for (int r = 0; r < Images.rowCount(); ++r)
        if (Images.value(r, QStringLiteral("defaultimage")).toString() == QLatin1String("Yes")) {
            row = r;
            break;
        }
    {
        const QSignalBlocker block(ui->ImagesCm1);
        ui->ImagesCm1->setCurrentIndex(row);
    }
    // Called directly because the combo's signals were blocked, and because a new list may leave
    // the index unchanged while the picture behind it differs.
    FixImageSize();
}

void TEventCardFra::FixImageSize() {
    ui->BMPImage1->clear();
    const int row = ui->ImagesCm1->currentIndex();
    ui->PreviewBtn->setEnabled(Pictures.IsConnected() && row >= 0 && row < Images.rowCount());
    if (row < 0 || row >= Images.rowCount()) {
        ui->BMPImage1->resize(0, 0);
        return;
    }
    const QByteArray stored = Images.value(row, QStringLiteral("image")).toByteArray();
    QPixmap picture;
    if (Pictures.IsConnected())
        picture = QPixmap::fromImage(Pictures.Get()->Picture(stored));
    else
        picture.loadFromData(stored);
    ui->BMPImage1->setPixmap(picture);
    ui->BMPImage1->resize(picture.size());
    // The width passed is five less than the box's, so 395 for a box 400 wide. The Resize branch
    // of eventFilter passes the same measures; change both together.
    FitPictureToBox(ui->BMPImage1, ui->ImageScrollBox->width() - 5, ui->ImageScrollBox->height());
}

void TEventCardFra::PreviewBtnClick() {
    const int row = ui->ImagesCm1->currentIndex();
    // The same conditions by which FixImageSize enables the button, checked again because this
    // method is public and can be called without it.
    if (row < 0 || row >= Images.rowCount() || !Pictures.IsConnected())
        return;
    Pictures.Get()->Preview(Images.value(row, QStringLiteral("imagename")).toString(),
                            Images.value(row, QStringLiteral("image")).toByteArray(), this);
}

void TEventCardFra::LoadNotesTextFromDB() {
    // A failure keeps the text the editor had.
    Run([this](sql::Connection& db) {
        // The text is read completely before the document is touched, which is how a failed read
        // leaves the editor unchanged.
        RichTextToDocument(LoadNotesText(db, Data), *ui->NotesRichEdit->document());
    });
}

void TEventCardFra::RefreshObjectNotes() {
    Run([this](sql::Connection& db) {
        FillGrid(ui->ObjectNotesDbg, LoadObjectNotes(db, Data), NoteColumns);
    });
}

void TEventCardFra::FollowLists() {
    if (isHidden() || Data.IsEmpty())
        return;
    // If reading the state throws, the counts are not read either. The calls below still run and
    // draw from what Data holds.
    Run(
        [this](sql::Connection& db) {
            ReadObjectState(db, Data);
            ReadEventCounts(db, Data);
        },
        false);
    ColorObjectType();
    ShowCounts();
    RefreshObjectEvents();
}

// Unlike FollowLists, this reports a failed read to the operator. The counts are drawn in either
// case.
void TEventCardFra::AllEventsShowTime() {
    Run([this](sql::Connection& db) { ReadEventCounts(db, Data); });
    ShowCounts();
}

void TEventCardFra::RefreshObjectEvents() {
    // Without a request from the mouse over the reminder box no query is made, so the frequent
    // list refreshes cost nothing for the hint.
    if (isHidden() || !HintRequested)
        return;
    // The leading :: is needed: inside the class the plain name means the card's own getter, not
    // the function that reads the database. After a failure the previous hint stays.
    Run([this](sql::Connection& db) { EventsHint = ::ObjectEventsHint(db, Data); }, false);
}

void TEventCardFra::MoveObjectsBtnMouseMove() {
    ui->MoveObjectsBtn->setToolTip(Tr(QStringLiteral("MoveFromObject")));
}

void TEventCardFra::MoveEventsBtnMouseMove() {
    ui->MoveEventsBtn->setToolTip(Tr(QStringLiteral("MoveThisEvent")));
}

void TEventCardFra::DisableThisEventBtnMouseMove() {
    ui->DisableThisEventBtn->setToolTip(Tr(QStringLiteral("DisableThisEventHnt")));
}

void TEventCardFra::tempSpecialStateBtnMouseMove() {
    ui->tempSpecialStateBtn->setToolTip(Tr(QStringLiteral("TempSpecialStateHint")));
}

void TEventCardFra::TempSpecialStateSet() {
    // The object is in the special state now: the button has nothing more to do for it.
    ui->tempSpecialStateBtn->setEnabled(false);
}

// Watches the form's controls for the card. Returning true consumes the event, done for the
// reminder box's tip and for Enter in the template list; the others go on to the base class and
// the control.
bool TEventCardFra::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ReminderEdt) {
        if (event->type() == QEvent::Enter) {
            // While this is set, FollowLists also keeps the hint up to date.
            HintRequested = true;
        } else if (event->type() == QEvent::Leave) {
            HintRequested = false;
        } else if (event->type() == QEvent::ToolTip) {
            // Built anew each time the mouse rests there, shown for five seconds.
            HintRequested = true;
            // The flag must be set before this call, which otherwise returns without reading.
            RefreshObjectEvents();
            if (!EventsHint.isEmpty())
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), EventsHint,
                                   ui->ReminderEdt, {}, 5000);
            return true;
        }
    } else if (watched == ui->NotesExamplesGrb) {
        // Entering the template list starts a note; Enter adds the one picked.
        if (event->type() == QEvent::FocusIn && !Composing) {
            StartComposing();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return is the main key and Enter the one on the keypad. Consuming the press keeps
            // the grid from acting on it too.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                NoTextBtnClick();
                return true;
            }
        }
    } else if (watched == ui->MoveObjectsBtn || watched == ui->MoveEventsBtn) {
        // Qt asks for a tip only after the mouse has rested, so a text set on entering or moving
        // is there in time. It is translated anew on each of these events.
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            if (watched == ui->MoveObjectsBtn)
                MoveObjectsBtnMouseMove();
            else
                MoveEventsBtnMouseMove();
        }
    } else if (watched == ui->DisableThisEventBtn) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
            DisableThisEventBtnMouseMove();
    } else if (watched == ui->tempSpecialStateBtn) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
            tempSpecialStateBtnMouseMove();
    } else if (watched == ui->ImageScrollBox && event->type() == QEvent::Resize) {
        FitPictureToBox(ui->BMPImage1, ui->ImageScrollBox->width() - 5,
                        ui->ImageScrollBox->height());
    }
    return QWidget::eventFilter(watched, event);
}
