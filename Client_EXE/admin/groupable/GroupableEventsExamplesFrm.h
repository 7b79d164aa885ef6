#pragma once
// The list of groupable-events templates: new, change (or show) and delete. A template that
// objects use is not deleted; the objects are named instead.

#include "DialogRunner.h"
#include "GroupableEventsExampleFrm.h"
#include "GroupableEventsExamplesDialog.h"
#include "Wiring.h"

#include <QDialog>

namespace Ui {
class TGroupableEventsExamplesFrm;
}

class IOperatorMessages;
class QStandardItemModel;
class TConnectionsModule;
class TSession;

// The dialogs the list opens, each run by its runner (the modal loop when none is given).
struct TGroupableTemplateDialogs {
    IDialogRunner<TGroupableEventsExampleFrm>* Template = nullptr;
    IDialogRunner<TNewGroupableEventFrm>* Rule = nullptr;
};

class TGroupableEventsExamplesFrm : public QDialog {
    Q_OBJECT
public:
    TGroupableEventsExamplesFrm(sql::Connection& db, IOperatorMessages* boxes, bool canChange,
                                const TGroupableTemplateDialogs& dialogs,
                                QWidget* parent = nullptr);
    ~TGroupableEventsExamplesFrm() override;

    // Reads the templates again; the one with this id becomes current when listed.
    void Reload(qint64 currentId = 0);
    qint64 CurrentId() const;
    QList<TGroupableTemplate> Templates() const { return FTemplates; }

    void NewBtnClick();
    void ChangeBtnClick();
    void DeleteBtnClick();

    Ui::TGroupableEventsExamplesFrm* Form() const { return ui; }

private:
    void UpdateButtons();
    void Edit(qint64 templateId);

    Ui::TGroupableEventsExamplesFrm* ui;
    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    bool FCanChange;
    IDialogRunner<TGroupableEventsExampleFrm>& FTemplateDialogs;
    IDialogRunner<TNewGroupableEventFrm>& FRuleDialogs;
    QStandardItemModel* FModel;
    QList<TGroupableTemplate> FTemplates;
};

// The list as the main menu opens it, on the program's main connection.
class TGroupableTemplatesRunner : public TWiredObject, public IGroupableEventsExamplesDialog {
    Q_OBJECT
public:
    TGroupableTemplatesRunner(TSession& session, TConnectionsModule* module,
                              IDialogRunner<TGroupableEventsExamplesFrm>* list = nullptr,
                              const TGroupableTemplateDialogs& dialogs = {},
                              QObject* parent = nullptr)
        : TWiredObject(parent), FSession(session), FModule(module),
          FList(list ? *list : ModalDialogRunner<TGroupableEventsExamplesFrm>()),
          FDialogs(dialogs) {}
    TConnectionsModule* Module() const { return FModule; }
    IDialogRunner<TGroupableEventsExamplesFrm>& Dialogs() const { return FList; }
    void ShowGroupableEventsExamples() override;

private:
    TSession& FSession;
    TConnectionsModule* FModule;
    IDialogRunner<TGroupableEventsExamplesFrm>& FList;
    TGroupableTemplateDialogs FDialogs;
};
