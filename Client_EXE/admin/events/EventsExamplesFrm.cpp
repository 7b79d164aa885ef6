/*
 * Lists the event templates, opens one for editing or viewing, and deletes those not in use. The
 * list keeps no edits of its own: each action stores its result at once, after which Reload reads
 * the templates again and restores the current row. TEventTemplatesRunner is the way in for the
 * rest of the program. It builds the list on the module's connection, opens a single template for
 * viewing, or runs the copy dialog, using the same set of dialog runners throughout.
 */
#include "EventsExamplesFrm.h"
#include "ui_EventsExamplesFrm.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "Session.h"
#include "WheelRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// The prefix in `what` goes to the log only; the operator sees just the exception's text.
void ShowError(IOperatorMessages* boxes, const QString& what, const std::exception& e,
               QWidget* parent) {
    const QString error = QString::fromUtf8(e.what());
    ProgramLog(QStringLiteral("[Event descriptions] ") + what + error);
    ShowMessageBox(boxes, error, Tr(QStringLiteral("error")), miError, parent, mbOk);
}

} // namespace

// The dialogs struct is copied, but the runners it points to are not owned and must outlive this
// form. The module may be null; the server is then not told of deletions.
TEventsExamplesFrm::TEventsExamplesFrm(sql::Connection& db, TConnectionsModule* module,
                                       IOperatorMessages* boxes, bool canChange,
                                       const TEventTemplateDialogs& dialogs, QWidget* parent)
    : QDialog(parent), ui(new Ui::TEventsExamplesFrm), FDb(db), FModule(module), FBoxes(boxes),
      FCanChange(canChange), FDialogs(dialogs) {
    ui->setupUi(this);
    FModel = new QStandardItemModel(0, 1, this);
    FModel->setHorizontalHeaderLabels({Tr(QStringLiteral("name"))});
    ui->TemplatesGrd->setModel(FModel);
    ui->TemplatesGrd->horizontalHeader()->setStretchLastSection(true);
    WheelMovesCurrentRow(ui->TemplatesGrd);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TEventsExamplesFrm::NewBtnClick);
    connect(ui->ChangeBtn, &QPushButton::clicked, this, &TEventsExamplesFrm::ChangeBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TEventsExamplesFrm::DeleteBtnClick);
    connect(ui->TemplatesGrd, &QTableView::doubleClicked, this, [this] {
        if (ui->ChangeBtn->isEnabled())
            ChangeBtnClick();
    });
    // Closing needs no question, since nothing is pending here: edits were already stored by the
    // template dialog.
    connect(ui->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TEventsExamplesFrm::~TEventsExamplesFrm() {
    delete ui;
}

// If the read throws, the assignment never happens, so FTemplates and the grid keep their previous
// content together.
void TEventsExamplesFrm::Reload(qint64 currentId) {
    FTemplates = ReadEventTemplates(FDb);
    ShowTemplates(FModel, ui->TemplatesGrd, FTemplates, currentId);
    UpdateButtons();
}

qint64 TEventsExamplesFrm::CurrentId() const {
    return CurrentTemplateId(FModel, ui->TemplatesGrd);
}

void TEventsExamplesFrm::UpdateButtons() {
    const bool rows = FModel->rowCount() > 0;
    ui->NewBtn->setEnabled(FCanChange);
    ui->DeleteBtn->setEnabled(FCanChange && rows);
    // Without the right the templates can still be looked at.
    ui->ChangeBtn->setEnabled(rows);
    ui->ChangeBtn->setText(Tr(FCanChange ? QStringLiteral("Change") : QStringLiteral("Show")));
}

// Opens the template dialog, with 0 for a new template, and rereads the list whatever the outcome.
void TEventsExamplesFrm::Edit(qint64 templateId) {
    // Starts as the id asked for, so after Cancel the same row becomes current again; a newly
    // stored template replaces the 0 with its own id.
    qint64 shown = templateId;
    // viewOnly is false even without the right, because FCanChange being false already locks the
    // dialog.
    EditEventsExample(FDb, FModule, templateId, FBoxes, FCanChange, false, FDialogs, this, &shown);
    try {
        Reload(shown);
    } catch (const std::exception& e) {
        ShowError(FBoxes, QStringLiteral("The templates were not read: "), e, this);
    }
}

void TEventsExamplesFrm::NewBtnClick() {
    if (FCanChange)
        Edit(0);
}

void TEventsExamplesFrm::ChangeBtnClick() {
    // An id of 0 means no current template; passing it on would open a new one.
    if (const qint64 id = CurrentId())
        Edit(id);
}

void TEventsExamplesFrm::DeleteBtnClick() {
    const qint64 id = CurrentId();
    if (!FCanChange || id == 0)
        return;
    try {
        // Asked before the confirmation, so the operator is never asked to confirm a deletion that
        // would be refused. The early return also skips the reload, as nothing has changed.
        const QStringList users = EventTemplateUsers(FDb, id);
        if (!users.isEmpty()) {
            QString text = Tr(QStringLiteral("DescriptionUsedIn")) + u'\n';
            for (const QString& user : users)
                text += user + u'\n';
            ShowPlainMessage(FBoxes, text);
            return;
        }
        if (ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar tikrai norite istrinti si pavyzdi?")),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
            return;
        // The server is told only after the deletion returns; if it throws, the message is skipped
        // and the error is shown.
        DeleteEventTemplate(FDb, id);
        // The server forgets the template's descriptions.
        if (FModule)
            FModule->SendReloadEventDescriptionExample(id);
    } catch (const std::exception& e) {
        ShowError(FBoxes, QStringLiteral("The template was not deleted: "), e, this);
    }
    // A separate try, so the list is reread even after a failed deletion and a read failure is
    // logged under its own text.
    try {
        Reload();
    } catch (const std::exception& e) {
        ShowError(FBoxes, QStringLiteral("The templates were not read: "), e, this);
    }
}

// FList is a reference to the given runner or the modal one, so a runner passed in must live as
// long as this object.
TEventTemplatesRunner::TEventTemplatesRunner(TSession& session, TConnectionsModule* module,
                                             IDialogRunner<TEventsExamplesFrm>* list,
                                             const TEventTemplateDialogs& dialogs,
                                             QObject* parent)
    : TWiredObject(parent), FSession(session), FModule(module),
      FList(list ? *list : ModalDialogRunner<TEventsExamplesFrm>()), FDialogs(dialogs) {}

void TEventTemplatesRunner::ShowEventsExamples() {
    // Without a module or an open connection the command does nothing and shows no message.
    if (!FModule || !FModule->MSConnection.isOpen())
        return;
    // The right is read once, when the list opens, and holds for every template dialog opened from
    // it.
    TEventsExamplesFrm list(FModule->MSConnection, FModule, FSession.Boxes(),
                            FSession.HasPermission(pcChangeObjectsSettings), FDialogs,
                            qApp->activeWindow());
    TranslateForm(&list);
    // The list is filled before it is shown; when that fails, only the error box appears.
    try {
        list.Reload();
    } catch (const std::exception& e) {
        ShowError(FSession.Boxes(), QStringLiteral("The templates were not read: "), e, nullptr);
        return;
    }
    FList.Run(list);
}

// Uses the caller's connection, not the module's. The null module is what keeps the server from
// being told.
void TEventTemplatesRunner::ShowEventTemplate(sql::Connection& db, qint64 templateId,
                                              QWidget* parent) {
    // Looked at only: nothing is written and the server is told nothing.
    EditEventsExample(db, nullptr, templateId, FSession.Boxes(), false, true, FDialogs, parent);
}

std::optional<TDescriptionCopy>
TEventTemplatesRunner::ChooseDescriptionCopy(sql::Connection& db,
                                             const QList<TEventDescription>& target,
                                             const TEventDescriptionOwner& owner,
                                             QWidget* parent) {
    // Only returns the choice; the caller has to apply it to its own rows, and an empty result
    // means there is nothing to apply.
    return ShowEventsCopy(FDialogs.Copy ? *FDialogs.Copy : ModalDialogRunner<TEventsCopyFrm>(),
                          db, FSession.Boxes(), target, owner, parent);
}
