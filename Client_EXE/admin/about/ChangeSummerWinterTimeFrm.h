#pragma once
// The station's clock regime: shows whether the station is on summer or winter time and asks
// the monitoring server to switch it. The client only reads the setting; the server writes it.

#include "DialogRunner.h"
#include "SummerWinterTimeDialog.h"

#include <QDialog>

namespace Ui {
class TChangeSummerWinterTimeFrm;
}
class TConnectionsModule;
class TSession;

class TChangeSummerWinterTimeFrm : public QDialog {
    Q_OBJECT
public:
    TChangeSummerWinterTimeFrm(TSession& session, TConnectionsModule* module,
                               QWidget* parent = nullptr);
    ~TChangeSummerWinterTimeFrm() override;

    // Reads the station's "SummerTime" ("No": winter time) and sets the choice and the rights.
    void FormShow();
    // After confirmation asks the server for the chosen regime; the window closes either way.
    void OkBtnClick();
    // Cancel and the window's close: a choice made is offered for sending first.
    void reject() override;
    // The command sent, empty when none was.
    QString SentCommand() const { return FSent; }

    Ui::TChangeSummerWinterTimeFrm* ui;

private:
    TSession& FSession;
    TConnectionsModule* FModule;
    QString FSent;
};

// The switch as the Data menu opens it, run with the runner given (its modal loop when none).
class TSummerWinterTimeRunner : public ISummerWinterTimeDialog {
public:
    TSummerWinterTimeRunner(TSession& session, TConnectionsModule* module,
                            IDialogRunner<TChangeSummerWinterTimeFrm>* dialogs = nullptr)
        : FSession(session), FModule(module),
          FDialogs(dialogs ? *dialogs : ModalDialogRunner<TChangeSummerWinterTimeFrm>()) {}
    void ShowSummerWinterTime() override;
    TConnectionsModule* Module() const { return FModule; }
    IDialogRunner<TChangeSummerWinterTimeFrm>* Dialogs() const { return &FDialogs; }

private:
    TSession& FSession;
    TConnectionsModule* FModule;
    IDialogRunner<TChangeSummerWinterTimeFrm>& FDialogs;
};
