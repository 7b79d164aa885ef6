#pragma once
// The list of generated-events templates: new (named first), change and delete. Deleting a
// template that objects use asks a second time and leaves those objects without one.

#include "DialogRunner.h"
#include "GeneratedEventsExampleFrm.h"
#include "GeneratedEventsExamplesDialog.h"
#include "Wiring.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class TGeneratedEventsExamplesFrm;
}

class IOperatorMessages;
class QStandardItemModel;
class TConnectionsModule;
class TGlobals;
class TInputBoxFrm;
class TSession;

// The dialogs the list opens, each run by its runner (the modal loop when none is given).
struct TGeneratedTemplateDialogs {
    IDialogRunner<TGeneratedEventsExampleFrm>* Template = nullptr;
    IDialogRunner<TInputBoxFrm>* Name = nullptr;
    // Where the template's grid keeps its column layout (none: it is not kept).
    const TGlobals* Settings = nullptr;
};

class TGeneratedEventsExamplesFrm : public QDialog {
    Q_OBJECT
public:
    // The monitoring server is told through module after every change that was stored.
    TGeneratedEventsExamplesFrm(sql::Connection& db, TConnectionsModule* module,
                                IOperatorMessages* boxes, bool canChange,
                                const TGeneratedTemplateDialogs& dialogs,
                                QWidget* parent = nullptr);
    ~TGeneratedEventsExamplesFrm() override;

    void SetCanChange(bool canChange);
    void Reload(qint64 currentId = 0);
    qint64 CurrentId() const;
    QList<TGeneratedTemplate> Templates() const { return FTemplates; }

    void NewBtnClick();
    void ChangeBtnClick();
    void DeleteBtnClick();

    Ui::TGeneratedEventsExamplesFrm* Form() const { return ui; }

private:
    void UpdateButtons();
    void Edit(qint64 templateId);
    void Fail(const QString& what, const std::exception& e);

    Ui::TGeneratedEventsExamplesFrm* ui;
    sql::Connection& FDb;
    TConnectionsModule* FModule;
    IOperatorMessages* FBoxes;
    bool FCanChange;
    IDialogRunner<TGeneratedEventsExampleFrm>& FTemplateDialogs;
    IDialogRunner<TInputBoxFrm>* FNameDialogs;
    const TGlobals* FSettings;
    QStandardItemModel* FModel;
    QList<TGeneratedTemplate> FTemplates;
};

// The list as the main menu opens it, on the program's main connection. The window is made on
// first use and kept; each showing reads the list again.
class TGeneratedTemplatesRunner : public TWiredObject, public IGeneratedEventsExamplesDialog {
    Q_OBJECT
public:
    TGeneratedTemplatesRunner(TSession& session, TConnectionsModule* module,
                              IDialogRunner<TGeneratedEventsExamplesFrm>* list = nullptr,
                              const TGeneratedTemplateDialogs& dialogs = {},
                              QObject* parent = nullptr)
        : TWiredObject(parent), FSession(session), FModule(module),
          FList(list ? *list : ModalDialogRunner<TGeneratedEventsExamplesFrm>()),
          FDialogs(dialogs) {}
    ~TGeneratedTemplatesRunner() override;
    TConnectionsModule* Module() const { return FModule; }
    IDialogRunner<TGeneratedEventsExamplesFrm>& Dialogs() const { return FList; }
    const TGeneratedTemplateDialogs& Opened() const { return FDialogs; }
    TGeneratedEventsExamplesFrm* Window() const { return FWindow; }
    void ShowGeneratedEventsExamples() override;

private:
    TSession& FSession;
    TConnectionsModule* FModule;
    IDialogRunner<TGeneratedEventsExamplesFrm>& FList;
    TGeneratedTemplateDialogs FDialogs;
    QPointer<TGeneratedEventsExamplesFrm> FWindow;
};
