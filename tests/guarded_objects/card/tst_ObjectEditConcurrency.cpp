// While one operator edits an object card, even a new object, for as long as he likes, another
// operator on the same station takes and finishes events without waiting: in two sessions of
// one process and in two processes. A write lock held across the edit (as a database
// transaction open from the first change to Apply would hold it) is shown to stop the other.
#include "EventStatus.h"
#include "ObjectsFixture.h"
#include "OtherDesk.h"
#include "ui_ObjectFra.h"

#include <QProcess>

namespace {} // namespace

class TestObjectEditConcurrency : public QObject {
    Q_OBJECT
private slots:
    void otherOperatorWorksWhileTheCardIsEdited();
    void aLockHeldAcrossTheEditWouldStopHim();
    void twoProcesses();
};

void TestObjectEditConcurrency::otherOperatorWorksWhileTheCardIsEdited() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    // A new object, whose save takes the table lock, and a change of another one.
    QVERIFY(card->ShowObjectFrm(QString(), false, QStringLiteral("07"), QStringLiteral("7"),
                                QStringLiteral("77")));
    card->Session().SetValue(QStringLiteral("name"), QStringLiteral("Naujas objektas"));
    OtherDesk other(desk.dir);
    for (int i = 0; i < 10; ++i)
        QVERIFY2(other.TakeAndFinish(), qPrintable(other.Changer.LastError));
    // Another object's card is edited by the other operator meanwhile, and saved.
    TObjectEditSession otherCard(&other.Db);
    otherCard.Load(5);
    otherCard.Begin();
    otherCard.SetValue(QStringLiteral("name"), QStringLiteral("Kavinė (kitas)"));
    otherCard.Write(QStringLiteral("3"));
    QVERIFY(card->ApplyBtnClick());
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE name = 'Naujas "
                                        "objektas'"))
                 .toInt(),
             1);
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM nedu_archive.dbo.events")).toInt(),
             10);
    QCOMPARE(desk.scalar(QStringLiteral("SELECT name FROM objects WHERE Id = 5")).toString(),
             QStringLiteral("Kavinė (kitas)"));
}

void TestObjectEditConcurrency::aLockHeldAcrossTheEditWouldStopHim() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // A new object's table lock taken at the first change and held until Apply.
    desk.db().exec(QStringLiteral("BEGIN TRANSACTION"));
    desk.db().queryFirst(QStringLiteral("SELECT TOP 1 id FROM objects WITH (TABLOCKX, HOLDLOCK)"));
    OtherDesk other(desk.dir);
    QVERIFY(!other.TakeAndFinish());
    desk.db().exec(QStringLiteral("ROLLBACK TRANSACTION"));
    QVERIFY2(other.TakeAndFinish(), qPrintable(other.Changer.LastError));
}

void TestObjectEditConcurrency::twoProcesses() {
    const QString dir = ObjectsStation::Master().Copy();
    QProcess editor;
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(QStringLiteral(ORVEX_CARD_EDITOR), {dir});
    QVERIFY(editor.waitForStarted(5000));
    QVERIFY(editor.waitForReadyRead(10000));
    QCOMPARE(QString::fromUtf8(editor.readLine()).trimmed(), QStringLiteral("editing"));
    OtherDesk other(dir);
    for (int i = 0; i < 20; ++i)
        QVERIFY2(other.TakeAndFinish(), qPrintable(other.Changer.LastError));
    editor.write("apply\n");
    QVERIFY(editor.waitForReadyRead(10000));
    const QString answer = QString::fromUtf8(editor.readLine()).trimmed();
    QVERIFY2(answer.startsWith(QStringLiteral("applied ")), qPrintable(answer));
    editor.write("quit\n");
    QVERIFY(editor.waitForFinished(5000));
    QCOMPARE(
        ObjectsStation::Scalar(other.Db, QStringLiteral("SELECT name FROM objects WHERE Id = 1"))
            .toString(),
        QStringLiteral("Iš kito proceso"));
    QCOMPARE(ObjectsStation::Scalar(other.Db,
                                    QStringLiteral("SELECT obdindx FROM objects WHERE "
                                                   "Id = :id"),
                                    {{QStringLiteral("id"), answer.mid(8).toLongLong()}})
                 .toString(),
             QStringLiteral("08-8-88-0"));
    QCOMPARE(ObjectsStation::Scalar(other.Db,
                                    QStringLiteral("SELECT COUNT(*) FROM nedu_archive.dbo.events"))
                 .toInt(),
             20);
}

QTEST_MAIN(TestObjectEditConcurrency)
#include "tst_ObjectEditConcurrency.moc"
