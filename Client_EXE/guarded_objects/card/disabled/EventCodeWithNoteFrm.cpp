/*
 * Lets the operator enter one disabled code with its note and time, and closes with OK only after
 * the keeper has accepted the row. SetRow fills the fields and remembers the source row, and Row
 * lays the fields over that copy. Typing is reshaped as it happens, the time is checked on leaving
 * its field, and OkBtnClick repeats the time check before it asks the keeper.
 * ShowEventCodeWithNote ties these together and changes the caller's row only on success.
 */
#include "EventCodeWithNoteFrm.h"
#include "ui_EventCodeWithNoteFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include <QApplication>
#include <QFocusEvent>

namespace {

const QString TimeFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss");
constexpr int NoteLength = 255;

} // namespace

QString DisabledEventTimeText(const QDateTime& time) {
    return time.toString(TimeFormat);
}

// Surrounding and doubled spaces are dropped first. Each format must fit the whole text: without
// seconds they become 00, and a date alone means midnight. Text that fits none gives an invalid
// QDateTime, which callers test with isValid.
QDateTime ParseDisabledEventTime(const QString& text) {
    const QString t = text.simplified();
    for (const char* format : {"yyyy.MM.dd HH:mm:ss", "yyyy.MM.dd HH:mm", "yyyy.MM.dd"}) {
        const QDateTime time = QDateTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

TEventCodeWithNoteFrm::TEventCodeWithNoteFrm(IDisabledEventKeeper& keeper,
                                             IOperatorMessages* boxes, QWidget* parent)
    : QDialog(parent), ui(new Ui::TEventCodeWithNoteFrm), FKeeper(keeper), FBoxes(boxes) {
    ui->setupUi(this);
    // An empty field emits no textChanged, so the button has to start disabled here.
    ui->OkBtn->setEnabled(false);
    ui->OkBtn->setDefault(true);
    // textEdited comes from the operator's typing and not from setText, so the handler can rewrite
    // the field without calling itself.
    connect(ui->EventCodeMEd, &QLineEdit::textEdited, this,
            &TEventCodeWithNoteFrm::EventCodeMEdChange);
    // OK is live exactly while the code is whole, however it was set.
    connect(ui->EventCodeMEd, &QLineEdit::textChanged, this, [this](const QString& code) {
        ui->OkBtn->setEnabled(code.size() == DisabledEventCodeLength);
    });
    // The note column holds 255 characters: the rest is not taken.
    connect(ui->NoteMem, &QPlainTextEdit::textChanged, this, [this] {
        const QString note = ui->NoteMem->toPlainText();
        if (note.size() > NoteLength) {
            // Setting the text runs this handler again, this time with 255 characters, so it stops
            // there. A pasted note of 300 characters loses its last 45. The cursor would jump to
            // the start and is put back at the end.
            ui->NoteMem->setPlainText(note.left(NoteLength));
            QTextCursor end = ui->NoteMem->textCursor();
            end.movePosition(QTextCursor::End);
            ui->NoteMem->setTextCursor(end);
        }
    });
    ui->SheduleTimeTEd->installEventFilter(this);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TEventCodeWithNoteFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TEventCodeWithNoteFrm::~TEventCodeWithNoteFrm() {
    delete ui;
}

void TEventCodeWithNoteFrm::SetRow(const TDisabledEvent& row) {
    FRow = row;
    ui->EventCodeMEd->setText(FormatEventCode(row.EventCode));
    ui->NoteMem->setPlainText(row.Note);
    ui->SheduleTimeTEd->setText(DisabledEventTimeText(row.Time));
}

// Fields the dialog does not show keep the values given to SetRow. An unreadable time leaves the
// earlier one in place, and a readable one is exact to the second, as the text carries no
// milliseconds.
TDisabledEvent TEventCodeWithNoteFrm::Row() const {
    TDisabledEvent row = FRow;
    row.EventCode = ui->EventCodeMEd->text();
    row.Note = ui->NoteMem->toPlainText();
    const QDateTime time = ParseDisabledEventTime(ui->SheduleTimeTEd->text());
    if (time.isValid())
        row.Time = time;
    return row;
}

void TEventCodeWithNoteFrm::EventCodeMEdChange(const QString& typed) {
    const QString code = FormatEventCode(typed);
    if (code == typed)
        return;
    // The cursor stays behind the same code character it was behind.
    int kept = 0;
    const QString before = typed.left(ui->EventCodeMEd->cursorPosition());
    // The text before the cursor is formatted by itself and its length is the new position. If
    // five typed characters shrink to four, the cursor goes to 4. It is set after setText, which
    // moves it to the end.
    kept = FormatEventCode(before).size();
    ui->EventCodeMEd->setText(code);
    ui->EventCodeMEd->setCursorPosition(qMin(kept, int(code.size())));
}

bool TEventCodeWithNoteFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->SheduleTimeTEd && event->type() == QEvent::FocusOut && !FValidating &&
        isVisible()) {
        // Checked when the operator moves to another field. A click on OK checks it itself
        // (and keeps the dialog open), a click on Cancel drops it, and another window taking
        // the focus is no move.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already moved the focus when FocusOut arrives, so this is the widget receiving
        // it. Reaching OK with Tab is not a mouse click and still checks the time.
        QWidget* next = QApplication::focusWidget();
        const bool clickedAway = reason == Qt::MouseFocusReason &&
                                 (next == ui->OkBtn || next == ui->CancelBtn);
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !clickedAway)
            SheduleTimeTEdValidate();
    }
    return QDialog::eventFilter(watched, event);
}

// A bad time is overwritten with this computer's clock before the message appears, so the field is
// readable again afterwards. False still stops the OK in progress, letting the operator see the
// replaced time before pressing again.
bool TEventCodeWithNoteFrm::SheduleTimeTEdValidate() {
    if (ParseDisabledEventTime(ui->SheduleTimeTEd->text()).isValid())
        return true;
    // The box takes the focus: the field is not checked again meanwhile.
    FValidating = true;
    ui->SheduleTimeTEd->setText(DisabledEventTimeText(QDateTime::currentDateTime()));
    ShowMessageBox(FBoxes, Tr(QStringLiteral("InvalidDate")), Tr(QStringLiteral("error")), miError,
                   this, mbOk);
    FValidating = false;
    ui->SheduleTimeTEd->setFocus();
    return false;
}

void TEventCodeWithNoteFrm::Warn(const QString& key, QWidget* field) {
    ShowMessageBox(FBoxes, Tr(key), Tr(QStringLiteral("Warning")), miWarning, this, mbOk);
    field->setFocus();
}

void TEventCodeWithNoteFrm::OkBtnClick() {
    // The result is cleared first, so an OK that stops at a check cannot be read as accepted by
    // ShowEventCodeWithNote.
    setResult(0);
    if (ui->EventCodeMEd->text().size() != DisabledEventCodeLength)
        return;
    if (!SheduleTimeTEdValidate())
        return;
    if (ui->NoteMem->toPlainText().trimmed().isEmpty())
        return Warn(QStringLiteral("EnterNote"), ui->NoteMem);
    const TDisabledEvent row = Row();
    // Against the object's other rows, new or changed alike: the server keeps one row per code.
    if (FKeeper.CodeTaken(row.EventCode))
        return Warn(QStringLiteral("Duplicate"), ui->EventCodeMEd);
    try {
        FKeeper.Post(row);
    } catch (const EDisabledCodeTaken&) {
        // The keeper may report a taken code here although CodeTaken found none a moment before;
        // the operator gets the same warning and keeps the text.
        return Warn(QStringLiteral("Duplicate"), ui->EventCodeMEd);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[OBJECTS] The disabled event code was not stored: ") +
                   QString::fromUtf8(e.what()));
        ShowMessageBox(FBoxes,
                       Tr(QStringLiteral("DisabledEventNotStored")) + QStringLiteral("\n\n") +
                           QString::fromUtf8(e.what()),
                       Tr(QStringLiteral("error")), miError, this, mbOk);
        return;
    }
    FRow = row;
    accept();
}

// The caller's row stays untouched unless the dialog was accepted.
bool ShowEventCodeWithNote(IDialogRunner<TEventCodeWithNoteFrm>& dialogs, TDisabledEvent& row,
                           IDisabledEventKeeper& keeper, IOperatorMessages* boxes,
                           QWidget* owner) {
    TEventCodeWithNoteFrm dialog(keeper, boxes, owner);
    TranslateForm(&dialog);
    dialog.SetRow(row);
    dialogs.Run(dialog);
    const bool ok = dialog.result() == QDialog::Accepted;
    if (ok)
        row = dialog.Row();
    return ok;
}
