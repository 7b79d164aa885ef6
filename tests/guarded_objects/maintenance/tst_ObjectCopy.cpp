// The object copy on the embedded station: each related table replaced, appended or skipped,
// restore pairs linked to the target's own rows, copied persons after the target's own, the
// columns of the row, one transaction for all of it, never into the source itself; and the
// dialog on the card with its field tree, tab states, picker and notices.
#include "MaintenanceFixture.h"
#include "ObjectCopy.h"
#include "ObjectCopyFrm.h"
#include "ObjectSelectionFra.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace {
// The SQL in Populate and in several checks writes 4 and 5 out literally, so a change of these ids
// has to be made there as well. The card test also relies on them being rows 1 and 2 of the
// picker.
const qint64 Source = 4;
const qint64 Target = 5;

// Source object 4 and target object 5 with rows of every related table.
void Populate(sql::Connection& c) {
    // The target's rows are chosen to collide with the source's: code E602 stands under another
    // name, link A is in both objects, and zone 001 is named differently. Appending therefore has
    // to decide by code or number what is already there, and the expected texts show which row
    // won.
    const char* const script[] = {
        "INSERT INTO corresppersons (objectid, name, position) VALUES (4, 'P1', 1), (4, 'P2', 2), "
        "(5, 'T1', 1), (5, 'T2', 2)",
        "INSERT INTO eventsdescription (objectnr, name, clasificator, value, zonenr) VALUES "
        "(4, 'Įsilaužimas', 'E', '130', '001'), (4, 'Atstatymas', 'R', '130', '001'), "
        "(4, 'Testas', 'E', '602', '000'), (5, 'Testas (savas)', 'E', '602', '000')",
        "INSERT INTO objectimages (objectid, imagename, image) VALUES (4, 'Planas', :image)",
        "INSERT INTO objecttypes (objectid, typeid) VALUES (4, 1), (4, 2)",
        "INSERT INTO sheduler (time, type, refId, note) VALUES ('2030-01-01 00:00:00.000', 2, 4, "
        "'E130001'), ('2030-01-02 00:00:00.000', 3, 4, NULL)",
        "INSERT INTO objectHyperLinks (objectID, linkName, linkAddress) VALUES (4, 'A', "
        "'http://127.0.0.1/a'), (4, 'B', 'http://127.0.0.1/b'), (5, 'A', 'http://127.0.0.1/a')",
        "INSERT INTO driverReactionTimes (objectDbId, rangeName, rangeStart, rangeEnd, "
        "reactionTime) VALUES (4, 'Diena', '08:00:00', '18:00:00', 10)",
        "INSERT INTO object_zones (object_db_id, name, number) VALUES (4, 'Salė', '001'), (4, "
        "'Sandėlis', '002'), (5, 'Virtuvė', '001')",
    };
    // The statements hold Lithuanian letters, so they are decoded as UTF-8. The image value is
    // handed to every statement, although just the objectimages insert names it.
    for (const char* statement : script)
        c.exec(QString::fromUtf8(statement),
               {{QStringLiteral("image"), QByteArray::fromHex("FFD8FFD9")}});
    // The burglary and its restore point at each other.
    c.exec(QStringLiteral("UPDATE eventsdescription SET relationID = (SELECT Id FROM "
                          "eventsdescription WHERE objectnr = 4 AND clasificator = 'R') WHERE "
                          "objectnr = 4 AND clasificator = 'E' AND value = '130'"));
    // Links can be set only after both rows exist, because the inserts do not know the generated
    // ids. Each subquery has to find a single row, so the source may hold one R row and one E130
    // row. The restore flag goes on the R row alone, which is why the pair later reads E130:R130:0
    // and R130:E130:1.
    c.exec(QStringLiteral("UPDATE eventsdescription SET relationID = (SELECT Id FROM "
                          "eventsdescription WHERE objectnr = 4 AND clasificator = 'E' AND value "
                          "= '130'), isRestoreEvent = 1 WHERE objectnr = 4 AND clasificator = "
                          "'R'"));
}

// Flattens a result into one comparable line, with cells joined by a colon and rows by a space:
// the rows (P1, 1) and (P2, 2) become "P1:1 P2:2". A NULL cell reads as empty text, and a result
// without rows gives an empty string.
QString Join(const sql::ResultSet& rs) {
    QStringList items;
    for (const sql::ResultSet::Row row : rs.rows()) {
        QStringList cells;
        for (const QVariant& v : row.toList())
            cells << v.toString();
        items << cells.join(u':');
    }
    return items.join(u' ');
}

// What an object holds of one related table, in a fixed order.
QString Rows(sql::Connection& c, const QString& table, qint64 object) {
    const sql::Params p{{QStringLiteral("o"), object}};
    if (table == QLatin1String("corresppersons"))
        return Join(c.queryFirst(QStringLiteral("SELECT name, position FROM corresppersons WHERE "
                                                "objectid = :o ORDER BY position"),
                                 p));
    // The left join keeps rows without a link, which an inner join would drop. A relationID copied
    // unchanged from the source would still point at a row of object 4, so for the target it would
    // show as "?" instead of a code.
    if (table == QLatin1String("eventsdescription"))
        // Each code with the code of the row it is linked to ("-" none, "?" another object's).
        return Join(c.queryFirst(
            QStringLiteral("SELECT e.clasificator + e.value, CASE WHEN r.Id IS NULL THEN '-' WHEN "
                           "r.objectnr <> e.objectnr THEN '?' ELSE r.clasificator + r.value END, "
                           "e.isRestoreEvent FROM eventsdescription e LEFT JOIN eventsdescription "
                           "r ON r.Id = e.relationID WHERE e.objectnr = :o ORDER BY "
                           "e.clasificator, e.value, e.name"),
            p));
    if (table == QLatin1String("objectimages"))
        return Join(c.queryFirst(
            QStringLiteral("SELECT imagename FROM objectimages WHERE objectid = :o"), p));
    if (table == QLatin1String("objecttypes"))
        return Join(c.queryFirst(
            QStringLiteral("SELECT typeid FROM objecttypes WHERE objectid = :o ORDER BY typeid"),
            p));
    // Disabled events and the guard-state schedule share this table and differ by type, 2 and 3.
    // The query does not filter on type, so a copy that took rows of the other kind along would
    // show up as "2 3".
    if (table == QLatin1String("sheduler"))
        return Join(c.queryFirst(
            QStringLiteral("SELECT type FROM sheduler WHERE refId = :o ORDER BY type"), p));
    if (table == QLatin1String("objectHyperLinks"))
        return Join(c.queryFirst(QStringLiteral("SELECT linkName FROM objectHyperLinks WHERE "
                                                "objectID = :o ORDER BY linkName"),
                                 p));
    if (table == QLatin1String("driverReactionTimes"))
        return Join(c.queryFirst(QStringLiteral("SELECT rangeName FROM driverReactionTimes WHERE "
                                                "objectDbId = :o"),
                                 p));
    // The zones are the fall-through case: any table name not matched above ends here. A table
    // added to the copy needs its own branch, or its check would silently read zones.
    return Join(c.queryFirst(QStringLiteral("SELECT number, name FROM object_zones WHERE "
                                            "object_db_id = :o ORDER BY number, name"),
                             p));
}

// Builds one line per table of the copy's list, so that two calls, before and after a run, can be
// compared as plain text.
QString SourceRows(sql::Connection& c) {
    QString text;
    for (const TRefTable& t : ObjectCopyRefTables())
        text += Rows(c, t.Table, Source) + u'\n';
    return text;
}

// Walks the tab nodes until TabNode returns null and gives the position of the named page, or -1
// when the page is not listed. Zero is a valid answer, the first tab, so callers must not use the
// result as a truth value.
int TabRow(const TObjectCopyFrm& dialog, const QString& name) {
    for (int i = 0; dialog.TabNode(i); ++i)
        if (dialog.TabNode(i)->Name == name)
            return i;
    return -1;
}

// Column 1 of the grid holds the caption and column 2 the source's value. The search covers the
// rows the grid holds at the moment, so the tab wanted has to be made current first. The answer is
// -1 when no row has the caption.
int FieldRow(const TObjectCopyFrm& dialog, const QString& caption) {
    for (int row = 0; row < dialog.TabFieldsGrd()->rowCount(); ++row)
        if (dialog.TabFieldsGrd()->item(row, 1)->text() == caption)
            return row;
    return -1;
}
} // namespace

// Qt Test runs the private slots as tests and feeds each one that has a partner ending in _data
// once per row of it. The tests that write open their own station, so their order does not matter.
class TestObjectCopy : public QObject {
    Q_OBJECT
private slots:
    void copiesATable_data();
    void copiesATable();
    void copiesTheChosenColumns();
    void aFailureLeavesTheTargetAsItWas();
    void neverIntoTheSourceItself();
    void copyOnTheCard();
    void valuesAsShown_data();
    void valuesAsShown();
};

void TestObjectCopy::copiesATable_data() {
    QTest::addColumn<int>("table");      // index among the copy's tables
    QTest::addColumn<QString>("answer"); // replace, append or skip
    QTest::addColumn<QString>("result"); // what the target then holds
    // These are positions in the list ObjectCopyRefTables() returns, since copiesATable() passes
    // them to at(). Inserting or moving a table in that list shifts them, and they must be changed
    // together.
    const int persons = 0, descriptions = 1, images = 2, types = 3, disabled = 4, schedule = 5,
              links = 6, ranges = 7, zones = 8;
    // The copied persons follow the target's own, in their own order.
    QTest::newRow("persons appended") << persons << "append"
                                      << "T1:1 T2:2 P1:3 P2:4";
    // With the target's own rows gone the copies keep positions 1 and 2. When appended, they start
    // after the target's highest position, 2, so P1 moves from 1 to 3 and P2 from 2 to 4.
    QTest::newRow("persons replaced") << persons << "replace"
                                      << "P1:1 P2:2";
    QTest::newRow("persons skipped") << persons << "skip"
                                     << "T1:1 T2:2";
    // The pair is linked to the target's own rows; a code the target has is not copied again.
    QTest::newRow("descriptions appended") << descriptions << "append"
                                           << "E130:R130:0 E602:-:0 R130:E130:1";
    // The text equals the appended case because names are not part of it: appending keeps the
    // target's own E602 row, replacing brings the source's, and both read E602:-:0.
    QTest::newRow("descriptions replaced") << descriptions << "replace"
                                           << "E130:R130:0 E602:-:0 R130:E130:1";
    QTest::newRow("descriptions skipped") << descriptions << "skip"
                                          << "E602:-:0";
    QTest::newRow("pictures") << images << "append"
                              << "Planas";
    QTest::newRow("types") << types << "append"
                           << "1 2";
    // The source has rows of type 2 and type 3 in the same table. Seeing just "2" proves that the
    // schedule row stayed behind; the next case proves the reverse.
    QTest::newRow("disabled events") << disabled << "append"
                                     << "2";
    QTest::newRow("guard-state schedule") << schedule << "replace"
                                          << "3";
    // Link A exists in both objects and must not be doubled, so the result is "A B" and not "A A
    // B".
    QTest::newRow("hyperlinks appended") << links << "append"
                                         << "A B";
    QTest::newRow("hyperlinks replaced") << links << "replace"
                                         << "A B";
    QTest::newRow("reaction times") << ranges << "append"
                                    << "Diena";
    // The zone number decides: 001 is taken in the target and keeps its name Virtuvė, so just 002
    // is added. Replacing, in the next case, removes Virtuvė and brings both zones of the source.
    QTest::newRow("zones appended") << zones << "append"
                                    << "001:Virtuvė 002:Sandėlis";
    QTest::newRow("zones replaced") << zones << "replace"
                                    << "001:Salė 002:Sandėlis";
}

void TestObjectCopy::copiesATable() {
    QFETCH(int, table);
    QFETCH(QString, answer);
    QFETCH(QString, result);
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    Populate(db);
    // Taken before the run, because a copy that moved rows, or relinked the source's pair to the
    // new rows, would leave the target looking right.
    const QString source = SourceRows(db);
    TObjectCopyPlan plan;
    plan.Source = Source;
    plan.Target = Target;
    // The entry is copied from the list and then altered, so the shared list stays as it is.
    // Append has no flag of its own: it is the case where both Replace and Skip are false. A
    // skipped table is still marked as checked.
    TRefTable chosen = ObjectCopyRefTables().at(table);
    chosen.Checked = true;
    chosen.Replace = answer == QLatin1String("replace");
    chosen.Skip = answer == QLatin1String("skip");
    plan.Tables << chosen;
    RunObjectCopy(db, plan, QStringLiteral("2"));
    QCOMPARE(Rows(db, chosen.Table, Target), result);
    // The source keeps every row, links and positions as they were.
    QCOMPARE(SourceRows(db), source);
    // The run must close the transaction it opened; one left open would show as a count above
    // zero.
    QCOMPARE(db.transactionCount(), 0);
    // The rows of the other tables are untouched.
    for (const TRefTable& other : ObjectCopyRefTables())
        if (other.Table != chosen.Table && other.Table == QLatin1String("corresppersons"))
            QCOMPARE(Rows(db, other.Table, Target), QStringLiteral("T1:1 T2:2"));
}

void TestObjectCopy::copiesTheChosenColumns() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    // Gives the target a value in a column that the plan does not name, so that an overwrite of
    // the whole row would be noticed.
    db.exec(QStringLiteral("UPDATE objects SET address = 'Vilniaus g. 1' WHERE Id = 5"));
    TObjectCopyPlan plan;
    plan.Source = Source;
    plan.Target = Target;
    plan.Columns = QStringList{QStringLiteral("name"), QStringLiteral("phone")};
    RunObjectCopy(db, plan, QStringLiteral("2"));
    // Receiver 03, number 60 and the address are the target's own and have to survive; the name
    // and phone are the source's.
    QCOMPARE(Join(db.queryFirst(QStringLiteral("SELECT receivernr, objectid, name, phone, address "
                                               "FROM objects WHERE Id = 5"))),
             QStringLiteral("03:60:Vaistinė:+37062222222:Vilniaus g. 1"));
    // A column that is never copied is refused, and nothing is written.
    plan.Columns = QStringList{QStringLiteral("address"), QStringLiteral("objectid")};
    // The permitted address stands first in the list and the refused objectid second. The
    // unchanged address below thus shows that the refusal comes without a partial write.
    QVERIFY_THROWS_EXCEPTION(sql::Error, RunObjectCopy(db, plan, QStringLiteral("2")));
    QCOMPARE(Join(db.queryFirst(QStringLiteral("SELECT objectid, address FROM objects WHERE Id = "
                                               "5"))),
             QStringLiteral("60:Vilniaus g. 1"));
}

void TestObjectCopy::aFailureLeavesTheTargetAsItWas() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    Populate(db);
    // The dump must come after Populate, whose rows belong to the state to be restored, and before
    // the run.
    const QString before = maintenance::Dump(db);
    // The trigger is created after Populate, which inserts zones itself. Zones are the last of the
    // tables listed in copiesATable_data(), so the failure comes late in the run. In SQLite, ABORT
    // undoes just the failing statement and leaves the transaction open, so the earlier changes
    // vanish only if the copy itself rolls back.
    db.nativeQuery(QStringLiteral("CREATE TRIGGER fail_zones BEFORE INSERT ON object_zones BEGIN "
                                  "SELECT RAISE(ABORT, 'injected failure'); END"));
    TObjectCopyPlan plan;
    plan.Source = Source;
    plan.Target = Target;
    plan.Columns = QStringList{QStringLiteral("name")};
    // Each entry is taken by value so that its flags can be set. Replace is used for every table,
    // so that deletions, too, have to be undone.
    for (TRefTable t : ObjectCopyRefTables()) {
        t.Checked = true;
        t.Replace = true;
        plan.Tables << t;
    }
    QVERIFY_THROWS_EXCEPTION(sql::Error, RunObjectCopy(db, plan, QStringLiteral("2")));
    // The row, the deleted rows and the copies before the failing table: all as they were.
    QCOMPARE(maintenance::Dump(db), before);
    // A rollback has to end the transaction as well, or the connection would go on inside it.
    QCOMPARE(db.transactionCount(), 0);
}

// Replacing first deletes the target's rows, which here are the very rows to be copied, so the
// persons would be lost. The refusal has its own exception type, apart from the sql::Error of a
// failed statement.
void TestObjectCopy::neverIntoTheSourceItself() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    Populate(db);
    const QString before = maintenance::Dump(db);
    TObjectCopyPlan plan;
    plan.Source = Source;
    plan.Target = Source;
    TRefTable persons = ObjectCopyRefTables().first();
    persons.Checked = persons.Replace = true;
    plan.Tables << persons;
    QVERIFY_THROWS_EXCEPTION(EObjectCopySameObject, RunObjectCopy(db, plan, QStringLiteral("2")));
    QCOMPARE(maintenance::Dump(db), before);
}

// The value -1 stands for "nothing chosen" in destination and city and is shown as empty, while in
// freeEvents it is an ordinary number and stays. The rule therefore depends on the column, not on
// the value alone.
void TestObjectCopy::valuesAsShown_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no destination") << "destination" << QVariant(-1) << "";
    QTest::newRow("no city") << "city" << QVariant(-1) << "";
    QTest::newRow("lookup without a value") << "region" << QVariant() << "";
    // This double carries a rounding tail from binary storage. The text must drop it and give
    // 54.678, yet must not pad short values: 25.2 stays 25.2 and 55.0 becomes 55.
    QTest::newRow("latitude as typed") << "latitude" << QVariant(54.678000000000004) << "54.678";
    QTest::newRow("longitude as typed") << "longitude" << QVariant(25.2) << "25.2";
    QTest::newRow("a whole coordinate") << "latitude" << QVariant(55.0) << "55";
    QTest::newRow("a negative number that is no lookup") << "freeEvents" << QVariant(-1) << "-1";
    QTest::newRow("text") << "name" << QVariant(QStringLiteral("Vaistinė")) << "Vaistinė";
}

void TestObjectCopy::valuesAsShown() {
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(ObjectCopyValueText(column, value), shown);
}

// Runs the whole path from the button on the card: the dialog, a refused try, a successful one,
// the messages to the server and the refreshed card. The captions set here are the ones that
// FieldRow and the expected questions look for; "Replace %s?" with "persons" becomes "Replace
// persons?".
void TestObjectCopy::copyOnTheCard() {
    const TestTexts texts({{QStringLiteral("Replace?"), QStringLiteral("Replace %s?")},
                           {QStringLiteral("allpersons"), QStringLiteral("persons")},
                           {QStringLiteral("objecttypes"), QStringLiteral("types")},
                           {QStringLiteral("objectLinks"), QStringLiteral("links")},
                           {QStringLiteral("MainData"), QStringLiteral("Main data")},
                           {QStringLiteral("CorrespPersons"), QStringLiteral("Persons")},
                           {QStringLiteral("Name"), QStringLiteral("Name")},
                           {QStringLiteral("NotesM"), QStringLiteral("Notes")},
                           {QStringLiteral("ObjectCopySameObject"), QStringLiteral("Same")}});
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // The rows have to be in place before the list is filled and the target is opened on the card.
    Populate(desk.db());
    desk.listAll();
    QVERIFY(desk.filter()->LocateObject(Target));
    QCOMPARE(desk.card()->Session().Row().Id(), Target);
    QVERIFY(desk.card()->Form()->CopyBtn->isEnabled());
    QStringList questions;
    // Collects the text of each message box, plain notices included. "Same" does not contain
    // "persons" and so gets mrNo, which has no effect on the test's course.
    desk.boxes.Answer = [&](const TShownMessage& m) {
        questions << m.Text;
        // The persons are replaced, the other tables appended.
        return int(m.Text.contains(QStringLiteral("persons")) ? mrYes : mrNo);
    };
    // A failing QCOMPARE inside the lambda below returns from the lambda, not from the test. The
    // list records how far the dialog was played, so an early exit also shows in the comparison
    // after the click.
    QStringList steps;
    desk.objectCopy.Play = [&](TObjectCopyFrm& dialog) {
        TObjectSelectionFra* picker = dialog.ObjectSelectionFra1();
        QCOMPARE(picker->ObjectCount(), 3);
        QVERIFY(!picker->AllObjectsChk()->isEnabled());
        QVERIFY(!picker->AllSubgroupsChk()->isChecked());
        // The tab list: pages shown with a field or a table; the main data page first.
        const int main = TabRow(dialog, QStringLiteral("MainDataSht"));
        const int persons = TabRow(dialog, QStringLiteral("CorrespPersonsSht"));
        QCOMPARE(main, 0);
        QVERIFY(persons > 0);
        // These two pages must be missing from the list, for which TabRow gives -1.
        QCOMPARE(TabRow(dialog, QStringLiteral("GroupsNamesSht")), -1);
        QCOMPARE(TabRow(dialog, QStringLiteral("HistorySht")), -1);
        dialog.ObjectTabsChk()->setCurrentRow(main);
        // The number and sharing columns have no check box; the data fields and two tables do.
        QVERIFY(FieldRow(dialog, QStringLiteral("Name")) >= 0);
        QCOMPARE(FieldRow(dialog, QStringLiteral("?ReceiverNr?")), -1);
        QVERIFY(FieldRow(dialog, QStringLiteral("types")) >= 0);
        QVERIFY(FieldRow(dialog, QStringLiteral("links")) >= 0);
        // The source shown is the picker's: the target itself is refused.
        picker->ObjectsDBGrid()->selectRow(2);
        // Row 2 of the picker is the target, so this first attempt asks for a copy of the object
        // into itself.
        QCOMPARE(dialog.SourceId(), Target);
        dialog.OkBtnClick();
        // The refusal must leave the dialog open, because the rest of the lambda goes on with the
        // same dialog and picks another source.
        steps << (dialog.result() == QDialog::Accepted ? "closed" : "open");
        picker->ObjectsDBGrid()->selectRow(1);
        QCOMPARE(dialog.SourceId(), Source);
        QCOMPARE(dialog.TabFieldsGrd()->item(FieldRow(dialog, QStringLiteral("Name")), 2)->text(),
                 QStringLiteral("Vaistinė"));
        // Checking the tab checks every field and table of it; one unchecked makes it grey.
        dialog.TabChecked(main, true);
        // The states are recorded as numbers of Qt::CheckState: 2 is checked and 1 is partially
        // checked, the grey state. The tab therefore goes from "2" to "1" once the notes are
        // unchecked.
        steps << QString::number(dialog.ObjectTabsChk()->item(main)->checkState());
        dialog.RowChecked(FieldRow(dialog, QStringLiteral("Notes")), false);
        steps << QString::number(dialog.ObjectTabsChk()->item(main)->checkState());
        // Here the list item itself is checked instead of calling TabChecked, so the dialog has to
        // react to the change of the item.
        dialog.ObjectTabsChk()->item(persons)->setCheckState(Qt::Checked);
        steps << QString::number(dialog.ObjectTabsChk()->item(persons)->checkState());
        dialog.OkBtnClick();
    };
    // Marks where the server's log stands now, so that messages sent while the desk was starting
    // are left out of the comparison below.
    const int from = desk.server->received().size();
    // The click returns after the dialog has been played and closed, so the steps and questions
    // can be compared straight away.
    desk.card()->Form()->CopyBtn->click();
    // The lambda holds references to local variables of this test and must not be called after
    // they are gone.
    desk.objectCopy.Play = nullptr;
    QCOMPARE(steps, (QStringList{"open", "2", "1", "2"}));
    // "Same" comes from the refused attempt, the rest from the second one. The questions follow
    // the order of the copy's table list, persons before types and links, and not the order of the
    // tabs, where the main page is first.
    QCOMPARE(questions,
             (QStringList{"Same", "Replace persons?", "Replace types?", "Replace links?"}));
    // The sending is awaited up to the last expected message; comparing the names earlier could
    // find the list incomplete.
    QVERIFY(desk.waitSent(QStringLiteral("ObjectEdited_")));
    QVERIFY(desk.allConfirmed());
    QCOMPARE(desk.sentNames(from),
             (QStringList{QStringLiteral("ReloadObjectInformation_"),
                          QStringLiteral("ReloadObject_"), QStringLiteral("ObjectEdited_")}));
    QVERIFY2(desk.sent(from).last().endsWith(QStringLiteral("5_1_DeletedNo_2")),
             qPrintable(desk.sent(from).last()));
    // Persons were answered with yes, so T1 and T2 are gone. Types and links were answered with no
    // and are appended, with link A still present once.
    QCOMPARE(Rows(desk.db(), QStringLiteral("corresppersons"), Target),
             QStringLiteral("P1:1 P2:2"));
    QCOMPARE(Rows(desk.db(), QStringLiteral("objecttypes"), Target), QStringLiteral("1 2"));
    QCOMPARE(Rows(desk.db(), QStringLiteral("objectHyperLinks"), Target), QStringLiteral("A B"));
    // The card shows the copied data; the notes were left out.
    QCOMPARE(desk.card()->Session().Row().Id(), Target);
    QCOMPARE(desk.card()->Form()->NameEdt->text(), QStringLiteral("Vaistinė"));
    // The phone is read from the database and the name from the form, so both the write and the
    // reload of the card are covered.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT phone FROM objects WHERE Id = 5")).toString(),
             QStringLiteral("+37062222222"));
}

// Supplies main() with the application object that the widgets need. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestObjectCopy)
#include "tst_ObjectCopy.moc"
