// The test-time dialog of a late test: it shows the event and always answers false.
#include "ChangeTestTimeFrm.h"

#include <QApplication>
#include <QLabel>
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
    std::unique_ptr<TChangeTestTimeFrm> ahead;
    if (madeAhead) {
        ahead = std::make_unique<TChangeTestTimeFrm>();
        ChangeTestTimeFrm = ahead.get();
    }
    QString shown;
    bool labelled = false;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TChangeTestTimeFrm*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = dialog->EventText();
        labelled = dialog->findChild<QLabel*>("TestCameNotOnTimeLab") != nullptr;
        dialog->findChild<QPushButton*>("DoNotChangeTimeBtn")->click();
    });
    QCOMPARE(ShowChangeTestTime("42", "E 602 000  Test late"), false);
    QCOMPARE(shown, QString("E 602 000  Test late"));
    QVERIFY(labelled);
    // The program's own dialog stays for the next late test.
    QCOMPARE(ChangeTestTimeFrm, ahead.get());
    ahead.reset();
    QVERIFY(!ChangeTestTimeFrm);
}

QTEST_MAIN(TestChangeTestTime)
#include "tst_ChangeTestTime.moc"
