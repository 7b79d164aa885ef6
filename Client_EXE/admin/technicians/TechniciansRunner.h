#pragma once

#include "DialogRunner.h"
#include "TechniciansDialog.h"

class QWidget;
class TConnectionsModule;
class TSession;
class TtechniciansFrm;

// Shows the technicians dialog on a connection of its own, cloned from the main one, on which
// the database's history names the operator; the server reloads the technicians once the
// dialog stored a change.
class TTechniciansDialogRunner : public ITechniciansDialog {
public:
    TTechniciansDialogRunner(TSession& session, TConnectionsModule* module,
                             IDialogRunner<TtechniciansFrm>* runner = nullptr,
                             QWidget* owner = nullptr);
    void ShowTechnicians() override;
    TConnectionsModule* Module() const { return FModule; }

private:
    TSession& FSession;
    TConnectionsModule* FModule;
    IDialogRunner<TtechniciansFrm>* FRunner;
    QWidget* FOwner;
};
