// The event's object from the desk in the assembled program: "Go to object" of the new grid
// shows an object the list does not hold as the list's custom object, and one it holds through
// the list; the card's Object button shows the open event's object, and its O button archives
// the object's other new events and tells the server, in the program's own English.
#include "ProgramFixture.h"

#include "EventCardFra.h"
#include "EventGrid.h"
#include "EventListModel.h"
#include "EventRoad.h"
#include "Helpers.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectsFra.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace {
const int Operator = 1; // the demo station's operator account
const QString GridNote =
    QStringLiteral("Custom object will be opened by clicking context menu at the event grids.");
const QString ButtonNote =
    QStringLiteral("Custom object will be opened by clicking Object button at the event card.");
} // namespace

class TestObjectActions : public QObject {
    Q_OBJECT

    static int ObjectOf(ProgramFixture& f, const QString& id) {
        return f
            .scalar(QStringLiteral("SELECT objectdbid FROM events WHERE id = :id"), {{"id", id}})
            .toInt();
    }
    static QWidget* ObjectsPage(ProgramFixture& f) {
        return f.window()->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS"));
    }
    // The operator opens the new grid's menu on the event's row and goes to its object.
    static void GoToObject(ProgramFixture& f, const QString& id) {
        TMainFrm* w = f.window();
        f.events()->NewEvents->SetCurrentRow(f.events()->NewEvents->RowOfId(id));
        emit w->NewEventsDbg->customContextMenuRequested(QPoint(5, 5));
        w->eventMenuPop->hide();
        QVERIFY(w->gotoObjectPmi->isEnabled());
        w->gotoObjectPmi->trigger();
    }

private slots:
    void initTestCase() { QVERIFY(Texts.load()); }
    void init() { QApplication::processEvents(); }
    void goToObjectFromTheNewGrid();
    void objectAndMoveButtonsOfTheCard();

private:
    ProgramTexts Texts;
};

void TestObjectActions::goToObjectFromTheNewGrid() {
    ProgramFixture f;
    QVERIFY(f.start());
    f.window()->resize(1600, 1000);
    QVERIFY(f.logIn(Operator));
    const QString id = f.alarm();
    QVERIFY(!id.isEmpty());
    const int objectId = ObjectOf(f, id);
    const sql::ResultSet row = f.db().queryFirst(
        QStringLiteral("SELECT ISNULL(MainSubId, Id), relationid, receivernr, linenr, objectid "
                       "FROM objects WHERE Id = :o"),
        {{"o", objectId}});
    QCOMPARE(row.rowCount(), 1);
    const int mainSubId = row.value(0, 0).toInt();
    const QString number =
        ObjectNumberTextNoSubgroup(row.value(0, 2).toString(), row.value(0, 3).toString(),
                                   row.value(0, 4).toLongLong(), QStringLiteral("-"));
    TObjectsFra* objects = f.program->Objects();

    // The demo station starts with the list closed: the object is shown as the custom object.
    f.log.clear();
    GoToObject(f, id);
    QCOMPARE(f.window()->MainPGC->currentWidget(), ObjectsPage(f));
    QVERIFY(!objects->ObjectFilterFrm1->IsListOpen());
    QVERIFY(f.log.contains(GridNote));
    QVERIFY(objects->CustomObjectPnl->isVisible());
    QCOMPARE(objects->CustomObjectLab->text(),
             QStringLiteral("     ") + number + QStringLiteral(" >>   "));
    QCOMPARE(objects->CustomObjectRelationId(), row.value(0, 1).toInt());
    QVERIFY(objects->CurrentObject);
    QCOMPARE(objects->CurrentObject->Id, objectId);
    QCOMPARE(objects->CurrentObject->MainSubId, mainSubId);
    QVERIFY(objects->ObjectFra1->isVisible());
    QCOMPARE(objects->GroupsTabBar->tabData(objects->GroupsTabBar->currentIndex()).toInt(),
             objectId);
    QVERIFY(!objects->ObjectFilterFrm1->DeleteButton()->isEnabled());
    QVERIFY(objects->ObjectStatusTimer.isActive());
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(100);
        f.window()->grab().save(QDir(shots).filePath(QStringLiteral("event-go-to-object.png")));
    }

    // Once the list holds every object, the same menu item finds the object in it.
    QTest::mouseClick(objects->ObjectFilterFrm1->findChild<QPushButton*>(QStringLiteral("FindBt1")),
                      Qt::LeftButton);
    QVERIFY(objects->ObjectFilterFrm1->IsListOpen());
    f.window()->MainPGC->setCurrentWidget(f.window()->EventsTBS);
    f.log.clear();
    GoToObject(f, id);
    QCOMPARE(f.window()->MainPGC->currentWidget(), ObjectsPage(f));
    QVERIFY(!f.log.contains(GridNote));
    QVERIFY(objects->CustomObjectPnl->isHidden());
    QVERIFY(objects->ObjectFilterFrm1->SelectedObject);
    QCOMPARE(objects->ObjectFilterFrm1->SelectedObject->Id, mainSubId);
    QCOMPARE(objects->CurrentObject->Id, objectId);
    QVERIFY2(Texts.missing().isEmpty(), qPrintable(Texts.missing()));
}

void TestObjectActions::objectAndMoveButtonsOfTheCard() {
    ProgramFixture f;
    QVERIFY(f.start());
    f.window()->resize(1600, 1000);
    QVERIFY(f.logIn(Operator));
    const QString id = f.alarm();
    QVERIFY(!id.isEmpty());
    const int objectId = ObjectOf(f, id);
    // A second new event of the same object.
    f.db().exec(QStringLiteral(
                    "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, "
                    "eventcode, zonenumber, status, receivedtime, priority, selectable, lockedby, "
                    "eventname, objectdbid, relationid) SELECT receivernr, linenr, objectnr, "
                    "groupnr, clasificator, eventcode, zonenumber, 0, GETDATE(), priority, 0, 0, "
                    "eventname, objectdbid, relationid FROM events WHERE id = :id"),
                {{"id", id}});
    const QString sibling = f.scalar(QStringLiteral("SELECT MAX(id) FROM events")).toString();
    QCOMPARE(f.openNew(id), TOpenResult::Opened);
    TEventCardFra* card = f.window()->Road()->Card();

    // Object: the open event's object on the objects tab, the event still open.
    f.log.clear();
    auto* objectBtn = card->findChild<QPushButton*>(QStringLiteral("ObjectBtn"));
    QVERIFY(objectBtn->isVisibleTo(card));
    objectBtn->click();
    QCOMPARE(f.window()->MainPGC->currentWidget(), ObjectsPage(f));
    QVERIFY(f.log.contains(ButtonNote));
    TObjectsFra* objects = f.program->Objects();
    QCOMPARE(objects->CurrentObject->Id, objectId);
    QCOMPARE(objects->CustomObjectLab->text(), QStringLiteral("     ") +
                                                   card->Shown().Field("objectnr_no_sub_") +
                                                   QStringLiteral(" >>   "));
    QCOMPARE(f.window()->Road()->CurrentEventId(), id);

    // O: asked in the operator's language, the other new event goes, the open one stays.
    f.window()->MainPGC->setCurrentWidget(f.window()->EventsTBS);
    const qsizetype refreshed = f.server->received().count(QStringLiteral("Refresh2"));
    f.messages.clear();
    f.answer = mrYes;
    card->findChild<QPushButton*>(QStringLiteral("MoveObjectsBtn"))->click();
    QCOMPARE(f.messages, QStringList{QStringLiteral("Move all new events of object %1 to the "
                                                    "archive?")
                                         .arg(card->Shown().Field("objectnr"))});
    QCOMPARE(f.scalar(QStringLiteral("SELECT status FROM nedu_archive.dbo.events WHERE id = :id"),
                      {{"id", sibling}})
                 .toInt(),
             2);
    QCOMPARE(
        f.scalar(QStringLiteral("SELECT status FROM events WHERE id = :id"), {{"id", id}}).toInt(),
        3);
    QVERIFY(QTest::qWaitFor(
        [&] { return f.server->received().count(QStringLiteral("Refresh2")) > refreshed; }, 3000));
    // Every client, this one too, reads its lists again: the moved event leaves the new list.
    QTRY_VERIFY_WITH_TIMEOUT(f.events()->NewEvents->RowOfId(sibling) < 0, 3000);
    QVERIFY2(Texts.missing().isEmpty(), qPrintable(Texts.missing()));
}

QTEST_MAIN(TestObjectActions)
#include "tst_e2e_object_actions.moc"
