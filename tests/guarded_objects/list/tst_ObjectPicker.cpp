// The object picker on the embedded station: the objects the operator may see, the number
// filters with their "?" wildcard, the subgroups of the objects chosen, the check boxes and the
// id it hands back.
#include "ObjectSelectionFra.h"
#include "ObjectsFixture.h"
#include "ui_ObjectSelectionFra.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>

namespace {
// Checks the picker against copies of the station's master database, comparing the text of its two
// grids with lists written out in full. Each test that needs data opens its own copy, so a row
// inserted by one test reaches no other. The picker is handed the connection's address, so the
// connection is declared first and outlives it. Column reads display text in row order, so the
// comparisons pin the order of the rows as well as their number.
QStringList Column(QTableView* grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}
} // namespace

class TestObjectPicker : public QObject {
    Q_OBJECT
private slots:
    void likePatterns_data();
    void likePatterns();
    void listsWhatTheOperatorMaySee();
    void numberFilters_data();
    void numberFilters();
    void subgroupsOfTheChosenObjects();
    void checkBoxes();
    void selectedId();
};

// In a pattern "_" stands for exactly one character and "%" for any run of them, and the pattern
// must cover the whole value. So "0_" takes "01" but not "012", where the last character is left
// over.
void TestObjectPicker::likePatterns_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("match");
    QTest::newRow("whole") << "1A"
                           << "1A" << true;
    QTest::newRow("a part is no match") << "1A"
                                        << "1" << false;
    QTest::newRow("one character") << "01"
                                   << "0_" << true;
    QTest::newRow("one character, not two") << "012"
                                            << "0_" << false;
    QTest::newRow("any text") << "1A2B"
                              << "1%B" << true;
    QTest::newRow("without regard to case") << "ab"
                                            << "AB" << true;
    QTest::newRow("a quote is a character") << "O'B"
                                            << "O'B" << true;
}

void TestObjectPicker::likePatterns() {
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(bool, match);
    QCOMPARE(TObjectSelectionFra::LikeMatch(value, pattern), match);
}

void TestObjectPicker::listsWhatTheOperatorMaySee() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    // Operator 2 does not receive group 3, so this one object tells the restricted list from the
    // full one.
    db.exec(QStringLiteral("INSERT INTO objectgroups (id, groupname) VALUES (3, 'East')"));
    db.exec(QStringLiteral("INSERT INTO objects (receivernr, linenr, objectid, subgroup, "
                           "mainsubgroup, relationid, groupid, name) VALUES ('0_', '9', 255, 0, "
                           "'Yes', 99, 3, 'Rytai')"));
    TObjectSelectionFra picker;
    // The last argument is the right to see every group; with false the operator's received groups
    // decide.
    picker.Open(&db, QStringLiteral("2"), false);
    // Main subgroups of groups 0 and those received from; not group 3.
    QCOMPARE(Column(picker.ObjectsDBGrid(), TObjectSelectionFra::ocObjectNr),
             (QStringList{"01-1-1A", "02-2-2B", "03-3-3C"}));
    QCOMPARE(Column(picker.ObjectsDBGrid(), TObjectSelectionFra::ocName),
             (QStringList{"Parduotuvė Šilas", "Vaistinė", "Kavinė"}));
    // With "See all objects" in the operator's rights every group's.
    picker.Open(&db, QStringLiteral("2"), true);
    // Opening the same picker again replaces its list: three objects plus the one of group 3 give
    // 4, not 7.
    QCOMPARE(picker.ObjectCount(), 4);
    // The stored receiver "0_" is shown as "0?" and the object id 255 as hexadecimal FF.
    QCOMPARE(Column(picker.ObjectsDBGrid(), TObjectSelectionFra::ocObjectNr).last(),
             QStringLiteral("0?-9-FF"));
}

void TestObjectPicker::numberFilters_data() {
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("none") << ""
                          << ""
                          << "" << QStringList{"01-1-1A", "02-2-2B", "03-3-3C"};
    QTest::newRow("receiver") << "02"
                              << ""
                              << "" << QStringList{"02-2-2B"};
    // The three receivers 01, 02 and 03 all have two characters and begin with 0, so "0?" keeps
    // the whole list.
    QTest::newRow("any receiver digit") << "0?"
                                        << ""
                                        << "" << QStringList{"01-1-1A", "02-2-2B", "03-3-3C"};
    QTest::newRow("line") << ""
                          << "3"
                          << "" << QStringList{"03-3-3C"};
    QTest::newRow("object id, any case") << ""
                                         << ""
                                         << "2b" << QStringList{"02-2-2B"};
    // "2" does not find 2B, because the filter compares the whole object id and not its beginning.
    QTest::newRow("object id, whole only") << ""
                                           << ""
                                           << "2" << QStringList{};
    QTest::newRow("all three") << "01"
                               << "1"
                               << "1A" << QStringList{"01-1-1A"};
}

void TestObjectPicker::numberFilters() {
    QFETCH(QString, receiver);
    QFETCH(QString, line);
    QFETCH(QString, object);
    QFETCH(QStringList, listed);
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    TObjectSelectionFra picker;
    picker.Open(&db, QStringLiteral("2"), false);
    // The spy starts after Open, so it counts only the signals that come from setting the filters.
    QSignalSpy changes(&picker, &TObjectSelectionFra::FilterChanged);
    // There is no search button to press: setting the text is enough to filter the list, and the
    // three fields narrow it together.
    picker.Form()->ReceiverNrFilterEdt->setText(receiver);
    picker.Form()->LineNrFilterEdt->setText(line);
    picker.Form()->ObjectIDFilterEdt->setText(object);
    QCOMPARE(Column(picker.ObjectsDBGrid(), TObjectSelectionFra::ocObjectNr), listed);
    // Setting an empty field to empty text need not signal anything, so the "none" row asks for 0.
    // The other rows ask for at least 1, not an exact number, since up to three fields change.
    QVERIFY(changes.size() >= (receiver.isEmpty() && line.isEmpty() && object.isEmpty() ? 0 : 1));
    // Without an object there are no subgroups.
    if (listed.isEmpty())
        QCOMPARE(picker.SubgroupCount(), 0);
}

void TestObjectPicker::subgroupsOfTheChosenObjects() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    TObjectSelectionFra picker;
    picker.Open(&db, QStringLiteral("2"), false);
    // The first object is chosen at once.
    QCOMPARE(Column(picker.SubgroupsDBGrid(), TObjectSelectionFra::scSubgroup),
             (QStringList{"01-1-1A-0", "01-1-1A-1", "01-1-1A-FF"}));
    QSignalSpy chosen(&picker, &TObjectSelectionFra::ObjectSelected);
    // Several objects: the subgroups of each.
    picker.ObjectsDBGrid()->selectionModel()->select(picker.ObjectsDBGrid()->model()->index(2, 0),
                                                     QItemSelectionModel::Select |
                                                         QItemSelectionModel::Rows);
    // Select without a clearing flag adds row 2 to the row already chosen, and the whole change is
    // reported by one signal.
    QCOMPARE(chosen.size(), 1);
    // The subgroups come object by object in list order. The second object was not chosen, so
    // 02-2-2B and its id 4 are absent.
    QCOMPARE(Column(picker.SubgroupsDBGrid(), TObjectSelectionFra::scSubgroup),
             (QStringList{"01-1-1A-0", "01-1-1A-1", "01-1-1A-FF", "03-3-3C-0"}));
    QCOMPARE(Column(picker.SubgroupsDBGrid(), TObjectSelectionFra::scId),
             (QStringList{"1", "2", "3", "5"}));
}

void TestObjectPicker::checkBoxes() {
    // No database is opened here: the check boxes must enable and disable the fields without one.
    TObjectSelectionFra picker;
    Ui::TObjectSelectionFra* ui = picker.Form();
    QVERIFY(!ui->AllObjectsChk->isChecked());
    QVERIFY(ui->AllSubgroupsChk->isChecked());
    QVERIFY(!ui->SubgroupsDBGrid->isEnabled());
    // All subgroups is ticked at the start, which keeps the subgroup grid disabled; the click
    // unticks it.
    ui->AllSubgroupsChk->click();
    QVERIFY(ui->SubgroupsDBGrid->isEnabled());
    // All objects outranks everything else, so even the All subgroups box is disabled with the
    // grids and filters.
    ui->AllObjectsChk->click();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ObjectsDBGrid, ui->ReceiverNrFilterEdt,
                                                      ui->LineNrFilterEdt, ui->ObjectIDFilterEdt,
                                                      ui->AllSubgroupsChk, ui->SubgroupsDBGrid})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // Unticking restores the state from before. The subgroup grid is enabled again because All
    // subgroups was left unticked above.
    ui->AllObjectsChk->click();
    QVERIFY(ui->ObjectsDBGrid->isEnabled());
    QVERIFY(ui->SubgroupsDBGrid->isEnabled());
}

void TestObjectPicker::selectedId() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    TObjectSelectionFra picker;
    picker.Open(&db, QStringLiteral("2"), false);
    // A text no id can have, so the comparison below passes only if GetSelectedId really wrote to
    // its argument.
    QString id = QStringLiteral("none");
    picker.GetSelectedId(id);
    QCOMPARE(id, QStringLiteral("1"));
    // A subgroup chosen counts only while not all subgroups are.
    QSignalSpy subgroups(&picker, &TObjectSelectionFra::SubgroupSelected);
    // Row 2 is the subgroup with id 3. The choice is signalled, yet the id stays that of the
    // object while All subgroups is ticked.
    picker.SubgroupsDBGrid()->selectRow(2);
    QCOMPARE(subgroups.size(), 1);
    picker.GetSelectedId(id);
    QCOMPARE(id, QStringLiteral("1"));
    // Unticking the box keeps the row already chosen in the subgroup grid, so the id turns from 1
    // to 3 without another selection.
    picker.AllSubgroupsChk()->click();
    picker.GetSelectedId(id);
    QCOMPARE(id, QStringLiteral("3"));
    // Choosing another object replaces the subgroup list, and the earlier choice of id 3 does not
    // carry over.
    picker.ObjectsDBGrid()->selectRow(1);
    picker.GetSelectedId(id);
    QCOMPARE(id, QStringLiteral("4"));
    // All objects: the id is left as it was.
    id = QStringLiteral("kept");
    // With all objects there is no single id to give, so a caller must look at the check box and
    // not at the argument, which may still hold an older value.
    picker.AllObjectsChk()->click();
    picker.GetSelectedId(id);
    QCOMPARE(id, QStringLiteral("kept"));
}

QTEST_MAIN(TestObjectPicker)
#include "tst_ObjectPicker.moc"
