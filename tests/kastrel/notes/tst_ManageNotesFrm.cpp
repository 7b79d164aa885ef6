/*
 * Drives the notes dialog from code against an SQLite station in a temporary directory.
 * initTestCase creates the station, points the manager's settings at it and opens db, through
 * which the tests fill NavigatorNotes and read it back. The table outlives each test, so a test
 * first resets it, then builds a dialog, calls LoadNotes() and acts through the selection and the
 * list model. Shown() gives the dialog's list and Table() what is stored, so the two can be
 * checked apart before and after SaveNotes(). Where questions or errors are expected, an
 * AnsweringQuestions object stands in for the operator.
 */
#include "ManageNotesFrm.h"
#include "ManagerDatabase.h"
#include "Station.h"
#include "kastrel/KastrelTestSupport.h"
#include "sql/Connection.h"

#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The notes dialog on an embedded station: what it loads, how adding, removing and moving keep
// the positions, and what a save writes, in one transaction, of the finishing notes only.
class TestManageNotes : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Opened in initTestCase and kept for the whole run. Declared after dir, so the connection
    // closes before the directory is removed.
    std::unique_ptr<sql::Connection> db;

    // id, text, position, type as the table holds them, ordered by id.
    using Rows = QStringList;
    // A row reads "3:c:2:16". As the order is by id, moving a note changes its third part and not
    // its place in the list.
    Rows Table() {
        Rows rows;
        const sql::ResultSet r = db->queryFirst(
            QStringLiteral("SELECT id, text, position, type FROM NavigatorNotes ORDER BY id"));
        for (int i = 0; i < r.rowCount(); ++i)
            rows << QStringLiteral("%1:%2:%3:%4")
                        .arg(r.value(i, 0).toString(), r.value(i, 1).toString(),
                             r.value(i, 2).toString(), r.value(i, 3).toString());
        return rows;
    }
    // Five finishing notes 1..5 (ids 1..5), and a note of another kind (id 6).
    void Fill() {
        db->exec(QStringLiteral("DELETE FROM NavigatorNotes"));
        // SQLite keeps the last AUTOINCREMENT id here even after the rows are gone. Without this
        // reset, a note added by one test would push up the ids of the next, and save_data expects
        // the first added note to get id 7.
        db->nativeQuery(
            QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'NavigatorNotes'"));
        db->exec(QStringLiteral(
            "INSERT INTO NavigatorNotes (id, text, position, type) VALUES (1, 'a', 1, 16), "
            "(2, 'b', 2, 16), (3, 'c', 3, 16), (4, 'd', 4, 16), (5, 'e', 5, 16), "
            "(6, 'other', 1, 0)"));
    }
    // Lists position and text in the order of the model, such as "1:a"; ids are left out.
    static QStringList Shown(ManageNotesFrm& dialog) {
        QStringList shown;
        for (const NavigatorNote& n : dialog.Notes().Items())
            shown << QStringLiteral("%1:%2").arg(n.Position).arg(n.Text);
        return shown;
    }
    static void Edit(ManageNotesFrm& dialog, int row, const QString& text) {
        NotesListModel& m = dialog.Notes();
        // A failed QVERIFY returns from this helper only: the test is marked as failed, but the
        // caller runs on.
        QVERIFY(m.setData(m.index(row, NotesListModel::NoteCol), text));
    }

private slots:
    void initTestCase() {
        // The tests compare questions, errors and log lines with their English wording.
        kastrel_test::UseEnglish(manager);
        stationdb::createStation(dir.filePath("station"), stationdb::CreateOptions{});
        ManagerConfig& c = kastrel_test::Settings(manager, dir.path());
        c.SQLServer = QStringLiteral("file:") + dir.filePath("station");
        // Comes after SQLServer is set and before DatabaseConnection() is used to open db.
        manager.BuildConnectionString();
        db = ManagerDatabase::Open(manager.DatabaseConnection());
    }

    // Positions below 1 are numbered after the notes kept so far; rows of other kinds and rows
    // without an id are not the dialog's; a move to a position nobody holds does nothing.
    void loadNumbersMissingPositions() {
        db->exec(QStringLiteral("DELETE FROM NavigatorNotes"));
        db->exec(QStringLiteral(
            "INSERT INTO NavigatorNotes (id, text, position, type) VALUES (1, 'x', 0, 16), "
            "(2, 'y', 0, 16), (3, 'z', 5, 16), (4, 'other', 2, 3)"));
        ManageNotesFrm dialog(manager.Context());
        dialog.LoadNotes();
        // Notes x and y, stored with 0, get 1 and 2, while z keeps its 5 and the gap stays.
        QCOMPARE(Shown(dialog), (QStringList{"1:x", "2:y", "5:z"}));
        dialog.SelectRow(2);
        // Moving z up from 5 looks for position 4, which nobody holds.
        dialog.MoveUp();
        QCOMPARE(Shown(dialog), (QStringList{"1:x", "2:y", "5:z"}));
        // The positions read as 0 were numbered at loading, in the snapshot too: saving the
        // list unchanged writes nothing.
        const Rows before = Table();
        QVERIFY(dialog.SaveNotes());
        // The table still has 0 for ids 1 and 2, although the list shows them as 1 and 2.
        QCOMPARE(Table(), before);
        QVERIFY(!dialog.Changed());
    }

    void buttons_data() {
        QTest::addColumn<int>("notes");
        // Row -1 stands for no selection.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("enabled"); // up, down, delete
        QTest::newRow("none") << 0 << -1 << "000";
        QTest::newRow("no selection") << 3 << -1 << "000";
        QTest::newRow("only note") << 1 << 0 << "001";
        QTest::newRow("first") << 3 << 0 << "011";
        QTest::newRow("middle") << 3 << 1 << "111";
        QTest::newRow("last") << 3 << 2 << "101";
    }
    void buttons() {
        QFETCH(int, notes);
        QFETCH(int, row);
        QFETCH(QString, enabled);
        db->exec(QStringLiteral("DELETE FROM NavigatorNotes"));
        for (int i = 1; i <= notes; ++i)
            db->exec(QStringLiteral("INSERT INTO NavigatorNotes (text, position, type) VALUES "
                                    "('n', :p, 16)"),
                     {{"p", i}});
        ManageNotesFrm dialog(manager.Context());
        dialog.LoadNotes();
        dialog.SelectRow(row);
        // Buttons are found by object name. findChild returns null for a name the dialog does not
        // have, so these names must match the dialog's.
        const auto on = [&](const char* name) {
            return dialog.findChild<QPushButton*>(QLatin1String(name))->isEnabled() ? '1' : '0';
        };
        QCOMPARE(QString(QLatin1Char(on("moveUpBtn"))) + QLatin1Char(on("moveDownBtn")) +
                     QLatin1Char(on("deleteBtn")),
                 enabled);
    }

    // Each row: what the operator does, then what the table holds after Save, and whether the
    // window is told. Operations: "add:<text>", "remove:<row>", "up:<row>", "down:<row>",
    // "edit:<row>:<text>".
    void save_data() {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<bool>("answerYes"); // to the question about blank notes
        QTest::addColumn<bool>("saved");
        QTest::addColumn<Rows>("table");
        QTest::addColumn<bool>("changed");
        const Rows five{"1:a:1:16", "2:b:2:16", "3:c:3:16", "4:d:4:16", "5:e:5:16", "6:other:1:0"};
        QTest::newRow("nothing") << QStringList{} << true << true << five << false;
        // The expected rows are a copy of the constant list with one more: id 7, at position 6
        // behind the five finishing notes.
        QTest::newRow("add") << QStringList{"add:f"} << true << true << (Rows(five) << "7:f:6:16")
                             << true;
        // Row 1 is note b. Notes c, d and e keep their ids and move from positions 3, 4, 5 to 2,
        // 3, 4.
        QTest::newRow("remove renumbers the rest")
            << QStringList{"remove:1"} << true << true
            << Rows{"1:a:1:16", "3:c:2:16", "4:d:3:16", "5:e:4:16", "6:other:1:0"} << true;
        // Removing row 0 twice leaves c, d, e. The first move gives c, e, d and the second e, c,
        // d, so id 5 ends at position 1, id 3 at 2 and id 4 at 3.
        QTest::newRow("last moved up twice is first of three")
            << QStringList{"remove:0", "remove:0", "up:2", "up:1"} << true << true
            << Rows{"3:c:2:16", "4:d:3:16", "5:e:1:16", "6:other:1:0"} << true;
        QTest::newRow("down") << QStringList{"down:0"} << true << true
                              << Rows{"1:a:2:16", "2:b:1:16", "3:c:3:16",
                                      "4:d:4:16", "5:e:5:16", "6:other:1:0"}
                              << true;
        QTest::newRow("edit") << QStringList{"edit:4:E"} << true << true
                              << Rows{"1:a:1:16", "2:b:2:16", "3:c:3:16",
                                      "4:d:4:16", "5:E:5:16", "6:other:1:0"}
                              << true;
        // A single space counts as blank. Answering no makes SaveNotes() return false and write
        // nothing.
        QTest::newRow("blank refused keeps the table")
            << QStringList{"edit:0: "} << false << false << five << false;
        // With b dropped as blank, the rest closes up to a, c, d, e, f, so the added note is
        // stored at position 5.
        QTest::newRow("blank removed and the rest numbered")
            << QStringList{"edit:1: ", "add:f"} << true << true
            << Rows{"1:a:1:16", "3:c:2:16", "4:d:3:16", "5:e:4:16", "6:other:1:0", "7:f:5:16"}
            << true;
        // Here the text after the last colon is empty. The note of type 0 must survive.
        QTest::newRow("all blank deletes every finishing note only")
            << QStringList{"edit:0:", "edit:1:", "edit:2:", "edit:3:", "edit:4:"} << true << true
            << Rows{"6:other:1:0"} << true;
    }
    void save() {
        QFETCH(QStringList, operations);
        QFETCH(bool, answerYes);
        QFETCH(bool, saved);
        QFETCH(Rows, table);
        QFETCH(bool, changed);
        Fill();
        kastrel_test::AnsweringQuestions answers;
        ManageNotesFrm dialog(manager.Context(), &answers);
        QStringList questions;
        // The same answer goes to the delete question and to the one about blank notes, so a row
        // with "remove" needs answerYes to be true.
        answers.Ask = [&](const QString& text, const QString&) {
            questions << text;
            return answerYes;
        };
        dialog.LoadNotes();
        for (const QString& op : operations) {
            const QStringList p = op.split(QLatin1Char(':'));
            if (p[0] == QLatin1String("add")) {
                dialog.AddNote();
                // A new note is the last row of the list, so its text is set there.
                Edit(dialog, dialog.Notes().Count() - 1, p[1]);
            } else if (p[0] == QLatin1String("remove")) {
                dialog.SelectRow(p[1].toInt());
                dialog.RemoveNote();
            } else if (p[0] == QLatin1String("up") || p[0] == QLatin1String("down")) {
                dialog.SelectRow(p[1].toInt());
                p[0] == QLatin1String("up") ? dialog.MoveUp() : dialog.MoveDown();
                // The selection follows the note.
                QCOMPARE(dialog.SelectedRow(),
                         p[1].toInt() + (p[0] == QLatin1String("up") ? -1 : 1));
            } else if (p[0] == QLatin1String("edit")) {
                // "edit:0:" splits into three parts with an empty third, which clears the note.
                Edit(dialog, p[1].toInt(), p.value(2));
            }
        }
        QCOMPARE(dialog.SaveNotes(), saved);
        QCOMPARE(Table(), table);
        // Read after the save: it is true only in the rows where the table was really written.
        QCOMPARE(dialog.Changed(), changed);
    }

    // A statement that fails half-way writes nothing, keeps the operator's list, says so, and
    // leaves nothing to announce.
    void failedSaveLeavesTheTable() {
        Fill();
        // Refuses only the insert of the text 'boom'. The save also has a removed note to delete,
        // so an unchanged table shows that nothing of the rest was kept either.
        db->nativeQuery(QStringLiteral(
            "CREATE TRIGGER refuse_boom BEFORE INSERT ON NavigatorNotes WHEN NEW.text = 'boom' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        kastrel_test::LogLines log(manager);
        kastrel_test::AnsweringQuestions answers;
        ManageNotesFrm dialog(manager.Context(), &answers);
        QStringList errors;
        answers.Error = [&](const QString& text, const QString& caption) {
            errors << caption + QLatin1Char('|') + text;
        };
        dialog.LoadNotes();
        const Rows before = Table();
        dialog.SelectRow(0);
        // RemoveNote() asks first, so the yes has to be in place before it is called.
        answers.Ask = [](const QString&, const QString&) { return true; };
        dialog.RemoveNote();
        dialog.AddNote();
        Edit(dialog, dialog.Notes().Count() - 1, QStringLiteral("boom"));
        // Taken after the edits, to show that the failed save leaves the operator's list as it
        // was.
        const QStringList shown = Shown(dialog);
        QVERIFY(!dialog.SaveNotes());
        QCOMPARE(Table(), before);
        QCOMPARE(Shown(dialog), shown);
        QCOMPARE(errors, QStringList{"Error|Could not save because of error."});
        QVERIFY(!dialog.Changed());
        // Two lines are logged: one for the insert that failed and one for the save as a whole.
        QVERIFY(log.Has(QStringLiteral("Error occured while inserting note. ")));
        QVERIFY(log.Has(QStringLiteral("[ManageNotes] Error occured while saving notes. ")));
        // The station is shared by the tests, so the trigger must not stay in it.
        db->nativeQuery(QStringLiteral("DROP TRIGGER refuse_boom"));
    }

    void removeAsksFirst() {
        Fill();
        kastrel_test::AnsweringQuestions answers;
        ManageNotesFrm dialog(manager.Context(), &answers);
        QString asked;
        answers.Ask = [&](const QString& text, const QString& caption) {
            asked = caption + QLatin1Char('|') + text;
            // Answering no must leave all five notes in the list; caption and text of the question
            // are checked as well.
            return false;
        };
        dialog.LoadNotes();
        dialog.SelectRow(2);
        dialog.RemoveNote();
        QCOMPARE(asked, QStringLiteral("Delete|Delete the selected note?"));
        QCOMPARE(dialog.Notes().Count(), 5);
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

// The dialog is a widget, so this test runs with a QApplication.
QTEST_MAIN(TestManageNotes)
#include "tst_ManageNotesFrm.moc"
