#pragma once
// The list of event-description templates: new, change (or show) and delete. A template that
// objects use is not deleted; the objects are named instead.

#include "EventDescriptionTemplates.h"
#include "EventsExampleFrm.h"
#include "EventsExamplesDialog.h"
#include "Wiring.h"

#include <QDialog>

namespace Ui {
class TEventsExamplesFrm;
}

class QStandardItemModel;
class TSession;

class TEventsExamplesFrm : public QDialog {
    Q_OBJECT
public:
    TEventsExamplesFrm(sql::Connection& db, TConnectionsModule* module, IOperatorMessages* boxes,
                       bool canChange, const TEventTemplateDialogs& dialogs,
                       QWidget* parent = nullptr);
    ~TEventsExamplesFrm() override;

    // Reads the templates again; the one with this id becomes current when listed.
    void Reload(qint64 currentId = 0);
    qint64 CurrentId() const;
    QList<TEventTemplate> Templates() const { return FTemplates; }

    void NewBtnClick();
    void ChangeBtnClick();
    void DeleteBtnClick();

    Ui::TEventsExamplesFrm* Form() const { return ui; }

private:
    void UpdateButtons();
    void Edit(qint64 templateId);

    Ui::TEventsExamplesFrm* ui;
    sql::Connection& FDb;
    TConnectionsModule* FModule;
    IOperatorMessages* FBoxes;
    bool FCanChange;
    TEventTemplateDialogs FDialogs;
    QStandardItemModel* FModel;
    QList<TEventTemplate> FTemplates;
};

// The templates as the program reaches them: the Data menu's list on the main connection, and
// the object card's look at one template and its copy dialog.
class TEventTemplatesRunner : public TWiredObject,
                              public IEventsExamplesDialog,
                              public IEventDescriptionTemplates {
    Q_OBJECT
public:
    TEventTemplatesRunner(TSession& session, TConnectionsModule* module,
                          IDialogRunner<TEventsExamplesFrm>* list = nullptr,
                          const TEventTemplateDialogs& dialogs = {}, QObject* parent = nullptr);
    TConnectionsModule* Module() const { return FModule; }
    IDialogRunner<TEventsExamplesFrm>& Dialogs() const { return FList; }

    void ShowEventsExamples() override;
    void ShowEventTemplate(sql::Connection& db, qint64 templateId, QWidget* parent) override;
    std::optional<TDescriptionCopy> ChooseDescriptionCopy(sql::Connection& db,
                                                          const QList<TEventDescription>& target,
                                                          const TEventDescriptionOwner& owner,
                                                          QWidget* parent) override;

private:
    TSession& FSession;
    TConnectionsModule* FModule;
    IDialogRunner<TEventsExamplesFrm>& FList;
    TEventTemplateDialogs FDialogs;
};
