#pragma once

#include "DialogRunner.h"

#include <QDialog>
#include <QVariant>

namespace sql {
class Connection;
}
namespace Ui {
class SMSExampleFrm;
}
class IOperatorMessages;
class TNewSMSExampleFrm;

// The list of the station's SMS templates (name and text) with New, Change and Delete; one
// template is edited in TNewSMSExampleFrm. A template the event-description templates send
// cannot be deleted: the operator is told where it is used.
class TSMSExampleFrm : public QDialog {
    Q_OBJECT
public:
    // Without canEdit the list only shows. The editor of one template is run by editorRunner
    // (the modal one when none).
    TSMSExampleFrm(sql::Connection& db, IOperatorMessages* boxes, bool canEdit,
                   IDialogRunner<TNewSMSExampleFrm>* editorRunner = nullptr,
                   QWidget* parent = nullptr);
    ~TSMSExampleFrm() override;

    // Reads the templates; sql::Error passes.
    void FormShow();
    void NewBtnClick();
    void ChangeBtnClick();
    void DeleteBtnClick();
    // Makes a row the current one, as a click on it does.
    void ClickRow(int row);
    int CurrentRow() const;
    QVariant CurrentId() const;
    int RowCount() const;
    // A template was stored or deleted while the list was open.
    bool IsStored() const { return FStored; }

    Ui::SMSExampleFrm* ui;

private:
    void Reload();
    void UpdateButtons();
    void Edit(const QVariant& id);
    void Tell(const QString& text, int icon);

    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    bool FCanEdit;
    IDialogRunner<TNewSMSExampleFrm>* FEditorRunner;
    QVariant FRemembered; // the row last clicked (the first after opening)
    bool FStored = false;
};
