/*
 * Runs a modal dialog for a note of limited length and returns its text. Each change of the memo
 * passes through KeepWithinLimit, which cuts a surplus; key releases reach the counter through an
 * event filter. OK accepts the dialog once the text holds more than blanks, and RunMultiLineNote
 * reads the text before it deletes the dialog.
 */
#include "multiLineNoteFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"

#include "ui_multiLineNoteFrm.h"

#include <QEvent>
#include <QPointer>
#include <QTextCursor>

TmultiLineNoteFrm::TmultiLineNoteFrm(IOperatorMessages* boxes, QWidget* parent)
    : QDialog(parent), ui(new Ui::TmultiLineNoteFrm), FBoxes(boxes) {
    ui->setupUi(this);
    ui->contentMmo->installEventFilter(this);
    connect(ui->contentMmo, &QPlainTextEdit::textChanged, this,
            &TmultiLineNoteFrm::KeepWithinLimit);
    connect(ui->okBtn, &QPushButton::clicked, this, &TmultiLineNoteFrm::okBtnClick);
    connect(ui->cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TmultiLineNoteFrm::~TmultiLineNoteFrm() {
    delete ui;
}

QString TmultiLineNoteFrm::Content() const {
    return ui->contentMmo->toPlainText();
}

void TmultiLineNoteFrm::contentMmoKeyUp() {
    ui->charCountLab->setText(
        QStringLiteral("%1/%2").arg(ui->contentMmo->toPlainText().size()).arg(MaxLength));
}

void TmultiLineNoteFrm::KeepWithinLimit() {
    const QString text = ui->contentMmo->toPlainText();
    // Example: 5 characters pasted into a full memo end at position 300; the size is 1005, the
    // surplus 5, and positions 295 to 300 are removed.
    const qsizetype surplus = text.size() - MaxLength;
    if (surplus <= 0)
        return;
    // What was typed or pasted past the limit is dropped where it went in; the rest stays.
    QTextCursor cursor = ui->contentMmo->textCursor();
    const int end = cursor.position();
    const int start = int(qMax<qsizetype>(0, end - surplus));
    {
        // The edits below change the memo too; with its signals blocked they do not call this
        // method again.
        const QSignalBlocker block(ui->contentMmo);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        ui->contentMmo->setTextCursor(cursor);
        // Text set whole (the cursor before it) keeps its beginning.
        if (ui->contentMmo->toPlainText().size() > MaxLength) {
            // Reached when the cursor had fewer characters before it than the surplus: with 1200
            // characters and the cursor at 0 nothing was removed above, so the first 1000 are
            // kept.
            ui->contentMmo->setPlainText(ui->contentMmo->toPlainText().left(MaxLength));
            ui->contentMmo->moveCursor(QTextCursor::End);
        }
    }
    contentMmoKeyUp();
}

void TmultiLineNoteFrm::okBtnClick() {
    // A note of blanks says nothing and could not be removed: the dialog stays for the text.
    if (Content().trimmed().isEmpty()) {
        ShowMessageBox(FBoxes, Tr(QStringLiteral("NoteIsEmpty")), QString(), miError, this, mbOk);
        return;
    }
    accept();
}

bool TmultiLineNoteFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->contentMmo && event->type() == QEvent::KeyRelease)
        contentMmoKeyUp();
    // The event is passed on, so the memo still handles the key itself.
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> RunMultiLineNote(QWidget* owner, IOperatorMessages* boxes) {
    // If the owner is destroyed while the dialog runs, the dialog goes with it and the QPointer
    // turns null; the text is then neither read nor the dialog deleted twice.
    QPointer<TmultiLineNoteFrm> dialog = new TmultiLineNoteFrm(boxes, owner);
    TranslateForm(dialog);
    const bool ok = dialog->exec() == QDialog::Accepted;
    std::optional<QString> text;
    if (dialog) {
        if (ok)
            text = dialog->Content();
        delete dialog;
    }
    return text;
}
