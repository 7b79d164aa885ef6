#include "multiLineNoteFrm.h"

#include "Language.h"
#include "WindowTitleHandler.h"

#include "ui_multiLineNoteFrm.h"

#include <QEvent>
#include <QPointer>
#include <QTextCursor>

TmultiLineNoteFrm::TmultiLineNoteFrm(QWidget* parent)
    : QDialog(parent), ui(new Ui::TmultiLineNoteFrm) {
    ui->setupUi(this);
    ui->contentMmo->installEventFilter(this);
    connect(ui->contentMmo, &QPlainTextEdit::textChanged, this,
            &TmultiLineNoteFrm::KeepWithinLimit);
    connect(ui->okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TmultiLineNoteFrm::~TmultiLineNoteFrm() {
    delete ui;
}

QString TmultiLineNoteFrm::Content() const {
    return ui->contentMmo->toPlainText();
}

void TmultiLineNoteFrm::contentMmoKeyUp() {
    ui->charCountLab->setText(
        QStringLiteral("%1/%2").arg(ui->contentMmo->toPlainText().size()).arg(MaxLength));
}

void TmultiLineNoteFrm::KeepWithinLimit() {
    const QString text = ui->contentMmo->toPlainText();
    if (text.size() <= MaxLength)
        return;
    const QSignalBlocker block(ui->contentMmo);
    ui->contentMmo->setPlainText(text.left(MaxLength));
    ui->contentMmo->moveCursor(QTextCursor::End);
    contentMmoKeyUp();
}

bool TmultiLineNoteFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->contentMmo && event->type() == QEvent::KeyRelease)
        contentMmoKeyUp();
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> RunMultiLineNote(QWidget* owner) {
    QPointer<TmultiLineNoteFrm> dialog = new TmultiLineNoteFrm(owner);
    if (AppLanguage)
        AppLanguage->RegisterForm(dialog);
    RegisterTitle(dialog);
    const bool ok = dialog->exec() == QDialog::Accepted;
    std::optional<QString> text;
    if (dialog) {
        if (ok)
            text = dialog->Content();
        if (AppLanguage)
            AppLanguage->UnregisterForm(dialog);
        UnregisterTitle(dialog);
        delete dialog;
    }
    return text;
}
