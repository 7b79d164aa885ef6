/*
 * Edits times and dates in masked text fields and corrects impossible values while they are typed.
 * Each change of the text runs through RepairTimeText or RepairDateText, which work on fixed
 * character positions, and a differing result is written back with the caret kept in place. Parts
 * that still hold blanks are left for the operator to finish. The year's range is judged only when
 * editing ends and when the date is read.
 */
#include "DateTimeFrames.h"
#include "CalendarFrm.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ui_DateFrame.h"
#include "ui_TimeFrame.h"

namespace {
constexpr QChar Blank = QLatin1Char('_');

// An empty text is not a number, so it gives false.
bool AllDigits(const QString& s) {
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return !s.isEmpty();
}

// A part with a blank is still being typed; a part with anything else that is no number is
// repaired at once.
bool StillTyping(const QString& part) {
    return part.contains(Blank) || part.contains(QLatin1Char(' '));
}

// Repairs the two characters at the given position; too large and unreadable values both become
// max. Since 23 and 59 have two digits, the later parts keep their positions: "27:75:10" becomes
// "23:59:10".
void ClampPart(QString& text, int at, int max) {
    const QString part = text.mid(at, 2);
    if (part.size() < 2 || StillTyping(part))
        return;
    if (!AllDigits(part) || part.toInt() > max)
        text.replace(at, 2, QString::number(max));
}
} // namespace

// QDate knows no year 0, so 2000 stands in. Being a leap year, it lets February 29 pass while the
// year is not known. The month must be 1 to 12.
int DaysInMonth(int year, int month) {
    return QDate(year > 0 ? year : 2000, month, 1).daysInMonth();
}

QString RepairTimeText(const QString& text) {
    QString r = text;
    ClampPart(r, 0, 23);
    ClampPart(r, 3, 59);
    ClampPart(r, 6, 59);
    return r;
}

QString RepairDateText(const QString& text) {
    QString r = text;
    if (r.size() < 7)
        return r;
    const QString yearText = r.left(4);
    // A year with blanks counts as 2000 for the same reason.
    const int year = AllDigits(yearText) ? yearText.toInt() : 2000;
    // Month, characters 6 and 7.
    if (!r.at(6).isDigit() && r.at(5).isDigit())
        r[6] = QLatin1Char('0');
    // A lone first digit has been completed with 0 by now: "1_" reads "10" and stays, while "0_"
    // and "2_" read "00" and "20" and end as "01". The second digit typed then overwrites the last
    // character.
    const QString monthText = r.mid(5, 2);
    if (!StillTyping(monthText) &&
        (!AllDigits(monthText) || monthText.toInt() < 1 || monthText.toInt() > 12))
        r.replace(5, 2, QStringLiteral("01"));
    if (r.size() < 10)
        return r;
    const int month = r.mid(5, 2).toInt();
    const QString dayText = r.mid(8, 2);
    // The month may still hold a blank, which toInt() turns into 0; DaysInMonth must not be asked
    // then.
    if (StillTyping(dayText) || month < 1 || month > 12)
        return r;
    if (!AllDigits(dayText)) {
        r.replace(8, 2, QStringLiteral("01"));
        return r;
    }
    const int day = dayText.toInt();
    // Only the second digit is replaced where the first can stand, so the caret's next digit still
    // fits. 2023.02.29 becomes 28, but February 30 matches neither case and becomes 01.
    if (day > DaysInMonth(year, month) || day <= 0) {
        if (month != 2 && day >= 1 && day <= 39)
            r[9] = QLatin1Char('0');
        else if (month == 2 && day >= 1 && day <= 29)
            r[9] = QLatin1Char('8');
        else
            r.replace(8, 2, QStringLiteral("01"));
    }
    return r;
}

bool IsYearAccepted(const QString& dateText) {
    const QString yearText = dateText.left(4);
    // A half-typed year such as "195_" is refused here, before the range is looked at.
    if (!AllDigits(yearText) || yearText.size() != 4)
        return false;
    const int year = yearText.toInt();
    return year >= 1950 && year <= 2050;
}

TTimeFrame::TTimeFrame(QWidget* parent) : QWidget(parent), ui(new Ui::TimeFrame) {
    ui->setupUi(this);
    // The mask's blank character has to be the one StillTyping looks for. Mask and first text are
    // set before the connect, so they trigger no repair.
    ui->TimeEdt->setInputMask(QStringLiteral("99:99:99;_"));
    ui->TimeEdt->setText(QStringLiteral("00:00:00"));
    connect(ui->TimeEdt, &QLineEdit::textChanged, this, &TTimeFrame::TextChanged);
}

TTimeFrame::~TTimeFrame() {
    delete ui;
}

void TTimeFrame::TextChanged() {
    const QString shown = ui->TimeEdt->displayText();
    const QString repaired = RepairTimeText(shown);
    if (repaired != shown) {
        // setText() moves the caret to the end, so it is saved and put back, or typing would go on
        // in the wrong place. The call raises textChanged again, but a repaired text needs no
        // further repair and the recursion stops there.
        const int caret = ui->TimeEdt->cursorPosition();
        ui->TimeEdt->setText(repaired);
        ui->TimeEdt->setCursorPosition(caret);
    }
}

void TTimeFrame::SetTime(const QTime& time) {
    // An invalid time formats to an empty text, which leaves the field showing blanks.
    ui->TimeEdt->setText(time.toString(QStringLiteral("HH:mm:ss")));
}

QTime TTimeFrame::GetTime() const {
    return QTime::fromString(ui->TimeEdt->displayText(), QStringLiteral("HH:mm:ss"));
}

QString TTimeFrame::Text() const {
    return ui->TimeEdt->displayText();
}

void TTimeFrame::SetText(const QString& text) {
    ui->TimeEdt->setText(text);
}

TDateFrame::TDateFrame(QWidget* parent) : QWidget(parent), ui(new Ui::DateFrame) {
    ui->setupUi(this);
    ui->DateEdit->setInputMask(QStringLiteral("9999.99.99;_"));
    ui->DateEdit->setText(QStringLiteral("0000.00.00"));
    connect(ui->DateEdit, &QLineEdit::textChanged, this, &TDateFrame::TextChanged);
    connect(ui->DateEdit, &QLineEdit::editingFinished, this, &TDateFrame::EditingFinished);
    connect(ui->EditDateBtn, &QToolButton::clicked, this, &TDateFrame::EditDateClicked);
}

TDateFrame::~TDateFrame() {
    delete ui;
}

void TDateFrame::TextChanged() {
    if (Repairing)
        return;
    const QString shown = ui->DateEdit->displayText();
    const QString repaired = RepairDateText(shown);
    if (repaired != shown) {
        // Makes the textChanged raised by setText() return at once instead of repairing a second
        // time.
        Repairing = true;
        const int caret = ui->DateEdit->cursorPosition();
        ui->DateEdit->setText(repaired);
        ui->DateEdit->setCursorPosition(caret);
        Repairing = false;
    }
}

void TDateFrame::EditingFinished() {
    // The operator is told and the text is kept for correcting: silently putting another
    // year in place of the typed one would store a date nobody chose.
    if (IsYearAccepted(ui->DateEdit->displayText()))
        return;
    // Emitted before the modal box, so directly connected receivers have run by the time the
    // operator sees it.
    emit YearRefused();
    ShowMessageBoxIcon(FBoxes, Tr(QStringLiteral("DateYearOutOfRange")), miWarning, mbOk);
}

void TDateFrame::SetDate(const QDate& date) {
    ui->DateEdit->setText(date.toString(QStringLiteral("yyyy.MM.dd")));
}

QDate TDateFrame::GetDate() const {
    const QString text = ui->DateEdit->displayText();
    // fromString() alone would take any valid year, so the range is checked separately.
    if (!IsYearAccepted(text))
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy.MM.dd"));
}

QString TDateFrame::Text() const {
    return ui->DateEdit->displayText();
}

void TDateFrame::SetText(const QString& text) {
    ui->DateEdit->setText(text);
}

void TDateFrame::EditDateClicked() {
    // Parsed without the year range, unlike GetDate(), so the calendar can open on a refused year.
    // The initial "0000.00.00" is no date and opens it on today.
    QDate start = QDate::fromString(ui->DateEdit->displayText(), QStringLiteral("yyyy.MM.dd"));
    if (!start.isValid())
        start = QDate::currentDate();
    QDate picked;
    if (ShowCalendarDialog(picked, start))
        SetDate(picked);
}
