#pragma once
// The number of a new guarded object: receiver, line and object id, refused when any object
// row already has it.

#include "DialogRunner.h"

#include "sql/Connection.h"

#include <QDialog>

namespace Ui {
class TNewObjectNrFrm;
}

class IOperatorMessages;

class TNewObjectNrFrm : public QDialog {
    Q_OBJECT
public:
    // What the operator is told goes to `boxes`.
    explicit TNewObjectNrFrm(IOperatorMessages* boxes, QWidget* parent = nullptr,
                             sql::Connection* db = nullptr);
    ~TNewObjectNrFrm() override;

    // OK: the checks in their order; the dialog closes only with a number nobody has.
    void OkBtnClick();

    // After OK: receiver and line as stored ("?" typed becomes "_"), the object id in decimal.
    QString ReceiverNr() const;
    QString LineNr() const;
    QString ObjectId() const;

    Ui::TNewObjectNrFrm* Form() const { return ui; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TNewObjectNrFrm* ui;
    sql::Connection* FDb;
    IOperatorMessages* FBoxes;
    // The last object id within the limit, shown again when a longer one is typed.
    QString FObjectIdShown;
};

// The number of a new object; True on OK. The runner runs the dialog.
bool ShowNewObjectNumberDialog(IDialogRunner<TNewObjectNrFrm>& dialogs, QString& receiverNr,
                               QString& lineNr, QString& objectId, sql::Connection* db,
                               IOperatorMessages* boxes, QWidget* owner = nullptr);
