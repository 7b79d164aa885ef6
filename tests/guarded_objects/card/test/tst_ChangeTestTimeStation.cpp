// The late test's dialog on the embedded station: the change button moves the object's first
// test of the day to the time the test came, at once, and tells the server; keeping the time
// changes nothing; a failed write is told to the operator; the answer is false either way.
#include "ChangeTestTimeFrm.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"

#include <QApplication>
#include <QPushButton>

namespace {

// A late test of object 4 that came at 06:42:15.
qint64 AddLateTest(sql::Connection& db) {
    db.exec(QStringLiteral("INSERT INTO events (id, objectdbid, receivedtime, eventsource, "
                           "clasificator, eventcode, eventname) VALUES (9001, 4, "
                           "'2026-12-17 06:42:15', 6, 'E', '602', 'Test')"));
    return 9001;
}

} // namespace

class TestChangeTestTimeStation : public QObject {
    Q_OBJECT
private slots:
    void buttons_data();
    void buttons();
};

void TestChangeTestTimeStation::buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("failing"); // the object's row refuses the write
    QTest::addColumn<QString>("firstTest");
    QTest::addColumn<bool>("notice");
    QTest::newRow("change") << "ChangeTimeBtn" << false << "06:42:15" << true;
    QTest::newRow("do not change") << "DoNotChangeTimeBtn" << false << "08:00:00" << false;
    QTest::newRow("change refused by the database") << "ChangeTimeBtn" << true << "08:00:00"
                                                    << false;
}

void TestChangeTestTimeStation::buttons() {
    QFETCH(QString, button);
    QFETCH(bool, failing);
    QFETCH(QString, firstTest);
    QFETCH(bool, notice);
    const TestTexts texts({{QStringLiteral("ChangeTestTimeFailed"), QStringLiteral("failed: %s")}});
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.db().exec(QStringLiteral("UPDATE objects SET firsttest = '08:00:00' WHERE Id = 4"));
    if (failing)
        desk.db().nativeQuery(QStringLiteral(
            "CREATE TRIGGER objects_locked BEFORE UPDATE OF firsttest ON objects BEGIN "
            "SELECT RAISE(ABORT, 'objects locked'); END"));
    const qint64 event = AddLateTest(desk.db());
    const int from = desk.server->received().size();
    bool offered = false;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TChangeTestTimeFrm*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->ObjectId(), qint64(4));
        QCOMPARE(dialog->ReceivedTime(), QStringLiteral("06:42:15"));
        auto* change = dialog->findChild<QPushButton*>("ChangeTimeBtn");
        offered = change->isVisible() && change->isEnabled();
        dialog->findChild<QPushButton*>(button)->click();
    });
    QCOMPARE(ShowChangeTestTime(QString::number(event), QStringLiteral("E 602  Test"), nullptr,
                                {&desk.db(), desk.objectServer.get(), &desk.session}),
             false);
    QVERIFY(offered);
    // At once, not through the card.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT firsttest FROM objects WHERE Id = 4")).toString(),
             firstTest);
    // A failed write is told with what the database said; the dialog still closes.
    if (failing) {
        QCOMPARE(desk.messages.size(), 1);
        QVERIFY2(desk.messages.first().startsWith(QLatin1String("failed: ")) &&
                     desk.messages.first().contains(QLatin1String("objects locked")),
                 qPrintable(desk.messages.first()));
    } else {
        QVERIFY(desk.messages.isEmpty());
    }
    if (notice) {
        QVERIFY(desk.waitSent(QStringLiteral("ReloadObjectInformation_")));
        const QStringList sent = desk.sent(from);
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().endsWith(QLatin1String("_4")) || sent.first().endsWith(u'4'),
                 qPrintable(sent.first()));
        QVERIFY(desk.allConfirmed());
    } else {
        QTest::qWait(200);
        QVERIFY(desk.sent(from).isEmpty());
    }
}

QTEST_MAIN(TestChangeTestTimeStation)
#include "tst_ChangeTestTimeStation.moc"
