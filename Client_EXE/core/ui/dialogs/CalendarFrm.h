#pragma once

#include <QDate>
#include <QDialog>

namespace Ui {
class CalendarFrm;
}

// Picks a date: a double click on a day ends the dialog with that date.
class TCalendarFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCalendarFrm(QWidget* parent = nullptr);
    ~TCalendarFrm() override;

    void SetDate(const QDate& date);
    QDate Date() const;

private:
    Ui::CalendarFrm* ui;
};

// True and the picked date when the operator double-clicked a day; an invalid start means today.
bool ShowCalendarDialog(QDate& date, const QDate& start);
