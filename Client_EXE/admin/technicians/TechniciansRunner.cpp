/*
 * Opens the technicians dialog on a cloned connection, reports any exception in the log and in a
 * message box, and asks the server to reload once the dialog has stored something.
 */
#include "TechniciansRunner.h"

#include "ConnectionsModule.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "Session.h"
#include "techniciansFrm.h"

#include "sql/Connection.h"

TTechniciansDialogRunner::TTechniciansDialogRunner(TSession& session, TConnectionsModule* module,
                                                   IDialogRunner<TtechniciansFrm>* runner,
                                                   QWidget* owner)
    : FSession(session), FModule(module), FRunner(runner), FOwner(owner) {}

void TTechniciansDialogRunner::ShowTechnicians() {
    if (!FModule)
        return;
    bool stored = false;
    try {
        sql::Connection db = FModule->MSConnection.clone();
        // Sent before the dialog gets the connection, so that its writes already run under the
        // operator's id.
        db.exec(UserContextInfo(FSession.UserId()));
        // The connection is declared before the dialog and so outlives it.
        TtechniciansFrm dialog(db, FSession.Boxes(), FOwner);
        dialog.FormShow();
        (FRunner ? *FRunner : ModalDialogRunner<TtechniciansFrm>()).Run(dialog);
        stored = dialog.IsStored();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("ShowTechnicians: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FSession.Boxes(), QString::fromUtf8(e.what()));
    }
    // The server checks the technicians' web log-ins with what it has read.
    if (stored)
        FModule->SendReloadTechnicians();
}
