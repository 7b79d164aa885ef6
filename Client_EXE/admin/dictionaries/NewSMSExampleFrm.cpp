/*
 * Loads one SMS template into two fields, keeps the text within its limit and writes the template
 * as one row. FId decides how Save writes: null inserts, anything else updates. OK goes through
 * Save to accept; Cancel, Escape and the close box meet in reject, which asks through MayClose and
 * may save as well. FStored remembers a successful write, so the dialog's result tells the caller
 * about it whichever way the editor closes.
 */
#include "NewSMSExampleFrm.h"
#include "ui_NewSMSExampleFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include "sql/Connection.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

TNewSMSExampleFrm::TNewSMSExampleFrm(sql::Connection& db, IOperatorMessages* boxes,
                                     QWidget* parent)
    : QDialog(parent), ui(new Ui::NewSMSExampleFrm), FDb(db), FBoxes(boxes) {
    ui->setupUi(this);
    TranslateForm(this);
    setWindowTitle(Tr(QStringLiteral("NewSMSExample")));
    connect(ui->OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TNewSMSExampleFrm::CancelBtnClick);
    // Filling the field in Open raises this signal too; FLoading tells that apart from typing.
    connect(ui->NameEdt, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            FChanged = true;
    });
    connect(ui->TextMem, &QPlainTextEdit::textChanged, this, &TNewSMSExampleFrm::TextChanged);
}

TNewSMSExampleFrm::~TNewSMSExampleFrm() {
    delete ui;
}

void TNewSMSExampleFrm::Open(const QVariant& id) {
    FLoading = true;
    FId = id;
    QString name, text;
    if (!id.isNull()) {
        const sql::ResultSet rs = FDb.queryFirst(
            QStringLiteral("SELECT Name, Text FROM smsmessages WHERE ID = :id"), {{"id", id}});
        if (rs.rowCount() > 0) {
            name = rs.value(0, 0).toString();
            text = rs.value(0, 1).toString();
        } else {
            // With a null id, Save inserts; an UPDATE would match no row and the text would be
            // lost without an error.
            FId = QVariant(); // gone meanwhile: stored anew
        }
    }
    ui->NameEdt->setText(name);
    ui->TextMem->setPlainText(text.left(MaxLength));
    FLoading = false;
    FChanged = false;
    FStored = false;
    TextChanged();
    ui->NameEdt->setFocus();
}

// Runs on each change of the text: cuts it to the limit and renews the counter. The limit counts
// QString's UTF-16 units, so a character outside the basic plane takes two.
void TNewSMSExampleFrm::TextChanged() {
    QString text = ui->TextMem->toPlainText();
    if (text.size() > MaxLength) {
        // The box takes no more: what was typed beyond the limit is cut off.
        const int position = qMin(ui->TextMem->textCursor().position(), MaxLength);
        // Setting the text would call this method again, hence the block. It also sends the cursor
        // to the start, so the position saved above is put back: after a paste ending at 165 it
        // stands at 160, while a cursor at 50 stays there.
        const QSignalBlocker block(ui->TextMem);
        text.truncate(MaxLength);
        ui->TextMem->setPlainText(text);
        QTextCursor cursor = ui->TextMem->textCursor();
        cursor.setPosition(position);
        ui->TextMem->setTextCursor(cursor);
    }
    // Uses the text after the cut, so the counter does not go below zero: 45 characters leave 115,
    // and 165 typed leave 0.
    ui->CounterLab->setText(QString::number(MaxLength - text.size()));
    if (!FLoading)
        FChanged = true;
}

void TNewSMSExampleFrm::Tell(const QString& text) {
    ShowMessageBox(FBoxes, text, Tr(QStringLiteral("error")), miError, this, mbOk);
}

bool TNewSMSExampleFrm::Save() {
    // The name is stored trimmed. The text is trimmed just for the blank test below and stored
    // with its spaces and line breaks.
    const QString name = ui->NameEdt->text().trimmed();
    const QString text = ui->TextMem->toPlainText();
    if (name.isEmpty()) {
        Tell(Tr(QStringLiteral("Iveskite pavadinimą")));
        ui->NameEdt->setFocus();
        return false;
    }
    if (text.trimmed().isEmpty()) {
        Tell(Tr(QStringLiteral("Iveskite teksta")));
        ui->TextMem->setFocus();
        return false;
    }
    try {
        if (FId.isNull()) {
            // The new id comes back as an output parameter. SCOPE_IDENTITY ignores identities that
            // a trigger creates in other tables.
            FDb.exec(QStringLiteral("INSERT INTO smsmessages (Name, Text) VALUES (:name, :text) "
                                    "SET :id = SCOPE_IDENTITY()"),
                     {{"name", name}, {"text", text}});
            // From here on the template counts as stored, so another Save updates this row instead
            // of inserting a second one.
            FId = FDb.outputs().value(QStringLiteral("id"));
        } else {
            FDb.exec(QStringLiteral("UPDATE smsmessages SET Name = :name, Text = :text "
                                    "WHERE ID = :id"),
                     {{"name", name}, {"text", text}, {"id", FId}});
        }
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TNewSMSExampleFrm.Save: ") + QString::fromUtf8(e.what()));
        Tell(QString::fromUtf8(e.what()));
        return false;
    }
    FChanged = false;
    FStored = true;
    return true;
}

bool TNewSMSExampleFrm::OkBtnClick() {
    if (!Save())
        return false;
    accept();
    return true;
}

bool TNewSMSExampleFrm::MayClose() {
    if (!FChanged)
        return true;
    const int answer =
        ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar išsaugoti pakeitimus?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo);
    // Yes closes the editor just when the write succeeds; after a refused name or a database error
    // it stays open with the input.
    if (answer == mrYes)
        return Save();
    // An answer that is neither Yes nor No keeps the editor open.
    return answer == mrNo;
}

void TNewSMSExampleFrm::CancelBtnClick() {
    reject();
}

void TNewSMSExampleFrm::reject() {
    // Stops a second close request that arrives while the question is still on the screen from
    // asking again.
    if (FClosing)
        return;
    FClosing = true;
    const bool close = MayClose();
    FClosing = false;
    if (!close)
        return;
    // A template saved by answering Yes ends as accepted, the same result as OK gives. The base
    // class's reject is named in full, since a plain call would come back here.
    if (FStored)
        accept();
    else
        QDialog::reject();
}
