#include "MainFrm.h"

#include <QtTest>

class TestMainFrm : public QObject {
    Q_OBJECT
private slots:
    void showsEmptyDesk() {
        TMainFrm frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(frm.windowTitle(), QStringLiteral("OrvexMSClient"));
        QVERIFY(frm.statusBar() != nullptr);
    }
};

QTEST_MAIN(TestMainFrm)
#include "tst_MainFrm.moc"
