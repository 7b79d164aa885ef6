/*
 * Drives the real dialog and editor without an operator: a runner fills the editor's controls and
 * calls Save, and prepared answers take the place of the message boxes. The tests share one demo
 * station on disk, one manager and one open connection, all set up once. Zones and their relations
 * are put back before each test, but drivers are not, so what one test saves is there for the
 * next. A test that needs special rows writes them by SQL first, then calls Open, acts on the
 * dialog and reads the tables again over the shared connection.
 */
#include "EditDriverFrm.h"
#include "KastrelManager.h"
#include "ManageDriversFrm.h"
#include "ManagerDatabase.h"
#include "ManagerServer.h"
#include "SettingsManager.h"
#include "WindowMain.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"
#include "sql/Connection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The drivers dialog and the driver editor on an embedded station: the list as loaded, the
// editor's checks, the save of every difference in one transaction (nothing written when it
// fails), the driver's password kept for the manager server but never shown or logged, and
// the notice from the opened window reaching the manager-server stand-in on 127.0.0.1.
namespace {

// Plays the operator in the driver editor: `Edit` fills the controls, then Save is pressed;
// `Saved` tells whether the editor took it.
struct PlayedEditor : DriverEditorRunner {
    // The default leaves the controls as they were filled, which amounts to opening a driver and
    // pressing Save at once. A test may replace it between runs, since the dialog is given the
    // address of this object.
    std::function<void(EditDriverFrm&)> Edit = [](EditDriverFrm&) {};
    // Outcome of the latest run only, so check it before the next AddDriver or EditDriver.
    bool Saved = false;
    // The result goes back to the dialog, whose list grows on AddDriver only when this is true;
    // editorChecks counts the rows for it.
    bool Run(EditDriverFrm& editor) override {
        Edit(editor);
        Saved = editor.Save();
        return Saved;
    }
};

// Looks the zone up by the text in column 1 and sets the check box in column 0. A name that is not
// in the list changes nothing and reports nothing, so a mistyped zone shows up only in a later
// comparison.
void Tick(QStandardItemModel* list, const QString& name, bool on) {
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->item(row, 1)->text() == name)
            list->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// QtTest runs the slots in the order declared, on this one object, so the members below carry over
// from test to test.
class TestDriversDialog : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Directory of the demo station; the manager's connection and the server of the last test both
    // work on it.
    QString station;
    std::unique_ptr<sql::Connection> db;
    kastrel_test::AnsweringQuestions answers;
    // Texts of the errors shown since init(); tests compare its size to prove that exactly one
    // message came, or none.
    QStringList errors;

    QList<QVariantList> Rows(const QString& statement) { return db->queryFirst(statement).rowLists(); }
    // First cell of the first row as a number. A NULL there reads as 0, so MAX(id) of an empty
    // table would give 0.
    int Scalar(const QString& statement) { return db->queryFirst(statement).value(0, 0).toInt(); }
    // The list is loaded here, so rows a test inserts by SQL must be in place before the call. The
    // editor is passed by address and has to outlive the dialog; tests declare it first for that
    // reason.
    std::unique_ptr<ManageDriversFrm> Open(PlayedEditor& editor) {
        auto dialog = std::make_unique<ManageDriversFrm>(manager.Context(), &answers);
        dialog->SetEditorRunner(&editor);
        dialog->LoadList();
        return dialog;
    }
    // Searches the dialog's own list, not the database, so it also finds edits that are not saved
    // yet. Gives -1 when no driver has the name.
    static int RowOf(const ManageDriversFrm& d, const QString& name) {
        for (int row = 0; row < d.Drivers().size(); ++row)
            if (d.Drivers().at(row).Name == name)
                return row;
        return -1;
    }

private slots:
    // The order matters: the registry is redirected before any settings are touched, the station
    // exists before it is opened, and SQLServer is set before the connection string is built from
    // it.
    void initTestCase() {
        kastrel_test::UseOwnRegistry(dir);
        kastrel_test::UseEnglish(manager);
        station = dir.filePath(QStringLiteral("station"));
        kastrel_test::CreateDemoStation(station);
        ManagerConfig& c = kastrel_test::Settings(manager, dir.filePath(QStringLiteral("library")));
        QDir().mkpath(dir.filePath(QStringLiteral("library")));
        c.SQLServer = QStringLiteral("file:") + station;
        manager.BuildConnectionString();
        db = ManagerDatabase::Open(manager.DatabaseConnection());
        // Collects the message text and drops the second argument, so a failed check or save never
        // waits for someone to close a box.
        answers.Error = [this](const QString& text, const QString&) { errors << text; };
    }

    // Runs before every test function and every data row. Fixed zone ids let the tests expect
    // plain numbers: North is 1, South 2, East 3. Questions are answered with yes.
    void init() {
        errors.clear();
        answers.Ask = [](const QString&, const QString&) { return true; };
        db->exec(QStringLiteral("DELETE FROM NavigatorZones"));
        db->exec(QStringLiteral("DELETE FROM NavigatorZoneRelations"));
        db->exec(QStringLiteral("INSERT INTO NavigatorZones (id, Name) VALUES (1, 'North'), "
                                "(2, 'South'), (3, 'East')"));
    }

    // Loading alone must not make a driver differ from its stored row, or closing an untouched
    // dialog with Save would write to the station.
    void lookingOnlyWritesNothing() {
        PlayedEditor editor;
        auto dialog = Open(editor);
        const int drivers = Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorDrivers"));
        QCOMPARE(dialog->Drivers().size(), drivers);
        // With no drivers the password loops below would pass without comparing anything.
        QVERIFY(drivers > 0);
        // The grid shows no password.
        for (int column = 0; column < dialog->Grid()->model()->columnCount(); ++column)
            for (int row = 0; row < dialog->Grid()->model()->rowCount(); ++row)
                if (!dialog->Drivers().at(row).Password.isEmpty())
                    QVERIFY(dialog->Grid()->model()->index(row, column).data().toString() !=
                            dialog->Drivers().at(row).Password);
        // A save with nothing to write still succeeds; Changed() is what tells it apart from one
        // that wrote.
        QVERIFY(dialog->SaveDrivers());
        QVERIFY(!dialog->Changed());
    }

    // "@first" is a mark, replaced in editorChecks by the name of the first driver listed, which
    // is known only once the list is loaded. Several rows can use "Patrol 77" because the dialog
    // is dropped without SaveDrivers, so the name never reaches the database.
    void editorChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("message"); // the start of the error shown
        QTest::newRow("fine") << "Patrol 77" << "a-b-1f" << true << "";
        QTest::newRow("no object number") << "Patrol 77" << "" << true << "";
        QTest::newRow("empty name") << "" << "" << true << "";
        QTest::newRow("another driver's name") << "@first" << "" << false << "Another driver";
        QTest::newRow("bad object number") << "Patrol 77" << "1-23-3" << false << "The object number";
    }
    void editorChecks() {
        QFETCH(QString, name);
        QFETCH(QString, object);
        QFETCH(bool, saved);
        QFETCH(QString, message);
        PlayedEditor editor;
        auto dialog = Open(editor);
        const QString first = dialog->Drivers().first().Name;
        editor.Edit = [&](EditDriverFrm& e) {
            e.NameBox()->setText(name == "@first" ? first : name);
            e.ObjectBox()->setText(object);
        };
        const qsizetype before = dialog->Drivers().size();
        dialog->AddDriver();
        QCOMPARE(editor.Saved, saved);
        // A refused editor must leave the list as it was, without a half-filled driver at its end.
        QCOMPARE(dialog->Drivers().size(), before + (saved ? 1 : 0));
        if (!saved) {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().startsWith(message), qPrintable(errors.first()));
        } else if (object == "a-b-1f") {
            // The typed number is stored in its full form: letters in upper case and the absent
            // fourth part filled with 0.
            QCOMPARE(dialog->Drivers().last().ObjectNumber, QStringLiteral("A-B-1F-0"));
        }
    }

    // The duplicate check has to pass over the driver being edited, otherwise no driver could be
    // saved under its own name.
    void ownUnchangedNameIsNoDuplicateAndCancelChangesNothing() {
        PlayedEditor editor;
        auto dialog = Open(editor);
        dialog->Grid()->selectRow(0);
        // A copy, not a reference: EditDriver changes the list entry, and the old Active value is
        // needed for the comparison.
        const KastrelDriverRecord before = dialog->Drivers().at(0);
        editor.Edit = [](EditDriverFrm& e) { e.ActiveBox()->toggle(); };
        dialog->EditDriver();
        QVERIFY(editor.Saved);
        QVERIFY(errors.isEmpty());
        QCOMPARE(dialog->Drivers().at(0).Active, !before.Active);
        // The editor's copy only: closed without Save, the row stays.
        EditDriverFrm e(manager.Context(), &answers);
        KastrelDriverRecord record = dialog->Drivers().at(0);
        const KastrelDriverRecord kept = record;
        // The editor gets a pointer to the record, so writing to it while the operator types would
        // show as a difference from `kept` after reject().
        e.Prepare(&record);
        e.NameBox()->setText(QStringLiteral("Changed"));
        e.PasswordBox()->setText(QStringLiteral("changed"));
        e.reject();
        QCOMPARE(record, kept);
        QCOMPARE(e.PasswordBox()->echoMode(), QLineEdit::Password);
    }

    void newDriversGetTheirOwnIdsWithTheirZones() {
        PlayedEditor editor;
        auto dialog = Open(editor);
        // Read before anything is added, as the bound that the new ids must exceed.
        const int lastId = Scalar(QStringLiteral("SELECT MAX(id) FROM NavigatorDrivers"));
        for (const auto& [name, zone] : {std::pair{"New A", "North"}, std::pair{"New B", "South"},
                                         std::pair{"New C", "East"}}) {
            editor.Edit = [&](EditDriverFrm& e) {
                e.NameBox()->setText(QLatin1String(name));
                // Each password ends in the last letter of the name, such as "Secret-A", so a
                // mix-up between drivers would show, and the common start makes one search of the
                // log enough.
                e.PasswordBox()->setText(QStringLiteral("Secret-") + QLatin1String(name).right(1));
                e.ActiveBox()->setChecked(true);
                Tick(e.ZoneList(), QLatin1String(zone), true);
            };
            dialog->AddDriver();
            QVERIFY(editor.Saved);
        }
        kastrel_test::LogLines log(manager);
        QVERIFY(dialog->SaveDrivers());
        QVERIFY(dialog->Changed());
        // The join gives one row for each pair of driver and zone. Three rows in id order with
        // zones 1, 2, 3 therefore mean one zone each, tied to the id its own driver received.
        const QList<QVariantList> rows = Rows(QStringLiteral(
            "SELECT D.id, D.Name, D.Password, Z.ZoneId FROM NavigatorDrivers D "
            "INNER JOIN NavigatorZoneRelations Z ON Z.DriverId = D.id "
            "WHERE D.Name LIKE 'New %' ORDER BY D.id"));
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(rows.at(i).at(0).toInt() > lastId);
            QCOMPARE(rows.at(i).at(3).toInt(), i + 1); // North 1, South 2, East 3
        }
        QCOMPARE(rows.at(0).at(1).toString(), QStringLiteral("New A"));
        // The password stays in the column the manager server reads, and out of the log.
        QCOMPARE(rows.at(2).at(2).toString(), QStringLiteral("Secret-C"));
        for (const QString& line : log.Lines)
            QVERIFY2(!line.contains(QStringLiteral("Secret-")), qPrintable(line));
    }

    // Starts from zones 1 and 2, unticks North and ticks East: relation 1 goes, 3 comes and 2
    // stays, which leaves 2 and 3.
    void onlyTheZonesThatDifferAreWritten() {
        db->exec(QStringLiteral("INSERT INTO NavigatorZoneRelations (DriverId, ZoneId) VALUES "
                                "(1, 1), (1, 2)"));
        PlayedEditor editor;
        auto dialog = Open(editor);
        // Looked up by id, as the order of the list is not assumed to follow the ids.
        const int row = [&] {
            for (int r = 0; r < dialog->Drivers().size(); ++r)
                if (dialog->Drivers().at(r).ID == 1)
                    return r;
            return -1;
        }();
        QVERIFY(row >= 0);
        QCOMPARE(dialog->Drivers().at(row).Zones, (QList<int>{1, 2}));
        dialog->Grid()->selectRow(row);
        editor.Edit = [](EditDriverFrm& e) {
            Tick(e.ZoneList(), QStringLiteral("North"), false);
            Tick(e.ZoneList(), QStringLiteral("East"), true);
        };
        dialog->EditDriver();
        // Region text built as loaded: only the zones made the driver differ.
        QVERIFY(dialog->SaveDrivers());
        QVERIFY(dialog->Changed());
        QCOMPARE(Rows(QStringLiteral("SELECT ZoneId FROM NavigatorZoneRelations WHERE DriverId = 1 "
                                     "ORDER BY ZoneId")),
                 (QList<QVariantList>{{2}, {3}}));
    }

    // Sends each driver through the editor's controls and back. A field that came back in another
    // form, such as a reformatted object number, would count as a difference and make Changed()
    // true.
    void unchangedEditWritesNothing() {
        PlayedEditor editor;
        auto dialog = Open(editor);
        for (int row = 0; row < dialog->Drivers().size(); ++row) {
            dialog->Grid()->selectRow(row);
            dialog->EditDriver();
            QVERIFY(editor.Saved);
        }
        QVERIFY(dialog->SaveDrivers());
        QVERIFY(!dialog->Changed());
    }

    void failedSaveWritesNothingAndKeepsTheEdits() {
        PlayedEditor editor;
        auto dialog = Open(editor);
        const auto before = Rows(QStringLiteral("SELECT id, Name, Active FROM NavigatorDrivers ORDER BY id"));
        dialog->Grid()->selectRow(0);
        editor.Edit = [](EditDriverFrm& e) { e.NameBox()->setText(QStringLiteral("Renamed")); };
        dialog->EditDriver();
        // The ticked zone is essential: the trigger below fires only on an insert into the
        // relations, so a driver without zones would be saved without failing.
        editor.Edit = [](EditDriverFrm& e) {
            e.NameBox()->setText(QStringLiteral("Late"));
            Tick(e.ZoneList(), QStringLiteral("South"), true);
        };
        dialog->AddDriver();
        // RAISE(ABORT) undoes the failing statement but leaves the transaction open with its
        // earlier changes. The rename and the new driver disappear only if the save rolls back.
        db->nativeQuery(QStringLiteral("CREATE TRIGGER relation_fails BEFORE INSERT ON "
                                       "NavigatorZoneRelations BEGIN SELECT RAISE(ABORT, "
                                       "'the disk is full'); END"));
        QVERIFY(!dialog->SaveDrivers());
        db->nativeQuery(QStringLiteral("DROP TRIGGER relation_fails"));
        QCOMPARE(Rows(QStringLiteral("SELECT id, Name, Active FROM NavigatorDrivers ORDER BY id")),
                 before);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(QStringLiteral("The drivers could not be saved")));
        QCOMPARE(dialog->result(), 0); // still open
        QVERIFY(RowOf(*dialog, QStringLiteral("Renamed")) >= 0);
        // The same edits are saved again with no retyping, which shows that the failure did not
        // mark them as written.
        QVERIFY(dialog->SaveDrivers());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorDrivers WHERE Name IN "
                                       "('Renamed', 'Late')")),
                 2);
    }

    // Driver 1, with GSM set to 1, is refused with one error and stays in the list; driver 2, with
    // GSM 0, State 1 and no event, goes. The zone given to driver 2 is there to show that its
    // relations are deleted too.
    void onlyAnIdleOfflineDriverIsRemoved() {
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET GSM = 1 WHERE id = 1"));
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET GSM = 0, State = 1, EventId = NULL "
                                "WHERE id = 2"));
        db->exec(QStringLiteral("INSERT INTO NavigatorZoneRelations (DriverId, ZoneId) VALUES (2, 3)"));
        PlayedEditor editor;
        auto dialog = Open(editor);
        const auto rowOfId = [&](int id) {
            for (int r = 0; r < dialog->Drivers().size(); ++r)
                if (dialog->Drivers().at(r).ID == id)
                    return r;
            return -1;
        };
        const qsizetype count = dialog->Drivers().size();
        dialog->Grid()->selectRow(rowOfId(1));
        dialog->RemoveDriver();
        QCOMPARE(dialog->Drivers().size(), count);
        QCOMPARE(errors.size(), 1);
        // The row is looked up again from the current list instead of being remembered from before
        // the first attempt.
        dialog->Grid()->selectRow(rowOfId(2));
        dialog->RemoveDriver();
        QCOMPARE(dialog->Drivers().size(), count - 1);
        QVERIFY(dialog->SaveDrivers());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorDrivers WHERE id = 2")), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorZoneRelations WHERE DriverId = 2")), 0);
    }

    // From the opened window: Manage -> Drivers, a driver added and saved, the manager server
    // told (and its stand-in reading the drivers again).
    void savedDriversReachTheManagerServer() {
        QTemporaryDir here;
        kastrel_test::LoopbackTiles tiles(here.path());
        manager_server::Options options;
        // Port 0 lets the system choose a free one, so server.port() can be used only after
        // start().
        options.port = 0;
        options.stationDir = station;
        options.drivers = 0;
        manager_server::Server server(options);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(QDir(here.path()).mkpath(QStringLiteral("Language")));
        QVERIFY(QFile::copy(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel/Language/Kastrel.csv"),
                            here.filePath(QStringLiteral("Language/Kastrel.csv"))));
        KastrelManager opened;
        ManagerConfig& c = kastrel_test::Settings(opened, here.path());
        c.ServerIP = QStringLiteral("127.0.0.1");
        c.ServerPort = server.port();
        c.SQLServer = QStringLiteral("file:") + station;
        c.Language = QStringLiteral("English");
        QVERIFY(opened.Settings()->SaveSettings());
        opened.OpenManager(1, nullptr, nullptr, nullptr, 1, false);
        WindowMain* window = opened.mainWindow();
        QVERIFY(window);
        QTRY_VERIFY(window->Ready());
        // The client must be connected before the save, or the notice would have no one to reach.
        QTRY_COMPARE(server.clientCount(), 1);
        QAction* item = window->findChild<QAction*>(QStringLiteral("manageDriversMnu"));
        QVERIFY(item->isEnabled());
        PlayedEditor editor;
        editor.Edit = [](EditDriverFrm& e) { e.NameBox()->setText(QStringLiteral("From window")); };
        bool played = false;
        // Queued before trigger(), which blocks while the modal dialog is open; the timer then
        // fires inside the dialog's event loop. A failed QVERIFY in the lambda leaves only the
        // lambda, so `played` is checked again outside.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<ManageDriversFrm*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR"); !shots.isEmpty())
                dialog->grab().save(QDir(shots).filePath(QStringLiteral("kastrel-drivers.png")));
            dialog->SetEditorRunner(&editor);
            dialog->AddDriver();
            played = dialog->SaveDrivers();
        });
        item->trigger();
        QVERIFY(played);
        // The notice travels over a socket and arrives some time after the save, hence the
        // retrying comparison.
        QTRY_COMPARE(server.received("DriverListChanged").size(), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorDrivers WHERE Name = 'From window'")), 1);
        opened.ShutDown();
    }

private:
    // Last: it goes first, before anything of the test its logger may use.
    KastrelManager manager;
};

QTEST_MAIN(TestDriversDialog)
#include "tst_DriversDialog.moc"
