#include "CorrespPersonFrm.h"
#include "ui_CorrespPersonFrm.h"

#include "ContactPersons.h"
#include "Language.h"
#include "MessageBoxFrm.h"

#include <QLineEdit>

namespace {

struct TTextField {
    const char* Editor;
    const char* Column;
};
// The text editors with the columns they edit.
const TTextField TextFields[] = {
    {"PhoneEdt", "phone"},     {"DBEdit1", "phone2"}, {"DBEdit2", "phone3"},
    {"DBEdit3", "email"},      {"NameEdt", "name"},   {"OfficeEdt", "office"},
    {"AddressEdt", "address"}, {"KeyEdt", "key"},     {"NotesMem", "notes"},
};

int ColumnLength(const char* column) {
    for (const TPersonColumn& c : PersonColumns)
        if (qstrcmp(c.Name, column) == 0)
            return c.Length;
    return 0;
}

QVariant YesNo(bool checked) {
    return checked ? QStringLiteral("Yes") : QStringLiteral("No");
}

bool IsYes(const QVariant& value) {
    return value.toString().trimmed() == QLatin1String("Yes");
}

} // namespace

TCorrespPersonFrm::TCorrespPersonFrm(IOperatorMessages* boxes, QWidget* parent)
    : QDialog(parent), ui(new Ui::TCorrespPersonFrm), FBoxes(boxes) {
    ui->setupUi(this);
    ui->PersonIdSpn->SetHexRange(1, MaxPersonId);
    for (const TTextField& field : TextFields) {
        auto* edit = findChild<QLineEdit*>(QLatin1String(field.Editor));
        edit->setMaxLength(ColumnLength(field.Column));
        connect(edit, &QLineEdit::textChanged, this, &TCorrespPersonFrm::MarkChanged);
    }
    for (QCheckBox* check : {ui->DoSendSMSChk, ui->DoSendMailChk, ui->ShowAtWorkTimeChk})
        connect(check, &QCheckBox::toggled, this, &TCorrespPersonFrm::MarkChanged);
    for (TOptionalDateEdit* date : {ui->cxDBDateEdit1, ui->cxDBDateEdit2})
        connect(date, &QDateEdit::dateChanged, this, &TCorrespPersonFrm::MarkChanged);
    connect(ui->PersonIdSpn, &QSpinBox::valueChanged, this, &TCorrespPersonFrm::MarkChanged);
    connect(ui->CategoryCmb, &QComboBox::currentIndexChanged, this,
            &TCorrespPersonFrm::MarkChanged);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TCorrespPersonFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TCorrespPersonFrm::CancelBtnClick);
    ui->OkBtn->setEnabled(false);
}

TCorrespPersonFrm::~TCorrespPersonFrm() {
    delete ui;
}

void TCorrespPersonFrm::Prepare(const QVariantMap& values,
                                const QList<QPair<qint64, QString>>& categories) {
    FLoading = true;
    FValues = values;
    for (const TTextField& field : TextFields)
        findChild<QLineEdit*>(QLatin1String(field.Editor))
            ->setText(values.value(QLatin1String(field.Column)).toString());
    const QVariant personId = values.value(QStringLiteral("personid"));
    if (personId.isNull() || personId.toInt() < 1 || personId.toInt() > MaxPersonId)
        ui->PersonIdSpn->Clear();
    else
        ui->PersonIdSpn->setValue(personId.toInt());
    ui->DoSendSMSChk->setChecked(IsYes(values.value(QStringLiteral("SendSMS"))));
    ui->DoSendMailChk->setChecked(IsYes(values.value(QStringLiteral("SendMail"))));
    ui->ShowAtWorkTimeChk->setChecked(IsYes(values.value(QStringLiteral("ShowAtWorkTimeOnly"))));
    ui->cxDBDateEdit1->SetValue(values.value(QStringLiteral("onvacationfrom")));
    ui->cxDBDateEdit2->SetValue(values.value(QStringLiteral("onvacationto")));
    ui->CategoryCmb->clear();
    ui->CategoryCmb->addItem(QString(), QVariant());
    for (const auto& [id, name] : categories)
        ui->CategoryCmb->addItem(name, id);
    const QVariant category = values.value(QStringLiteral("category"));
    ui->CategoryCmb->setCurrentIndex(
        category.isNull() ? 0 : qMax(0, ui->CategoryCmb->findData(category.toLongLong())));
    Changed = false;
    ui->OkBtn->setEnabled(false);
    FLoading = false;
}

QVariantMap TCorrespPersonFrm::Values() const {
    QVariantMap values = FValues;
    for (const TTextField& field : TextFields) {
        const QString text = findChild<QLineEdit*>(QLatin1String(field.Editor))->text();
        values.insert(QLatin1String(field.Column), text.isEmpty() ? QVariant() : QVariant(text));
    }
    values.insert(QStringLiteral("personid"),
                  ui->PersonIdSpn->IsEmpty() ? QVariant() : QVariant(ui->PersonIdSpn->value()));
    values.insert(QStringLiteral("SendSMS"), YesNo(ui->DoSendSMSChk->isChecked()));
    values.insert(QStringLiteral("SendMail"), YesNo(ui->DoSendMailChk->isChecked()));
    values.insert(QStringLiteral("ShowAtWorkTimeOnly"), YesNo(ui->ShowAtWorkTimeChk->isChecked()));
    values.insert(QStringLiteral("onvacationfrom"), ui->cxDBDateEdit1->Value());
    values.insert(QStringLiteral("onvacationto"), ui->cxDBDateEdit2->Value());
    values.insert(QStringLiteral("category"), ui->CategoryCmb->currentData());
    return values;
}

void TCorrespPersonFrm::MarkChanged() {
    if (FLoading)
        return;
    Changed = true;
    ui->OkBtn->setEnabled(true);
}

void TCorrespPersonFrm::OkBtnClick() {
    // A name alone is enough: the operator may not know the number yet.
    if (ui->PhoneEdt->text().trimmed().isEmpty() && ui->NameEdt->text().trimmed().isEmpty()) {
        ShowPlainMessage(FBoxes, Tr(QStringLiteral("Įveskite telefono numerį.")));
        ui->PhoneEdt->setFocus();
        return;
    }
    FValues = Values();
    Changed = false;
    accept();
}

void TCorrespPersonFrm::CancelBtnClick() {
    reject();
}

void TCorrespPersonFrm::reject() {
    if (!Changed) {
        QDialog::reject();
        return;
    }
    const int answer = ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar išsaugoti pakeitimus?")),
                                      Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo);
    if (answer == mrYes) {
        // Kept as OK keeps them; a refused OK leaves the dialog open with the changes.
        OkBtnClick();
        if (result() != QDialog::Accepted)
            Changed = true;
    } else if (answer == mrNo) {
        Changed = false;
        QDialog::reject();
    }
    // The question closed without an answer: the dialog stays as it is.
}

void TCorrespPersonFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (ui->PhoneEdt->isEnabled())
        ui->PhoneEdt->setFocus();
}

bool ShowCorrespPerson(IDialogRunner<TCorrespPersonFrm>& dialogs, QVariantMap& values,
                       const QList<QPair<qint64, QString>>& categories, IOperatorMessages* boxes,
                       QWidget* owner) {
    TCorrespPersonFrm dialog(boxes, owner);
    TranslateForm(&dialog);
    dialog.Prepare(values, categories);
    dialogs.Run(dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}
