// The objects tab's maintenance commands on the embedded station with the client's link to the
// monitoring-server stand-in: a new object, deleting an object or a subgroup with every row that
// belongs to it, renumbering, making a subgroup the main one, adding one, and the popup's rules.
// Each writes all its rows or none, and the server hears of it only after the commit.
#include "HexSpinBox.h"
#include "MaintenanceFixture.h"
#include "NewObjectNrFrm.h"
#include "ObjectsFixture.h"
#include "SubgroupFrm.h"
#include "ui_NewObjectNrFrm.h"
#include "ui_ObjectFra.h"
#include "ui_SubgroupFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

using namespace maintenance;

namespace {
// Reads the tabs from left to right. A subgroup is shown as two hexadecimal digits, so 5 appears
// as 05 and 255 as FF.
QStringList Tabs(const TObjectsFra& frame) {
    QStringList texts;
    for (int i = 0; i < frame.GroupsTabBar->count(); ++i)
        texts << frame.GroupsTabBar->tabText(i);
    return texts;
}

// Makes a QStringList of plain literals, the type QCOMPARE needs on both sides to compare with
// sentNames().
QStringList Names(const QList<const char*>& names) {
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

// A notice without its sequence number.
QString Unnumbered(const QString& line) {
    // Finds the first underscore and leaves out the six characters after it. In ObjectEdited_ the
    // underscore is at 12, so at is 13 and the text goes on from character 19. A line without an
    // underscore gives at = 0 and would lose its first six characters.
    const int at = int(line.indexOf(u'_')) + 1;
    return line.left(at) + line.mid(at + 6);
}
} // namespace

// Runs the commands through the tab's own buttons, menu entries and handlers, with a separate
// ObjectsDesk for each test. Most tests follow one path: prepare rows, list the objects, note how
// many notices the server has received, run the command, then compare the later notices, the
// tables, and what the card, list and tabs show. Rows 1, 2 and 3 belong together: 1 is the main
// row, 2 is subgroup 01 and 3 is subgroup FF. For failures and refusals, dumps of the database
// from before and after must be equal.
class TestObjectMaintenance : public QObject {
    Q_OBJECT
private slots:
    void deleteObjectRemovesEveryRowAndTellsTheServer();
    void failedDeleteLeavesEveryRow_data();
    void failedDeleteLeavesEveryRow();
    void declinedDeleteChangesNothing();
    void noDeleteWhileAnObjectFromOutsideIsShown();
    void deleteOnASubgroupRowDeletesOnlyIt();
    void deleteSubgroupFromThePopup();
    void popupRules_data();
    void popupRules();
    void renumberSubgroup();
    void failedRenumberChangesNothing();
    void makeSubgroupTheMainOne();
    void newObject();
    void addSubgroup();
};

void TestObjectMaintenance::deleteObjectRemovesEveryRowAndTellsTheServer() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // Row 5 belongs to another object. It gets satellite rows too, to show that the deletion keeps
    // to the rows of object 1.
    for (int id : {1, 2, 3, 5})
        AddSatellites(desk.db(), id);
    // Another object's descriptions forward to the object and to one of its subgroups.
    desk.db().exec(QStringLiteral("UPDATE eventsdescription SET forwardedobjectid = 2 WHERE "
                                  "objectnr = 5"));
    desk.db().exec(
        QStringLiteral("INSERT INTO eventsdescription (objectnr, name, forwardedobjectid) "
                       "VALUES (4, 'Persiųsti', 1)"));
    const int others = CountSatellites(desk.db(), {5});
    desk.listAll();
    QCOMPARE(desk.frame->CurrentObject->Id, 1);
    // Marks the end of what the server has received so far, so that sent(from) and sentNames(from)
    // give only the notices of this command.
    const int from = desk.server->received().size();
    desk.filter()->DeleteButton()->click();
    // The last of the two notices, so the first has arrived as well once this one is in.
    QVERIFY(desk.waitSent(QStringLiteral("ObjectEdited_")));
    QVERIFY(desk.allConfirmed());
    // The notices come after the commit, in their order.
    QCOMPARE(desk.sentNames(from), Names({"RemoveObjectAndSubgroups_", "ObjectEdited_"}));
    QCOMPARE(Unnumbered(desk.sent(from).first()), QStringLiteral("RemoveObjectAndSubgroups_1"));
    QCOMPARE(Unnumbered(desk.sent(from).last()), QStringLiteral("ObjectEdited_1_1_DeletedYes_2"));
    QCOMPARE(desk.messages.size(), 1); // the confirmation
    // Nothing of the object remains; the others keep theirs.
    QCOMPARE(
        desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE relationid = 1")).toInt(),
        0);
    // The satellites of subgroups 2 and 3 have to go too, although only the main object was
    // chosen.
    QCOMPARE(CountSatellites(desk.db(), {1, 2, 3}), 0);
    QCOMPARE(CountSatellites(desk.db(), {5}), others);
    // Counts over the whole table: the forwards set above pointed at rows 1 and 2, both deleted,
    // so none may remain on the objects that stay.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM eventsdescription WHERE "
                                        "forwardedobjectid IS NOT NULL"))
                 .toInt(),
             0);
    // A transaction still open after the command would take in the writes of the next one.
    QCOMPARE(desk.db().transactionCount(), 0);
    // The list shows the next object.
    QCOMPARE(desk.filter()->GetObjectCount(), 2);
    // The optional is checked first, because the next line dereferences it.
    QVERIFY(desk.frame->CurrentObject.has_value());
    QVERIFY(desk.frame->CurrentObject->Id != 1);
    QVERIFY(desk.log.contains(QStringLiteral("[OBJECTS] [DELETE] Deletion completed.")));
}

void TestObjectMaintenance::failedDeleteLeavesEveryRow_data() {
    QTest::addColumn<QString>("failing");
    // The failure comes in the middle, at the end, and with the object row itself.
    QTest::newRow("pictures") << QStringLiteral("objectimages");
    QTest::newRow("subgroup names") << QStringLiteral("groupsnames");
    QTest::newRow("object rows") << QStringLiteral("objects");
}

// Makes the deletion fail at one chosen table and expects the database as it was before, including
// the tables whose rows had already been deleted by then.
void TestObjectMaintenance::failedDeleteLeavesEveryRow() {
    QFETCH(QString, failing);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    for (int id : {1, 2, 3})
        AddSatellites(desk.db(), id);
    desk.listAll();
    // Set before the dump, so that only the command itself lies between the two dumps.
    FailDeletesOf(desk.db(), failing);
    const QString before = Dump(desk.db());
    const int from = desk.server->received().size();
    desk.filter()->DeleteButton()->click();
    QCOMPARE(desk.messages.size(), 2); // the confirmation, then the failure
    // The operator's message has to carry the cause given by the database, here the trigger's
    // text.
    QVERIFY2(desk.messages.last().contains(QStringLiteral("injected failure")),
             qPrintable(desk.messages.last()));
    QCOMPARE(Dump(desk.db()), before);
    QCOMPARE(desk.db().transactionCount(), 0);
    // There is no notice to wait for, so a fixed pause gives one sent by mistake the time to
    // arrive before the list is checked.
    QTest::qWait(300);
    QCOMPARE(desk.sent(from), QStringList());
    // The list must not run ahead of the database: all three objects are still there.
    QCOMPARE(desk.filter()->GetObjectCount(), 3);
    QVERIFY(!desk.log.contains(QStringLiteral("[OBJECTS] [DELETE] Deletion completed.")));
    // The station works on: another delete goes through once the fault is gone.
    desk.db().nativeQuery(QStringLiteral("DROP TRIGGER fail_%1").arg(failing));
    // Works only if the failed try left no open transaction and the list still stands on object 1.
    desk.filter()->DeleteButton()->click();
    QCOMPARE(CountSatellites(desk.db(), {1, 2, 3}), 0);
    QVERIFY(desk.allConfirmed());
}

void TestObjectMaintenance::declinedDeleteChangesNothing() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    const QString before = Dump(desk.db());
    // The question is answered No, so the command has to end before its first write and leave only
    // a log line.
    desk.answer = mrNo;
    desk.filter()->DeleteButton()->click();
    QCOMPARE(Dump(desk.db()), before);
    QVERIFY(desk.log.contains(
        QStringLiteral("[OBJECTS] [DELETE] User cancelled out from object deletion window.")));
}

void TestObjectMaintenance::noDeleteWhileAnObjectFromOutsideIsShown() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    QCOMPARE(desk.filter()->SelectedObject->Id, 1);
    // The state list (or the event desk) shows object 5; the list still stands on object 1.
    desk.frame->ShowCustomObject(QStringLiteral("03-3-3C"), 5, 0, 5, 5);
    // Card and list now disagree: the card shows 5, the list stands on 1. A delete would hit an
    // object other than the one on view.
    QCOMPARE(desk.card()->Session().Row().Id(), 5);
    QVERIFY(!desk.filter()->DeleteButton()->isEnabled());
    const QString before = Dump(desk.db());
    // Calls the handler directly, past the disabled button. The handler must refuse by itself,
    // without even asking.
    desk.frame->ObjectFilterFrm1deleteBtnClick();
    QCOMPARE(desk.messages, QStringList());
    QCOMPARE(Dump(desk.db()), before);
}

void TestObjectMaintenance::deleteOnASubgroupRowDeletesOnlyIt() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    for (int id : {1, 2, 3})
        AddSatellites(desk.db(), id);
    // The filter is only prepared here and not searched yet, because the box for subgroups has to
    // be ticked before the search.
    desk.frame->InitFilterFrame();
    const int kept = CountSatellites(desk.db(), {1, 2});
    // With this box ticked the search lists subgroup rows as well; without it LocateObject(3)
    // would have no row 3 to find.
    desk.filter()->findChild<QCheckBox*>(QStringLiteral("SubgroupsChk"))->setChecked(true);
    desk.filter()->PerformSearch();
    QVERIFY(desk.filter()->LocateObject(3));
    QCOMPARE(desk.card()->Session().Row().Id(), 3);
    QList<TShownMessage> shown;
    // Keeps the whole message instead of its text alone, since the caption is what tells this
    // question from others.
    desk.boxes.Answer = [&](const TShownMessage& m) {
        shown << m;
        return int(mrYes);
    };
    const int from = desk.server->received().size();
    desk.filter()->DeleteButton()->click();
    // The subgroup's own question.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().Caption, QStringLiteral("Delete?"));
    QVERIFY(desk.waitSent(QStringLiteral("RemoveObject_")));
    QVERIFY(desk.allConfirmed());
    // Only the notice for a single row may go out, not RemoveObjectAndSubgroups_, which would take
    // the main object off the server too.
    QCOMPARE(desk.sentNames(from), Names({"RemoveObject_"}));
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE Id = 3")).toInt(), 0);
    QCOMPARE(CountSatellites(desk.db(), {3}), 0);
    // The main row 1 and the other subgroup 2 keep all their satellites.
    QCOMPARE(CountSatellites(desk.db(), {1, 2}), kept);
}

// Three tries on the same subgroup: a write that fails, a question answered No, and one answered
// Yes. The first two must leave tables and tabs untouched, so the third starts from the same
// state.
void TestObjectMaintenance::deleteSubgroupFromThePopup() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    for (int id : {1, 2, 3})
        AddSatellites(desk.db(), id);
    desk.listAll();
    desk.frame->GroupsTabBar->setCurrentIndex(1);
    QCOMPARE(desk.card()->Session().Row().Id(), 2);
    // A failure anywhere leaves every row: the deletion never runs half.
    FailDeletesOf(desk.db(), QStringLiteral("objectimages"));
    const QString before = Dump(desk.db());
    int from = desk.server->received().size();
    // The entries are enabled or disabled as the menu opens. It has to come before trigger(),
    // because Qt ignores trigger() on an action that was disabled.
    desk.frame->SubgroupsPopupMenuPopup();
    QVERIFY(desk.frame->DeleteSubgroupPmi->isEnabled());
    desk.frame->DeleteSubgroupPmi->trigger();
    QCOMPARE(Dump(desk.db()), before);
    QTest::qWait(300);
    QCOMPARE(desk.sent(from), QStringList());
    QCOMPARE(Tabs(*desk.frame), (QStringList{"00", "01", "FF"}));

    desk.db().nativeQuery(QStringLiteral("DROP TRIGGER fail_objectimages"));
    // With the failing trigger gone, the answer No is the only thing left that can stop the
    // deletion.
    desk.answer = mrNo;
    desk.frame->DeleteSubgroupPmi->trigger();
    QCOMPARE(Dump(desk.db()), before);
    QCOMPARE(Tabs(*desk.frame), (QStringList{"00", "01", "FF"}));
    QCOMPARE(desk.card()->Session().Row().Id(), 2);

    desk.answer = mrYes;
    const int kept = CountSatellites(desk.db(), {1, 3});
    // Marked anew, so that the comparison covers only the deletion that goes through.
    from = desk.server->received().size();
    desk.frame->DeleteSubgroupPmi->trigger();
    QVERIFY(desk.waitSent(QStringLiteral("RemoveObject_")));
    QVERIFY(desk.allConfirmed());
    QCOMPARE(desk.sentNames(from), Names({"RemoveObject_"}));
    QCOMPARE(CountSatellites(desk.db(), {2}), 0);
    QCOMPARE(CountSatellites(desk.db(), {1, 3}), kept);
    // The tab before it is shown.
    QCOMPARE(Tabs(*desk.frame), (QStringList{"00", "FF"}));
    QCOMPARE(desk.card()->Session().Row().Id(), 1);
}

void TestObjectMaintenance::popupRules_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<quint32>("rights");
    QTest::addColumn<int>("foreignLock"); // holder's user id, 0 none
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("enabled"); // Change, SetAsDefault, Add, Delete
    const quint32 operatorRights = Rights({3, 4, 7, 8});
    // The main row can be renumbered and can take a new subgroup, but it cannot be made the main
    // one again or be deleted alone.
    QTest::newRow("main subgroup") << 0 << operatorRights << 0 << false << "C.A.";
    QTest::newRow("subgroup") << 1 << operatorRights << 0 << false << "CSAD";
    // Having 4, 7, 8 and 9 does not help: without 3 all four entries are off.
    QTest::newRow("without permission 3") << 1 << Rights({4, 7, 8, 9}) << 0 << false << "....";
    // A lock of an operator who is not even connected counts here.
    QTest::newRow("locked by another") << 1 << operatorRights << 3 << false << "....";
    // Unsaved input on the card blocks all four entries, even with every right the other rows
    // need.
    QTest::newRow("card being edited") << 1 << operatorRights << 0 << true << "....";
}

void TestObjectMaintenance::popupRules() {
    QFETCH(int, tab);
    QFETCH(quint32, rights);
    QFETCH(int, foreignLock);
    QFETCH(bool, editing);
    QFETCH(QString, enabled);
    ObjectsDesk desk;
    QVERIFY(desk.start(rights));
    desk.listAll();
    desk.frame->GroupsTabBar->setCurrentIndex(tab);
    // Written straight to the table after the list was loaded, so the rules can learn of the lock
    // only by looking at the rows again when the menu opens.
    if (foreignLock)
        desk.db().exec(QStringLiteral("UPDATE objects SET Locked = :u WHERE relationid = 1"),
                       {{QStringLiteral("u"), foreignLock}});
    if (editing) {
        desk.card()->Form()->NameEdt->setText(QStringLiteral("x"));
        // setText() does not emit textEdited, which Qt sends only for the user's own typing, so
        // the signal is sent by hand to put the card into edit mode.
        emit desk.card()->Form()->NameEdt->textEdited(QStringLiteral("x"));
        QVERIFY(desk.card()->EditMode());
    }
    desk.frame->SubgroupsPopupMenuPopup();
    // Builds one letter per entry in the order of the enabled column, with a dot for an entry that
    // is off, so one comparison shows the whole menu.
    QString got;
    got += desk.frame->ChangeSubgroupNrPmi->isEnabled() ? u'C' : u'.';
    got += desk.frame->SetAsDefaultSubgroupPmi->isEnabled() ? u'S' : u'.';
    got += desk.frame->AddNewSubgroupPmi->isEnabled() ? u'A' : u'.';
    got += desk.frame->DeleteSubgroupPmi->isEnabled() ? u'D' : u'.';
    QCOMPARE(got, enabled);
    // Permission 3 is read as bit 3 of the mask. Without it the button for a new object is off as
    // well.
    if (!(rights & (1u << 3)))
        QVERIFY(!desk.filter()->NewButton()->isEnabled());
}

void TestObjectMaintenance::renumberSubgroup() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    desk.frame->GroupsTabBar->setCurrentIndex(1);
    QStringList steps;
    // Takes the operator's place while the command's dialog is up. Both tries happen in one call,
    // as the two entries in steps show, so the refusal must leave the same dialog usable.
    desk.subgroup.Play = [&](TSubgroupFrm& dialog) {
        steps << dialog.Form()->NoLangLbl->text() + u' ' + dialog.Form()->SubgroupSpn->text();
        // FF is subgroup 3's: refused, the dialog stays.
        dialog.Form()->SubgroupSpn->setValue(0xFF);
        dialog.OKBtnClick();
        steps << (dialog.result() == QDialog::Accepted ? QStringLiteral("closed")
                                                       : QStringLiteral("open"));
        // 5 is free, so this OK closes the dialog and the command goes on to write.
        dialog.Form()->SubgroupSpn->setValue(0x05);
        dialog.OKBtnClick();
    };
    const int from = desk.server->received().size();
    desk.frame->ChangeSubgroupNrPmiClick();
    // Taken away when the command is over, since it refers to the local steps.
    desk.subgroup.Play = nullptr;
    QCOMPARE(steps, (QStringList{"01-1-1A 1", "open"}));
    QCOMPARE(desk.messages, QStringList{QStringLiteral("SubgroupExists")});
    QVERIFY(desk.waitSent(QStringLiteral("ReloadObjectInformation_")));
    QVERIFY(desk.allConfirmed());
    // The order counts: the old number is removed on the server before the row is loaded with the
    // new one.
    QCOMPARE(desk.sentNames(from), Names({"RemoveObjectFromTestControl_", "RemoveObject_",
                                          "ReloadObject_", "ReloadObjectInformation_"}));
    const sql::ResultSet row =
        desk.db().queryFirst(QStringLiteral("SELECT subgroup, obdindx FROM objects WHERE Id = 2"));
    QCOMPARE(row.value(0, 0).toInt(), 5);
    // The text is made of receiver, line, decimal id and decimal subgroup: 01, 1, 0x1A = 26 and 5
    // give 01-1-26-5. It has to change whenever the subgroup number does.
    QCOMPARE(row.value(0, 1).toString(), QStringLiteral("01-1-26-5"));
    QCOMPARE(Tabs(*desk.frame), (QStringList{"00", "05", "FF"}));
    // The renumbered subgroup stays the one shown, on the tab and on the card.
    QCOMPARE(desk.frame->GroupsTabBar->currentIndex(), 1);
    QCOMPARE(desk.card()->Session().Row().Id(), 2);
}

void TestObjectMaintenance::failedRenumberChangesNothing() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    desk.frame->GroupsTabBar->setCurrentIndex(1);
    // Stops only statements that set obdindx. If the subgroup number was written by an earlier
    // statement, that write has to be rolled back too.
    desk.db().nativeQuery(QStringLiteral(
        "CREATE TRIGGER fail_obdindx BEFORE UPDATE OF obdindx ON objects BEGIN SELECT "
        "RAISE(ABORT, 'injected failure'); END"));
    const QString before = Dump(desk.db());
    desk.subgroup.Play = [](TSubgroupFrm& dialog) {
        dialog.Form()->SubgroupSpn->setValue(0x07);
        dialog.OKBtnClick();
    };
    const int from = desk.server->received().size();
    desk.frame->ChangeSubgroupNrPmiClick();
    desk.subgroup.Play = nullptr;
    // The number and its text change together or not at all.
    QCOMPARE(Dump(desk.db()), before);
    QTest::qWait(300);
    QCOMPARE(desk.sent(from), QStringList());
    // One message only: the number 7 itself is free, so nothing but the failed write is told.
    QCOMPARE(desk.messages.size(), 1);
}

void TestObjectMaintenance::makeSubgroupTheMainOne() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // Sets all four flags on the present main row and on the one that will replace it, so the
    // checks below can tell a cleared flag from one that was never set.
    desk.db().exec(
        QStringLiteral("UPDATE objects SET MainSubEvents = 'Yes', MainSubInfo = 'Yes', "
                       "MainSubPersons = 'Yes', MainSubGenerated = 'Yes' WHERE Id IN (1, "
                       "3)"));
    desk.listAll();
    desk.frame->GroupsTabBar->setCurrentIndex(2);
    QCOMPARE(desk.card()->Session().Row().Id(), 3);
    desk.frame->SubgroupsPopupMenuPopup();
    QVERIFY(desk.frame->SetAsDefaultSubgroupPmi->isEnabled());
    const int from = desk.server->received().size();
    desk.frame->SetAsDefaultSubgroupPmi->trigger();
    QVERIFY(desk.waitSent(QStringLiteral("ObjectEdited_")));
    QVERIFY(desk.allConfirmed());
    // The list is compared in order, so the removals must stand before the reloads, and
    // ObjectEdited_ must come last.
    QCOMPARE(desk.sentNames(from),
             Names({"RemoveObjectFromTestControl_", "RemoveObjectAndSubgroups_",
                    "ReloadObjectAndSubgroups_", "ReloadObjectInformation_",
                    "ReloadObjectInformation_", "ReloadObjectInformation_", "ObjectEdited_"}));
    QCOMPARE(Unnumbered(desk.sent(from).last()), QStringLiteral("ObjectEdited_3_1_DeletedYes_2"));
    // Reads the main mark, the link to the main row and the four flags of one row, in the order in
    // which the lists below are written.
    const auto row = [&](int id) {
        return desk.db()
            .queryFirst(
                QStringLiteral("SELECT mainsubgroup, MainSubId, MainSubEvents, MainSubInfo, "
                               "MainSubPersons, MainSubGenerated FROM objects WHERE Id = "
                               ":id"),
                {{QStringLiteral("id"), id}})
            .row(0).toList();
    };
    // The new main row uses nothing of another; the former main keeps its flags.
    QCOMPARE(row(3), (QVariantList{"Yes", QVariant(), "No", "No", "No", "No"}));
    // The former main row becomes a plain subgroup: it is marked No and now points at row 3.
    QCOMPARE(row(1).mid(0, 3), (QVariantList{"No", 3, "Yes"}));
    // Row 2 was not chosen by the operator, yet it has to point at the new main row as well, or it
    // would still name row 1.
    QCOMPARE(row(2).value(1).toInt(), 3);
    // The rows stay together under relationid 1, although row 3 is now the main one.
    QCOMPARE(
        desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE relationid = 1")).toInt(),
        3);
    QCOMPARE(desk.card()->Session().Row().Id(), 3);
    // The tabs keep their places: the main subgroup is now the third tab, so code may not assume
    // that it is the first.
    QCOMPARE(desk.frame->MainTabIndex, 2);
}

void TestObjectMaintenance::newObject() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    QVERIFY(desk.filter()->NewButton()->isEnabled());
    desk.newObjectNumber.Play = [](TNewObjectNrFrm& dialog) {
        dialog.Form()->ReceiverNrMed->setText(QStringLiteral("07"));
        dialog.Form()->LineNrMed->setText(QStringLiteral("?"));
        // Hexadecimal 7A is 7 * 16 + 10 = 122, the objectid looked up below.
        dialog.Form()->ObjectIDMed->setText(QStringLiteral("7A"));
        dialog.OkBtnClick();
    };
    const int from = desk.server->received().size();
    desk.filter()->NewButton()->click();
    desk.newObjectNumber.Play = nullptr;
    // Checked before the wait, so that a refusal is reported with its text and not merely as a
    // notice that did not come.
    QVERIFY2(desk.messages.isEmpty(), qPrintable(desk.messages.join(u'\n')));
    QVERIFY(desk.waitSent(QStringLiteral("ObjectEdited_")));
    QVERIFY(desk.allConfirmed());
    QCOMPARE(desk.sentNames(from),
             Names({"ReloadObjectInformation_", "ReloadObject_", "ObjectEdited_"}));
    // Looks the number up as it is stored: the typed ? has become _ and 7A has become 122. With =
    // the _ is an ordinary character; only LIKE would treat it as a wildcard.
    const sql::ResultSet row = desk.db().queryFirst(QStringLiteral(
        "SELECT Id, mainsubgroup, relationid FROM objects WHERE receivernr = '07' AND linenr = '_' "
        "AND objectid = 122"));
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.value(0, 1).toString(), QStringLiteral("Yes"));
    // A new main row starts a relation of its own, so its relationid is its own Id.
    QCOMPARE(row.value(0, 2), row.value(0, 0));
    // Saved at once, shown on the card and in the list.
    QVERIFY(!desk.card()->EditMode());
    QCOMPARE(desk.card()->Session().Row().Id(), row.value(0, 0).toLongLong());
    QCOMPARE(desk.frame->CurrentObject->Id, row.value(0, 0).toInt());
    // List, frame and card must all stand on the new row, since the next command acts on what is
    // selected there.
    QCOMPARE(desk.filter()->SelectedObject->Id, row.value(0, 0).toInt());
    QVERIFY(desk.log.contains(QStringLiteral("[OBJECTS] [NEW] object creation completed.")));

    // A cancelled dialog makes nothing.
    desk.newObjectNumber.Play = [](TNewObjectNrFrm& dialog) { dialog.reject(); };
    // Counted with the object just made, so an equal count afterwards means that the cancelled
    // dialog added nothing.
    const int objects = desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects")).toInt();
    desk.filter()->NewButton()->click();
    desk.newObjectNumber.Play = nullptr;
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects")).toInt(), objects);
}

void TestObjectMaintenance::addSubgroup() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    desk.listAll();
    // Starts from subgroup FF and not from the main row. The new row must still be linked to main
    // row 1, as the check of MainSubId below shows.
    desk.frame->GroupsTabBar->setCurrentIndex(2);
    desk.subgroup.Play = [](TSubgroupFrm& dialog) {
        // A new subgroup starts without a number.
        QVERIFY(dialog.Form()->SubgroupSpn->IsEmpty());
        // 0x10 is decimal 16: the table and obdindx hold 16, while the tab shows 10.
        dialog.Form()->SubgroupSpn->setValue(0x10);
        dialog.OKBtnClick();
    };
    const int from = desk.server->received().size();
    desk.frame->AddNewSubgroupPmiClick();
    desk.subgroup.Play = nullptr;
    QVERIFY(desk.waitSent(QStringLiteral("ObjectEdited_")));
    QVERIFY(desk.allConfirmed());
    QCOMPARE(desk.sentNames(from),
             Names({"ReloadObjectInformation_", "ReloadObject_", "ObjectEdited_"}));
    const sql::ResultSet row = desk.db().queryFirst(QStringLiteral(
        "SELECT Id, mainsubgroup, MainSubId, relationid, receivernr, linenr, objectid, obdindx "
        "FROM objects WHERE subgroup = 16"));
    QCOMPARE(row.rowCount(), 1);
    // mid(1) leaves out the Id, which is not known beforehand. The rest says: no main row, linked
    // to main row 1 in relation 1, and the object's own number with 16 added to the text.
    QCOMPARE(row.row(0).toList().mid(1), (QVariantList{"No", 1, 1, "01", "1", 26, "01-1-26-16"}));
    // The new tab stands in number order, between 01 and FF, and is not simply added at the end.
    QCOMPARE(Tabs(*desk.frame), (QStringList{"00", "01", "10", "FF"}));
    QCOMPARE(desk.card()->Session().Row().Id(), row.value(0, 0).toLongLong());
}

QTEST_MAIN(TestObjectMaintenance)
#include "tst_ObjectMaintenance.moc"
