/*
 * Asks the operator for one line of text in a small modal dialog. ShowInputBox creates the form,
 * translates it, fills it through Setup, runs it and copies the text out before the form is
 * destroyed.
 */
#include "InputBoxFrm.h"
#include "Language.h"
#include "WidgetHelpers.h"
#include "ui_InputBoxFrm.h"

#include <memory>

TInputBoxFrm::TInputBoxFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::InputBoxFrm) {
    ui->setupUi(this);
    // The result codes are 1 for OK and 2 for Cancel; Escape ends the dialog with 0. ShowInputBox
    // takes only 1 as consent.
    connect(ui->OkBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

TInputBoxFrm::~TInputBoxFrm() {
    delete ui;
}

void TInputBoxFrm::Setup(IOperatorMessages* boxes, const QString& caption, const QString& prompt,
                         bool password, int maxLength) {
    setWindowTitle(caption);
    ui->NoTextLab->setText(prompt);
    ui->ValueEdt->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // Zero or a negative length leaves the field's own limit in place.
    if (maxLength > 0)
        LimitTypedLength(ui->ValueEdt, maxLength, boxes);
}

QString TInputBoxFrm::Value() const {
    return ui->ValueEdt->text();
}

bool ShowInputBox(IOperatorMessages* boxes, const QString& caption, const QString& prompt,
                  QString& value, bool password, int maxLength) {
    auto box = std::make_unique<TInputBoxFrm>();
    TranslateForm(box.get());
    box->Setup(boxes, caption, prompt, password, maxLength);
    const int result = box->exec();
    // Copied after a cancel too, so callers must go by the returned value before using the text.
    value = box->Value();
    return result == 1;
}
