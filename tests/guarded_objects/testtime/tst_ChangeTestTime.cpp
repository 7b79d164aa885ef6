// The test-time dialog of a late test: it shows the event and always answers false.
#include "ChangeTestTimeFrm.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestChangeTestTime : public QObject {
    Q_OBJECT
private slots:
    void showsTheEvent_data();
    void showsTheEvent();
};

void TestChangeTestTime::showsTheEvent_data() {
    QTest::addColumn<bool>("madeAhead");
    QTest::newRow("made when needed") << false;
    QTest::newRow("made by the program ahead of use") << true;
}

void TestChangeTestTime::showsTheEvent() {
    QFETCH(bool, madeAhead);
    auto window = std::make_unique<QWidget>();
    TChangeTestTimeRunner runner;
    if (madeAhead)
        runner.MakeDialog(window.get());
    // This stays null when no dialog was made ahead. Otherwise it follows the dialog without
    // owning it and turns null once the dialog is deleted.
    const QPointer<TChangeTestTimeFrm> ahead = runner.Dialog();
    QString shown;
    bool labelled = false;
    bool theOneMadeAhead = false;
    // ShowChangeTestTime blocks while its dialog is open, so this is queued first and runs inside
    // the dialog's own event loop. It has to press the button, or the call would not return.
    // Capturing the locals by reference works because the test function is still waiting on the
    // stack.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TChangeTestTimeFrm*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = dialog->EventText();
        labelled = dialog->findChild<QLabel*>("TestCameNotOnTimeLab") != nullptr;
        theOneMadeAhead = ahead && dialog == ahead.data();
        dialog->findChild<QPushButton*>("DoNotChangeTimeBtn")->click();
    });
    QCOMPARE(ShowChangeTestTime("42", "E 602 000  Test late", runner.Dialog()), false);
    QCOMPARE(shown, QString("E 602 000  Test late"));
    QVERIFY(labelled);
    QCOMPARE(theOneMadeAhead, madeAhead);
    // The program's own dialog stays for the next late test, until its window frees it.
    QCOMPARE(runner.Dialog(), ahead.data());
    QCOMPARE(bool(ahead), madeAhead);
    // The window is the parent of the dialog made ahead and deletes it, after which the runner
    // must answer null and not a stale pointer.
    window.reset();
    QVERIFY(!runner.Dialog());
}

QTEST_MAIN(TestChangeTestTime)
#include "tst_ChangeTestTime.moc"
