/*
 * Asks for a subgroup number and refuses one that another subgroup of the object already has.
 * Prepare fills the taken numbers, the label and the number box before the dialog runs. OKBtnClick
 * then checks the entry and puts it in FSubgroup, which ShowSubgroupDialog copies to the caller
 * only after OK.
 */
#include "SubgroupFrm.h"
#include "ui_SubgroupFrm.h"

#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"

TSubgroupFrm::TSubgroupFrm(IOperatorMessages* boxes, QWidget* parent)
    : QDialog(parent), ui(new Ui::TSubgroupFrm), FBoxes(boxes) {
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TSubgroupFrm::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TSubgroupFrm::~TSubgroupFrm() {
    delete ui;
}

void TSubgroupFrm::Prepare(const QList<int>& subgroups, const QString& receiverNr,
                           const QString& lineNr, const QString& objectId,
                           const QString& subgroup) {
    FSubgroups = subgroups;
    FSubgroup = subgroup;
    bool ok = false;
    const qint64 id = objectId.toLongLong(&ok);
    // The stored decimal id is shown in hexadecimal, so "300" appears as 12C; text that is no
    // number appears as 0.
    ui->NoLangLbl->setText(UnderscoresToQuestionMarks(receiverNr) + u'-' +
                           UnderscoresToQuestionMarks(lineNr) + u'-' +
                           QString::number(ok ? id : 0, 16).toUpper());
    bool numeric = false;
    const int current = subgroup.toInt(&numeric);
    // "-1" would convert to a number, so it is tested as text. The box is then left empty, and OK
    // on an empty box cancels.
    if (subgroup.isEmpty() || subgroup == QLatin1String("-1") || !numeric)
        ui->SubgroupSpn->Clear();
    else
        ui->SubgroupSpn->setValue(current);
    ui->SubgroupSpn->setFocus();
    ui->SubgroupSpn->selectAll();
}

void TSubgroupFrm::OKBtnClick() {
    if (ui->SubgroupSpn->IsEmpty()) {
        reject();
        return;
    }
    const int chosen = ui->SubgroupSpn->value();
    // With subgroups 1, 2 and 3 and current "2", choosing 2 passes and choosing 3 is refused.
    for (int subgroup : std::as_const(FSubgroups))
        // The subgroup's own number may be kept.
        if (QString::number(subgroup) != FSubgroup && subgroup == chosen) {
            // The dialog stays open and FSubgroup keeps its old value, so another number can be
            // tried.
            ShowPlainMessage(FBoxes, Tr(QStringLiteral("SubgroupExists")));
            return;
        }
    FSubgroup = QString::number(chosen);
    accept();
}

bool ShowSubgroupDialog(IDialogRunner<TSubgroupFrm>& dialogs, const QList<int>& subgroups,
                        const QString& receiverNr, const QString& lineNr, const QString& objectId,
                        QString& subgroup, IOperatorMessages* boxes, QWidget* owner) {
    TSubgroupFrm dialog(boxes, owner);
    TranslateForm(&dialog);
    dialog.Prepare(subgroups, receiverNr, lineNr, objectId, subgroup);
    dialogs.Run(dialog);
    const bool ok = dialog.result() == QDialog::Accepted;
    if (ok)
        subgroup = dialog.Subgroup();
    return ok;
}
