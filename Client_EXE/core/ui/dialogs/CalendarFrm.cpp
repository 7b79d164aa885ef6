/*
 * Shows a month calendar as a modal dialog and hands back the chosen day. ShowCalendarDialog
 * creates the form, sets the start date, runs it and reads the date before the form is destroyed.
 */
#include "CalendarFrm.h"
#include "Language.h"
#include "ui_CalendarFrm.h"

#include <QCalendarWidget>

#include <memory>

TCalendarFrm::TCalendarFrm(QWidget* parent) : QDialog(parent), ui(new Ui::CalendarFrm) {
    ui->setupUi(this);
    // Enter on the selected day raises this signal too.
    connect(ui->MonthCalendar, &QCalendarWidget::activated, this, [this] { accept(); });
}

TCalendarFrm::~TCalendarFrm() {
    delete ui;
}

void TCalendarFrm::SetDate(const QDate& date) {
    ui->MonthCalendar->setSelectedDate(date);
}

QDate TCalendarFrm::Date() const {
    return ui->MonthCalendar->selectedDate();
}

bool ShowCalendarDialog(QDate& date, const QDate& start) {
    auto dialog = std::make_unique<TCalendarFrm>();
    TranslateForm(dialog.get());
    dialog->SetDate(start.isValid() ? start : QDate::currentDate());
    // When the dialog is cancelled, the caller's date stays untouched.
    const bool ok = dialog->exec() == QDialog::Accepted;
    if (ok)
        date = dialog->Date();
    return ok;
}
