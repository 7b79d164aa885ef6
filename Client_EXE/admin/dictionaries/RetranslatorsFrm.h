#pragma once

#include "DialogRunner.h"

#include <QDialog>
#include <QVariant>

namespace sql {
class Connection;
}
namespace Ui {
class RetranslatorsFrm;
}
class IOperatorMessages;
class TConnectionsModule;
class TRetranslatorFrm;

// The list of the station's retranslators (number in hexadecimal and name) with New, Change
// and Delete; one entry is edited in TRetranslatorFrm. The server reloads the retranslators
// ("ReloadRetranslators") after each entry stored or deleted. Events keep the numbers they hold.
class TRetranslatorsFrm : public QDialog {
    Q_OBJECT
public:
    TRetranslatorsFrm(sql::Connection& db, IOperatorMessages* boxes, TConnectionsModule* module,
                      bool canEdit, IDialogRunner<TRetranslatorFrm>* editorRunner = nullptr,
                      QWidget* parent = nullptr);
    ~TRetranslatorsFrm() override;

    // Reads the list; sql::Error passes.
    void FormShow();
    void NewBtnClick();
    void ChangeBtnClick();
    void DeleteBtnClick();
    void SetCurrentRow(int row);
    int RowCount() const;
    // The current entry's number (null without one).
    QVariant CurrentNumber() const;

    Ui::RetranslatorsFrm* ui;

private:
    void Reload();
    void UpdateButtons();
    void Edit(const QVariant& number);
    void Stored();

    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    TConnectionsModule* FModule;
    bool FCanEdit;
    IDialogRunner<TRetranslatorFrm>* FEditorRunner;
};
