#include "modalBlockerFrm.h"

#include "Language.h"

#include "ui_modalBlockerFrm.h"

#include <QEvent>

TmodalBlockerFrm::TmodalBlockerFrm(QWidget* parent)
    : QDialog(parent), ui(new Ui::TmodalBlockerFrm) {
    ui->setupUi(this);
    QFont font = ui->displayTextPnl->font();
    font.setPixelSize(16);
    ui->displayTextPnl->setFont(font);
    // The button's modal result ends the box; its close handler then clicks once more.
    connect(ui->cancelBtn, &QPushButton::clicked, this, [this] {
        cancelBtnClick();
        accept();
    });
}

TmodalBlockerFrm::~TmodalBlockerFrm() {
    delete ui;
}

void TmodalBlockerFrm::SetTexts(const QString& text, const QString& cancelCaption) {
    ui->displayTextPnl->setText(text);
    ui->cancelBtn->setText(cancelCaption);
}

QString TmodalBlockerFrm::DisplayText() const {
    return ui->displayTextPnl->text();
}

void TmodalBlockerFrm::cancelBtnClick() {
    if (Armed)
        emit Cancelled();
}

// Closing the box in any way cancels as well, unless the program disarmed it first.
void TmodalBlockerFrm::FormClose() {
    cancelBtnClick();
}

void TmodalBlockerFrm::FormActivate() {
    emit Activated();
}

void TmodalBlockerFrm::done(int result) {
    FormClose();
    QDialog::done(result);
}

bool TmodalBlockerFrm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

TModalBlocker::~TModalBlocker() {
    if (FBox) {
        FBox->Armed = false;
        delete FBox.data();
    }
}

void TModalBlocker::Close() {
    TmodalBlockerFrm* box = FBox;
    if (!box)
        return;
    box->Armed = false;
    box->close();
}

void TModalBlocker::Prepare(const QString& text, const QString& cancelCaption, QWidget* owner) {
    Close();
    if (FBox) {
        // A modal loop of the old box may still be unwinding: it goes once that is done.
        FBox->deleteLater();
        FBox = nullptr;
    }
    auto* box = new TmodalBlockerFrm(owner);
    FBox = box;
    TranslateForm(box);
    // An empty title is replaced by the program's name on most platforms; a blank one shows
    // the empty caption the box is meant to have.
    box->setWindowTitle(QStringLiteral(" "));
    box->SetTexts(text, cancelCaption);
    box->Armed = true;
}

void TModalBlocker::Run() {
    QPointer<TmodalBlockerFrm> box = FBox;
    // Only the main window waits: the dispatch window is a window of its own and stays usable.
    box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // The dispatch window is usually maximised over the main window: the box must stay in
    // sight above it, or the operator cannot find its Cancel.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->exec();
    if (box && box == FBox)
        Close();
}
