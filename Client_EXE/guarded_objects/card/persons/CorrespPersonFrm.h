#pragma once
// One contact person's values, edited in a copy: OK hands them back to the card's edit, which
// writes them at Apply; nothing is written here.

#include "DialogRunner.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QVariantMap>

namespace Ui {
class TCorrespPersonFrm;
}

class IOperatorMessages;

class TCorrespPersonFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCorrespPersonFrm(IOperatorMessages* boxes, QWidget* parent = nullptr);
    ~TCorrespPersonFrm() override;

    // The person's values (a new person: NewPersonValues()) and the categories offered.
    void Prepare(const QVariantMap& values, const QList<QPair<qint64, QString>>& categories);
    // The values as edited.
    QVariantMap Values() const;

    // Any field changed since the dialog opened (or since the last OK).
    bool Changed = false;
    void MarkChanged();
    // OK: refused while both the phone and the name are empty.
    void OkBtnClick();
    // Cancel, Escape and the window's close box: changes are offered to be kept first.
    void CancelBtnClick();
    void reject() override;

    Ui::TCorrespPersonFrm* Form() const { return ui; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TCorrespPersonFrm* ui;
    IOperatorMessages* FBoxes;
    QVariantMap FValues;
    bool FLoading = false;
};

// True when the dialog ended with OK; `values` then holds the edited values.
bool ShowCorrespPerson(IDialogRunner<TCorrespPersonFrm>& dialogs, QVariantMap& values,
                       const QList<QPair<qint64, QString>>& categories, IOperatorMessages* boxes,
                       QWidget* owner = nullptr);
