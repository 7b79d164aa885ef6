// Destinations and object type names in the table editor, the holidays and the note
// templates: what each writes, what a deletion does to the rows that use the entry, the
// server's notices after a successful save only, and a failed save that leaves the table.
#include "DictionaryFixture.h"

#include "CelebratingDaysFrm.h"
#include "DictionaryRunner.h"
#include "EventNotesExamplesFrm.h"
#include "TableEditFrm.h"
#include "ui_CelebratingDaysFrm.h"
#include "ui_EventNotesExamplesFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWheelEvent>

namespace {
// Finds the first grid row whose name matches exactly, case included. It gives -1 when there is
// none, and the tests hand the result straight to SetCurrent, so a name looked up here has to
// exist among the fixture's rows.
int RowNamed(TTableEditFrm& d, const QString& name) {
    for (int r = 0; r < d.Rows().RowCount(); ++r)
        if (d.Rows().Value(r, QStringLiteral("name")).toString() == name)
            return r;
    return -1;
}
} // namespace

// Each test prepares rows through the fixture, plays the operator's steps in a dialog, then reads
// the tables back instead of trusting what the dialog shows. The table editor is opened through
// the runner with a scripted dialog; the holidays and the note templates are mostly built
// directly, so their tests call FormShow themselves.
class TestSmallDictionaries : public QObject {
    Q_OBJECT
    DictionaryFixture F;
    // One scripted editor shared by the tests; the code in Play is what the operator does once the
    // editor is open.
    TScriptedDialog<TTableEditFrm> tables;

    // The runner gets the address of the shared editor, so a Tables entry set by the caller is
    // overwritten, while its other entries are kept. It needs the session and module of the
    // running fixture, so call this after F.setUp().
    TDictionaryDialogsRunner runner(TDictionaryRunners runners = {}) {
        runners.Tables = &tables;
        return TDictionaryDialogsRunner(*F.f.session, F.f.module.get(), runners);
    }
    // Lowest Ids first, so repeated calls pick the same objects. The list is shorter than count
    // when the table has fewer rows; a test that indexes into it should check the size first.
    QList<qint64> objects(int count) {
        QList<qint64> ids;
        for (const QVariantList& row :
             F.rows(QStringLiteral("SELECT TOP %1 Id FROM objects ORDER BY Id").arg(count)))
            ids << row.at(0).toLongLong();
        return ids;
    }
    // The table name goes into the statement as text and only the name is bound, so pass table
    // names as literals. The tests read 0 as no such row.
    qint64 idOf(const QString& table, const QString& name) {
        return F.scalar(QStringLiteral("SELECT id FROM %1 WHERE name = :n").arg(table),
                        {{"n", name}})
            .toLongLong();
    }
    // In id order, that is in order of insertion: a day added by a dialog comes after the ones
    // already stored, whatever its month.
    QList<QVariantList> days() {
        return F.rows(QStringLiteral("SELECT month, day FROM celebratingdays ORDER BY id"));
    }
    QList<QVariantList> notes() {
        return F.rows(QStringLiteral("SELECT position, note FROM notesexamples ORDER BY position"));
    }

private slots:
    // Qt Test runs this before each test function and again for each of its data rows. Dropping
    // the script keeps a lambda of an earlier test, and any locals it captured by reference, from
    // being played later.
    void init() {
        F.setUp();
        tables.Play = nullptr;
    }
    void cleanup() { F.tearDown(); }

    // ---- destinations and object type names ----

    // A destination used by objects goes after two questions; those objects have none then.
    void aDestinationInUseIsTakenFromItsObjects() {
        const qint64 police = idOf(QStringLiteral("destinations"), QStringLiteral("Police"));
        const qint64 patrol = idOf(QStringLiteral("destinations"), QStringLiteral("Patrol 1"));
        const QList<qint64> ids = objects(3);
        QCOMPARE(ids.size(), 3);
        // Two objects get the destination to be deleted and the third another one, so the test
        // also sees that only the users of the deleted entry change.
        F.db().exec(QStringLiteral("UPDATE objects SET destination = :d WHERE Id IN (:a, :b)"),
                    {{"d", police}, {"a", ids.at(0)}, {"b", ids.at(1)}});
        F.db().exec(QStringLiteral("UPDATE objects SET destination = :d WHERE Id = :c"),
                    {{"d", patrol}, {"c", ids.at(2)}});
        // Deletion and addition go into one save. A QVERIFY that fails inside the lambda leaves
        // only the lambda: OkBtnClick is then skipped and the test function itself runs on.
        tables.Play = [](TTableEditFrm& d) {
            d.SetCurrent(RowNamed(d, QStringLiteral("Police")));
            d.DeleteBtnClick();
            d.AddBtnClick();
            QVERIFY(d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("Fire brigade")));
            QVERIFY(d.SetCurrentValue(QStringLiteral("freeEvents"), 5));
            d.OkBtnClick();
        };
        runner().ShowDestinations();
        // The translation holds the line break as a backslash and an n, while the dialog shows a
        // real one, so the text is converted before comparing.
        QCOMPARE(F.shown, (QStringList{Tr(QStringLiteral("deleteDestination")),
                                       Tr(QStringLiteral("destinationInUse"))
                                           .replace(QLatin1String("\\n"), QLatin1String("\n"))}));
        QCOMPARE(idOf(QStringLiteral("destinations"), QStringLiteral("Police")), 0);
        QCOMPARE(F.scalar(QStringLiteral("SELECT freeEvents FROM destinations WHERE name = "
                                         "'Fire brigade'"))
                     .toInt(),
                 5);
        // Objects 0 and 1 now hold -1, the value for no destination; object 2 still has Patrol 1.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(F.scalar(QStringLiteral("SELECT destination FROM objects WHERE Id = :id"),
                              {{"id", ids.at(i)}})
                         .toLongLong(),
                     i < 2 ? qint64(-1) : patrol);
    }

    // No to either question keeps the destination and the objects that use it.
    void aDestinationKeptByTheOperator_data() {
        // The answers are given in the order of the questions. No to the first ends the matter
        // after one question; Yes and then No takes two.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::newRow("no to the first") << QList<int>{mrNo} << 1;
        QTest::newRow("no to the second") << QList<int>{mrYes, mrNo} << 2;
    }
    void aDestinationKeptByTheOperator() {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        const qint64 police = idOf(QStringLiteral("destinations"), QStringLiteral("Police"));
        const qint64 object = objects(1).value(0);
        F.db().exec(QStringLiteral("UPDATE objects SET destination = :d WHERE Id = :o"),
                    {{"d", police}, {"o", object}});
        F.answers.assign(answers.begin(), answers.end());
        tables.Play = [](TTableEditFrm& d) {
            const int rows = d.Rows().RowCount();
            d.SetCurrent(RowNamed(d, QStringLiteral("Police")));
            d.DeleteBtnClick();
            // The row has to stay in the grid already before OK, not just in the database after
            // it.
            QCOMPARE(d.Rows().RowCount(), rows);
            d.OkBtnClick();
        };
        runner().ShowDestinations();
        QCOMPARE(F.shown.size(), questions);
        // Comparing the id, not just the name, would also catch a row that was deleted and
        // inserted again.
        QCOMPARE(idOf(QStringLiteral("destinations"), QStringLiteral("Police")), police);
        QCOMPARE(F.scalar(QStringLiteral("SELECT destination FROM objects WHERE Id = :o"),
                          {{"o", object}})
                     .toLongLong(),
                 police);
    }

    // The wheel walks the destinations as the arrow keys do.
    void theWheelWalksTheDestinations() {
        tables.Play = [](TTableEditFrm& d) {
            QVERIFY(d.Rows().RowCount() > 1);
            d.SetCurrent(0);
            // An item view gets its wheel events through the viewport, so the event goes there and
            // not to the grid itself.
            QWidget* rows = d.Grid()->viewport();
            const QPoint at = rows->rect().center();
            // Qt counts the wheel in eighths of a degree, so 120 is one 15-degree notch; the
            // negative sign turns it towards the user, from row 0 to row 1. sendEvent delivers at
            // once, which allows an event on the stack and a check on the next line.
            QWheelEvent down(at, rows->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(rows, &down);
            QCOMPARE(d.CurrentRow(), 1);
            QWheelEvent up(at, rows->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(rows, &up);
            QCOMPARE(d.CurrentRow(), 0);
            d.OkBtnClick();
        };
        runner().ShowDestinations();
    }

    // A new type starts named "Type" in the operator's language.
    void aNewTypeIsNamedType() {
        tables.Play = [](TTableEditFrm& d) {
            d.AddBtnClick();
            QCOMPARE(d.Rows().Value(d.CurrentRow(), QStringLiteral("name")).toString(),
                     Tr(QStringLiteral("Type")));
            d.OkBtnClick();
        };
        runner().ShowObjectTypeNames();
        QVERIFY(idOf(QStringLiteral("objecttypenames"), Tr(QStringLiteral("Type"))) > 0);
    }

    // Deleting a type name removes the type from the objects that have it, after two questions.
    void anObjectTypeInUseIsTakenFromItsObjects() {
        const qint64 shop = idOf(QStringLiteral("objecttypenames"), QStringLiteral("Shop"));
        const qint64 office = idOf(QStringLiteral("objecttypenames"), QStringLiteral("Office"));
        const auto uses = [this](qint64 type) {
            return F.scalar(QStringLiteral("SELECT COUNT(*) FROM objecttypes WHERE typeid = :t"),
                            {{"t", type}})
                .toInt();
        };
        // Counted before the inserts below, since objects may already have this type: with 1 use
        // stored, 3 are expected at the end.
        const int offices = uses(office) + 2;
        const QList<qint64> ids = objects(2);
        // Both objects get both types, so a deletion that cleared all types of an object, and not
        // just Shop, would show in the Office count.
        for (qint64 id : ids)
            for (qint64 type : {shop, office})
                F.db().exec(QStringLiteral("INSERT INTO objecttypes (objectid, typeid) "
                                           "VALUES (:o, :t)"),
                            {{"o", id}, {"t", type}});
        tables.Play = [](TTableEditFrm& d) {
            d.SetCurrent(RowNamed(d, QStringLiteral("Shop")));
            d.DeleteBtnClick();
            // A rename in the same save as the deletion: Home is looked up by name because the row
            // numbers may have shifted.
            d.SetCurrent(RowNamed(d, QStringLiteral("Home")));
            QVERIFY(d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("Flat")));
            d.OkBtnClick();
        };
        runner().ShowObjectTypeNames();
        QCOMPARE(F.shown,
                 (QStringList{Tr(QStringLiteral("Ar tikrai norite istrinti si tipa?")),
                              Tr(QStringLiteral("Tipas naudojamas objekto korteleje. Ar tikrai "
                                                "norite istrinti si tipa?"))}));
        QCOMPARE(uses(shop), 0);
        QCOMPARE(uses(office), offices);
        QCOMPARE(F.rows(QStringLiteral("SELECT name FROM objecttypenames ORDER BY name")),
                 (QList<QVariantList>{{QStringLiteral("Flat")},
                                      {QStringLiteral("Office")},
                                      {QStringLiteral("Warehouse")}}));
    }

    // A failed save of the editor leaves the names and their objects as they were.
    void aFailedTypeSaveLeavesEverything() {
        const qint64 shop = idOf(QStringLiteral("objecttypenames"), QStringLiteral("Shop"));
        const qint64 id = objects(1).value(0);
        F.db().exec(QStringLiteral("INSERT INTO objecttypes (objectid, typeid) VALUES (:o, :t)"),
                    {{"o", id}, {"t", shop}});
        // Counted after the insert, so at least one object uses Shop; with none, an unchanged
        // count would prove nothing.
        const QVariant shops =
            F.scalar(QStringLiteral("SELECT COUNT(*) FROM objecttypes WHERE typeid = :t"),
                     {{"t", shop}});
        QVERIFY(shops.toInt() > 0);
        const QList<QVariantList> names =
            F.rows(QStringLiteral("SELECT id, name FROM objecttypenames ORDER BY id"));
        // Only the names refuse writes, not objecttypes. Both tables are compared afterwards, so a
        // save that had already cleared the objects' types before failing on the names would be
        // caught.
        F.refuseWrites(QStringLiteral("objecttypenames"));
        tables.Play = [](TTableEditFrm& d) {
            d.SetCurrent(RowNamed(d, QStringLiteral("Shop")));
            d.DeleteBtnClick();
            // A QDialog's result stays Rejected until it is accepted, so the check after this
            // shows that OK did not close the editor. The reject that follows ends the script.
            d.OkBtnClick();
            QCOMPARE(d.result(), int(QDialog::Rejected)); // still open
            d.reject();
        };
        runner().ShowObjectTypeNames();
        QCOMPARE(F.rows(QStringLiteral("SELECT id, name FROM objecttypenames ORDER BY id")),
                 names);
        QCOMPARE(F.scalar(QStringLiteral("SELECT COUNT(*) FROM objecttypes WHERE typeid = :t"),
                          {{"t", shop}}),
                 shops);
    }

    void withoutTheRightTheEditorsOnlyShow() {
        F.f.session->SetPermissions(Codes({0, 1}));
        // Counts the editors opened: the check inside Play proves nothing if a dialog never
        // appears.
        int shown = 0;
        tables.Play = [&](TTableEditFrm& d) {
            ++shown;
            QVERIFY(d.IsReadOnly());
            d.reject();
        };
        runner().ShowDestinations();
        runner().ShowObjectTypeNames();
        QCOMPARE(shown, 2);
    }

    // ---- holidays ----

    // New, a changed month and day, a deletion: Close writes them and the server reloads the
    // holidays, then resets them.
    void holidaysAreWrittenOnClose() {
        F.db().exec(QStringLiteral("INSERT INTO celebratingdays (month, day) VALUES (1, 1)"));
        F.db().exec(QStringLiteral("INSERT INTO celebratingdays (month, day) VALUES (12, 25)"));
        TScriptedDialog<TCelebratingDaysFrm> dialog;
        dialog.Play = [](TCelebratingDaysFrm& d) {
            QCOMPARE(d.ui->CelebratingDaysDbg->item(1, 0)->text(), Tr(QStringLiteral("Gruodis")));
            QVERIFY(d.ui->MonthCbx->isEnabled());
            d.SetCurrentRow(0);
            d.DeleteBtnClick();
            d.NewBtnClick();
            // The combo counts from 0 and the table from 1: index 1 is stored as month 2, which
            // gives the row {2, 16} expected below.
            d.ui->MonthCbx->setCurrentIndex(1); // February
            d.ui->DaySpn->setValue(16);
            QVERIFY(d.CloseBtnClick());
        };
        TDictionaryRunners runners;
        runners.CelebratingDays = &dialog;
        runner(runners).ShowCelebratingDays();
        QCOMPARE(F.shown, QStringList{Tr(QStringLiteral("Ar tikrai norite ištrinti šią dieną?"))});
        QCOMPARE(days(), (QList<QVariantList>{{12, 25}, {2, 16}}));
        const QStringList sent = F.got(QStringLiteral("ReloadCelebratingDays"));
        QCOMPARE(sent.size(), 1);
        // The reload carries a six-digit number that differs between sends, so only its form is
        // checked; the reset has none and is compared whole.
        QVERIFY2(QRegularExpression(QStringLiteral("^ReloadCelebratingDays_\\d{6}$"))
                     .match(sent.first())
                     .hasMatch(),
                 qPrintable(sent.first()));
        QCOMPARE(F.got(QStringLiteral("ResetCelebratingDays")),
                 QStringList{QStringLiteral("ResetCelebratingDays")});
        // The reset follows the reload.
        const QStringList all = F.f.server->received();
        // indexOf gives -1 for a missing line, which would pass as earlier; the checks above have
        // already shown that both lines came.
        QVERIFY(all.indexOf(sent.first()) < all.indexOf(QStringLiteral("ResetCelebratingDays")));
    }

    // Cancel, Close without a change, and a failed save: the table as it was, nothing sent.
    void holidaysNotSavedSendNothing_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("cancel") << 0;
        QTest::newRow("unchanged close") << 1;
        QTest::newRow("failed save") << 2;
    }
    void holidaysNotSavedSendNothing() {
        QFETCH(int, how);
        F.db().exec(QStringLiteral("INSERT INTO celebratingdays (month, day) VALUES (3, 11)"));
        const QList<QVariantList> before = days();
        if (how == 2)
            F.refuseWrites(QStringLiteral("celebratingdays"));
        TCelebratingDaysFrm d(F.db(), &F.f.boxes, F.f.module.get(), true);
        d.FormShow();
        // Only the unchanged close skips the edit; the other two cases add a day, so there is
        // something to discard or to fail on.
        if (how != 1) {
            d.NewBtnClick();
            d.ui->DaySpn->setValue(9);
        }
        if (how == 0) {
            d.ui->CancelBtn->click();
            QCOMPARE(d.result(), int(QDialog::Rejected));
        } else {
            // Close returns true when there was nothing to write and false when the save failed.
            // IsStored tells a real save from an unchanged close, so it is false in all three
            // cases.
            QCOMPARE(d.CloseBtnClick(), how == 1);
        }
        QVERIFY(!d.IsStored());
        QCOMPARE(days(), before);
        QCOMPARE(F.got(QStringLiteral("ReloadCelebratingDays")), QStringList());
        QCOMPARE(F.got(QStringLiteral("ResetCelebratingDays")), QStringList());
    }

    // With no holidays there is no current row to edit or delete, so the controls are off until
    // New adds one. The test relies on the fixture starting with an empty table.
    void holidayControlsNeedRows() {
        TCelebratingDaysFrm d(F.db(), &F.f.boxes, F.f.module.get(), true);
        d.FormShow();
        QVERIFY(!d.ui->MonthCbx->isEnabled());
        QVERIFY(!d.ui->DaySpn->isEnabled());
        QVERIFY(!d.ui->DeleteBtn->isEnabled());
        d.NewBtnClick();
        QVERIFY(d.ui->MonthCbx->isEnabled() && d.ui->DaySpn->isEnabled());
        QVERIFY(d.ui->DeleteBtn->isEnabled());
    }

    // ---- note templates ----

    // Opening closes the gaps in the stored positions.
    void openingRenumbersTheNotes() {
        F.db().exec(QStringLiteral("DELETE FROM notesexamples"));
        // Inserted out of order, so neither the ids nor the insertion order can give the right
        // result by chance: positions 2, 5, 9 become 1, 2, 3.
        for (const auto& [position, note] :
             {std::pair{9, "third"}, std::pair{2, "first"}, std::pair{5, "second"}})
            F.db().exec(QStringLiteral("INSERT INTO notesexamples (note, position) "
                                       "VALUES (:n, :p)"),
                        {{"n", QString::fromLatin1(note)}, {"p", position}});
        TEventNotesExamplesFrm d(F.db(), &F.f.boxes, true);
        d.FormShow();
        // Read without a call to Close: the renumbering is written by opening alone.
        QCOMPARE(notes(), (QList<QVariantList>{{1, QStringLiteral("first")},
                                               {2, QStringLiteral("second")},
                                               {3, QStringLiteral("third")}}));
    }

    // Up, Down, an edit, a new note and a deletion, written by Close with the positions
    // 1, 2, 3 ... in the order shown.
    void notesAreMovedAndWrittenOnClose() {
        const QList<QVariantList> demo = notes();
        QCOMPARE(demo.size(), 6);
        TEventNotesExamplesFrm d(F.db(), &F.f.boxes, true);
        d.FormShow();
        // The first row has nothing above it and the last nothing below, so each end turns off one
        // of the two buttons.
        d.SetCurrentRow(0);
        QVERIFY(!d.ui->UpBtn->isEnabled() && d.ui->DownBtn->isEnabled());
        d.DownBtnClick(); // "Called the owner" second
        QCOMPARE(d.CurrentRow(), 1);
        d.SetCurrentRow(5);
        QVERIFY(d.ui->UpBtn->isEnabled() && !d.ui->DownBtn->isEnabled());
        d.UpBtnClick(); // ":2:Repeat later" fifth
        d.SetCurrentRow(2);
        d.SetCurrentNote(QStringLiteral("False alarm, owner called"));
        d.SetCurrentRow(3);
        d.DeleteBtnClick(); // "Owner is on site"
        d.NewBtnClick();
        d.SetCurrentNote(QStringLiteral("Police called"));
        QVERIFY(d.CloseBtnClick());
        // Deleting row 3 pulls up the two notes below it: the one moved to fifth place ends at
        // position 4, the next at 5, and the new note goes last at 6.
        QCOMPARE(notes(), (QList<QVariantList>{{1, QStringLiteral("Patrol sent")},
                                               {2, QStringLiteral("Called the owner")},
                                               {3, QStringLiteral("False alarm, owner called")},
                                               {4, QStringLiteral(":2:Repeat later")},
                                               {5, QStringLiteral(":1:Finish after call")},
                                               {6, QStringLiteral("Police called")}}));
    }

    // A move and a deletion are both pending when the save is refused, so a partial write of
    // either would show in the table. Close returns false and the dialog keeps the edited list,
    // one note shorter.
    void aFailedNotesSaveLeavesTheTable() {
        const QList<QVariantList> before = notes();
        F.refuseWrites(QStringLiteral("notesexamples"));
        TEventNotesExamplesFrm d(F.db(), &F.f.boxes, true);
        d.FormShow();
        d.SetCurrentRow(0);
        d.DownBtnClick();
        d.SetCurrentRow(4);
        d.DeleteBtnClick();
        QVERIFY(!d.CloseBtnClick());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(notes(), before);
        // The operator's order is still on show.
        QCOMPARE(d.Notes().size(), before.size() - 1);
    }

    void withoutTheRightTheNotesOnlyShow() {
        // Doubling leaves gaps, 2, 4, 6 and so on, which an editable dialog would close on
        // opening. The view-only one has to leave them, so the rows are read after this update and
        // compared at the end.
        F.db().exec(QStringLiteral("UPDATE notesexamples SET position = position * 2"));
        const QList<QVariantList> before = notes();
        TEventNotesExamplesFrm d(F.db(), &F.f.boxes, false);
        d.FormShow();
        // A middle row: with the right, both Up and Down would be on here, so it is the missing
        // right that turns them off.
        d.SetCurrentRow(1);
        for (QPushButton* b : {d.ui->NewBtn, d.ui->DeleteBtn, d.ui->UpBtn, d.ui->DownBtn})
            QVERIFY(!b->isEnabled());
        // Called directly, past the disabled button: the handler itself must change nothing. Close
        // still returns true, as there is nothing to save.
        d.UpBtnClick();
        QVERIFY(d.CloseBtnClick());
        QCOMPARE(notes(), before);
    }
};

// The class is declared in this source file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestSmallDictionaries)
#include "tst_SmallDictionaries.moc"
