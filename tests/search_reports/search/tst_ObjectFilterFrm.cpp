// The search frame on the small station: lookups, typed and picked combos, hidden panels,
// Clear by the initial-state setting, and the result list it opens.
#include "CheckListCmb.h"
#include "ObjectFilterFrm.h"
#include "ReportDataModule.h"
#include "ReportFileAnswers.h"
#include "SearchFixture.h"
#include "Session.h"
#include "ui_ObjectFilterFrm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTest>

// Every test gets a new frame on the shared connection. init() sets the frame up but leaves
// calling Init to the test, because some tests must first change the user or the initial list
// state that Init works from.
class TestObjectFilterFrm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsClosedAndSearchesByName();
    void typedAndPickedCity();
    void cityFiltersStreets();
    void comboKeysAndFirstClick();
    void groupListFollowsReceivedGroups();
    void checkedTypes();
    void typesListStaysOpenWhileTicking();
    void failedSearchIsReportedAndRestoresTheCursor();
    void hiddenPanelsDoNotRestrict();
    void clearRunsTheSearchWhenListStartsOpen();
    void enterInACriteriaEditSearches();

private:
    // Tries the ids 1 to 6 one by one, so the answer is in id order and says nothing about the
    // order of the list. An object with a higher id would go unnoticed.
    QList<int> ListedIds() const;
    SearchFixture Fixture;
    sql::Connection Db;
    TReportFileAnswers ReportFiles;
    TReportDataModule Reports{ReportFiles};
    TSession Session; // nobody logged in
    TObjectFilterFrm* Frm = nullptr;
    // Texts of the Failed signal. cleanup() fails the test if any is left, so a test that expects
    // a failure has to clear them.
    QStringList Errors;
    QList<int> Counts;
};

void TestObjectFilterFrm::initTestCase() {
    Fixture.Create();
    Db = Fixture.Open();
}

// The signals are connected before a test calls Init, so a count or failure reported during Init
// is caught too.
void TestObjectFilterFrm::init() {
    Errors.clear();
    Counts.clear();
    Frm = new TObjectFilterFrm(Session, Reports);
    // The frame gets the address of the shared connection, so Db must outlive every frame.
    Frm->Connection = &Db;
    Frm->Context.CurrentUserId = 3;
    Frm->Context.SeesAllObjects = true; // the supervisor's "See all objects"
    connect(Frm, &TObjectFilterFrm::Failed, this, [this](const QString& text) { Errors << text; });
    connect(Frm, &TObjectFilterFrm::CountChanged, this, [this](int count) { Counts << count; });
}

void TestObjectFilterFrm::cleanup() {
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join(u'\n')));
    delete Frm;
}

QList<int> TestObjectFilterFrm::ListedIds() const {
    QList<int> ids;
    for (int n = 1; n <= 6; ++n)
        if (Frm->LocateObject(n))
            ids << n;
    return ids;
}

// With the default initial state Init runs no search: the list is empty and a count of 0 is
// reported once. Searching then hides the criteria panel and selects the object found.
void TestObjectFilterFrm::startsClosedAndSearchesByName() {
    QString result;
    Frm->Init(result, 3);
    QVERIFY(Frm->Initialized);
    QCOMPARE(Frm->GetObjectCount(), 0);
    QCOMPARE(Counts, QList<int>{0});
    QVERIFY(!Frm->Form()->PerformFilteringPnl->isHidden());
    QVERIFY(!Frm->Form()->NoLangHeaderPnl->isHidden());
    QVERIFY(Frm->Form()->NoLangFilterButtonsPnl->isHidden());

    // Typed in small letters, yet it finds "Parduotuvė Šilas": the search turns the text into
    // capitals and looks for it anywhere in the name, as '%ŠILAS%' below shows.
    Frm->Form()->ObjectNameEdt->setText(QStringLiteral("šilas"));
    QTest::mouseClick(Frm->Form()->FindBt1, Qt::LeftButton);
    QCOMPARE(Frm->GetObjectCount(), 1);
    QVERIFY(Frm->Form()->PerformFilteringPnl->isHidden());
    QVERIFY(Frm->Form()->TotalObjectsLab->text().endsWith(QStringLiteral(" 1")));
    QVERIFY(Frm->SelectedObject.has_value());
    QCOMPARE(Frm->SelectedObject->Id, 1);
    // The selection's number has spaces and no subgroup, unlike the list's own "01-1-1A-0".
    QCOMPARE(Frm->SelectedObject->NumberText, QStringLiteral("01 - 1 - 1A"));
    QCOMPARE(Frm->SelectedObject->MainSubId, 1);
    int deleted = 0;
    connect(Frm, &TObjectFilterFrm::AfterDelete, this, [&] { ++deleted; });
    Frm->DeleteCurrentObject();
    QCOMPARE(deleted, 1);
    QCOMPARE(Frm->GetObjectCount(), 0);
    QVERIFY(!Frm->SelectedObject.has_value());
    // The same search lists the object again, so DeleteCurrentObject takes it off the list and
    // leaves the database row alone.
    QTest::mouseClick(Frm->Form()->FindBt1, Qt::LeftButton);
    auto* model = static_cast<QStandardItemModel*>(Frm->Form()->ObjectSearchDBG->model());
    QCOMPARE(model->item(0, 0)->text(), QStringLiteral("01-1-1A-0"));
    // The program's own statement carries the typed name only as a bound value.
    QVERIFY(!Frm->SearchSQL.Text.contains(QStringLiteral("ŠILAS")));
    // Literal is the same search with its values written in, so here the name does appear.
    QVERIFY(Frm->SearchSQL.Literal.contains(QStringLiteral("'%ŠILAS%'")));
}

// The combo restricts in two ways: typed text matches a part of the city's name, a picked item
// matches by id. "šiau" therefore finds the objects in Šiauliai, 3 and 5.
void TestObjectFilterFrm::typedAndPickedCity() {
    QString result;
    Frm->Init(result, 3);
    QComboBox* city = Frm->Form()->CityCmb;
    // Selected first, so that the typed keys replace whatever the edit holds.
    city->lineEdit()->selectAll();
    // Typing clears the picked flag (keyClicks takes ASCII only; the Lithuanian text is set).
    QTest::keyClicks(city->lineEdit(), QStringLiteral("iau"));
    city->setEditText(QStringLiteral("šiau"));
    QTest::keyClick(city->lineEdit(), Qt::Key_Return);
    QCOMPARE(ListedIds(), (QList<int>{3, 5}));

    // Picking from the list matches the item's id.
    QTest::mouseClick(city, Qt::LeftButton);
    city->hidePopup();
    city->setCurrentIndex(city->findText(QStringLiteral("Vilnius")));
    Frm->PerformSearch();
    QCOMPARE(ListedIds(), (QList<int>{1, 4, 6}));
}

// The first entry stands before the streets. Without a city there are 3 entries; with Šiauliai
// picked 2 are left, and the one street is at index 1.
void TestObjectFilterFrm::cityFiltersStreets() {
    QString result;
    Frm->Init(result, 3);
    QComboBox* streets = Frm->Form()->StreetCmb;
    QCOMPARE(streets->count(), 3);
    Frm->Form()->CityCmb->setCurrentIndex(
        Frm->Form()->CityCmb->findText(QStringLiteral("Šiauliai")));
    QCOMPARE(streets->count(), 2);
    QCOMPARE(streets->itemText(1), QStringLiteral("Žalgirio g., Šiauliai"));
}

// The frame is shown because the test needs real clicks and a list that can become visible.
void TestObjectFilterFrm::comboKeysAndFirstClick() {
    QString result;
    Frm->Init(result, 3);
    Frm->show();
    QComboBox* region = Frm->Form()->RegionCmb;
    region->setEditText(QStringLiteral("Centras"));
    region->lineEdit()->setCursorPosition(0);
    // The first release on the combo selects its text; a second one leaves the cursor alone.
    QTest::mouseClick(region->lineEdit(), Qt::LeftButton);
    // Waits for the selection, which need not be there yet when the click returns.
    QTRY_COMPARE(region->lineEdit()->selectedText(), QStringLiteral("Centras"));
    // Without this, the text would still be selected from the first click and the second would
    // prove nothing.
    region->lineEdit()->deselect();
    QTest::mouseClick(region->lineEdit(), Qt::LeftButton);
    // Lets pending events run first, so a late selection would be caught by the next check.
    QCoreApplication::processEvents();
    QVERIFY(region->lineEdit()->selectedText().isEmpty());
    // After a click into an edit, the combo's next click selects again.
    QTest::mouseClick(Frm->Form()->PhoneEdt, Qt::LeftButton);
    QTest::mouseClick(region->lineEdit(), Qt::LeftButton);
    QTRY_COMPARE(region->lineEdit()->selectedText(), QStringLiteral("Centras"));
    // PageDown opens the list, PageUp closes it; neither reaches the text.
    QTest::keyClick(region->lineEdit(), Qt::Key_PageDown);
    QTRY_VERIFY(region->view()->isVisible());
    QTest::keyClick(region->lineEdit(), Qt::Key_PageUp);
    QTRY_VERIFY(!region->view()->isVisible());
}

// User 2 sees only objects of received groups. Entry 0 searches all of them and finds 1, 4 and 6;
// entry 1 narrows this to object 4. Objects 3 and 5, which the supervisor finds, stay out.
void TestObjectFilterFrm::groupListFollowsReceivedGroups() {
    // The user is changed before Init, because Init fills the group list for that user.
    Frm->Context.CurrentUserId = 2;
    Frm->Context.SeesAllObjects = false;
    QString result;
    Frm->Init(result, 3);
    QComboBox* groups = Frm->Form()->ObjectGroupCmb;
    QCOMPARE(groups->count(), 3);
    QCOMPARE(groups->itemText(2), QStringLiteral("North"));
    groups->setCurrentIndex(1);
    Frm->PerformSearch();
    QCOMPARE(ListedIds(), QList<int>{4});
    groups->setCurrentIndex(0);
    Frm->PerformSearch();
    QCOMPARE(ListedIds(), (QList<int>{1, 4, 6}));
}

// Several ticked types widen the search: "Shop" alone finds 1 and 4, and "Home" adds 3. The ticks
// are set in the model and count without the list being opened.
void TestObjectFilterFrm::checkedTypes() {
    QString result;
    Frm->Init(result, 3);
    auto* types = static_cast<QStandardItemModel*>(Frm->Form()->TypesCmb->model());
    QCOMPARE(types->rowCount(), 2);
    types->item(types->findItems(QStringLiteral("Shop")).first()->row())
        ->setCheckState(Qt::Checked);
    Frm->PerformSearch();
    QCOMPARE(ListedIds(), (QList<int>{1, 4}));
    types->item(types->findItems(QStringLiteral("Home")).first()->row())
        ->setCheckState(Qt::Checked);
    // Opening and closing the list makes the combo show the ticked names. They follow the order of
    // the list, so "Home" comes first although "Shop" was ticked first.
    Frm->Form()->TypesCmb->showPopup();
    Frm->Form()->TypesCmb->hidePopup();
    QTRY_COMPARE(Frm->Form()->TypesCmb->currentText(), QStringLiteral("Home; Shop"));
    Frm->PerformSearch();
    QCOMPARE(ListedIds(), (QList<int>{1, 3, 4}));
    Frm->ClearCriteria();
    QCOMPARE(Frm->Form()->TypesCmb->currentText(), QString());
}

// An ordinary combo box closes its list on a click. This one must stay open so that several types
// can be ticked in a row.
void TestObjectFilterFrm::typesListStaysOpenWhileTicking() {
    QString result;
    Frm->Init(result, 3);
    Frm->show();
    Frm->Form()->typesCriteria->show();
    TCheckListCmb* combo = Frm->Form()->TypesCmb;
    // The list is opened only once the window is really on screen, because the test clicks at
    // positions inside it.
    QVERIFY(QTest::qWaitForWindowExposed(Frm));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // Every type in sight at once.
    const QAbstractItemModel* types = combo->model();
    QCOMPARE(types->rowCount(), 2);
    for (int row = 0; row < types->rowCount(); ++row)
        QVERIFY2(view->viewport()->rect().contains(view->visualRect(types->index(row, 0))),
                 qPrintable(types->index(row, 0).data().toString()));
    // A click ticks one and leaves the list open for the next.
    for (int row = 0; row < types->rowCount(); ++row) {
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(types->index(row, 0)).center());
        QVERIFY(view->isVisible());
        QCOMPARE(types->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
    // A second click on one takes its tick away.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(types->index(0, 0)).center());
    QCOMPARE(types->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    combo->hidePopup();
    // Row 0 lost its tick again, so only the name of row 1 is left in the closed combo.
    QTRY_COMPARE(combo->currentText(), types->index(1, 0).data().toString());
}

// A connection that was never opened makes the search fail. The failure must arrive once through
// Failed, and the wait cursor must not stay behind.
void TestObjectFilterFrm::failedSearchIsReportedAndRestoresTheCursor() {
    QString result;
    Frm->Init(result, 3);
    sql::Connection closed;
    Frm->Connection = &closed;
    QTest::mouseClick(Frm->Form()->FindBt1, Qt::LeftButton);
    QCOMPARE(Errors.size(), 1);
    QVERIFY(Errors.first().startsWith(QStringLiteral("SearchFailed ")));
    QVERIFY(!QApplication::overrideCursor());
    // This failure was expected; left in the list, it would make cleanup() fail the test.
    Errors.clear();
    // The closed connection is a local of this test, so the frame must not keep pointing to it.
    Frm->Connection = &Db;
}

void TestObjectFilterFrm::hiddenPanelsDoNotRestrict() {
    QString result;
    Frm->Init(result, 3);
    // The first text lists the criteria on offer in their order, the second those that are
    // checked. So the name and contract2 panels are offered but hidden.
    Frm->LoadCriteriaFields(
        QStringLiteral("objectidCriteria_0;nameCriteria_0;contract2Criteria_0;"),
        QStringLiteral("objectidCriteria_0;"));
    QVERIFY(Frm->Form()->nameCriteria->isHidden());
    QCOMPARE(Frm->CheckedCriteriaFields(), QStringLiteral("objectidCriteria_0;"));
    Frm->Form()->ObjectNameEdt->setText(QStringLiteral("kavinė"));
    Frm->PerformSearch();
    // All five objects are listed although a name was typed: the hidden name panel is left out of
    // the search and its edit is emptied.
    QCOMPARE(Frm->GetObjectCount(), 5);
    QVERIFY(Frm->Form()->ObjectNameEdt->text().isEmpty());
    // The contract2 text still restricts while its panel is hidden.
    Frm->Form()->contract2Edt->setText(QStringLiteral("k2"));
    Frm->PerformSearch();
    QCOMPARE(ListedIds(), QList<int>{1});
    // Checked panels stand on top in list order.
    Frm->Form()->CriteriaItemsListBox->item(1)->setCheckState(Qt::Checked);
    QVERIFY(!Frm->Form()->nameCriteria->isHidden());
    auto* layout = Frm->Form()->criteriaContainerWgt->layout();
    QCOMPARE(layout->itemAt(0)->widget(), Frm->Form()->objectidCriteria);
    QCOMPARE(layout->itemAt(1)->widget(), Frm->Form()->nameCriteria);
}

// The setting is changed before Init, which then runs the search at once and lists all 5 objects.
// Clear must return to that state, so it empties the name and searches again, and the count goes
// from 1 back to 5.
void TestObjectFilterFrm::clearRunsTheSearchWhenListStartsOpen() {
    Frm->ObjectListInitialState = false;
    QString result;
    Frm->Init(result, 3);
    QCOMPARE(Frm->GetObjectCount(), 5);
    Frm->Form()->ObjectNameEdt->setText(QStringLiteral("pub"));
    Frm->PerformSearch();
    QCOMPARE(Frm->GetObjectCount(), 1);
    QTest::mouseClick(Frm->Form()->ClearBt1, Qt::LeftButton);
    QCOMPARE(Frm->GetObjectCount(), 5);
    QVERIFY(Frm->Form()->ObjectNameEdt->text().isEmpty());
}

// Opened with 0 instead of 3, the frame shows the panel with its own search button.
void TestObjectFilterFrm::enterInACriteriaEditSearches() {
    QString result;
    Frm->Init(result, 0);
    QVERIFY(!Frm->Form()->findPnl->isHidden());
    QTest::keyClicks(Frm->Form()->ReceiverNrEdt, QStringLiteral("0?"));
    QTest::keyClick(Frm->Form()->ReceiverNrEdt, Qt::Key_Return);
    // Object 1 has receiver 01 and is not listed, so the question mark does not stand for just any
    // character.
    QCOMPARE(ListedIds(), QList<int>{3});
    // A typed quote is an ordinary character.
    Frm->Form()->ReceiverNrEdt->clear();
    Frm->Form()->ObjectNameEdt->setText(QStringLiteral("o'brien"));
    QTest::mouseClick(Frm->Form()->findBtn, Qt::LeftButton);
    QCOMPARE(ListedIds(), QList<int>{3});
}

QTEST_MAIN(TestObjectFilterFrm)
#include "tst_ObjectFilterFrm.moc"
