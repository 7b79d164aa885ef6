/*
 * Opens the small dictionary windows on the module's main connection, one window per call. Two of
 * them are plain tables, so a description made of SQL, masks and questions feeds the shared table
 * editor; the others are dialogs built on the stack, loaded with FormShow and then handed to a
 * runner. Loading comes before running, so a failed read is logged and told, and the window does
 * not open. Without a module the calls return at once.
 */
#include "DictionaryRunner.h"

#include "CelebratingDaysFrm.h"
#include "ConnectionsModule.h"
#include "EventNotesExamplesFrm.h"
#include "MessageBoxFrm.h"
#include "NewSMSExampleFrm.h"
#include "ProgramLog.h"
#include "RetranslatorFrm.h"
#include "RetranslatorsFrm.h"
#include "SMSExampleFrm.h"
#include "Session.h"
#include "TableEditFrm.h"

namespace {
// A null runner falls back to the one ModalDialogRunner gives. The result is a reference, so a
// runner passed in must outlive the window it runs.
template <class D> IDialogRunner<D>& RunnerOr(IDialogRunner<D>* runner) {
    return runner ? *runner : ModalDialogRunner<D>();
}
} // namespace

TTableEditDescription DestinationsDescription() {
    TTableEditDescription how;
    how.Name = QStringLiteral("DestinationsFrm");
    how.SelectSQL = QStringLiteral("SELECT id, name, freeEvents FROM destinations ORDER BY name");
    how.Table = QStringLiteral("destinations");
    // Counts the objects that point to a destination. The alias is in brackets because COUNT is
    // also a function name in T-SQL.
    how.InUseCountSQL =
        QStringLiteral("SELECT COUNT(*) [count] FROM objects WHERE destination = %s");
    // In spite of the field's name this statement removes no destination: it detaches the objects.
    // With id 7, the objects holding 7 get -1 and the rest stay as they are.
    how.DeleteSQL = QStringLiteral("UPDATE objects SET destination = -1 WHERE destination = %s");
    how.RequireAllFields = true;
    how.SetHiddenFields(QStringLiteral("id"));
    // The key is in lower case although the query spells the column freeEvents. One to nine digits
    // keep the number at 999999999 or less, within a 32-bit int; an empty or negative value does
    // not match.
    how.Masks.insert(QStringLiteral("freeevents"), QStringLiteral("\\d{1,9}"));
    how.DeleteQuestion = QStringLiteral("deleteDestination");
    how.InUseQuestion = QStringLiteral("destinationInUse");
    how.WheelMovesRows = true;
    return how;
}

TTableEditDescription ObjectTypeNamesDescription() {
    TTableEditDescription how;
    how.Name = QStringLiteral("ObjectTypeNamesFrm");
    how.SelectSQL = QStringLiteral("SELECT id, name FROM objecttypenames ORDER BY name");
    how.Table = QStringLiteral("objecttypenames");
    how.InUseCountSQL = QStringLiteral("SELECT COUNT(*) [count] FROM objecttypes WHERE typeid = %s");
    // The link to the objects is a table of its own here, so its rows are deleted, not reset to -1
    // as for destinations. Deleting type 5 leaves the rows with typeid 2 alone.
    how.DeleteSQL = QStringLiteral("DELETE FROM objecttypes WHERE typeid = %s");
    how.RequireAllFields = true;
    how.SetHiddenFields(QStringLiteral("id"));
    how.DeleteQuestion = QStringLiteral("Ar tikrai norite istrinti si tipa?");
    how.InUseQuestion =
        QStringLiteral("Tipas naudojamas objekto korteleje. Ar tikrai norite istrinti si tipa?");
    how.NewRowTexts.insert(QStringLiteral("name"), QStringLiteral("Type"));
    how.WheelMovesRows = true;
    return how;
}

// The session, the module, the runners and the owner are not owned and must outlive this object;
// just the struct of runner pointers is copied.
TDictionaryDialogsRunner::TDictionaryDialogsRunner(TSession& session, TConnectionsModule* module,
                                                   const TDictionaryRunners& runners,
                                                   QWidget* owner)
    : FSession(session), FModule(module), FRunners(runners), FOwner(owner) {}

// Asked again as a window opens, then passed on as a plain bool: a permission changed meanwhile
// shows in the next window, not in the open one.
bool TDictionaryDialogsRunner::CanEdit() const {
    return FSession.HasPermission(pcChangeObjectsSettings);
}

// The description and the read-only flag are set before Execute. Nothing is caught here, so an
// error leaving Execute reaches the caller.
void TDictionaryDialogsRunner::ShowTable(const TTableEditDescription& how) {
    if (!FModule)
        return;
    TTableEditFrm editor(FModule->MSConnection, FSession.Boxes(), FOwner);
    editor.SetDescription(how);
    editor.SetReadOnly(!CanEdit());
    editor.Execute(RunnerOr(FRunners.Tables));
}

void TDictionaryDialogsRunner::ShowDestinations() {
    ShowTable(DestinationsDescription());
}

void TDictionaryDialogsRunner::ShowObjectTypeNames() {
    ShowTable(ObjectTypeNamesDescription());
}

void TDictionaryDialogsRunner::ShowRetranslators() {
    if (!FModule)
        return;
    // The runner for the one-row editor goes in as the raw pointer, which may be null; the list's
    // own runner is chosen below.
    TRetranslatorsFrm list(FModule->MSConnection, FSession.Boxes(), FModule, CanEdit(),
                           FRunners.Retranslator, FOwner);
    // The read runs ahead of the window's loop, so a failure can be told in a message box and the
    // unfilled window is dropped unseen.
    try {
        list.FormShow();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("ShowRetranslators: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FSession.Boxes(), QString::fromUtf8(e.what()));
        return;
    }
    RunnerOr(FRunners.Retranslators).Run(list);
}

void TDictionaryDialogsRunner::ShowCelebratingDays() {
    if (!FModule)
        return;
    TCelebratingDaysFrm days(FModule->MSConnection, FSession.Boxes(), FModule, CanEdit(), FOwner);
    try {
        days.FormShow();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("ShowCelebratingDays: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FSession.Boxes(), QString::fromUtf8(e.what()));
        return;
    }
    RunnerOr(FRunners.CelebratingDays).Run(days);
}

void TDictionaryDialogsRunner::ShowNotesExamples() {
    if (!FModule)
        return;
    TEventNotesExamplesFrm notes(FModule->MSConnection, FSession.Boxes(), CanEdit(), FOwner);
    try {
        // This call may also write, because it closes gaps in the stored positions; a failure of
        // that write ends in the same handler.
        notes.FormShow();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("ShowNotesExamples: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FSession.Boxes(), QString::fromUtf8(e.what()));
        return;
    }
    RunnerOr(FRunners.NotesExamples).Run(notes);
}

bool TDictionaryDialogsRunner::ShowSMSExamples() {
    if (!FModule)
        return false;
    TSMSExampleFrm list(FModule->MSConnection, FSession.Boxes(), CanEdit(), FRunners.SMSExample,
                        FOwner);
    try {
        list.FormShow();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("ShowSMSExamples: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FSession.Boxes(), QString::fromUtf8(e.what()));
        return false;
    }
    RunnerOr(FRunners.SMSExamples).Run(list);
    // Read after the run, whichever way the window was closed. A missing module or a failed load
    // has already returned false.
    return list.IsStored();
}
