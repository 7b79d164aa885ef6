#pragma once
// The main menu's small dictionaries and SMS templates, each shown on the main connection for
// the logged-in operator (editing with code 3).

#include "DialogRunner.h"
#include "DictionaryDialogs.h"
#include "SMSExamplesDialog.h"
#include "TableEditRows.h"

class QWidget;
class TCelebratingDaysFrm;
class TConnectionsModule;
class TEventNotesExamplesFrm;
class TNewSMSExampleFrm;
class TRetranslatorFrm;
class TRetranslatorsFrm;
class TSMSExampleFrm;
class TSession;
class TTableEditFrm;

// Who runs each window: the modal loop where none is given (tests play the operator).
struct TDictionaryRunners {
    IDialogRunner<TTableEditFrm>* Tables = nullptr;
    IDialogRunner<TRetranslatorsFrm>* Retranslators = nullptr;
    IDialogRunner<TRetranslatorFrm>* Retranslator = nullptr;
    IDialogRunner<TCelebratingDaysFrm>* CelebratingDays = nullptr;
    IDialogRunner<TEventNotesExamplesFrm>* NotesExamples = nullptr;
    IDialogRunner<TSMSExampleFrm>* SMSExamples = nullptr;
    IDialogRunner<TNewSMSExampleFrm>* SMSExample = nullptr;
};

// The destinations in the table editor: a destination used by objects may be deleted after
// the question; those objects then have none (-1).
TTableEditDescription DestinationsDescription();
// The object types' names in the table editor: deleting one used by objects (after the
// question) removes the type from those objects.
TTableEditDescription ObjectTypeNamesDescription();

class TDictionaryDialogsRunner : public IDictionaryDialogs, public ISMSExamplesDialog {
public:
    TDictionaryDialogsRunner(TSession& session, TConnectionsModule* module,
                             const TDictionaryRunners& runners = {}, QWidget* owner = nullptr);

    void ShowDestinations() override;
    void ShowObjectTypeNames() override;
    void ShowRetranslators() override;
    void ShowCelebratingDays() override;
    void ShowNotesExamples() override;
    bool ShowSMSExamples() override;
    TConnectionsModule* Module() const { return FModule; }

private:
    bool CanEdit() const;
    void ShowTable(const TTableEditDescription& how);

    TSession& FSession;
    TConnectionsModule* FModule;
    TDictionaryRunners FRunners;
    QWidget* FOwner;
};
