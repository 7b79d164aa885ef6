/*
 * Shows a late test event and, on request, writes the time of day it arrived into its object's
 * firsttest. ShowChangeTestTime hands over the services, loads the event and runs the dialog
 * modally; the load leaves an object id and a time in the dialog, and the change button works from
 * those two. The services must be set before the event is loaded, because loading reads the events
 * row through them.
 */
#include "ChangeTestTimeFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectServer.h"
#include "ProgramLog.h"
#include "Session.h"

#include "sql/Connection.h"

#include "ui_ChangeTestTimeFrm.h"

#include <QPointer>

TChangeTestTimeFrm::TChangeTestTimeFrm(QWidget* parent)
    : QDialog(parent), ui(new Ui::TChangeTestTimeFrm) {
    ui->setupUi(this);
    connect(ui->ChangeTimeBtn, &QPushButton::clicked, this,
            &TChangeTestTimeFrm::ChangeTimeBtnClick);
    connect(ui->DoNotChangeTimeBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TChangeTestTimeFrm::~TChangeTestTimeFrm() {
    delete ui;
}

void TChangeTestTimeFrm::ShowEvent(const QString& eventText) {
    ui->ShowEventFram1->setText(eventText);
}

void TChangeTestTimeFrm::ShowEvent(const QString& eventId, const QString& eventText) {
    ShowEvent(eventText);
    // Cleared first because a kept dialog is shown again: after a failed read or a missing row,
    // the previous event's object must not stay as the target.
    FObjectId = 0;
    FReceivedTime.clear();
    if (FServices.Db && !eventId.isEmpty()) {
        try {
            const sql::ResultSet r = FServices.Db->queryFirst(
                QStringLiteral("SELECT objectdbid, receivedtime FROM events WHERE id = :id"),
                {{QStringLiteral("id"), eventId.toLongLong()}});
            if (r.rowCount() > 0) {
                FObjectId = r.value(0, QStringLiteral("objectdbid")).toLongLong();
                const QDateTime received =
                    sql::ResultSet::toDateTime(r.value(0, QStringLiteral("receivedtime")));
                // Only the time of day is kept: an event received on 3 May at 07:05:09 gives
                // "07:05:09". An invalid timestamp leaves the string empty, which disables the
                // button below.
                if (received.isValid())
                    FReceivedTime = received.toString(QStringLiteral("HH:mm:ss"));
            }
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("[LateTest] Reading event %1 failed: %2")
                           .arg(eventId, QString::fromUtf8(e.what())));
        }
    }
    // The time is moved only where the dialog can write it and tell the server.
    ui->ChangeTimeBtn->setVisible(FServices.Db && FServices.Server);
    ui->ChangeTimeBtn->setEnabled(FObjectId > 0 && !FReceivedTime.isEmpty());
}

QString TChangeTestTimeFrm::EventText() const {
    return ui->ShowEventFram1->text();
}

void TChangeTestTimeFrm::ChangeTimeBtnClick() {
    if (!FServices.Db || !FServices.Server || FObjectId <= 0 || FReceivedTime.isEmpty())
        return;
    try {
        FServices.Db->exec(QStringLiteral("UPDATE objects SET firsttest = :firsttest WHERE id = :id"),
                           {{QStringLiteral("firsttest"), FReceivedTime},
                            {QStringLiteral("id"), FObjectId}});
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[LateTest] Moving the test time of object %1 failed: %2")
                       .arg(FObjectId)
                       .arg(error));
        QString text = Tr(QStringLiteral("ChangeTestTimeFailed"));
        text.replace(QStringLiteral("%s"), error);
        ShowPlainMessage(FServices.Operator ? FServices.Operator->Boxes() : nullptr, text);
        reject();
        return;
    }
    // Reached only when the UPDATE did not throw, so the server is not told to reload after a
    // failed write.
    FServices.Server->SendObjectNotice(QStringLiteral("ReloadObjectInformation_"), FObjectId);
    accept();
}

bool ShowChangeTestTime(const QString& eventId, const QString& eventText,
                        TChangeTestTimeFrm* madeAhead, const TTestTimeServices& services) {
    // The program makes the dialog ahead of use; made here when it has not.
    QPointer<TChangeTestTimeFrm> dialog = madeAhead;
    const bool own = !dialog;
    if (own)
        dialog = new TChangeTestTimeFrm;
    TranslateForm(dialog);
    dialog->SetServices(services);
    dialog->ShowEvent(eventId, eventText);
    dialog->exec();
    // The QPointer turns null if the dialog is destroyed while exec() runs, for example along with
    // its parent window. A dialog made ahead is left to its owner.
    if (dialog) {
        if (own)
            delete dialog;
    }
    return false;
}
