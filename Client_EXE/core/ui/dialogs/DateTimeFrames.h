#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>

class IOperatorMessages;

namespace Ui {
class TimeFrame;
class DateFrame;
} // namespace Ui

// Repairs of a time text "hh:nn:ss" as it is typed: an hour above 23 becomes 23, minutes or
// seconds above 59 become 59. A part still being typed ("_" blanks) is left alone.
QString RepairTimeText(const QString& text);
// Repairs of a date text "yyyy.mm.dd" as it is typed: a month above 12 or 0 becomes 01; a day
// beyond the month's end loses its second digit (35 -> 30, April 31 -> 30; February 29 in a
// common year -> 28), other impossible days become 01.
QString RepairDateText(const QString& text);
// Dates are accepted for the years 1950 to 2050.
bool IsYearAccepted(const QString& dateText);
int DaysInMonth(int year, int month);

class TTimeFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTimeFrame(QWidget* parent = nullptr);
    ~TTimeFrame() override;

    void SetTime(const QTime& time);
    // Invalid when the text is no time.
    QTime GetTime() const;
    QString Text() const;
    void SetText(const QString& text);

private:
    void TextChanged();
    Ui::TimeFrame* ui;
};

class TDateFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDateFrame(QWidget* parent = nullptr);
    ~TDateFrame() override;

    void SetDate(const QDate& date);
    // Invalid when the text is no date or its year is refused.
    QDate GetDate() const;
    QString Text() const;
    void SetText(const QString& text);
    // The boxes a refused year is told in; without them it is only logged.
    void UseMessages(IOperatorMessages* boxes) { FBoxes = boxes; }

signals:
    // The operator is told in a message box as well.
    void YearRefused();

private:
    void TextChanged();
    void EditingFinished();
    void EditDateClicked();
    Ui::DateFrame* ui;
    bool Repairing = false;
    IOperatorMessages* FBoxes = nullptr;
};
