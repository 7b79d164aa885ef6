#pragma once
// One generated-events template: its name and its events (code and name). The dialog keeps the
// changes with itself and writes them in one transaction at OK; Cancel leaves the template as it
// was.

#include "DialogRunner.h"
#include "GeneratedEvents.h"

#include <QDialog>

namespace Ui {
class TGeneratedEventsExampleFrm;
}

class IOperatorMessages;
class TGlobals;
class QStandardItem;
class QStandardItemModel;

class TGeneratedEventsExampleFrm : public QDialog {
    Q_OBJECT
public:
    // canChange: the operator holds code 3; without it the dialog only shows. The grid's
    // column layout is read from the settings store when given and stored there on closing.
    TGeneratedEventsExampleFrm(sql::Connection& db, IOperatorMessages* boxes, bool canChange,
                               const TGlobals* settings = nullptr, QWidget* parent = nullptr);
    ~TGeneratedEventsExampleFrm() override;

    void Load(qint64 templateId);
    qint64 TemplateId() const { return FEdit.Id; }
    // The events as the dialog holds them, in the list's order.
    QList<TGeneratedEvent> Events() const { return FEdit.Events; }
    QStandardItemModel* Model() const { return FModel; }

    void NewBtnClick();
    void DeleteBtnClick();
    // Writes the template; False (the dialog stays open) when the write failed.
    bool Save();
    void OkBtnClick();

    Ui::TGeneratedEventsExampleFrm* Form() const { return ui; }

private:
    void ShowEvents(int currentRow);
    void ItemChanged(QStandardItem* item);
    void UpdateButtons();

    Ui::TGeneratedEventsExampleFrm* ui;
    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    bool FCanChange;
    const TGlobals* FSettings;
    QStandardItemModel* FModel;
    TGeneratedTemplateEdit FEdit;
    qint64 FNextKey = -1;
    bool FShowing = false;
};
