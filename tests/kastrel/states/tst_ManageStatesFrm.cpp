/*
 * Checks DriverState's conversions against tables of values, then drives ManageStatesFrm against a
 * station database created in a temporary directory. initTestCase builds that database and opens
 * db, which the later slots share, so a dialog test first puts NavigatorStates into the state it
 * needs. It then calls LoadStates, edits cells through the two StatesListModel objects or works
 * the dialog's buttons, saves, and compares Table() with the rows it expects. Where the dialog
 * would ask or report something, AnsweringQuestions stands in for the operator.
 */
#include "ManageStatesFrm.h"
#include "ManagerDatabase.h"
#include "Station.h"
#include "kastrel/KastrelTestSupport.h"
#include "sql/Connection.h"
#include "ui_ManageStatesFrm.h"

#include <QTemporaryDir>
#include <QtTest>

// Driver states: the time text and the priority colours, and the states dialog saving on an
// embedded station in one transaction: built-in states restored, the station's own written,
// and a failed save keeping the dialog and the table as they were.
class TestManageStates : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first: the connection is released before the
    // temporary directory removes the database files.
    std::unique_ptr<sql::Connection> db;

    // One NavigatorStates row as stored, with the time in seconds rather than as hh:mm:ss text.
    // The defaulted comparison covers all five members, so a QCOMPARE on a row or a list of rows
    // also catches a change in a column the test did not touch.
    struct Row {
        int id;
        QString name;
        int priority;
        QString text;
        int time;
        bool operator==(const Row&) const = default;
    };
    // Ordering by id is what lets the tests address rows by position. After FillStates, index 2 is
    // state 3, index 5 is state 10 and index 6 is state 11.
    QList<Row> Table() {
        QList<Row> rows;
        const sql::ResultSet r =
            db->queryFirst(QStringLiteral("SELECT * FROM NavigatorStates ORDER BY id"));
        for (int i = 0; i < r.rowCount(); ++i)
            rows << Row{r.value(i, "id").toInt(), r.value(i, "Name").toString(),
                        r.value(i, "Priority").toInt(), r.value(i, "Text").toString(),
                        r.value(i, "Time").toInt()};
        return rows;
    }
    void Exec(const QString& sql) { db->exec(sql); }
    // Goes through setData, as an edit in the grid does, and needs it to accept the value. A
    // failing QVERIFY here marks the test as failed but returns only from this helper, so the
    // calling test runs on.
    static void Edit(StatesListModel& model, int row, int column, const QString& value) {
        QVERIFY(model.setData(model.index(row, column), value));
    }
    // Finds a row by state id, because a model row number shifts when a row above it is removed.
    // The result is -1 when no row has the id, which the delete test uses as proof that a state is
    // gone.
    static int RowOf(StatesListModel& model, int id) {
        for (int row = 0; row < model.Count(); ++row)
            if (model.At(row).ID == id)
                return row;
        return -1;
    }
    // Built-in states as a station holds them, and two of its own.
    void FillStates() {
        // Clearing first makes the result independent of what an earlier test saved. State 3 is
        // given priority 3 here, while its built-in value is 5, so a test can tell whether a save
        // rewrote that row.
        Exec("DELETE FROM NavigatorStates");
        Exec("INSERT INTO NavigatorStates (id, Name, Priority, Text, Time) VALUES "
             "(1, 'idle', 1, '', 0), (2, 'waitingForConfirmation', 5, '', 30), "
             "(3, 'movingToObject', 3, '', 600), (4, 'arrivedToObject', 5, '', 300), "
             "(5, 'confirmCompletion', 5, '', 0), (10, 'Lunch', 2, 'back soon', 1800), "
             "(11, 'Old', 1, '', 0)");
    }

private slots:
    // The order matters: the station must exist before it is opened, and its path must be in the
    // settings before the connection string is built from them. Only then can DatabaseConnection()
    // lead Open to the new files.
    void initTestCase() {
        stationdb::createStation(dir.filePath("station"), stationdb::CreateOptions{});
        ManagerConfig& c = kastrel_test::Settings(manager, dir.path());
        c.SQLServer = QStringLiteral("file:") + dir.filePath("station");
        manager.BuildConnectionString();
        db = ManagerDatabase::Open(manager.DatabaseConnection());
    }

    // Each part is limited or zeroed by itself, and the rest still counts. "99:75:10" gives
    // 99*3600 + 59*60 + 10 = 359950, and "ab:10:10" gives 0 + 600 + 10 = 610. With two parts they
    // are hours and minutes, so "01:30" is 3600 + 1800 = 5400.
    void timeToInt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("quarter hour") << "00:15:00" << 900;
        QTest::newRow("minutes held to 59") << "99:75:10" << 359950;
        QTest::newRow("hours held to 99") << "123:00:01" << 356401;
        QTest::newRow("single digits") << "1:2:3" << 3723;
        QTest::newRow("no seconds") << "01:30" << 5400;
        QTest::newRow("not a number") << "ab:10:10" << 610;
        QTest::newRow("negative") << "-5:10:00" << 600;
        QTest::newRow("blank part") << "01: :15" << 3615;
    }
    void timeToInt() {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QCOMPARE(DriverState::TimeToInt(text), seconds);
    }

    // Only the hours are capped, at 99. For 360061 seconds there are 100 hours and 61 seconds,
    // shown as 99:01:01, so text beyond 359999 no longer converts back to the same number.
    void timeToString_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00:00";
        QTest::newRow("seconds") << 59 << "00:00:59";
        QTest::newRow("mixed") << 3725 << "01:02:05";
        QTest::newRow("largest") << 359999 << "99:59:59";
        QTest::newRow("beyond shows 99 hours") << 360000 + 61 << "99:01:01";
    }
    void timeToString() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(DriverState::TimeToString(seconds), text);
    }

    // Priorities run from 1 to 5, each with its own colour. The rows for 0 and 6 test just outside
    // both ends, where the colour of priority 1 is used.
    void colours_data() {
        QTest::addColumn<int>("priority");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("1") << 1 << QColor(84, 185, 78);
        QTest::newRow("2") << 2 << QColor(140, 198, 63);
        QTest::newRow("3") << 3 << QColor(236, 192, 40);
        QTest::newRow("4") << 4 << QColor(238, 154, 35);
        QTest::newRow("5") << 5 << QColor(237, 31, 36);
        QTest::newRow("0 as 1") << 0 << QColor(84, 185, 78);
        QTest::newRow("6 as 1") << 6 << QColor(84, 185, 78);
    }
    void colours() {
        QFETCH(int, priority);
        QFETCH(QColor, colour);
        QCOMPARE(DriverState::ColorByPriority(priority), colour);
        QCOMPARE(DriverState::ColorByPriority(priority).alpha(), 255);
    }

    // The numeric constructor turns its values into the text the grid edits: 90 seconds becomes
    // "00:01:30" and priority 2 becomes "2". Changing the copy's Text must make the two unequal,
    // which shows that Copy gives an independent record. Two null pointers count as equal, one
    // null does not, and an empty priority text reads as 1.
    void recordHelpers() {
        QCOMPARE(DriverState::DefaultName(3), QStringLiteral("movingToObject"));
        QCOMPARE(DriverState::DefaultName(6), QString());
        const DriverState a(7, "Lunch", 2, "", 90);
        QCOMPARE(a.Time, QStringLiteral("00:01:30"));
        QCOMPARE(a.Priority, QStringLiteral("2"));
        DriverState b = a.Copy();
        QVERIFY(DriverState::Equals(&a, &b));
        b.Text = QStringLiteral("x");
        QVERIFY(!DriverState::Equals(&a, &b));
        b.Assign(a);
        QVERIFY(a == b);
        QVERIFY(DriverState::Equals(nullptr, nullptr));
        QVERIFY(!DriverState::Equals(&a, nullptr));
        QCOMPARE(DriverState(0, "", "", "", "").PriorityValue(), 1);
    }

    // An empty table: the five built-in states are offered with their values and stored with
    // their own ids at Save.
    void emptyTableGetsTheDefaults() {
        Exec("DELETE FROM NavigatorStates");
        ManageStatesFrm dialog(manager.Context());
        dialog.LoadStates();
        QCOMPARE(dialog.DefaultStates().Count(), 5);
        QCOMPARE(dialog.CustomStates().Count(), 0);
        // With no state of the station's own there is nothing to delete, so the button is off. The
        // next test, with two such states loaded, expects it on.
        QVERIFY(!dialog.Form().deleteBtn->isEnabled());
        QCOMPARE(dialog.DefaultStates().At(2).Time, QStringLiteral("00:10:00"));
        QVERIFY(dialog.SaveStates());
        QVERIFY(dialog.Changed());
        QCOMPARE(Table(), (QList<Row>{{1, "idle", 1, "", 0},
                                      {2, "waitingForConfirmation", 5, "", 30},
                                      {3, "movingToObject", 5, "", 600},
                                      {4, "arrivedToObject", 5, "", 300},
                                      {5, "confirmCompletion", 5, "", 0}}));
    }

    // State 3 is stored with priority 3 instead of the built-in 5, and that difference alone must
    // not count as an edit. The log is captured before the dialog is made, so lines written while
    // loading are checked as well.
    void nothingChangedNothingWritten() {
        FillStates();
        kastrel_test::LogLines log(manager);
        ManageStatesFrm dialog(manager.Context());
        dialog.LoadStates();
        QVERIFY(dialog.Form().deleteBtn->isEnabled());
        QVERIFY(dialog.SaveStates());
        QVERIFY(!dialog.Changed());
        QVERIFY(!log.Has(QStringLiteral("Number of")));
        QVERIFY(!log.Has(QStringLiteral("Missing default")));
        QCOMPARE(Table().size(), 7);
        QCOMPARE(Table().at(2).priority, 3); // left as the station had it
    }

    // Of a built-in state only its time (2 to 4) or its text (5) change; it is written with
    // its keyword and its fixed priority.
    void builtInStatesKeepTheirValues() {
        FillStates();
        ManageStatesFrm dialog(manager.Context());
        dialog.LoadStates();
        StatesListModel& defaults = dialog.DefaultStates();
        // Masks out the one flag of interest, since a cell can carry other flags such as enabled
        // or selectable. The state is looked up by id, so the check does not depend on the order
        // of the rows.
        const auto editable = [&](int id, int column) {
            return bool(defaults.flags(defaults.index(RowOf(defaults, id), column)) &
                        Qt::ItemIsEditable);
        };
        QVERIFY(!editable(1, StatesListModel::TimeCol));
        QVERIFY(editable(3, StatesListModel::TimeCol));
        QVERIFY(!editable(3, StatesListModel::TextCol));
        QVERIFY(!editable(3, StatesListModel::NameCol));
        QVERIFY(!editable(3, StatesListModel::PriorityCol));
        QVERIFY(editable(5, StatesListModel::TextCol));
        QVERIFY(!editable(5, StatesListModel::TimeCol));
        // The background tells the operator what can be edited: a locked cell is grey, and the
        // time of state 3, which is editable, is white.
        QCOMPARE(defaults.data(defaults.index(0, StatesListModel::NameCol), Qt::BackgroundRole)
                     .value<QColor>(),
                 QColor(224, 224, 224));
        QCOMPARE(defaults
                     .data(defaults.index(RowOf(defaults, 3), StatesListModel::TimeCol),
                           Qt::BackgroundRole)
                     .value<QColor>(),
                 QColor(Qt::white));
        // The typed text reaches the table as seconds: "00:15:00" is stored as 900, and "99:75:10"
        // as 359950 because the minutes are held to 59. Saving state 3 also replaces its stored
        // priority 3 with the fixed 5.
        Edit(defaults, RowOf(defaults, 3), StatesListModel::TimeCol, "00:15:00");
        Edit(defaults, RowOf(defaults, 2), StatesListModel::TimeCol, "99:75:10");
        Edit(defaults, RowOf(defaults, 5), StatesListModel::TextCol, "Done?");
        QVERIFY(dialog.SaveStates());
        QVERIFY(dialog.Changed());
        const QList<Row> table = Table();
        QCOMPARE(table.at(1), (Row{2, "waitingForConfirmation", 5, "", 359950}));
        QCOMPARE(table.at(2), (Row{3, "movingToObject", 5, "", 900}));
        QCOMPARE(table.at(4), (Row{5, "confirmCompletion", 5, "Done?", 0}));
    }

    void stationsOwnStatesAreWritten() {
        FillStates();
        kastrel_test::AnsweringQuestions answers;
        ManageStatesFrm dialog(manager.Context(), &answers);
        int questions = 0;
        answers.Ask = [&questions](const QString&, const QString&) {
            ++questions;
            return true;
        };
        dialog.LoadStates();
        StatesListModel& customs = dialog.CustomStates();
        // New: "1" and 00:00:00 until edited; the colour follows the priority at once.
        dialog.AddState();
        // A new state is appended, so it is the last row: index 2 after states 10 and 11. The
        // number holds only until state 11 is deleted below, which moves the new row up, and it is
        // not used after that.
        const int added = customs.Count() - 1;
        QCOMPARE(customs.At(added).Priority, QStringLiteral("1"));
        QCOMPARE(customs.At(added).Time, QStringLiteral("00:00:00"));
        const QModelIndex colour = customs.index(added, StatesListModel::ColorCol);
        QCOMPARE(customs.data(colour, Qt::BackgroundRole).value<QColor>(), QColor(84, 185, 78));
        Edit(customs, added, StatesListModel::PriorityCol, "5");
        QCOMPARE(customs.data(colour, Qt::BackgroundRole).value<QColor>(), QColor(237, 31, 36));
        Edit(customs, added, StatesListModel::NameCol, "Refuelling");
        Edit(customs, added, StatesListModel::TextCol, "at the station");
        Edit(customs, added, StatesListModel::TimeCol, "00:20:00");
        Edit(customs, RowOf(customs, 10), StatesListModel::TimeCol, "01:00:00");
        // Delete asks first, and takes the selected row.
        dialog.Form().customStatesGrd->setCurrentIndex(customs.index(RowOf(customs, 11), 0));
        dialog.DeleteState();
        QCOMPARE(questions, 1);
        QCOMPARE(RowOf(customs, 11), -1);
        QVERIFY(dialog.SaveStates());
        QVERIFY(dialog.Changed());
        const QList<Row> table = Table();
        QCOMPARE(table.size(), 7);
        QCOMPARE(table.at(5), (Row{10, "Lunch", 2, "back soon", 3600}));
        QCOMPARE(table.at(6).name, QStringLiteral("Refuelling"));
        // The new row gets an id above that of the deleted state 11, so the old id is not given
        // out again. The exact number is not fixed, which is why the next comparison takes the id
        // from the row itself.
        QVERIFY(table.at(6).id > 11);
        QCOMPARE(table.at(6), (Row{table.at(6).id, "Refuelling", 5, "at the station", 1200}));
    }

    void deleteNeedsASelectionAndAYes() {
        FillStates();
        kastrel_test::AnsweringQuestions answers;
        ManageStatesFrm dialog(manager.Context(), &answers);
        bool answer = false;
        int questions = 0;
        // Both variables are captured by reference, so setting answer to true later changes the
        // reply without installing a new handler. A refused question must leave both states in
        // place, and the selection survives it, so the second delete needs no new click.
        answers.Ask = [&](const QString& text, const QString& caption) {
            ++questions;
            return answer;
        };
        dialog.LoadStates();
        dialog.DeleteState(); // nothing selected: no question
        QCOMPARE(questions, 0);
        dialog.Form().customStatesGrd->setCurrentIndex(dialog.CustomStates().index(0, 0));
        dialog.DeleteState();
        QCOMPARE(questions, 1);
        QCOMPARE(dialog.CustomStates().Count(), 2);
        answer = true;
        dialog.DeleteState();
        QCOMPARE(dialog.CustomStates().Count(), 1);
    }

    // A save that fails half-way writes nothing, keeps the dialog open with the edits, and the
    // next Save compares with the rows as loaded (the new state is inserted once).
    void failedSaveKeepsEverything() {
        FillStates();
        // The trigger refuses just the insert of "boom", while the edit of state 3 in the same
        // save is valid. In SQLite, RAISE(ABORT) undoes only its own statement, so an update
        // already made would stay unless the whole transaction is rolled back. Comparing the full
        // table with its earlier content checks that.
        db->nativeQuery(QStringLiteral(
            "CREATE TRIGGER refuse_boom BEFORE INSERT ON NavigatorStates WHEN NEW.Name = 'boom' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QList<Row> before = Table();
        kastrel_test::LogLines log(manager);
        ManageStatesFrm dialog(manager.Context());
        dialog.LoadStates();
        dialog.show();
        Edit(dialog.DefaultStates(), RowOf(dialog.DefaultStates(), 3), StatesListModel::TimeCol,
             "00:01:00");
        dialog.AddState();
        Edit(dialog.CustomStates(), dialog.CustomStates().Count() - 1, StatesListModel::NameCol,
             "boom");
        QTest::mouseClick(dialog.Form().saveBtn, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // Zero is both QDialog's starting result and its value for Rejected, so this shows only
        // that the dialog was not accepted. The visibility check before it shows that it was not
        // closed either.
        QCOMPARE(dialog.result(), 0);
        QVERIFY(log.Has(QStringLiteral("Error occured while saving states. ")));
        QCOMPARE(Table(), before);
        QCOMPARE(dialog.CustomStates().At(dialog.CustomStates().Count() - 1).Name,
                 QStringLiteral("boom"));
        // Put right and saved again.
        Edit(dialog.CustomStates(), dialog.CustomStates().Count() - 1, StatesListModel::NameCol,
             "Break");
        QTest::mouseClick(dialog.Form().saveBtn, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.Changed());
        const QList<Row> after = Table();
        // One row more than before shows that the state from the failed attempt was not inserted
        // twice. The time edit made before the failure is saved as well: "00:01:00" gives 60
        // seconds. The new row comes last because its id is the highest.
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(after.at(2).time, 60);
        QCOMPARE(after.last().name, QStringLiteral("Break"));
        db->nativeQuery(QStringLiteral("DROP TRIGGER refuse_boom"));
    }

    // A failed save followed by Cancel has nothing to announce.
    void cancelAfterAFailureAnnouncesNothing() {
        FillStates();
        ManageStatesFrm dialog(manager.Context());
        dialog.LoadStates();
        dialog.show();
        // "00:02:00" is 120 seconds, so exactly the edit made below is refused. The trigger is
        // dropped before Cancel is clicked, so a write by Cancel would get through and show up in
        // the final check for the original 300 seconds.
        db->nativeQuery(QStringLiteral(
            "CREATE TRIGGER refuse_time BEFORE UPDATE ON NavigatorStates WHEN NEW.Time = 120 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Edit(dialog.DefaultStates(), RowOf(dialog.DefaultStates(), 4), StatesListModel::TimeCol,
             "00:02:00");
        QVERIFY(!dialog.SaveStates());
        db->nativeQuery(QStringLiteral("DROP TRIGGER refuse_time"));
        QTest::mouseClick(dialog.Form().cancelBtn, Qt::LeftButton);
        QVERIFY(!dialog.Changed());
        QCOMPARE(Table().at(3).time, 300);
    }

    // A state a driver is in stays: the operator is told, nothing is written.
    void stateInUseIsNotDeleted() {
        FillStates();
        // Puts a driver into state 11, the one named "Old" that the test then deletes. The row is
        // removed at the end, so state 11 is free again.
        Exec("INSERT INTO NavigatorDrivers (id, Name, Password, Active, Object, EventId, State, "
             "GPS, GSM) VALUES (70, 'Busy', '', 1, '', NULL, 11, 1, 1)");
        QStringList errors;
        kastrel_test::AnsweringQuestions answers;
        ManageStatesFrm dialog(manager.Context(), &answers);
        answers.Ask = [](const QString&, const QString&) { return true; };
        answers.Error = [&errors](const QString& text, const QString&) { errors << text; };
        kastrel_test::UseEnglish(manager);
        dialog.LoadStates();
        // A valid edit of another state goes into the same save. The refused deletion must hold it
        // back too, so the text of state 10 is still "back soon" at the end.
        Edit(dialog.CustomStates(), RowOf(dialog.CustomStates(), 10), StatesListModel::TextCol,
             "changed");
        dialog.Form().customStatesGrd->setCurrentIndex(
            dialog.CustomStates().index(RowOf(dialog.CustomStates(), 11), 0));
        // Deleting takes the row out of the dialog's list only. The driver's use of the state
        // comes up at SaveStates, which reports the single error and returns false.
        dialog.DeleteState();
        QVERIFY(!dialog.SaveStates());
        QCOMPARE(errors, QStringList{QStringLiteral(
                             "The state \"Old\" cannot be deleted: a driver is in it.")});
        QCOMPARE(Table().size(), 7);
        QCOMPARE(Table().at(5).text, QStringLiteral("back soon"));
        Exec("DELETE FROM NavigatorDrivers WHERE id = 70");
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

// Widgets need a QApplication, which this macro creates before running the slots. The moc output
// is included below because the Q_OBJECT class is defined in a .cpp, and it must come after the
// class.
QTEST_MAIN(TestManageStates)
#include "tst_ManageStatesFrm.moc"
