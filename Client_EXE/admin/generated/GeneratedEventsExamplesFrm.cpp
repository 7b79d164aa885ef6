/*
 * Shows the list of templates, opens the editor for one of them and deletes templates after
 * asking. A new template is stored under its name first and then goes through the same Edit path
 * as an existing one. After an accepted edit or a deletion the module is told to have the events
 * reloaded, and the list is read from the database again. The runner at the end keeps one window
 * between showings and refreshes its rights and its rows before each run.
 */
#include "GeneratedEventsExamplesFrm.h"
#include "ui_GeneratedEventsExamplesFrm.h"

#include "ConnectionsModule.h"
#include "InputBoxFrm.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>

// The runner for the template editor is settled here, falling back to the modal one, so Edit can
// use it without a check. The name dialog's runner may stay null; NewBtnClick then runs the box
// itself.
TGeneratedEventsExamplesFrm::TGeneratedEventsExamplesFrm(sql::Connection& db,
                                                         TConnectionsModule* module,
                                                         IOperatorMessages* boxes, bool canChange,
                                                         const TGeneratedTemplateDialogs& dialogs,
                                                         QWidget* parent)
    : QDialog(parent), ui(new Ui::TGeneratedEventsExamplesFrm), FDb(db), FModule(module),
      FBoxes(boxes), FCanChange(canChange),
      FTemplateDialogs(dialogs.Template ? *dialogs.Template
                                        : ModalDialogRunner<TGeneratedEventsExampleFrm>()),
      FNameDialogs(dialogs.Name), FSettings(dialogs.Settings) {
    ui->setupUi(this);
    FModel = new QStandardItemModel(0, 1, this);
    FModel->setHorizontalHeaderLabels({Tr(QStringLiteral("name"))});
    ui->TemplatesGrd->setModel(FModel);
    ui->TemplatesGrd->horizontalHeader()->setStretchLastSection(true);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TGeneratedEventsExamplesFrm::NewBtnClick);
    connect(ui->ChangeBtn, &QPushButton::clicked, this,
            &TGeneratedEventsExamplesFrm::ChangeBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this,
            &TGeneratedEventsExamplesFrm::DeleteBtnClick);
    // A double click follows the Change button, which needs only a row and not the right to
    // change: without that right the editor opens for viewing.
    connect(ui->TemplatesGrd, &QTableView::doubleClicked, this, [this] {
        if (ui->ChangeBtn->isEnabled())
            ChangeBtnClick();
    });
    connect(ui->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TGeneratedEventsExamplesFrm::~TGeneratedEventsExamplesFrm() {
    delete ui;
}

void TGeneratedEventsExamplesFrm::SetCanChange(bool canChange) {
    FCanChange = canChange;
    UpdateButtons();
}

// The text in what goes to the log only; the operator sees the bare error.
void TGeneratedEventsExamplesFrm::Fail(const QString& what, const std::exception& e) {
    const QString error = QString::fromUtf8(e.what());
    ProgramLog(QStringLiteral("[Generated events] ") + what + error);
    ShowMessageBox(FBoxes, error, Tr(QStringLiteral("error")), miError, this, mbOk);
}

void TGeneratedEventsExamplesFrm::Reload(qint64 currentId) {
    FTemplates = ReadGeneratedTemplates(FDb);
    ShowTemplates(FModel, ui->TemplatesGrd, FTemplates, currentId);
    UpdateButtons();
}

qint64 TGeneratedEventsExamplesFrm::CurrentId() const {
    return CurrentTemplateId(FModel, ui->TemplatesGrd);
}

void TGeneratedEventsExamplesFrm::UpdateButtons() {
    const bool rows = FModel->rowCount() > 0;
    ui->NewBtn->setEnabled(FCanChange);
    ui->ChangeBtn->setEnabled(rows);
    ui->DeleteBtn->setEnabled(FCanChange && rows);
}

void TGeneratedEventsExamplesFrm::Edit(qint64 templateId) {
    {
        // The inner block ends the dialog's life before the list is read again, so its destructor
        // has stored the grid layout by then. A failed Load leaves the method without running the
        // dialog or reloading the list.
        TGeneratedEventsExampleFrm dialog(FDb, FBoxes, FCanChange, FSettings, this);
        TranslateForm(&dialog);
        try {
            dialog.Load(templateId);
        } catch (const std::exception& e) {
            return Fail(QStringLiteral("The template was not read: "), e);
        }
        FTemplateDialogs.Run(dialog);
        // The server reads the templates again once the change is stored.
        if (dialog.result() == QDialog::Accepted && FModule)
            FModule->SendReloadGeneratedEvents();
    }
    // Done after Cancel as well: NewBtnClick has already stored the new template, and it has to
    // appear in the list even when its editor was cancelled.
    Reload(templateId);
}

void TGeneratedEventsExamplesFrm::NewBtnClick() {
    if (!FCanChange)
        return;
    TInputBoxFrm box(this);
    TranslateForm(&box);
    box.Setup(FBoxes, Tr(QStringLiteral("EventsExamples")), Tr(QStringLiteral("Name")), false,
              GeneratedTemplateNameLength);
    const int result = FNameDialogs ? (FNameDialogs->Run(box), box.result()) : box.exec();
    const QString name = box.Value().trimmed();
    if (result != QDialog::Accepted || name.isEmpty())
        return;
    qint64 id = 0;
    try {
        id = InsertGeneratedTemplate(FDb, name);
    } catch (const std::exception& e) {
        return Fail(QStringLiteral("The template was not stored: "), e);
    }
    Edit(id);
}

void TGeneratedEventsExamplesFrm::ChangeBtnClick() {
    if (const qint64 id = CurrentId())
        Edit(id);
}

void TGeneratedEventsExamplesFrm::DeleteBtnClick() {
    const qint64 id = CurrentId();
    if (!FCanChange || id == 0)
        return;
    try {
        // Both counts are read inside the try, since reading can fail just as deleting can. A
        // template with 3 events and 2 users asks twice, naming 3 and then 2; with no users it
        // asks once. An answer other than Yes ends the method with nothing deleted.
        const int events = ReadGeneratedEvents(FDb, id).size();
        if (ShowMessageBox(FBoxes, Tr(QStringLiteral("DeleteGeneretedEventsExample?")).arg(events),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
            return;
        const int users = GeneratedTemplateUsers(FDb, id);
        if (users > 0 &&
            ShowMessageBox(FBoxes,
                           Tr(QStringLiteral("DeleteGeneretedEventsExample?ItIsAssignedTo"))
                               .arg(QString::number(users)),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
            return;
        DeleteGeneratedTemplate(FDb, id);
    } catch (const std::exception& e) {
        Fail(QStringLiteral("The template was not deleted: "), e);
        Reload();
        return;
    }
    if (FModule)
        FModule->SendReloadGeneratedEvents();
    Reload();
}

TGeneratedTemplatesRunner::~TGeneratedTemplatesRunner() {
    // The window may have had the main window as its parent and be gone already. The QPointer is
    // null in that case, and deleting null does nothing.
    delete FWindow.data();
}

void TGeneratedTemplatesRunner::ShowGeneratedEventsExamples() {
    if (!FModule || !FModule->MSConnection.isOpen())
        return;
    // Asked at each showing, because the kept window would otherwise go on with the rights it was
    // created with.
    const bool canChange = FSession.HasPermission(pcChangeObjectsSettings);
    if (!FWindow) {
        FWindow = new TGeneratedEventsExamplesFrm(FModule->MSConnection, FModule, FSession.Boxes(),
                                                  canChange, FDialogs, qApp->activeWindow());
        TranslateForm(FWindow);
    }
    FWindow->SetCanChange(canChange);
    try {
        // Passing the current id asks for the same template to be selected after the refresh. If
        // the read fails, the window is not run, so no outdated list is shown.
        FWindow->Reload(FWindow->CurrentId());
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Generated events] ") + error);
        ShowMessageBox(FSession.Boxes(), error, Tr(QStringLiteral("error")), miError, nullptr,
                       mbOk);
        return;
    }
    FList.Run(*FWindow);
}
