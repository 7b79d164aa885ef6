/*
 * Lets the operator ask the monitoring server for summer or winter time. ShowSummerWinterTime
 * builds the dialog and has FormShow load the current value before the dialog runs. The enabled
 * state of OkBtn doubles as the mark of an unsent choice: a click on a radio button sets it, and
 * both OkBtnClick and reject test it.
 */
#include "ChangeSummerWinterTimeFrm.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "Session.h"

#include "ui_ChangeSummerWinterTimeFrm.h"

#include <QApplication>

TChangeSummerWinterTimeFrm::TChangeSummerWinterTimeFrm(TSession& session,
                                                       TConnectionsModule* module, QWidget* parent)
    : QDialog(parent), ui(new Ui::TChangeSummerWinterTimeFrm), FSession(session), FModule(module) {
    ui->setupUi(this);
    // clicked comes from the user and not from setChecked, so the preselection made in FormShow
    // does not count as a choice.
    for (QRadioButton* item : {ui->SummerTimeRbt, ui->WinterTimeRbt})
        connect(item, &QRadioButton::clicked, this, [this] { ui->OkBtn->setEnabled(true); });
    connect(ui->OkBtn, &QPushButton::clicked, this, &TChangeSummerWinterTimeFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TChangeSummerWinterTimeFrm::reject);
}

TChangeSummerWinterTimeFrm::~TChangeSummerWinterTimeFrm() {
    delete ui;
}

void TChangeSummerWinterTimeFrm::FormShow() {
    // Without a module nothing is queried and summer time is shown. A stored " no " gives winter
    // time, because the value is trimmed and compared without case; "0" gives summer time.
    QString value;
    bool found = false;
    if (FModule)
        found = GetVariable(QStringLiteral("SummerTime"), value, true, FSession.UserName(),
                            &FModule->MSConnection);
    // Only "No" means winter time; anything else, or no row, is summer time.
    const bool winter =
        found && value.trimmed().compare(QLatin1String("No"), Qt::CaseInsensitive) == 0;
    (winter ? ui->WinterTimeRbt : ui->SummerTimeRbt)->setChecked(true);
    ui->OkBtn->setEnabled(false);
    ui->TimeRgp->setEnabled(FSession.HasPermission(pcChangeObjectsSettings));
}

void TChangeSummerWinterTimeFrm::OkBtnClick() {
    if (!ui->OkBtn->isEnabled())
        return;
    const int answer =
        ShowMessageBox(FSession.Boxes(), Tr(QStringLiteral("Ar tikrai norite pakeisti laika?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo);
    if (answer == mrYes && FModule) {
        const QString command = ui->SummerTimeRbt->isChecked()
                                    ? QStringLiteral("ChangeSummerTimeY")
                                    : QStringLiteral("ChangeSummerTimeN");
        // FSent is set only when SendCommand reports success, so SentCommand() stays empty after a
        // failed send.
        if (FModule->SendCommand(command)) {
            FSent = command;
        } else {
            // The operator must not take the clock for switched.
            ProgramLog(QStringLiteral("[SummerTime] Not sent: ") + command);
            ShowMessageBox(FSession.Boxes(), Tr(QStringLiteral("RequestNotSentNoLink")), QString(),
                           miWarning, this, mbOk);
        }
    }
    // Drops the mark of an unsent choice, so a later reject() would close without asking.
    ui->OkBtn->setEnabled(false);
    QDialog::accept();
}

void TChangeSummerWinterTimeFrm::reject() {
    if (ui->OkBtn->isEnabled() &&
        ShowMessageBox(FSession.Boxes(), Tr(QStringLiteral("Ar issaugoti pakeitimus?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) == mrYes) {
        OkBtnClick();
        // OkBtnClick has already closed the dialog through accept(), so QDialog::reject() must not
        // follow and change the result.
        return;
    }
    QDialog::reject();
}

void TSummerWinterTimeRunner::ShowSummerWinterTime() {
    TChangeSummerWinterTimeFrm dialog(FSession, FModule, qApp->activeWindow());
    TranslateForm(&dialog);
    // A failed read ends here, before the dialog is ever shown, which is why the error box gets no
    // parent.
    try {
        dialog.FormShow();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[SummerTime] ") + text);
        ShowMessageBox(FSession.Boxes(), text, QString(), miError, nullptr, mbOk);
        return;
    }
    FDialogs.Run(dialog);
}
