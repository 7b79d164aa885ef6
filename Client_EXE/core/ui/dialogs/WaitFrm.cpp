/*
 * Shows a small window that stays on top while its caller works on the same thread. Showing it
 * paints at once and starts a 50 ms timer that asks for further paints; hiding it stops the timer.
 * ShowProgress reveals the progress panel, and the slots after it write straight to the bar and
 * the label, which hold these values themselves.
 */
#include "WaitFrm.h"
#include "Language.h"
#include "ui_WaitFrm.h"

#include <QCoreApplication>

TWaitFrm::TWaitFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      ui(new Ui::WaitFrm) {
    ui->setupUi(this);
    ui->waitLab->setText(Tr(QStringLiteral("PleaseWait")));
    setWindowTitle(QString());
    setFixedSize(287, 40);
    RepaintTimer.setInterval(50);
    connect(&RepaintTimer, &QTimer::timeout, this, [this] { update(); });
}

TWaitFrm::~TWaitFrm() {
    RepaintTimer.stop();
    delete ui;
}

void TWaitFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RepaintTimer.start();
    // The caller goes on with blocking work right after showing: paint now.
    repaint();
}

void TWaitFrm::hideEvent(QHideEvent* event) {
    RepaintTimer.stop();
    QDialog::hideEvent(event);
}

void TWaitFrm::ShowProgress() {
    ui->progressPnl->setVisible(true);
    setFixedSize(width(), ProgressHeight);
}

void TWaitFrm::ResetProgress() {
    ui->progressPb->setValue(0);
}

void TWaitFrm::SetProgressMax(int maximum) {
    ui->progressPb->setMaximum(maximum);
}

void TWaitFrm::StepProgress() {
    // Stops at the maximum: at 10 of 10 a further step sets 10 again.
    ui->progressPb->setValue(qMin(ui->progressPb->value() + 1, ui->progressPb->maximum()));
}

void TWaitFrm::SetProgressText(const QString& text) {
    ui->progressLbl->setText(text);
}

int TWaitFrm::ProgressPosition() const {
    return ui->progressPb->value();
}

int TWaitFrm::ProgressMaximum() const {
    return ui->progressPb->maximum();
}

QString TWaitFrm::ProgressText() const {
    return ui->progressLbl->text();
}

bool TWaitFrm::ProgressShown() const {
    // isHidden, not isVisible: a panel turned on counts as shown even before the window itself is
    // on screen.
    return !ui->progressPnl->isHidden();
}
