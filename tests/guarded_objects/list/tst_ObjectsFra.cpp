// The objects tab on the embedded station: the list drives the subgroup tabs and the card, the
// tabs keep their choice over a refresh, the advisory edit lock follows the connected users,
// the custom object, and the painted state squares.
#include "KeyTyping.h"
#include "ObjectsFixture.h"
#include "Peer.h"
#include "TestTexts.h"
#include "ui_ObjectFilterFrm.h"
#include "ui_ObjectFra.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace {
// Works the objects tab through an ObjectsDesk, which brings the frame with its list and card, a
// session, a server and a log. Each test starts its own desk, in most cases lists the objects,
// then moves the list or the subgroup tabs and checks that list, tabs, card and the Locked column
// agree. Results are read from the widgets, from the database through scalar, and from the log,
// where the number of equal lines tells whether something was loaded again. The desk's operator is
// user 2, so Locked = 2 means the object is held by this desk.
QStringList Tabs(const TObjectsFra& frame) {
    QStringList texts;
    for (int i = 0; i < frame.GroupsTabBar->count(); ++i)
        texts << frame.GroupsTabBar->tabText(i);
    return texts;
}

} // namespace

class TestObjectsFra : public QObject {
    Q_OBJECT
private slots:
    void listShowsTheCardAndTheSubgroupTabs();
    void chosenTabSurvivesARefresh();
    void listCursorFollowsTheTabWithSubgroupsListed();
    void emptyListHidesTheCard();
    void lockOfAConnectedOperatorOpensReadOnly();
    void staleLockIsTakenOver_data();
    void staleLockIsTakenOver();
    void onlyOperatorsWhoMayChangeTakeTheLock();
    void savedObjectStaysShownAfterTheRefresh();
    void deskIsDisabledWhileTheCardIsEdited();
    void customObject();
    void clickOnTheOnlyRowShowsItAgain();
    void tabPictures_data();
    void tabPictures();
    void serverNoticesAndAutomaticRefresh();
    void groupChangeTellsTheServer();
    void countFollowsTheList();
    void reportButtonNeedsTheReportRight_data();
    void reportButtonNeedsTheReportRight();
};

void TestObjectsFra::countFollowsTheList() {
    // Declared before the desk so that the caption is there when the desk builds its labels, and
    // still there when the desk is destroyed.
    const TestTexts texts({{QStringLiteral("recordCount"), QStringLiteral("Records:")}});
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    QCOMPARE(desk.frame->ObjectCountLab->text(), QStringLiteral("Records: 3"));
    // The log-off takes the count away; the next operator finds the count of what he sees.
    desk.frame->LogoffStoring();
    // isHidden asks about the panel's own state. isVisible would also be false when only a parent
    // is not shown, and so could not tell who hid it.
    QVERIFY(desk.frame->ObjectCountPnl->isHidden());
    desk.frame->LoginCompleted();
    // What is listed right after a log-in is not assumed here; only the rule is checked that the
    // count is shown for two objects or more.
    const int listed = desk.filter()->GetObjectCount();
    QCOMPARE(desk.frame->ObjectCountPnl->isHidden(), listed <= 1);
    if (listed > 1)
        QCOMPARE(desk.frame->ObjectCountLab->text(), QStringLiteral("Records: %1").arg(listed));
    // Lists the three objects again, so the deletions below start from a known number.
    desk.listAll();
    // A deleted object leaves the count.
    QVERIFY(desk.filter()->LocateObject(5));
    // The button deletes the object the list stands on, hence LocateObject before it. The database
    // is asked first and the list second, to show that the row is gone from both.
    desk.filter()->DeleteButton()->click();
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE Id = 5")).toInt(), 0);
    QCOMPARE(desk.filter()->GetObjectCount(), 2);
    QVERIFY(!desk.frame->ObjectCountPnl->isHidden());
    QCOMPARE(desk.frame->ObjectCountLab->text(), QStringLiteral("Records: 2"));
    // The field choosers' page has no count over it; back on the list it is there again.
    QTabWidget* pages = desk.filter()->PageControl();
    // Switching pages must hide and show the panel by itself, without a new search.
    pages->setCurrentWidget(desk.filter()->Form()->ChooseFieldsTbs);
    QVERIFY(desk.frame->ObjectCountPnl->isHidden());
    pages->setCurrentIndex(0);
    QVERIFY(!desk.frame->ObjectCountPnl->isHidden());
    // One object left: no count.
    QVERIFY(desk.filter()->LocateObject(4));
    desk.filter()->DeleteButton()->click();
    // Two objects less one leaves 1, which falls under the same rule as an empty list: no count.
    QCOMPARE(desk.filter()->GetObjectCount(), 1);
    QVERIFY(desk.frame->ObjectCountPnl->isHidden());
}

void TestObjectsFra::reportButtonNeedsTheReportRight_data() {
    QTest::addColumn<quint32>("rights");
    QTest::addColumn<bool>("reports");
    // The two rows differ in code 4 alone, so the state of the buttons can hang on nothing else.
    QTest::newRow("with the report right") << Rights({3, 4, 7, 8}) << true;
    QTest::newRow("without it") << Rights({3, 7, 8}) << false;
}

void TestObjectsFra::reportButtonNeedsTheReportRight() {
    QFETCH(quint32, rights);
    QFETCH(bool, reports);
    ObjectsDesk desk;
    QVERIFY(desk.start(rights));
    desk.listAll();
    QPushButton* report = desk.filter()->ReportButton();
    // The name is pinned because the test of the assembled program finds this button by it.
    QCOMPARE(report->objectName(), QStringLiteral("ReportBt1"));
    QCOMPARE(desk.filter()->PrintButton()->isEnabled(), reports);
    QCOMPARE(report->isEnabled(), reports);
    // The next operator's rights decide again.
    desk.session.SetPermissions(reports ? Rights({3, 7, 8}) : Rights({3, 4, 7, 8}));
    // The rights were just exchanged for those of the other row, so after this log-in the expected
    // state is the opposite one.
    desk.frame->LoginCompleted();
    QCOMPARE(report->isEnabled(), !reports);
}

void TestObjectsFra::listShowsTheCardAndTheSubgroupTabs() {
    const TestTexts texts({{QStringLiteral("recordCount"), QStringLiteral("Records:")}});
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // Before the first search there is no object to show, so the tabs and the card are hidden.
    QVERIFY(desk.frame->GroupsTabControl->isHidden());
    desk.listAll();
    QCOMPARE(desk.filter()->GetObjectCount(), 3);
    QVERIFY(!desk.frame->GroupsTabControl->isHidden());
    QVERIFY(desk.frame->CurrentObject.has_value());
    QCOMPARE(desk.frame->CurrentObject->Id, 1);
    // One tab per subgroup, two hexadecimal digits, the main one marked.
    QCOMPARE(Tabs(*desk.frame), (QStringList{"00", "01", "FF"}));
    // Tab positions follow the subgroups 0, 1 and 255, so the main one is at index 0.
    QCOMPARE(desk.frame->MainTabIndex, 0);
    QCOMPARE(desk.frame->GroupsTabBar->currentIndex(), 0);
    QVERIFY(!desk.frame->GroupsTabBar->tabIcon(2).isNull());
    QCOMPARE(desk.card()->Form()->NameEdt->text(), QStringLiteral("Parduotuvė Šilas"));
    QVERIFY(!desk.card()->ReadOnlyCard);
    QVERIFY(!desk.frame->ObjectCountPnl->isHidden());
    QCOMPARE(desk.frame->ObjectCountLab->text(), QStringLiteral("Records: 3"));
    // The operator holds the object shown.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE Locked = 2")).toInt(),
             3);
    // Another row: its tabs and its lock.
    desk.filter()->LocateObject(4);
    // Object 4 has a single subgroup, so the three tabs of object 1 must be gone and not merely
    // added to.
    QCOMPARE(Tabs(*desk.frame), QStringList{"00"});
    QCOMPARE(desk.card()->Form()->NameEdt->text(), QStringLiteral("Vaistinė"));
    // The lock moved with the list: the three rows of object 1 were released when object 4 was
    // taken.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT Id FROM objects WHERE Locked = 2")).toInt(), 4);
    // These log lines show that the frame was told of the list's opening and movement, and did not
    // merely end in the right state.
    for (const char* hook : {"After open", "After scroll", "Before open"})
        QVERIFY2(
            desk.log.contains(QStringLiteral("[OBJECTS] Enter : %1.").arg(QLatin1String(hook))),
            hook);
}

void TestObjectsFra::chosenTabSurvivesARefresh() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    // Tab 2 is subgroup 255, stored as the row with id 3. Choosing a tab moves both the card and
    // CurrentObject to that row.
    desk.frame->GroupsTabBar->setCurrentIndex(2);
    QCOMPARE(desk.card()->Session().Row().Id(), 3);
    QCOMPARE(desk.frame->CurrentObject->Subgroup, 255);
    // A refresh that forgot the choice would go back to tab 0 and row 1, which the next two checks
    // would catch.
    desk.frame->RefreshObjectList();
    QCOMPARE(desk.frame->GroupsTabBar->currentIndex(), 2);
    QCOMPARE(desk.card()->Session().Row().Id(), 3);
    QVERIFY(desk.log.contains(QStringLiteral("[Objects] Refresh enter.")));
}

void TestObjectsFra::listCursorFollowsTheTabWithSubgroupsListed() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // The filter frame is prepared by hand because the check box below must be set before the
    // search is made.
    desk.frame->InitFilterFrame();
    desk.filter()->Form()->SubgroupsChk->setChecked(true);
    desk.filter()->PerformSearch();
    // With subgroups listed each row counts: three of the first object and one each of the other
    // two make 5.
    QCOMPARE(desk.filter()->GetObjectCount(), 5);
    // The search itself writes such lines, so the number is taken after it and compared once the
    // tab has changed.
    const int scrolls = int(desk.log.count(QStringLiteral("[OBJECTS] Enter : After scroll.")));
    desk.frame->GroupsTabBar->setCurrentIndex(1);
    QCOMPARE(desk.filter()->SelectedObject->Id, 2);
    // The list moved without telling the frame it had.
    QCOMPARE(int(desk.log.count(QStringLiteral("[OBJECTS] Enter : After scroll."))), scrolls);
}

void TestObjectsFra::emptyListHidesTheCard() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    // A name no object has gives a search that succeeds with no rows.
    desk.filter()->Form()->ObjectNameEdt->setText(QStringLiteral("nėra tokio"));
    desk.filter()->PerformSearch();
    QCOMPARE(desk.filter()->GetObjectCount(), 0);
    QVERIFY(desk.frame->GroupsTabControl->isHidden());
    // isVisible is true only when every parent is shown too, so this holds only on a desk that is
    // really on screen.
    QVERIFY(desk.frame->ObjectPanelLab->isVisible());
    // With no object chosen there is nothing whose state the timer could keep up to date.
    QVERIFY(!desk.frame->ObjectStatusTimer.isActive());
    QVERIFY(!desk.frame->CurrentObject.has_value());
    QVERIFY(!desk.filter()->DeleteButton()->isEnabled());
    QVERIFY(!desk.filter()->PrintButton()->isEnabled());
    // New needs no chosen row, unlike Delete and Print, so it stays usable on an empty list.
    QVERIFY(desk.filter()->NewButton()->isEnabled());
}

void TestObjectsFra::lockOfAConnectedOperatorOpensReadOnly() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    Peer other;
    QVERIFY(other.open(desk.server->port()));
    // The second user must be known to the server before the object is opened, so the test waits
    // for the answer before going on.
    other.send("CheckIfConnectedother_0");
    QTRY_VERIFY(other.lines().contains(QStringLiteral("CanLoginYes")));
    // The lock is written to the rows of the whole object through relationid, and before the list
    // is read.
    desk.db().exec(QStringLiteral("UPDATE objects SET Locked = 3 WHERE relationid = 4"));
    desk.listAll();
    desk.filter()->LocateObject(4);
    QVERIFY(desk.card()->ReadOnlyCard);
    QVERIFY(!desk.card()->Form()->NameEdt->isEnabled());
    QVERIFY(!desk.filter()->DeleteButton()->isEnabled());
    QVERIFY(desk.log.contains(
        QStringLiteral("Object is locked by [other] and this user is currently online.")));
    // Opening read-only must leave the other user's lock in place; overwriting it with 2 would
    // take the object from him.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT Locked FROM objects WHERE Id = 4")).toInt(), 3);
    // A read-only card starts no edit.
    QVERIFY(!desk.card()->BeginEdit());
}

void TestObjectsFra::staleLockIsTakenOver_data() {
    QTest::addColumn<int>("holder");
    QTest::addColumn<QString>("logLine");
    // User 3 exists but no second connection is made here, while 99 belongs to no user. Both are
    // stale locks and differ only in the line logged.
    QTest::newRow("holder not connected")
        << 3 << "Object was locked by [other] but this user is no longer online.";
    QTest::newRow("holder unknown")
        << 99 << "The user which has locked the object was not found in the system. Deleted?";
}

void TestObjectsFra::staleLockIsTakenOver() {
    QFETCH(int, holder);
    QFETCH(QString, logLine);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // Written before the list is opened, so the desk meets the lock when it first reaches the
    // object.
    desk.db().exec(QStringLiteral("UPDATE objects SET Locked = :h WHERE relationid = 4"),
                   {{QStringLiteral("h"), holder}});
    desk.listAll();
    desk.filter()->LocateObject(4);
    QVERIFY(desk.log.contains(logLine));
    QVERIFY(!desk.card()->ReadOnlyCard);
    QVERIFY(desk.filter()->DeleteButton()->isEnabled());
    // Taking over means the holder's number, 3 or 99, is replaced by the desk's own 2.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT Locked FROM objects WHERE Id = 4")).toInt(), 2);
}

void TestObjectsFra::onlyOperatorsWhoMayChangeTakeTheLock() {
    ObjectsDesk desk;
    // These rights let the operator see the tab but not change an object.
    QVERIFY(desk.start((1u << 4) | (1u << 8)));
    // A lock of the operator's own left on object 5. The count of 0 below asks for two things: the
    // old lock is cleared, and opening object 4 sets no new one.
    desk.db().exec(QStringLiteral("UPDATE objects SET Locked = 2 WHERE relationid = 5"));
    desk.listAll();
    desk.filter()->LocateObject(4);
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE Locked <> 0")).toInt(),
             0);
    QVERIFY(!desk.card()->Form()->NameEdt->isEnabled());
}

void TestObjectsFra::savedObjectStaysShownAfterTheRefresh() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    desk.filter()->LocateObject(5);
    desk.frame->GroupsTabBar->setCurrentIndex(0);
    // Everything is selected so that the typed text replaces the old name instead of joining it.
    desk.card()->Form()->NameEdt->selectAll();
    Type(desk.card()->Form()->NameEdt, QStringLiteral("Kavinė Žemaitė"));
    QVERIFY(desk.card()->ApplyBtnClick());
    QCOMPARE(desk.filter()->SelectedObject->Id, 5);
    QCOMPARE(desk.frame->CurrentObject->Id, 5);
    QCOMPARE(desk.card()->Form()->NameEdt->text(), QStringLiteral("Kavinė Žemaitė"));
    // The name is read back from the grid as well: the list must show the saved text and still
    // stand on the same object.
    const int row = desk.filter()->Grid()->currentIndex().row();
    QCOMPARE(desk.filter()->Grid()->model()->index(row, 1).data().toString(),
             QStringLiteral("Kavinė Žemaitė"));
}

void TestObjectsFra::deskIsDisabledWhileTheCardIsEdited() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    // The card only asks for the desk to be disabled, by a signal. The test joins that signal to
    // the frame, since otherwise nothing would rest while the card is edited.
    QObject::connect(desk.card(), &TObjectFra::DeskEnableRequested, desk.frame.get(),
                     &TObjectsFra::EnableList);
    // One typed digit is enough to start an edit.
    Type(desk.card()->Form()->PhoneEdt, QStringLiteral("5"));
    QVERIFY(!desk.filter()->isEnabled());
    QVERIFY(!desk.filter()->NewButton()->isEnabled());
    QVERIFY(!desk.frame->GroupsTabBar->isEnabled());
    // The list and its tabs do not move the card while it is edited.
    desk.frame->SyncSelection();
    // Either of these calls would load the stored phone number again and lose the typed 5, so the
    // last digit of the text shows that both were ignored.
    desk.frame->LoadSelectedObject();
    QCOMPARE(desk.card()->Form()->PhoneEdt->text(), QStringLiteral("+370611111115"));
    // The answer is set beforehand because cancelling changed data may ask the operator, and the
    // question has to be answered within the click.
    desk.answer = mrYes;
    desk.card()->CancelBtnClick();
    QVERIFY(desk.filter()->isEnabled());
    QVERIFY(desk.filter()->NewButton()->isEnabled());
    QVERIFY(desk.filter()->DeleteButton()->isEnabled());
}

void TestObjectsFra::customObject() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    // The card goes to object 4 and takes its lock although listAll had opened object 1.
    desk.frame->ShowCustomObject(QStringLiteral("02 - 2 - 2B"), 4, 0, 4, 4);
    QVERIFY(!desk.frame->CustomObjectPnl->isHidden());
    QVERIFY(desk.frame->CustomObjectLab->text().contains(QStringLiteral(">>")));
    QCOMPARE(desk.frame->CustomObjectRelationId(), 4);
    QCOMPARE(desk.card()->Session().Row().Id(), 4);
    QCOMPARE(desk.scalar(QStringLiteral("SELECT Id FROM objects WHERE Locked = 2")).toInt(), 4);
    // A refresh keeps the custom object in the card.
    desk.frame->RefreshObjectList();
    QCOMPARE(desk.card()->Session().Row().Id(), 4);
    // Moving in the list parks it: the mark goes, the list's object comes.
    desk.filter()->LocateObject(5);
    // The panel stays but loses its mark: the custom object is remembered and can be called back.
    QVERIFY(!desk.frame->CustomObjectLab->text().contains(u'>'));
    QCOMPARE(desk.card()->Session().Row().Id(), 5);
    // A click on the label brings the parked object back to the card, and its mark with it.
    desk.frame->CustomObjectLabClick();
    QVERIFY(desk.frame->CustomObjectLab->text().contains(QStringLiteral(">>")));
    QCOMPARE(desk.card()->Session().Row().Id(), 4);
    // Going to the first object drops the custom one altogether, unlike moving in the list; a
    // relation id of 0 means there is none.
    desk.frame->SelectFirstObject();
    QVERIFY(desk.frame->CustomObjectPnl->isHidden());
    QCOMPARE(desk.frame->CustomObjectRelationId(), 0);
    QCOMPARE(desk.card()->Session().Row().Id(), 1);
}

void TestObjectsFra::clickOnTheOnlyRowShowsItAgain() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.frame->InitFilterFrame();
    // Typed in small letters, it still finds "Vaistinė".
    desk.filter()->Form()->ObjectNameEdt->setText(QStringLiteral("vaistinė"));
    desk.filter()->PerformSearch();
    QCOMPARE(desk.filter()->GetObjectCount(), 1);
    // Counted after the search, which loads the object itself, so just one more line is expected
    // from the click.
    const int loads = int(desk.log.count(QStringLiteral("[Object] Loading...")));
    QTableView* grid = desk.filter()->Grid();
    // The only row is already the current one, so the click changes no selection and the reload
    // has to come from the click itself. visualRect gives viewport coordinates, hence the click
    // goes to the viewport.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 1)).center());
    QCOMPARE(int(desk.log.count(QStringLiteral("[Object] Loading..."))), loads + 1);
}

void TestObjectsFra::tabPictures_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("guard");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("middle");
    QTest::addColumn<QColor>("bottom");
    // ObjectColors open 65280 (green), closed 255 (red), unknown 8421504 (grey); status good
    // 32768, bad 255, unknown 8421504; guard normal white, special 65535 (yellow), unguarded
    // 12632256 (silver).
    const QColor green(0, 255, 0), red(255, 0, 0), grey(128, 128, 128), darkGreen(0, 128, 0),
        white(255, 255, 255), yellow(255, 255, 0), silver(192, 192, 192);
    // The arguments are state, status and guard, but the picture has the status on top, the state
    // in the middle and the guard at the bottom. The colour numbers keep red in the lowest byte:
    // 65535 is 255 + 255 * 256, which is red and green, so yellow.
    QTest::newRow("open, good, normal") << 1 << 1 << 0 << darkGreen << green << white;
    QTest::newRow("closed, bad, special") << 2 << 0 << 1 << red << red << yellow;
    QTest::newRow("unknown, unknown, unguarded") << 0 << 2 << 2 << grey << grey << silver;
    QTest::newRow("odd arming state is black")
        << 7 << 1 << 0 << darkGreen << QColor(Qt::black) << white;
    // A value outside the known range takes the colour of a neighbour: status 9 repeats the red of
    // state 2, and guard -1 in the next row repeats the red of status 0 at the top.
    QTest::newRow("odd status repeats the arming square") << 2 << 9 << 0 << red << red << white;
    QTest::newRow("odd guard repeats the status square") << 1 << 0 << -1 << red << green << red;
}

void TestObjectsFra::tabPictures() {
    QFETCH(int, state);
    QFETCH(int, status);
    QFETCH(int, guard);
    QFETCH(QColor, top);
    QFETCH(QColor, middle);
    QFETCH(QColor, bottom);
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    TObjectColors colors;
    colors.Load(db);
    const QImage image = SubgroupTabImage(colors, state, status, guard);
    // Three squares, one above the other, share the height of 18, so each is 6 high. The points at
    // 2, 8 and 15 lie inside rows 0 to 5, 6 to 11 and 12 to 17, clear of the edges.
    QCOMPARE(image.size(), QSize(6, 18));
    QCOMPARE(image.pixelColor(3, 2), top);
    QCOMPARE(image.pixelColor(3, 8), middle);
    QCOMPARE(image.pixelColor(3, 15), bottom);
}

void TestObjectsFra::serverNoticesAndAutomaticRefresh() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    desk.frame->ObjectEdited(QStringLiteral("FullRefresh"));
    desk.frame->ObjectEdited(QStringLiteral("DeletedYes"));
    // The notices only set these flags; the list is read later, at the next refresh.
    QVERIFY(desk.frame->FullRefreshRequested && desk.frame->DeletedSinceRefresh);
    // The setting is in minutes and the timer in milliseconds: 2 * 60 * 1000 = 120000.
    desk.frame->SetAutoRefresh(2);
    QCOMPARE(desk.frame->ListRefreshTimer.interval(), 120000);
    QVERIFY(desk.frame->ListRefreshTimer.isActive());
    // Another operator's new object shows at the timer's next tick.
    desk.db().exec(QStringLiteral(
        "INSERT INTO objects (receivernr, linenr, objectid, subgroup, mainsubgroup, relationid, "
        "groupid, name) VALUES ('04', '4', 77, 0, 'Yes', 100, 1, 'Naujas')"));
    // Shortens the wait without touching the rest of the refresh; the list then grows from 3 to 4
    // by itself.
    desk.frame->ListRefreshTimer.setInterval(10);
    QTRY_COMPARE(desk.filter()->GetObjectCount(), 4);
    // The refresh has dealt with both notices and must clear them, or later refreshes would act on
    // them again.
    QVERIFY(!desk.frame->FullRefreshRequested && !desk.frame->DeletedSinceRefresh);
    // An interval of 0 switches the automatic refresh off.
    desk.frame->SetAutoRefresh(0);
    QVERIFY(!desk.frame->ListRefreshTimer.isActive());
}

void TestObjectsFra::groupChangeTellsTheServer() {
    ObjectsDesk desk;
    QVERIFY(desk.start((1u << 3) | (1u << 23)));
    desk.listAll();
    // The group has to be among the grid's fields, since its text is read from the grid at the
    // end.
    desk.filter()->LoadGridFields(QStringLiteral("objectid_100;groupid_100;"),
                                  QStringLiteral("objectid_0;groupid_0;"));
    QVERIFY(desk.filter()->LocateObject(5));
    // The group names of the operator's user group: groups 1 and 2 are received.
    QVERIFY(desk.filter()->CanChangeGroup());
    QVERIFY(desk.filter()->ChangeGroup(2));
    QCOMPARE(desk.scalar(QStringLiteral("SELECT groupid FROM objects WHERE Id = 5")).toInt(), 2);
    // The message reaches the server some time after the change, so it is waited for and not read
    // at once. It ends with the number of the changed object, 5.
    QVERIFY(desk.waitSent(QStringLiteral("ReloadObjectAndSubgroups_")));
    QVERIFY(desk.sent().last().endsWith(QStringLiteral("5")));
    // The grid shows the name that belongs to group 2, so the row must be brought up to date along
    // with the database.
    const int row = desk.filter()->Grid()->currentIndex().row();
    QCOMPARE(desk.filter()->Grid()->model()->index(row, 3).data().toString(),
             QStringLiteral("South"));
}

QTEST_MAIN(TestObjectsFra)
#include "tst_ObjectsFra.moc"
