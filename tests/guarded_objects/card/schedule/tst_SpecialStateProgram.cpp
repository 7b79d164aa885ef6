// The event card's S button in the assembled program: shown for an event of an object, it says
// what it does, runs the special-state dialog for the event's object, writes the two changes of
// the guard state, tells the server and then stays off for that object.
#include "ProgramFixture.h"

#include "EventCardFra.h"
#include "EventRoad.h"
#include "setSpecialStateFrm.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>

namespace {
const int Operator = 1; // the demo station's operator account
} // namespace

class TestSpecialStateProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Texts.load()); }
    void init() { QApplication::processEvents(); }
    void sButtonOfTheEventCard();

private:
    ProgramTexts Texts;
};

void TestSpecialStateProgram::sButtonOfTheEventCard() {
    ProgramFixture f;
    QVERIFY(f.start());
    f.window()->resize(1600, 1000);
    QVERIFY(f.logIn(Operator));
    const QString id = f.alarm();
    QVERIFY(!id.isEmpty());
    const qint64 objectId =
        f.scalar(QStringLiteral("SELECT objectdbid FROM events WHERE id = :id"), {{"id", id}})
            .toLongLong();
    QVERIFY(objectId > 0);
    f.db().exec(QStringLiteral("UPDATE objects SET reacttoeachevent = 0 WHERE Id = :id"),
                {{"id", objectId}});
    QCOMPARE(f.openNew(id), TOpenResult::Opened);
    TEventCardFra* card = f.window()->Road()->Card();
    auto* button = card->findChild<QPushButton*>(QStringLiteral("tempSpecialStateBtn"));
    QVERIFY(button);
    QVERIFY(button->isVisibleTo(card));
    QVERIFY(button->isEnabled());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(button, &enter);
    QCOMPARE(button->toolTip(),
             QStringLiteral("Put the object into the special state for a while"));

    const qsizetype before = f.server->received().size();
    f.messages.clear();
    f.answer = mrYes;
    QString detail;
    f.specialState.Play = [&](TsetSpecialStateFrm& dialog) {
        detail = dialog.DetailLabel()->text();
        QTest::mouseClick(dialog.Button(72), Qt::LeftButton);
    };
    button->click();
    QCOMPARE(f.specialState.Runs, 1);
    QVERIFY(!detail.isEmpty());
    QCOMPARE(f.messages, QStringList{QStringLiteral("Set the special state for 3 days?")});
    const sql::ResultSet rs = f.db().queryFirst(
        QStringLiteral("SELECT time, CAST(data AS INT) FROM sheduler WHERE refId = :id AND "
                       "type = 3 ORDER BY time"),
        {{"id", objectId}});
    QCOMPARE(rs.rowCount(), 2);
    QCOMPARE(rs.value(0, 1).toInt(), 1);
    QCOMPARE(rs.value(1, 1).toInt(), 0);
    QCOMPARE(rs.value(1, 0).toDateTime(), rs.value(0, 0).toDateTime().addDays(3));
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QString& line : f.server->received().mid(before))
                if (line.startsWith(QLatin1String("ReloadObjectStatusSchedule_")) &&
                    line.endsWith(QString::number(objectId)))
                    return true;
            return false;
        },
        3000));
    // Set once: the button has nothing more to do for this event's object.
    QVERIFY(!button->isEnabled());
    QVERIFY2(Texts.missing().isEmpty(), qPrintable(Texts.missing()));
}

QTEST_MAIN(TestSpecialStateProgram)
#include "tst_SpecialStateProgram.moc"
