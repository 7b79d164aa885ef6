/*
 * Lists the stored templates and opens, creates or deletes them. The list holds no edits of its
 * own: Edit runs the template dialog, which does its own saving, and afterwards Reload reads the
 * table again and selects a row. ShowGroupableEventsExamples is the way in from outside; it takes
 * the connection and the right from the module and the session, and fills the list before running
 * it.
 */
#include "GroupableEventsExamplesFrm.h"
#include "ui_GroupableEventsExamplesFrm.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "Session.h"
#include "WheelRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>

// The two runners are kept as references, so runners passed in through dialogs must outlive this
// window. The template runner opens the template dialog, and the rule runner is handed on to it.
TGroupableEventsExamplesFrm::TGroupableEventsExamplesFrm(sql::Connection& db,
                                                         IOperatorMessages* boxes, bool canChange,
                                                         const TGroupableTemplateDialogs& dialogs,
                                                         QWidget* parent)
    : QDialog(parent), ui(new Ui::TGroupableEventsExamplesFrm), FDb(db), FBoxes(boxes),
      FCanChange(canChange),
      FTemplateDialogs(dialogs.Template ? *dialogs.Template
                                        : ModalDialogRunner<TGroupableEventsExampleFrm>()),
      FRuleDialogs(dialogs.Rule ? *dialogs.Rule : ModalDialogRunner<TNewGroupableEventFrm>()) {
    ui->setupUi(this);
    FModel = new QStandardItemModel(0, 1, this);
    FModel->setHorizontalHeaderLabels({Tr(QStringLiteral("name"))});
    ui->TemplatesGrd->setModel(FModel);
    ui->TemplatesGrd->horizontalHeader()->setStretchLastSection(true);
    WheelMovesCurrentRow(ui->TemplatesGrd);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TGroupableEventsExamplesFrm::NewBtnClick);
    connect(ui->ChangeBtn, &QPushButton::clicked, this,
            &TGroupableEventsExamplesFrm::ChangeBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this,
            &TGroupableEventsExamplesFrm::DeleteBtnClick);
    // Follows the button, so without the right a double click still opens the template for
    // viewing.
    connect(ui->TemplatesGrd, &QTableView::doubleClicked, this, [this] {
        if (ui->ChangeBtn->isEnabled())
            ChangeBtnClick();
    });
    // Closing has nothing to save or ask, since edits and deletions were written when they were
    // made.
    connect(ui->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TGroupableEventsExamplesFrm::~TGroupableEventsExamplesFrm() {
    delete ui;
}


void TGroupableEventsExamplesFrm::Reload(qint64 currentId) {
    // A failed read throws before the assignment, so the former list and its rows stay in place.
    FTemplates = ReadGroupableTemplates(FDb);
    ShowTemplates(FModel, ui->TemplatesGrd, FTemplates, currentId);
    UpdateButtons();
}

qint64 TGroupableEventsExamplesFrm::CurrentId() const {
    return CurrentTemplateId(FModel, ui->TemplatesGrd);
}

void TGroupableEventsExamplesFrm::UpdateButtons() {
    const bool rows = FModel->rowCount() > 0;
    ui->NewBtn->setEnabled(FCanChange);
    ui->DeleteBtn->setEnabled(FCanChange && rows);
    // Without the right the templates can still be looked at.
    ui->ChangeBtn->setEnabled(rows);
    ui->ChangeBtn->setText(Tr(FCanChange ? QStringLiteral("Change") : QStringLiteral("Show")));
}

void TGroupableEventsExamplesFrm::Edit(qint64 templateId) {
    // The row to select afterwards: the same template after Cancel, or the id of a new template
    // once it was stored. A cancelled new one leaves 0.
    qint64 shown = templateId;
    {
        // The inner block destroys the dialog before the list is read again.
        TGroupableEventsExampleFrm dialog(FDb, FBoxes, FCanChange, FRuleDialogs, this);
        TranslateForm(&dialog);
        // A template that cannot be read is reported and its dialog is not run, so an empty form
        // cannot be mistaken for it.
        try {
            dialog.Load(templateId);
        } catch (const std::exception& e) {
            const QString error = QString::fromUtf8(e.what());
            ProgramLog(QStringLiteral("[Groupable events] The template was not read: ") + error);
            ShowMessageBox(FBoxes, error, Tr(QStringLiteral("error")), miError, this, mbOk);
            return;
        }
        FTemplateDialogs.Run(dialog);
        if (dialog.result() == QDialog::Accepted)
            shown = dialog.TemplateId();
    }
    Reload(shown);
}

void TGroupableEventsExamplesFrm::NewBtnClick() {
    if (FCanChange)
        Edit(0);
}

void TGroupableEventsExamplesFrm::ChangeBtnClick() {
    // Id 0 means no current row. The right is not tested here because the template dialog gets
    // FCanChange and limits itself.
    if (const qint64 id = CurrentId())
        Edit(id);
}

void TGroupableEventsExamplesFrm::DeleteBtnClick() {
    const qint64 id = CurrentId();
    if (!FCanChange || id == 0)
        return;
    try {
        // Use is checked before the question, so the operator is not asked to confirm a deletion
        // that would be refused. The message has one user per line below its heading.
        const QStringList users = GroupableTemplateUsers(FDb, id);
        if (!users.isEmpty()) {
            QString text = Tr(QStringLiteral("GroupableEventUsedIn")) + u'\n';
            for (const QString& user : users)
                text += user + u'\n';
            ShowPlainMessage(FBoxes, text);
            return;
        }
        if (ShowMessageBox(FBoxes,
                           Tr(QStringLiteral("Ar tikrai norite ištrinti šį įvykių porų pavyzdį ?")),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
            return;
        DeleteGroupableTemplate(FDb, id);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Groupable events] The template was not deleted: ") + error);
        ShowMessageBox(FBoxes, error, Tr(QStringLiteral("error")), miError, this, mbOk);
    }
    // Reached after a failed deletion too, so the list shows what is really stored.
    Reload();
}

void TGroupableTemplatesRunner::ShowGroupableEventsExamples() {
    // Without a module or an open connection the call does nothing and shows no message.
    if (!FModule || !FModule->MSConnection.isOpen())
        return;
    // The right is asked for once, at opening, and holds for this list and the dialogs opened from
    // it.
    TGroupableEventsExamplesFrm list(FModule->MSConnection, FSession.Boxes(),
                                     FSession.HasPermission(pcChangeObjectsSettings), FDialogs,
                                     qApp->activeWindow());
    TranslateForm(&list);
    // Read before running, so a failure shows the error and no empty list; the message has no
    // owner because the list is not on screen.
    try {
        list.Reload();
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Groupable events] ") + error);
        ShowMessageBox(FSession.Boxes(), error, Tr(QStringLiteral("error")), miError, nullptr,
                       mbOk);
        return;
    }
    FList.Run(list);
}
