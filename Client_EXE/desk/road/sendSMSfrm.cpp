/*
 * Wraps the SMS frame in a modal dialog and fills it for one contact person. ShowSendSMS creates
 * the dialog, hands the frame its data and runs it; the frame's signals come back here, where a
 * successful send accepts the dialog and cancel rejects it.
 */
#include "sendSMSfrm.h"

#include "EventNotes.h"
#include "Language.h"
#include "sendSMSfram.h"

#include "ProgramLog.h"
#include "sql/Connection.h"

#include "ui_sendSMSfrm.h"

#include <QPointer>

TsendSMSfrm::TsendSMSfrm(QWidget* parent) : QDialog(parent), ui(new Ui::TsendSMSfrm) {
    ui->setupUi(this);
    connect(ui->sendSMSfram1, &TsendSMSfram::SendClicked, this,
            &TsendSMSfrm::sendSMSfram1sendBtnClick);
    connect(ui->sendSMSfram1, &TsendSMSfram::CancelClicked, this,
            &TsendSMSfrm::sendSMSfram1cancelBtnClick);
}

TsendSMSfrm::~TsendSMSfrm() {
    delete ui;
}

TsendSMSfram* TsendSMSfrm::Frame() const {
    return ui->sendSMSfram1;
}

void TsendSMSfrm::sendSMSfram1sendBtnClick() {
    // After a failed send the dialog stays open with its text.
    if (ui->sendSMSfram1->sendBtnClick())
        accept();
}

void TsendSMSfrm::sendSMSfram1cancelBtnClick() {
    reject();
}

void ShowSendSMS(sql::Connection* db, TConnectionsModule* module, qint64 objectId,
                 qint64 eventDescId, const QString& phone, const QString& eventName, qint64 eventId,
                 const QString& personName, const QString& userId, const QString& userName,
                 IOperatorMessages* boxes, QWidget* owner) {
    QPointer<TsendSMSfrm> dialog = new TsendSMSfrm(owner);
    TranslateForm(dialog);
    TsendSMSfram* frame = dialog->Frame();
    frame->Boxes = boxes;
    // The counter is set by hand, since the frame updates it on a text change and none has
    // happened yet.
    frame->SetCounter(TsendSMSfram::MaxLength);
    if (db) {
        try {
            // A failed read is logged and leaves the template list empty; the rest of the setup
            // goes on.
            frame->SetTemplates(ReadSMSTemplates(*db));
        } catch (const std::exception& e) {
            // The SMS can still be typed.
            ProgramLog(QStringLiteral("[SMS] The SMS templates could not be read: ") +
                       QString::fromUtf8(e.what()));
        }
    }
    frame->Module = module;
    frame->ObjectId = objectId;
    frame->EventDescId = eventDescId;
    frame->Phone = phone;
    frame->UserName = userName;
    frame->EventId = eventId;
    // The note is put together before the dialog runs, from the operator's and the contact
    // person's names.
    frame->NoteText = FormatText(Tr(QStringLiteral("userSentCustomSMS")), {userName, personName});
    frame->UserId = userId;
    frame->EventName = eventName;
    frame->FillSenderList();
    dialog->exec();
    // The dialog may have been destroyed with its owner during exec(); the QPointer is then null.
    if (dialog) {
        delete dialog;
    }
}
