#include "ChangeTestTimeFrm.h"

#include "Language.h"

#include "ui_ChangeTestTimeFrm.h"

#include <QPointer>

TChangeTestTimeFrm::TChangeTestTimeFrm(QWidget* parent)
    : QDialog(parent), ui(new Ui::TChangeTestTimeFrm) {
    ui->setupUi(this);
    connect(ui->DoNotChangeTimeBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TChangeTestTimeFrm::~TChangeTestTimeFrm() {
    delete ui;
}

void TChangeTestTimeFrm::ShowEvent(const QString& eventText) {
    ui->ShowEventFram1->setText(eventText);
}

QString TChangeTestTimeFrm::EventText() const {
    return ui->ShowEventFram1->text();
}

bool ShowChangeTestTime(const QString& eventId, const QString& eventText,
                        TChangeTestTimeFrm* madeAhead) {
    Q_UNUSED(eventId)
    // The program makes the dialog ahead of use; made here when it has not.
    QPointer<TChangeTestTimeFrm> dialog = madeAhead;
    const bool own = !dialog;
    if (own)
        dialog = new TChangeTestTimeFrm;
    TranslateForm(dialog);
    dialog->ShowEvent(eventText);
    dialog->exec();
    if (dialog) {
        if (own)
            delete dialog;
    }
    return false;
}
