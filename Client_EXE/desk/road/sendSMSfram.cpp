/*
 * Edits and sends one custom SMS inside a dialog. Text typed or copied from a template ends in
 * smsBodyEdtChange, which enforces the length and updates the counter. The buttons merely emit
 * signals: the owning dialog answers SendClicked by calling sendBtnClick and closes or stays by
 * its result.
 */
#include "sendSMSfram.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"

#include "ui_sendSMSfram.h"

#include <QTextCursor>

TsendSMSfram::TsendSMSfram(QWidget* parent) : QWidget(parent), ui(new Ui::TsendSMSfram) {
    ui->setupUi(this);
    connect(ui->smsBodyEdt, &QPlainTextEdit::textChanged, this, &TsendSMSfram::smsBodyEdtChange);
    // activated fires for the user's choice, so filling the list from code never overwrites the
    // text.
    connect(ui->smsExamplesCmb, &QComboBox::activated, this,
            &TsendSMSfram::smsExamplesCmbPropertiesEditValueChanged);
    connect(ui->smsSenderCmb, &QComboBox::currentIndexChanged, this,
            &TsendSMSfram::smsSenderCmbChange);
    connect(ui->sendBtn, &QPushButton::clicked, this, &TsendSMSfram::SendClicked);
    connect(ui->cancelBtn, &QPushButton::clicked, this, &TsendSMSfram::CancelClicked);
}

TsendSMSfram::~TsendSMSfram() {
    delete ui;
}

void TsendSMSfram::SetTemplates(const sql::ResultSet& templates) {
    // The whole result is kept, because the list holds names and ids while the text is looked up
    // at the choice.
    Templates = templates;
    const QSignalBlocker block(ui->smsExamplesCmb);
    ui->smsExamplesCmb->clear();
    for (int r = 0; r < Templates.rowCount(); ++r)
        ui->smsExamplesCmb->addItem(Templates.value(r, QStringLiteral("Name")).toString(),
                                    Templates.value(r, QStringLiteral("ID")));
    // No template is selected at first, so the first one can be chosen like the others.
    ui->smsExamplesCmb->setCurrentIndex(-1);
}

void TsendSMSfram::FillSenderList() {
    // With the signals blocked, filling the list leaves Sender as it was.
    const QSignalBlocker block(ui->smsSenderCmb);
    ui->smsSenderCmb->clear();
    ui->smsSenderCmb->addItems({Tr(QStringLiteral("modem")), Tr(QStringLiteral("HTTP"))});
    ui->smsSenderCmb->setCurrentIndex(0);
}

void TsendSMSfram::SetCounter(int left) {
    ui->symbolsLeftLab->setText(QString::number(left));
}

void TsendSMSfram::smsBodyEdtChange() {
    QString text = ui->smsBodyEdt->toPlainText();
    // Example: a text of 163 characters loses its last 3 and the counter shows 0; one of 45 leaves
    // 115. The blocked signals keep setPlainText from calling this method again.
    if (text.size() > MaxLength) {
        // The memo takes no more than an SMS holds.
        text.truncate(MaxLength);
        const QSignalBlocker block(ui->smsBodyEdt);
        ui->smsBodyEdt->setPlainText(text);
        ui->smsBodyEdt->moveCursor(QTextCursor::End);
    }
    SetCounter(MaxLength - int(text.size()));
}

void TsendSMSfram::smsExamplesCmbPropertiesEditValueChanged() {
    const int index = ui->smsExamplesCmb->currentIndex();
    if (index < 0)
        return;
    const QVariant id = ui->smsExamplesCmb->itemData(index);
    for (int r = 0; r < Templates.rowCount(); ++r)
        if (Templates.value(r, QStringLiteral("ID")) == id) {
            // Setting the text fires textChanged, so a template that is too long is cut and
            // counted like typed text.
            ui->smsBodyEdt->setPlainText(Templates.value(r, QStringLiteral("Text")).toString());
            return;
        }
}

void TsendSMSfram::smsSenderCmbChange() {
    // An empty selection has index -1 and counts as 0, the modem.
    Sender = qMax(0, ui->smsSenderCmb->currentIndex());
}

bool TsendSMSfram::sendBtnClick() {
    const QString body = ui->smsBodyEdt->toPlainText();
    if (body.isEmpty()) {
        ShowMessageBox(Boxes, Tr(QStringLiteral("Iveskite teksta")), QString(), miError, this,
                       mbOk);
        return false;
    }
    // The builder makes every text safe for its field.
    if (!Module || !Module->SendCustomSMSMessage(ObjectId, EventDescId, Phone, body, Sender,
                                                 EventId, NoteText, EventName)) {
        // The SMS stays in the dialog for another try.
        ShowMessageBox(Boxes, Tr(QStringLiteral("RequestNotSentNoLink")), QString(), miError, this,
                       mbOk);
        return false;
    }
    return true;
}
