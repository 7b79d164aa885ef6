// The search frame's result grid: columns and widths from the operator's lists, the three
// field choosers and what they store, sorting by column title, the in-place group change, and
// the list signals the embedding frame follows.
#include "ObjectFieldChooser.h"
#include "ObjectFilterFrm.h"
#include "ReportDataModule.h"
#include "ReportFileAnswers.h"
#include "SearchFixture.h"
#include "Session.h"
#include "ui_ObjectFilterFrm.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

// Each slot starts on a new frame that init() builds and cleanup() deletes, while the database,
// the session and the report module live for the whole run. A slot brings the frame to a known
// state with Init() or LoadGridFields(), acts on the frame or its choosers, and then reads the
// result back through Shown(), Width() or Stored(). init() removes only the stored field lists, so
// a change to the objects table lasts into later slots unless the slot undoes it. Qt Test runs the
// slots in the order of their declaration here.
class TestObjectFilterGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void gridColumnsFromTheLists();
    void newInstallationShowsTheDesignColumns();
    void damagedListItems();
    void reportAndExportLists();
    void choosersMoveSwapAndResize();
    void listsAreStoredOnceAtLogOff();
    void numberColumnShowsWildcards();
    void sortingByColumnTitle();
    void groupChangeInPlace();
    void groupWrittenWhenChosen();
    void refreshKeepsTheObjectAndClearTellsTheHost();

private:
    QStringList Shown() const;
    int Width(const QString& field) const;
    QString Stored(const QString& title);
    SearchFixture Fixture;
    // The frame holds a pointer to this connection, so it has to outlive Frm; cleanup() deletes
    // the frame long before the test object goes.
    sql::Connection Db;
    TReportFileAnswers ReportFiles;
    // Members are built in declaration order, so ReportFiles has to stay above this line, which
    // takes it as its constructor argument.
    TReportDataModule Reports{ReportFiles};
    TSession Session;
    // Owned by the test: made in init(), deleted in cleanup().
    TObjectFilterFrm* Frm = nullptr;
};

void TestObjectFilterGrid::initTestCase() {
    Fixture.Create();
    Db = Fixture.Open();
}

void TestObjectFilterGrid::init() {
    // The pattern covers the filter, criteria, report and export lists, both their All and Default
    // rows, for every login. Without this, a list stored by one slot would be loaded by Init() in
    // the next one.
    Db.exec(QStringLiteral("DELETE FROM variables WHERE title LIKE '%ObjectList%Fields'"));
    Session.SetUserName(QStringLiteral("supervisor"));
    Frm = new TObjectFilterFrm(Session, Reports);
    Frm->Connection = &Db;
    Frm->Context.CurrentUserId = 3;
    Frm->Context.SeesAllObjects = true; // the supervisor's "See all objects"
    // QFAIL returns from the lambda only. The failure is recorded against the running slot, but
    // the slot itself goes on to its next check.
    connect(Frm, &TObjectFilterFrm::Failed, this,
            [](const QString& text) { QFAIL(qPrintable(text)); });
}

// Runs after a failed slot too, so the permission bit that the group tests set does not reach the
// next slot.
void TestObjectFilterGrid::cleanup() {
    delete Frm;
    Session.SetUserName(QString());
    Session.SetPermissions(0);
}

// Goes through the header by visual position and turns each into a logical column, so the result
// follows the order on screen. The logical column is also the index into GridFields(): 0 is the
// number, 1 the name, 3 the group. Slots that read the model directly rely on these same indexes.
QStringList TestObjectFilterGrid::Shown() const {
    const QHeaderView* header = Frm->Grid()->horizontalHeader();
    QStringList fields;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            fields << TObjectFilterFrm::GridFields()[column];
    }
    return fields;
}

// A hidden column has width 0 in Qt, and a name missing from GridFields() gives index -1 and also
// width 0. The result therefore means something only for a field that is shown.
int TestObjectFilterGrid::Width(const QString& field) const {
    return Frm->Grid()->columnWidth(int(TObjectFilterFrm::GridFields().indexOf(field)));
}

QString TestObjectFilterGrid::Stored(const QString& title) {
    const sql::ResultSet rs =
        Db.queryFirst(QStringLiteral("SELECT text FROM variables WHERE title = :t AND login = "
                                     "'supervisor'"),
                      {{QStringLiteral("t"), title}});
    return rs.isEmpty() ? QStringLiteral("<none>") : rs.value(0, 0).toString();
}

void TestObjectFilterGrid::gridColumnsFromTheLists() {
    // Each item is a field, an underscore and a number, closed by a semicolon. The first list
    // supplies the widths, the second says which fields are shown and in what order. So name comes
    // first with width 120 from the first list, not 0 from the second, and contract stays hidden
    // because the second list lacks it.
    Frm->LoadGridFields(QStringLiteral("objectid_106;name_120;contract_96;"),
                        QStringLiteral("name_0;objectid_0;"));
    QCOMPARE(Shown(), (QStringList{"name", "objectid"}));
    QCOMPARE(Width(QStringLiteral("name")), 120);
    QCOMPARE(Width(QStringLiteral("objectid")), 106);
    // With both lists empty the grid shows no column.
    Frm->LoadGridFields(QString(), QString());
    QVERIFY(Shown().isEmpty());
}

void TestObjectFilterGrid::newInstallationShowsTheDesignColumns() {
    QString result;
    // init() has deleted the stored lists, so there is no row to load and the built-in columns
    // appear.
    Frm->Init(result, 3);
    QCOMPARE(Shown(), (QStringList{"objectid", "name", "contract", "groupid", "address", "phone"}));
    QCOMPARE(Width(QStringLiteral("objectid")), 106);
    // Stored lists, even empty ones, are the operator's.
    Db.exec(QStringLiteral("INSERT INTO variables (title, login, text) VALUES "
                           "('AllObjectListFilterFields', 'supervisor', 'phone_77;'), "
                           "('DefaultObjectListFilterFields', 'supervisor', 'phone_0;')"));
    // Reads the two new rows without a second Init(). The width 77 comes from the All list; the 0
    // in the Default list is not taken as a width.
    Frm->LoadFilterFields();
    QCOMPARE(Shown(), QStringList{"phone"});
    QCOMPARE(Width(QStringLiteral("phone")), 77);
}

void TestObjectFilterGrid::damagedListItems() {
    // "my_field_10;" is no field "my" of width "field_10": reading it fails and it is left out;
    // "a__b_5;" is skipped; text after the last ";" is no item.
    Frm->LoadGridFields(QStringLiteral("my_field_10;a__b_5;name_7;phone_8"),
                        QStringLiteral("name_0;phone_0;"));
    // The damaged items are gone from the kept list as well as from the grid. The closing phone_8
    // has no semicolon and is not read, so phone stays hidden although the second list asks for
    // it.
    QCOMPARE(Frm->GridAllFields(), QStringLiteral("name_7;"));
    QCOMPARE(Shown(), QStringList{"name"});
}

void TestObjectFilterGrid::reportAndExportLists() {
    // The rows go in before Init(), which is what loads the report and export choosers.
    Db.exec(QStringLiteral("INSERT INTO variables (title, login, text) VALUES "
                           "('AllObjectListReportFields', 'supervisor', 'name_30;mystery_5;'), "
                           "('DefaultObjectListReportFields', 'supervisor', 'name_0;city_0;'), "
                           "('DefaultObjectListExportFields', 'supervisor', 'street_0;')"));
    QString result;
    Frm->Init(result, 3);
    TObjectFieldChooser* report = Frm->ReportChooser();
    QCOMPARE(report->Chosen(), (QStringList{"name", "city"}));
    QCOMPARE(report->Width(QStringLiteral("name")), 30);
    // A field missing from the list of all fields is offered with width 16; an entry that
    // names no field is kept but not offered.
    QCOMPARE(report->Width(QStringLiteral("address")), 16);
    QVERIFY(!report->Has(QStringLiteral("mystery")));
    // An offered field sits in one of the two boxes, so the sum stays 15 however many are chosen.
    // Here name and city are on the chosen side and 13 fields are left; mystery is in neither box.
    QCOMPARE(report->Items->count() + report->Selected->count(), 15);
    // Known fields that the stored list lacked come after its known ones, at width 16 and with
    // notes last, and the unknown entry follows behind them with its own width.
    QVERIFY(Frm->ReportAllFields().endsWith(QStringLiteral("notes_16;mystery_5;")));
    // The CSV fields put the street before the region.
    const QString csv = Frm->ExportAllFields();
    QVERIFY(csv.indexOf(QStringLiteral("street_")) < csv.indexOf(QStringLiteral("region_")));
    // The report's width runs from 1 to 50 characters; the CSV has no width box.
    QCOMPARE(report->WidthSpn->maximum(), 50);
    QVERIFY(Frm->ExportChooser()->Params->isHidden());
    // The width box edits the item shown last, so name has to be shown before 44 is set.
    report->ShowItem(report->Selected->item(0));
    report->WidthSpn->setValue(44);
    // Leaving the chooser tab stores them, in this order of the lists.
    Frm->Form()->ResultPgc->setCurrentWidget(Frm->Form()->ChooseFieldsTbs);
    // The page before this one was the chooser tab, so this call is a real change of page away
    // from it. Setting a page that is already current would send no signal.
    Frm->Form()->ResultPgc->setCurrentWidget(Frm->Form()->ResultTbs);
    // The chosen list keeps only order and membership, with 0 as the number of each item. The new
    // width 44 is found in the All list checked next.
    QCOMPARE(Stored(QStringLiteral("DefaultObjectListReportFields")),
             QStringLiteral("name_0;city_0;"));
    QVERIFY(
        Stored(QStringLiteral("AllObjectListReportFields")).contains(QStringLiteral("name_44;")));
    QVERIFY(
        Stored(QStringLiteral("AllObjectListReportFields")).endsWith(QStringLiteral("mystery_5;")));
    QCOMPARE(Stored(QStringLiteral("DefaultObjectListExportFields")), QStringLiteral("street_0;"));
}

void TestObjectFilterGrid::choosersMoveSwapAndResize() {
    QString result;
    Frm->Init(result, 3);
    TObjectFieldChooser* grid = Frm->FilterChooser();
    // Moving an offered field shows its column at the end.
    for (int row = 0; row < grid->Items->count(); ++row)
        grid->Items->item(row)->setSelected(grid->Items->item(row)->text() ==
                                            QStringLiteral("latitude"));
    // The loop above leaves latitude as the only selected row, so one field moves and its column
    // lands last.
    grid->MoveSelected();
    QCOMPARE(Shown().last(), QStringLiteral("latitude"));
    // Dragging a chosen item over another swaps the two, and their columns.
    grid->SwapChosen(0, 1);
    // The design columns begin with objectid and name, so swapping items 0 and 1 puts name first.
    QCOMPARE(Shown().mid(0, 2), (QStringList{"name", "objectid"}));
    // A width typed in the chooser resizes the column; a column resized by hand is remembered.
    grid->ShowItem(grid->Selected->item(0));
    QVERIFY(grid->Params->isEnabled());
    QCOMPARE(grid->WidthSpn->maximum(), 300);
    grid->WidthSpn->setValue(222);
    QCOMPARE(Width(QStringLiteral("name")), 222);
    // Setting the width from code makes the header send the same resize signal as a drag with the
    // mouse, and the chooser takes the 61 from there.
    Frm->Grid()->setColumnWidth(
        int(TObjectFilterFrm::GridFields().indexOf(QStringLiteral("phone"))), 61);
    QCOMPARE(grid->Width(QStringLiteral("phone")), 61);
    // Empties the chosen side in one go; with nothing chosen the grid has no visible column.
    grid->ReturnAll();
    QVERIFY(Shown().isEmpty());
}

void TestObjectFilterGrid::listsAreStoredOnceAtLogOff() {
    QString result;
    Frm->Init(result, 3);
    Frm->LoadCriteriaFields(QStringLiteral("objectidCriteria_0;nameCriteria_0;"),
                            QStringLiteral("nameCriteria_0;"));
    // Replaces the lists that Init() set up, in memory only. The table gets them from the save
    // that follows.
    Frm->LoadGridFields(QStringLiteral("name_120;phone_80;"), QStringLiteral("phone_0;"));
    Frm->SaveFilterFields();
    QCOMPARE(Stored(QStringLiteral("DefaultObjectListFilterFields")), QStringLiteral("phone_0;"));
    QCOMPARE(Stored(QStringLiteral("AllObjectListFilterFields")),
             QStringLiteral("name_120;phone_80;"));
    QCOMPARE(Stored(QStringLiteral("DefaultObjectListCriteriaFields")),
             QStringLiteral("nameCriteria_0;"));
    // Saving also resets the frame and empties the chooser. This is why the second save below
    // finds nothing to write instead of storing empty lists over the good ones.
    QVERIFY(!Frm->Initialized);
    QCOMPARE(Frm->FilterChooser()->Selected->count(), 0);
    // A second log-off without a new loading stores nothing.
    Db.exec(QStringLiteral("UPDATE variables SET text = 'x_1;' WHERE title = "
                           "'AllObjectListFilterFields'"));
    Frm->SaveFilterFields();
    QCOMPARE(Stored(QStringLiteral("AllObjectListFilterFields")), QStringLiteral("x_1;"));
    // Nobody logged in: nothing is written.
    Frm->LoadGridFields(QStringLiteral("name_1;"), QStringLiteral("name_0;"));
    Session.SetUserName(QString());
    Frm->SaveFilterFields();
    Session.SetUserName(QStringLiteral("supervisor"));
    QCOMPARE(Stored(QStringLiteral("AllObjectListFilterFields")), QStringLiteral("x_1;"));
}

void TestObjectFilterGrid::numberColumnShowsWildcards() {
    QString result;
    Frm->Init(result, 3);
    Frm->PerformSearch();
    // Makes the row of object 3 current, which both the row index and SelectedObject below depend
    // on.
    QVERIFY(Frm->LocateObject(3));
    const int row = Frm->Grid()->currentIndex().row();
    // The cell joins receiver, line, object and subgroup with plain dashes. NumberText of the same
    // object has spaces around the dashes and leaves the subgroup out.
    QCOMPARE(Frm->Grid()->model()->index(row, 0).data().toString(), QStringLiteral("0?-2-2B-0"));
    QCOMPARE(Frm->SelectedObject->NumberText, QStringLiteral("0? - 2 - 2B"));
}

void TestObjectFilterGrid::sortingByColumnTitle() {
    QString result;
    Frm->Init(result, 3);
    Frm->PerformSearch();
    // Reads the name column in model order, so the first entry is the top row after sorting.
    const auto names = [this] {
        QStringList list;
        for (int r = 0; r < Frm->Grid()->model()->rowCount(); ++r)
            list << Frm->Grid()->model()->index(r, 1).data().toString();
        return list;
    };
    QVERIFY(Frm->LocateObject(4));
    // The click goes to the header's viewport, the widget that gets the mouse events, five pixels
    // inside the left edge of the name section. The later changes of order call SortByColumn()
    // directly.
    QTest::mouseClick(Frm->Grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(Frm->Grid()->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    // The first choice of the name column sorts downwards, here and again further down after the
    // number column was used. Choosing it twice in a row turns the order round.
    QCOMPARE(Frm->Sorting, QStringLiteral("name desc"));
    QStringList sorted = names();
    QCOMPARE(sorted.first(), QStringLiteral("Vaistinė ąžuolas"));
    // The current object stays current.
    QCOMPARE(Frm->SelectedObject->Id, 4);
    Frm->SortByColumn(1);
    QCOMPARE(Frm->Sorting, QStringLiteral("name"));
    QCOMPARE(names().first(), QStringLiteral("Kavinė"));
    // The number column alternates between its two orders, the ascending one first.
    Frm->SortByColumn(0);
    QCOMPARE(Frm->Sorting, QStringLiteral("receivernr, linenr, objectid2, subgroup"));
    Frm->SortByColumn(0);
    // In SQL desc applies to a single key, so each of the four keys needs its own.
    QCOMPARE(Frm->Sorting,
             QStringLiteral("receivernr desc, linenr desc, objectid2 desc, subgroup desc"));
    // The order is applied again to every opening.
    Frm->SortByColumn(1);
    QCOMPARE(Frm->Sorting, QStringLiteral("name desc"));
    // A new search must keep the chosen order; if it fell back to the initial one, Sorting and the
    // rows would disagree.
    Frm->PerformSearch();
    QCOMPARE(names().first(), QStringLiteral("Vaistinė ąžuolas"));
}

void TestObjectFilterGrid::groupChangeInPlace() {
    QString result;
    Frm->Init(result, 3);
    sql::ResultSet groups;
    groups.columns = {QStringLiteral("id"), QStringLiteral("groupname"), QStringLiteral("allowed"),
                      QStringLiteral("allowedInt")};
    // Id, name, the allowed text and the allowed number. Group 2 is the refused one, and group 0
    // with its empty name stands for no group.
    groups.setRows({{0, QString(), QStringLiteral("Yes"), 1},
                    {1, QStringLiteral("North"), QStringLiteral("Yes"), 1},
                    {2, QStringLiteral("South"), QStringLiteral("No"), 0}});
    Frm->SetGroupNames(groups);
    // The group column has to be visible, because CanChangeGroup() refuses without it.
    Frm->LoadGridFields(QStringLiteral("objectid_100;groupid_100;"),
                        QStringLiteral("objectid_0;groupid_0;"));
    Frm->PerformSearch();
    QVERIFY(Frm->LocateObject(1));
    const int row = Frm->Grid()->currentIndex().row();
    // The cell shows the group's name taken from SetGroupNames(), not the stored id 1.
    QCOMPARE(Frm->Grid()->model()->index(row, 3).data().toString(), QStringLiteral("North"));
    QVERIFY(!Frm->CanChangeGroup());
    // This one bit is the only difference between the refusal above and the permission below.
    Session.SetPermissions(1u << 23);
    QVERIFY(Frm->CanChangeGroup());
    QVERIFY(Frm->ChangeGroup(0));
    // Both rows that share relationid 1 are in group 0 now, not just the located one: the change
    // covers the object together with its subgroup.
    QCOMPARE(Db.queryFirst(QStringLiteral("SELECT COUNT(*) FROM objects WHERE relationid = 1 "
                                          "AND groupid = 0"))
                 .value(0, 0)
                 .toInt(),
             2);
    // The object in memory has the new group without a new search.
    QCOMPARE(Frm->SelectedObject->GroupId, 0);
    // An object whose group the operator's user group refuses keeps it.
    QVERIFY(Frm->LocateObject(3));
    QVERIFY(!Frm->CanChangeGroup());
    // Without the group column the group does not change either.
    QVERIFY(Frm->LocateObject(6));
    // Checked before the column goes away, so the refusal after it can only come from the missing
    // column.
    QVERIFY(Frm->CanChangeGroup());
    Frm->LoadGridFields(QStringLiteral("objectid_100;"), QStringLiteral("objectid_0;"));
    QVERIFY(!Frm->CanChangeGroup());
}

void TestObjectFilterGrid::groupWrittenWhenChosen() {
    QString result;
    Frm->Init(result, 3);
    sql::ResultSet groups;
    groups.columns = {QStringLiteral("id"), QStringLiteral("groupname"), QStringLiteral("allowed"),
                      QStringLiteral("allowedInt")};
    groups.setRows({{0, QString(), QStringLiteral("Yes"), 1},
                    {1, QStringLiteral("North"), QStringLiteral("Yes"), 1}});
    Frm->SetGroupNames(groups);
    Frm->LoadGridFields(QStringLiteral("objectid_100;groupid_100;"),
                        QStringLiteral("objectid_0;groupid_0;"));
    Frm->show();
    Frm->PerformSearch();
    QVERIFY(Frm->LocateObject(6));
    // Granted before the editor opens, since the group may not change without this bit.
    Session.SetPermissions(1u << 23);
    QTableView* grid = Frm->Grid();
    grid->edit(grid->model()->index(grid->currentIndex().row(), 3));
    auto* editor = grid->findChild<QComboBox*>(QStringLiteral("NoLangGroupEditor"));
    QVERIFY(editor);
    // Looks for the id kept as item data, because the text of group 0 is empty and cannot be
    // searched for.
    const int none = editor->findData(0);
    QVERIFY(none >= 0);
    editor->setCurrentIndex(none);
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user,
    // so the test sends it itself.
    emit editor->activated(none);
    // Stored at the choice, with the row still the current one.
    QCOMPARE(Db.queryFirst(QStringLiteral("SELECT groupid FROM objects WHERE Id = 6"))
                 .value(0, 0)
                 .toInt(),
             0);
    QCOMPARE(Frm->SelectedObject->Id, 6);
    QCOMPARE(Frm->SelectedObject->GroupId, 0);
    // Puts object 6 back into its group, because the slots share one database.
    Db.exec(QStringLiteral("UPDATE objects SET groupid = 1 WHERE Id = 6"));
}

void TestObjectFilterGrid::refreshKeepsTheObjectAndClearTellsTheHost() {
    QString result;
    Frm->Init(result, 3);
    // The spies are set after Init(), so they count nothing from the loading.
    QSignalSpy before(Frm, &TObjectFilterFrm::BeforeRefresh);
    QSignalSpy after(Frm, &TObjectFilterFrm::AfterRefresh);
    QSignalSpy scrolled(Frm, &TObjectFilterFrm::AfterScroll);
    QSignalSpy counts(Frm, &TObjectFilterFrm::CountChanged);
    Frm->PerformSearch();
    QVERIFY(Frm->LocateObject(4));
    // Drops the scroll signals of the search and of LocateObject(), so the zero below speaks for
    // the refresh alone.
    scrolled.clear();
    // Receiver 00 and the name AAA place this row ahead of the others by number as well as by
    // name. Object 4 can then move down a row, and the selection has to follow its Id and not its
    // position.
    Db.exec(QStringLiteral("INSERT INTO objects (Id, receivernr, linenr, objectid, subgroup, "
                           "mainsubgroup, relationid, groupid, name) VALUES (90, '00', '0', 1, "
                           "0, 'Yes', 90, 0, 'AAA')"));
    Frm->RefreshList();
    QCOMPARE(Frm->GetObjectCount(), 6);
    QCOMPARE(Frm->SelectedObject->Id, 4);
    // The spy has been listening since before PerformSearch(), so the search and the refresh
    // together send this signal once.
    QCOMPARE(before.size(), 1);
    QCOMPARE(after.size(), 1);
    QCOMPARE(scrolled.size(), 0);
    QCOMPARE(counts.last().value(0).toInt(), 6);
    Db.exec(QStringLiteral("DELETE FROM objects WHERE Id = 90"));
    // Clear with the list starting closed: the host hears of it through the refresh signal.
    Frm->ClearBtnClick();
    QCOMPARE(after.size(), 2);
    QCOMPARE(counts.last().value(0).toInt(), 0);
    QVERIFY(!Frm->SelectedObject);
}

// Builds a full QApplication, which the widgets need.
QTEST_MAIN(TestObjectFilterGrid)
#include "tst_ObjectFilterGrid.moc"
