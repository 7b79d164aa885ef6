#pragma once
// The number of a subgroup (0 to FF, typed in hexadecimal) that the object does not use yet,
// for a new subgroup or a renumbered one.

#include "DialogRunner.h"

#include <QDialog>
#include <QList>

namespace Ui {
class TSubgroupFrm;
}

class IOperatorMessages;

class TSubgroupFrm : public QDialog {
    Q_OBJECT
public:
    // A number already taken is refused in `boxes`.
    explicit TSubgroupFrm(IOperatorMessages* boxes, QWidget* parent = nullptr);
    ~TSubgroupFrm() override;

    // The object's subgroup numbers (decimal), its number parts as stored (the object id in
    // decimal) and the current subgroup ("-1" or empty: none).
    void Prepare(const QList<int>& subgroups, const QString& receiverNr, const QString& lineNr,
                 const QString& objectId, const QString& subgroup);
    // OK: an empty number cancels; a number another subgroup has is refused.
    void OKBtnClick();
    // The chosen subgroup in decimal, after OK.
    QString Subgroup() const { return FSubgroup; }

    Ui::TSubgroupFrm* Form() const { return ui; }

private:
    Ui::TSubgroupFrm* ui;
    QList<int> FSubgroups;
    QString FSubgroup;
    IOperatorMessages* FBoxes;
};

// True on OK with the chosen number in `subgroup` (decimal). The runner runs the dialog.
bool ShowSubgroupDialog(IDialogRunner<TSubgroupFrm>& dialogs, const QList<int>& subgroups,
                        const QString& receiverNr, const QString& lineNr, const QString& objectId,
                        QString& subgroup, IOperatorMessages* boxes, QWidget* owner = nullptr);
