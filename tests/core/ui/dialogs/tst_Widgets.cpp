/*
 * Exercises the date and time frames, the calendar dialog, picture fitting, the wait window and
 * closing a window by part of its class name. Data tables feed the text and size functions
 * directly, and the frame tests then check that the same repairs reach text that is typed or set.
 * The calendar dialog blocks its caller, so those tests queue a timer that acts on the modal
 * window before they open it. Each test builds its own widgets, so no state passes between them.
 */
#include "CalendarFrm.h"
#include "DateTimeFrames.h"
#include "OperatorBoxes.h"
#include "WaitFrm.h"
#include "WindowHandler.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QtTest>

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void timeRepair_data();
    void timeRepair();
    void dateRepair_data();
    void dateRepair();
    void yearAccepted_data();
    void yearAccepted();
    void timeFrameTyping();
    void dateFrameRefusesYear();
    void dateFrameGetDate();
    void calendarDoubleClick();
    void calendarClosed();
    void fitPicture_data();
    void fitPicture();
    void fitPictureToLabel();
    void waitWindowProgress();
    void closeByClassPart();
};

void TestWidgets::timeRepair_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("repaired");
    // Each pair is limited by itself: 25 becomes 23, 61 and 99 become 59.
    QTest::newRow("all too big") << "25:61:99"
                                 << "23:59:59";
    QTest::newRow("fine") << "12:34:56"
                          << "12:34:56";
    QTest::newRow("limits") << "23:59:59"
                            << "23:59:59";
    // A pair that still holds a blank is left alone, or the repair would disturb the operator
    // between two digits.
    QTest::newRow("still typing") << "2_:__:__"
                                  << "2_:__:__";
    // A pair that is no number gets the upper limit, 23 for the hours, and not zero.
    QTest::newRow("letters") << "ab:00:00"
                             << "23:00:00";
}

void TestWidgets::timeRepair() {
    QFETCH(QString, typed);
    QFETCH(QString, repaired);
    QCOMPARE(RepairTimeText(typed), repaired);
}

void TestWidgets::dateRepair_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("repaired");
    // Only the year decides here: 2009 has no 29 February and gives 28, while 2008 keeps 29.
    QTest::newRow("feb 29 common year") << "2009.02.29"
                                        << "2009.02.28";
    QTest::newRow("feb 29 leap year") << "2008.02.29"
                                      << "2008.02.29";
    // A month out of range goes to 01 from either side; 13 is not cut to 12.
    QTest::newRow("month 13") << "2010.13.05"
                              << "2010.01.05";
    QTest::newRow("month 0") << "2010.00.05"
                             << "2010.01.05";
    // The repair is not a plain cut to the month's last day: May has 31 days, yet 35 becomes 30.
    QTest::newRow("day 35") << "2010.05.35"
                            << "2010.05.30";
    QTest::newRow("april 31") << "2010.04.31"
                              << "2010.04.30";
    QTest::newRow("day 0") << "2010.05.00"
                           << "2010.05.01";
    // Days further out start again at 01, as do 45 here and 30 in February below, while 31 April
    // becomes 30.
    QTest::newRow("day 45") << "2010.05.45"
                            << "2010.05.01";
    QTest::newRow("feb 30") << "2010.02.30"
                            << "2010.02.01";
    // A month with only its 1 typed is completed to 10, while the blank day stays blank. A
    // half-typed day, as in the next row, is not completed.
    QTest::newRow("month digit typed") << "2010.1_.__"
                                       << "2010.10.__";
    QTest::newRow("day being typed") << "2010.05.3_"
                                     << "2010.05.3_";
    // Text shorter than a full date is returned unchanged.
    QTest::newRow("short") << "2010.0"
                           << "2010.0";
    QTest::newRow("valid") << "2024.12.31"
                           << "2024.12.31";
}

void TestWidgets::dateRepair() {
    QFETCH(QString, typed);
    QFETCH(QString, repaired);
    QCOMPARE(RepairDateText(typed), repaired);
}

// Both ends of the range count as accepted, 1950 and 2050. A year with blanks is refused even
// though its typed digits could begin a valid one.
void TestWidgets::yearAccepted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1900") << "1900.01.01" << false;
    QTest::newRow("1950") << "1950.01.01" << true;
    QTest::newRow("2050") << "2050.12.31" << true;
    QTest::newRow("2051") << "2051.01.01" << false;
    QTest::newRow("blank") << "20__.01.01" << false;
}

void TestWidgets::yearAccepted() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(IsYearAccepted(text), accepted);
}

void TestWidgets::timeFrameTyping() {
    TTimeFrame frame;
    QCOMPARE(frame.Text(), QStringLiteral("00:00:00"));
    auto* edit = frame.findChild<QLineEdit*>(QStringLiteral("TimeEdt"));
    // Typing starts at the first position, so the six digits replace the zeros one by one and pass
    // over the colons.
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("123456"));
    QCOMPARE(frame.Text(), QStringLiteral("12:34:56"));
    // Text set from code is repaired just like typed text, so the frame does not keep 25:61:99.
    frame.SetText(QStringLiteral("25:61:99"));
    QCOMPARE(frame.Text(), QStringLiteral("23:59:59"));
    frame.SetTime(QTime(7, 8, 9));
    QCOMPARE(frame.Text(), QStringLiteral("07:08:09"));
    QCOMPARE(frame.GetTime(), QTime(7, 8, 9));
}

void TestWidgets::dateFrameRefusesYear() {
    TDateFrame frame;
    TAnsweredBoxes boxes;
    // The frame reports through these boxes, which record each message in Shown instead of waiting
    // for an operator.
    frame.UseMessages(&boxes);
    QSignalSpy refused(&frame, &TDateFrame::YearRefused);
    auto* edit = frame.findChild<QLineEdit*>(QStringLiteral("DateEdit"));
    frame.SetText(QStringLiteral("1900.05.06"));
    // The frame never has the focus here, so the signal that normally follows Enter or leaving the
    // field is emitted by hand.
    emit edit->editingFinished();
    QCOMPARE(refused.count(), 1);
    QCOMPARE(boxes.Shown.size(), 1);
    QCOMPARE(boxes.Shown.first().Icon, int(miWarning));
    // The typed text stays for the operator to correct; no other year is put in its place.
    QCOMPARE(frame.Text(), QStringLiteral("1900.05.06"));
    // 1900.05.06 is a real calendar date, but GetDate() gives an invalid one for a refused year,
    // so callers must check isValid().
    QVERIFY(!frame.GetDate().isValid());
    frame.SetText(QStringLiteral("2007.05.06"));
    emit edit->editingFinished();
    // The count is still 1: an accepted year adds no second refusal.
    QCOMPARE(refused.count(), 1);
}

void TestWidgets::dateFrameGetDate() {
    TDateFrame frame;
    // A new frame holds zeros, which is not a date; code that needs a value has to set one.
    QCOMPARE(frame.Text(), QStringLiteral("0000.00.00"));
    frame.SetDate(QDate(2026, 3, 1));
    QCOMPARE(frame.Text(), QStringLiteral("2026.03.01"));
    QCOMPARE(frame.GetDate(), QDate(2026, 3, 1));
    auto* edit = frame.findChild<QLineEdit*>(QStringLiteral("DateEdit"));
    edit->setCursorPosition(0);
    // No editingFinished is emitted here, so the change from 29 to 28 February 2009 comes from the
    // typing itself.
    QTest::keyClicks(edit, QStringLiteral("20090229"));
    QCOMPARE(frame.Text(), QStringLiteral("2009.02.28"));
}

void TestWidgets::calendarDoubleClick() {
    // Queued before the dialog opens, because ShowCalendarDialog returns only after this lambda
    // has ended the dialog from within its event loop.
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto* calendar = QApplication::activeModalWidget()->findChild<QCalendarWidget*>(
            QStringLiteral("MonthCalendar"));
        // The calendar opens on the date passed as the second argument, not on the output
        // variable, which is still invalid.
        QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 1));
        calendar->setSelectedDate(QDate(2026, 3, 5));
        // QCalendarWidget emits activated on a double click or Enter; emitting it directly avoids
        // having to find the day's cell on the screen.
        emit calendar->activated(QDate(2026, 3, 5));
    });
    QDate picked;
    QVERIFY(ShowCalendarDialog(picked, QDate(2026, 3, 1)));
    QCOMPARE(picked, QDate(2026, 3, 5));
}

void TestWidgets::calendarClosed() {
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QApplication::activeModalWidget()->close();
    });
    QDate picked(2000, 1, 1);
    // An invalid start date is accepted. Closing without a choice returns false and leaves the
    // caller's date as it was.
    QVERIFY(!ShowCalendarDialog(picked, QDate()));
    QCOMPARE(picked, QDate(2000, 1, 1));
}

void TestWidgets::fitPicture_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("fitted");
    // The smaller ratio wins, which keeps the proportions: min(300 / 100, 300 / 50) = 3 gives 300
    // x 150. Small pictures are enlarged as well.
    QTest::newRow("enlarged") << QSize(100, 50) << QSize(300, 300) << QSize(300, 150);
    QTest::newRow("shrunk") << QSize(1000, 500) << QSize(200, 200) << QSize(200, 100);
    QTest::newRow("tall") << QSize(50, 100) << QSize(300, 300) << QSize(150, 300);
    // A side of zero allows no ratio, so the size comes back unchanged.
    QTest::newRow("zero") << QSize(0, 10) << QSize(300, 300) << QSize(0, 10);
    // The height is the tighter limit: 10 / 5 = 2 against 100 / 3, so 3 x 5 becomes 6 x 10.
    QTest::newRow("half to even") << QSize(3, 5) << QSize(100, 10) << QSize(6, 10);
}

void TestWidgets::fitPicture() {
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, fitted);
    QCOMPARE(FitPictureSize(picture, box.width(), box.height()), fitted);
}

void TestWidgets::fitPictureToLabel() {
    QLabel label;
    // The label starts at 10 x 10, unlike its picture, so the result shows that the scale is taken
    // from the pixmap and not from the label.
    label.resize(10, 10);
    QPixmap picture(100, 50);
    picture.fill(Qt::red);
    label.setPixmap(picture);
    FitPictureToBox(&label, 300, 300);
    QCOMPARE(label.size(), QSize(300, 150));
}

void TestWidgets::waitWindowProgress() {
    TWaitFrm wait;
    QCOMPARE(wait.windowTitle(), QString());
    wait.show();
    QVERIFY(!wait.ProgressShown());
    // The methods are found by name at run time, so renaming one still compiles but the call
    // fails. Queued calls to one object run in the order posted: the maximum of 3 is set before
    // the first step.
    QMetaObject::invokeMethod(&wait, "ShowProgress", Qt::QueuedConnection);
    QMetaObject::invokeMethod(&wait, "SetProgressMax", Qt::QueuedConnection, Q_ARG(int, 3));
    QMetaObject::invokeMethod(&wait, "StepProgress", Qt::QueuedConnection);
    QMetaObject::invokeMethod(&wait, "StepProgress", Qt::QueuedConnection);
    QMetaObject::invokeMethod(&wait, "SetProgressText", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("objects")));
    // Nothing queued has run yet; QTRY_COMPARE turns the event loop until both steps have been
    // counted.
    QTRY_COMPARE(wait.ProgressPosition(), 2);
    QVERIFY(wait.ProgressShown());
    QCOMPARE(wait.height(), TWaitFrm::ProgressHeight);
    QCOMPARE(wait.ProgressMaximum(), 3);
    QCOMPARE(wait.ProgressText(), QStringLiteral("objects"));
    wait.ResetProgress();
    QCOMPARE(wait.ProgressPosition(), 0);
}

namespace {
// Q_OBJECT is essential: without it the meta-object would report the class name as QWidget, and
// there would be no "PreviewWin" to find.
class PreviewWindow : public QWidget {
    Q_OBJECT
};
} // namespace

void TestWidgets::closeByClassPart() {
    PreviewWindow preview;
    preview.show();
    QWidget other;
    other.show();
    QVERIFY(!TWindowHandler::CloseWindowByClassPart(QStringLiteral("NoSuchClass")));
    // Part of the name is enough, and the result tells whether a window matched. Closing only
    // hides this widget, which lives on the stack, so it can still be asked whether it is visible.
    QVERIFY(TWindowHandler::CloseWindowByClassPart(QStringLiteral("PreviewWin")));
    QVERIFY(!preview.isVisible());
    QVERIFY(other.isVisible());
}

// The moc include serves both Q_OBJECT classes defined here, PreviewWindow as well as the test
// class.
QTEST_MAIN(TestWidgets)
#include "tst_Widgets.moc"
