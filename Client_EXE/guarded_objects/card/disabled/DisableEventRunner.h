#pragma once
// The disable dialog as the event desk opens it: a row of its own for the event's object and
// code (the object card's list and edit are not touched), stored in one short transaction when
// the operator saves it.

#include "DisableEventDialog.h"
#include "EventCodeWithNoteFrm.h"

namespace sql {
class Connection;
}
class TSession;

class TDisableEventRunner : public IDisableEventDialog {
public:
    // The connection the row is stored on and the operator it is stored for (his messages and
    // the audit's user).
    TDisableEventRunner(sql::Connection* db, const TSession* session,
                        IDialogRunner<TEventCodeWithNoteFrm>* dialogs = nullptr);

    // Who runs the dialog (the program's modal loop unless another is handed in).
    void SetDialogs(IDialogRunner<TEventCodeWithNoteFrm>* dialogs);
    sql::Connection* Connection() const { return FDb; }

    bool ShowDisableEventForm(qint64 objectId, const QString& eventCode, QWidget* owner) override;

private:
    sql::Connection* FDb;
    const TSession* FSession;
    IDialogRunner<TEventCodeWithNoteFrm>* FDialogs;
};
