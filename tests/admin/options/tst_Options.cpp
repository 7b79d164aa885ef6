// The options dialog and its runner on a copy of the demo station: what OK stores (the changed
// rows only, missing rows made, the operator's own rows), a failed save that leaves every row as
// it was, the close question, the pages and controls each operator may use, the terminal lists,
// and the notices the server and a second desk get after a save.
#include "core/session/SessionFixture.h"

#include "DialogScript.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "OptionsFrm.h"
#include "OptionsRunner.h"
#include "ReactionFrm.h"
#include "SQLHelpers.h"
#include "TestTexts.h"
#include "ui_OptionsFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>

#include <functional>

namespace {
// Takes the place of the colour picker. A default Answer is an invalid QColor and acts like a
// cancelled choice: ChooseColor returns false and leaves the caller's colour alone.
struct TestColors : IColorChooser {
    QColor Answer;
    bool ChooseColor(QColor& color, QWidget*) override {
        if (!Answer.isValid())
            return false;
        color = Answer;
        return true;
    }
};

// Turns code numbers into a bit set, code c becoming bit c: Codes({0, 1, 24}) is 1 + 2 + 16777216
// = 16777219. An empty list gives 0, an operator without rights.
TPermissionSet Codes(std::initializer_list<int> codes) {
    TPermissionSet set = 0;
    for (int c : codes)
        set |= TPermissionSet(1) << c;
    return set;
}

// Finds a control by its name and checks its type. An unknown name and a control of another type
// both give null, and the warning then names the control in the test log.
template <class W> W* Get(TOptionsFrm& d, const char* name) {
    W* w = qobject_cast<W*>(d.Control(QLatin1String(name)));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// setValue keeps the number inside the spin box's range and signals a change only if the value
// differs, so a test must pass a value other than the one shown.
void Type(QSpinBox* spin, int value) {
    spin->setValue(value);
}
} // namespace

// Each test gets a new fixture and a new runner from init, then hands run() a script that works
// the open dialog. The effects are read back in three ways: stored() and table() for the database,
// lines() for what the server received, and shown for the message boxes. The member answer decides
// how a Yes/No question ends, so it has to be set before the click that raises the question.
class TestOptions : public QObject {
    Q_OBJECT

    SessionFixture f;
    // Loaded once for the whole class; cleanup looks at its Missing() list after each test.
    ProgramEnglish texts;
    TScriptedDialog<TOptionsFrm> dialogs;
    TestColors colors;
    TestLanguageSetting language{QStringLiteral("English")};
    // Is given pointers to the dialogs, colors and language members and to parts of the fixture.
    // It is declared after them and reset before the fixture's tearDown, so it goes first.
    std::unique_ptr<TOptionsDialogRunner> runner;
    // Every message box in the order it appeared, emptied by init before each test.
    QList<TShownMessage> shown;
    // The reply to a box that offers Yes; a box without that button gets mrOk whatever stands
    // here.
    int answer = mrYes;
    // Makes each mark in lines() different, so a second call does not take an earlier mark for its
    // own.
    int barrier = 0;

    sql::Connection& db() { return f.db(); }
    // The station's value of the title's column; "<none>" without a row.
    QString stored(const QString& title, const QString& column, const QString& login = QString()) {
        // The station's own rows have no login, which may be stored as NULL or as an empty string;
        // both count. With a login given, only that operator's row is read and the station's value
        // is not used instead.
        const QString where = login.isEmpty() ? QStringLiteral("(login IS NULL OR login = '')")
                                              : QStringLiteral("login = :login");
        // The column name and the condition are put into the text because SQL cannot bind a column
        // name; the title and login are bound as values. With several matching rows the lowest id
        // wins.
        const sql::ResultSet rs = db().queryFirst(
            QStringLiteral("SELECT %1 FROM variables WHERE title = :title AND %2 ORDER BY id")
                .arg(column, where),
            {{"title", title}, {"login", login}});
        return rs.rowCount() ? rs.value(0, 0).toString() : QStringLiteral("<none>");
    }
    // Whole rows in id order, so comparing two such snapshots shows an added or removed row as
    // well as a changed value.
    QList<QVariantList> table(const QString& name) {
        return db().queryFirst(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(name)).rowLists();
    }
    // The lines the server got since the test began, once a barrier line sent after them has
    // arrived.
    QStringList lines() {
        const QString mark = QStringLiteral("OptionsTestBarrier%1").arg(++barrier);
        // The mark travels the same link as the notices and behind them, so once the server has
        // it, the notices sent before it are in the log too. This allows a check that a notice was
        // not sent without a fixed wait.
        f.module->SendCommand(mark);
        if (!f.serverGot(mark))
            return {QStringLiteral("<barrier lost>")};
        QStringList got;
        // The marks and the PING lines are no notices of a save and would only disturb the
        // positions the tests compare.
        for (const QString& line : f.server->received())
            if (!line.startsWith(QLatin1String("OptionsTestBarrier")) &&
                !line.startsWith(QLatin1String("PING")))
                got << line;
        return got;
    }
    // The pattern must fit the whole line: SettingsUpdated_\d{6} does not match a line that goes
    // on with telvano after the digits. Gives the position of the first match, or -1.
    static int indexOf(const QStringList& lines, const QString& pattern) {
        const QRegularExpression re(QStringLiteral("^") + pattern + QStringLiteral("$"));
        for (int i = 0; i < lines.size(); ++i)
            if (re.match(lines[i]).hasMatch())
                return i;
        return -1;
    }
    // Runs the dialog through the runner: the play, then (unless the play closed it) OK.
    void run(const std::function<void(TOptionsFrm&)>& play, bool clickOk = true) {
        // The script refers to play and clickOk, which end with this call, so Play is cleared once
        // ShowOptions returns. A failed QVERIFY inside play leaves only the play; the OK click
        // below still follows.
        dialogs.Play = [&](TOptionsFrm& d) {
            play(d);
            // A cancelled dialog has the same result as one not yet closed, so only acceptance can
            // be seen here. Plays that end with Cancel therefore pass false for clickOk.
            if (clickOk && d.result() != QDialog::Accepted)
                d.ui->OkBtn->click();
        };
        runner->ShowOptions();
        dialogs.Play = nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(texts.Load()); }
    // Qt Test calls this before every test and again before every data row, so rows cannot see
    // each other's changes.
    void init() {
        f.setUp();
        shown.clear();
        answer = mrYes;
        // Records each box and answers at once, so no test waits for a click. The buttons are a
        // bit set, and the test for mbYes tells a question from a plain notice.
        f.boxes.Answer = [this](const TShownMessage& m) {
            shown << m;
            return m.Buttons & mbYes ? answer : int(mrOk);
        };
        // Back to an invalid colour, so a colour button changes nothing unless the test sets
        // Answer.
        colors = TestColors();
        f.session->SetLoggedIn(true);
        f.session->SetUserName(f.operatorName());
        f.session->SetUserId(QStringLiteral("2"));
        // With these three codes every page and control that pagesFollowTheRights looks at is
        // open; that test replaces the set.
        f.session->SetPermissions(Codes({0, 1, 24}));
        runner = std::make_unique<TOptionsDialogRunner>(*f.session, f.module.get(), nullptr,
                                                        nullptr, QStringLiteral(ORVEX_BIN_DIR),
                                                        &dialogs, &colors, &language);
        // Comes last, so what the server received during the setup does not count in lines().
        f.server->clearLog();
    }
    void cleanup() {
        dialogs.Play = nullptr;
        // The runner works with the fixture's session and module, so it has to go before tearDown
        // ends them.
        runner.reset();
        f.tearDown();
        QVERIFY2(texts.Missing().isEmpty(), qPrintable(texts.Missing().join(u',')));
    }

    // OK writes what the operator changed and nothing else.
    void okStoresTheChangedRowsOnly() {
        // Leaves out the one row this test changes; every other row must be the same after OK.
        const QList<QVariantList> before =
            db().queryFirst(
                    QStringLiteral("SELECT * FROM variables WHERE title <> 'eventoccurtime' "
                                   "ORDER BY id"))
                .rowLists();
        run([](TOptionsFrm& d) {
            // Filling the controls from the database must not count as a change by the operator.
            QVERIFY(!d.Modified());
            Get<QCheckBox>(d, "ShowEventAfterChk")->click();
            QVERIFY(Get<QSpinBox>(d, "ShowEventAfterTimeSpn")->isEnabled());
            Type(Get<QSpinBox>(d, "ShowEventAfterTimeSpn"), 30);
            QVERIFY(d.Modified());
        });
        // Box and number share one row: the tick is kept in val1 as Yes, the number in the text
        // column.
        QCOMPARE(stored("eventoccurtime", "val1"), QStringLiteral("Yes"));
        QCOMPARE(stored("eventoccurtime", "text"), QStringLiteral("30"));
        QCOMPARE(db().queryFirst(QStringLiteral("SELECT * FROM variables WHERE title <> "
                                                "'eventoccurtime' ORDER BY id"))
                     .rowLists(),
                 before);
        QCOMPARE(db().transactionCount(), 0);
    }

    // A station row the database lacks is made when the operator sets its value; one he does
    // not touch is not made.
    void missingRowIsMadeWhenSet() {
        // Makes sure the station starts without the row; otherwise the test would show an update
        // and not an insert.
        QCOMPARE(stored("intreceivernr", "text"), QStringLiteral("<none>"));
        run([](TOptionsFrm& d) {
            QTest::keyClicks(Get<QLineEdit>(d, "ReceiverSpn"), QStringLiteral("1A"));
        });
        // The field is read as hexadecimal and stored as decimal: 1A is 1 * 16 + 10 = 26.
        QCOMPARE(stored("intreceivernr", "text"), QStringLiteral("26"));
        QCOMPARE(stored("intlinenr", "text"), QStringLiteral("<none>"));
    }

    // The object list's start state is the operator's own: his row is made, the station's stays.
    void operatorRowsAreHisOwn() {
        run([](TOptionsFrm& d) {
            auto* box = Get<QComboBox>(d, "objectListViewTypeGrp");
            QCOMPARE(box->currentIndex(), 0);
            box->setCurrentIndex(1);
            // Setting the index from code does not send activated, which Qt keeps for a choice by
            // the user, so the test sends it itself.
            emit box->activated(1);
        });
        QCOMPARE(stored("ObjectListInitialState", "text", f.operatorName()), QStringLiteral("1"));
        QCOMPARE(stored("ObjectListInitialState", "text"), QStringLiteral("0"));
    }

    // A save the database refuses half-way leaves every row and list as it was; the dialog
    // stays open with the changes, tells why, and nothing is announced.
    void failedSaveLeavesEveryRowAsItWas() {
        // The trigger refuses any insert into the quick messages. In SQLite, ABORT undoes only the
        // failing statement and leaves the transaction open, so rows written earlier in the save
        // return to their old values only if the save rolls back.
        db().nativeQuery(
            QStringLiteral("CREATE TRIGGER refuse_quick BEFORE INSERT ON TelvanoQuickMessages "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        const QList<QVariantList> variables = table(QStringLiteral("variables"));
        bool stayedOpen = false;
        answer = mrNo; // the close question afterwards: discard
        run(
            [&](TOptionsFrm& d) {
                // Rows written before the lists, and after them.
                Type(Get<QSpinBox>(d, "AllEventsShowingTimeSpn"), 33);
                Get<QCheckBox>(d, "ClearScreenWhenLoggedOnChk")->click();
                Type(Get<QSpinBox>(d, "alarmStatePriorityEdt"), 9);
                Get<QLineEdit>(d, "QuickMessageEdt")->setText(QStringLiteral("On my way"));
                // Puts the text into the quick message list, so that OK has a row to insert and
                // meets the trigger.
                d.findChild<QPushButton*>(QStringLiteral("AddBt2"))->click();
                d.ui->OkBtn->click();
                // Read straight after OK and before Cancel, which closes the dialog and would hide
                // whether the failed save had kept it open.
                stayedOpen = d.result() != QDialog::Accepted && d.Modified();
                d.ui->CancelBtn->click();
            },
            false);
        QVERIFY(stayedOpen);
        QCOMPARE(table(QStringLiteral("variables")), variables);
        QVERIFY(table(QStringLiteral("TelvanoQuickMessages")).isEmpty());
        QVERIFY(!shown.isEmpty());
        // Only the beginning is compared, as the message goes on with the reason.
        QVERIFY(shown.first().Text.startsWith(Tr(QStringLiteral("optionsSaveFailed"))));
        // The open ending covers the notice both with and without the telvano suffix.
        QCOMPARE(indexOf(lines(), QStringLiteral("SettingsUpdated_.*")), -1);
    }

    // An entry that is not complete is refused before anything is written.
    void incompleteEntryIsRefused() {
        const QList<QVariantList> variables = table(QStringLiteral("variables"));
        answer = mrNo;
        run(
            [](TOptionsFrm& d) {
                // A valid change beside the incomplete one: if rows were written before all
                // entries were checked, this 33 would show up in the table.
                Type(Get<QSpinBox>(d, "AllEventsShowingTimeSpn"), 33);
                Get<QCheckBox>(d, "activateSeekRestoreChk")->click();
                QTest::keyClicks(Get<QLineEdit>(d, "noRestoreCodeEdt"), QStringLiteral("E 13"));
                d.ui->OkBtn->click();
                QVERIFY(d.result() != QDialog::Accepted);
                d.ui->CancelBtn->click();
            },
            false);
        // value(0) gives an empty message when no box appeared, so the comparison fails in the
        // normal way and does not read past the end of the list.
        QCOMPARE(
            shown.value(0).Text,
            Tr(QStringLiteral("optionsInvalidValue")).arg(Tr(QStringLiteral("noRestoreCode"))));
        QCOMPARE(table(QStringLiteral("variables")), variables);
    }

    // Cancel after a change asks; Yes stores as OK would (with its notices), No keeps nothing.
    // Without a change nothing is asked.
    void closeQuestion_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<bool>("announced");
        // 10 is the station's value before the test and 45 the one typed in, so the stored number
        // tells whether the change was saved.
        QTest::newRow("changed, Yes") << true << int(mrYes) << true << "45" << true;
        QTest::newRow("changed, No") << true << int(mrNo) << true << "10" << false;
        QTest::newRow("unchanged") << false << int(mrYes) << false << "10" << false;
    }
    void closeQuestion() {
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, storedAfter);
        QFETCH(bool, announced);
        // The fetched column hides the member of the same name, hence this->; the message box
        // handler reads the member.
        this->answer = answer;
        run(
            [&](TOptionsFrm& d) {
                if (change)
                    Type(Get<QSpinBox>(d, "AllEventsShowingTimeSpn"), 45);
                d.ui->CancelBtn->click();
            },
            false);
        QCOMPARE(!shown.isEmpty(), asked);
        if (asked) {
            QCOMPARE(shown.first().Text, Tr(QStringLiteral("SaveChanges?")));
            QCOMPARE(shown.first().Caption, Tr(QStringLiteral("Confirm")));
        }
        QCOMPARE(stored("AllEventsShowTime", "val1"), storedAfter);
        QCOMPARE(indexOf(lines(), QStringLiteral("SettingsUpdated_\\d{6}")) >= 0, announced);
    }

    // After OK the server hears of the settings, and of each group only when it changed, after
    // the commit.
    void noticesAfterOk_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QStringList>("absent");
        // The notices for single groups. The dot stands for the one character after
        // ReloadEventLocking_, so the notice is found whether locking went on or off.
        const QStringList all = {"RefreshObjectsColors", "listRefreshOptionChange",
                                 "ReloadEventLocking_.", "ReloadAlarmStateSettings"};
        // SettingsUpdated goes out after every OK, even one without a change; only the group
        // notices depend on what was altered.
        QTest::newRow("nothing changed") << 0 << QStringList{"SettingsUpdated_\\d{6}"} << all;
        QTest::newRow("refresh period")
            << 1 << QStringList{"SettingsUpdated_\\d{6}", "listRefreshOptionChange"}
            << QStringList{"RefreshObjectsColors", "ReloadEventLocking_.",
                           "ReloadAlarmStateSettings"};
        QTest::newRow("single-event locking")
            << 2 << QStringList{"SettingsUpdated_\\d{6}", "ReloadEventLocking_1"}
            << QStringList{"RefreshObjectsColors", "listRefreshOptionChange"};
        QTest::newRow("object colour")
            << 3 << QStringList{"SettingsUpdated_\\d{6}", "RefreshObjectsColors"}
            << QStringList{"listRefreshOptionChange", "ReloadEventLocking_."};
        QTest::newRow("alarm state")
            << 4 << QStringList{"SettingsUpdated_\\d{6}", "ReloadAlarmStateSettings"}
            << QStringList{"RefreshObjectsColors"};
        // Pressing the button counts as a change of the lists even though there was nothing to
        // delete, and the telvano suffix reports it.
        QTest::newRow("delete all on an empty terminal list")
            << 5 << QStringList{"SettingsUpdated_\\d{6}telvano"} << all;
    }
    void noticesAfterOk() {
        QFETCH(int, change);
        QFETCH(QStringList, inOrder);
        QFETCH(QStringList, absent);
        colors.Answer = QColor(0, 0, 255);
        run([change](TOptionsFrm& d) {
            // Change 0 has no case on purpose: the dialog is opened and closed with OK untouched.
            switch (change) {
            case 1:
                Type(Get<QSpinBox>(d, "refreshIntervalEdt"), 10);
                break;
            case 2:
                Get<QCheckBox>(d, "lockSingleEventChk")->click();
                break;
            case 3:
                Get<TSettingColorButton>(d, "OpenedObjectColorImg")->click();
                break;
            case 4:
                Type(Get<QSpinBox>(d, "alarmStatePriorityEdt"), 7);
                break;
            case 5:
                d.findChild<QPushButton*>(QStringLiteral("DeleteAllBt3"))->click();
                break;
            }
        });
        const QStringList got = lines();
        // Starting at -1 makes one comparison do two jobs: a missing notice gives -1 and is never
        // greater than last, and a notice found before its predecessor fails as well.
        int last = -1;
        for (const QString& pattern : inOrder) {
            const int at = indexOf(got, pattern);
            QVERIFY2(at > last, qPrintable(pattern + QStringLiteral(" in ") + got.join(u' ')));
            last = at;
        }
        for (const QString& pattern : absent)
            QVERIFY2(indexOf(got, pattern) < 0, qPrintable(pattern));
        if (change == 2)
            QCOMPARE(stored("lockSingleEvent", "text"), QStringLiteral("1"));
        // The colour is stored with blue in the highest of three bytes: QColor(0, 0, 255) becomes
        // 255 * 65536 = 16711680. Stored the other way round it would be 255.
        if (change == 3)
            QCOMPARE(stored("ObjectColors", "val1"), QStringLiteral("16711680"));
    }

    // The object list reads its rights again only when the preferred state changed.
    void statePreferenceReopensTheObjectList_data() {
        QTest::addColumn<bool>("change");
        QTest::newRow("preference changed") << true;
        QTest::newRow("another colour setting changed") << false;
    }
    void statePreferenceReopensTheObjectList() {
        QFETCH(bool, change);
        // Both spies must exist before run(), because the runner sends its signals during that
        // call.
        QSignalSpy reopened(runner.get(), &TOptionsDialogRunner::ObjectStatePreferenceChanged);
        QSignalSpy colours(runner.get(), &TOptionsDialogRunner::ObjectColorsChanged);
        run([change](TOptionsFrm& d) {
            if (change) {
                auto* box = Get<QComboBox>(d, "OpenCloseDBR");
                box->setCurrentIndex(1);
                emit box->activated(1);
            } else {
                Get<QLineEdit>(d, "DBEdit1")->setText(QStringLiteral("Opened"));
                // setText does not send textEdited, which Qt keeps for typing, so it is sent by
                // hand.
                emit Get<QLineEdit>(d, "DBEdit1")->textEdited(QStringLiteral("Opened"));
            }
        });
        QCOMPARE(reopened.count(), change ? 1 : 0);
        // Both rows change something in the colour group, so this signal comes once each time;
        // only the preference row may also reopen the list.
        QCOMPARE(colours.count(), 1);
        QCOMPARE(stored("objectstatepreference", "text"), change ? "1" : "0");
    }

    // A second operator's desk on the same server hears what changed and reads it again.
    void secondDeskHearsTheNotices() {
        // The server passes notices on from an operator who logged in.
        QVERIFY(f.connections->CheckIfConnected(f.operatorName(), 1));
        // The second desk has its own session, connections and command handler, so nothing reaches
        // it through objects shared with the first; it hears of the save through the server.
        TSession otherSession;
        otherSession.SetLoggedIn(true);
        TConnectionsModule other(&otherSession);
        // Its own connection to the station: the desk reads what it hears.
        TDatabaseConnectionInfo database = f.dbInfo;
        QVERIFY(other.ConnectDatabase(database, true));
        QVERIFY(other.ConnectServerLink(QStringLiteral("127.0.0.1"), f.port));
        TClientCommandHandler otherTable(&other, &otherSession);
        // The spies are set up before the save, so a notice that arrives early is still counted.
        QSignalSpy locking(&otherTable, &TClientCommandHandler::ReloadEventLockingRequested);
        QSignalSpy colours(&otherTable, &TClientCommandHandler::RefreshObjectsColorsRequested);
        QSignalSpy settings(&otherTable, &TClientCommandHandler::SettingsUpdated);
        // Waits until the server knows both desks. A save made sooner could be announced before
        // the second one is there to hear it.
        QTRY_COMPARE(f.server->clientCount(), 2);
        colors.Answer = QColor(0, 128, 0);
        run([](TOptionsFrm& d) {
            Get<QCheckBox>(d, "lockSingleEventChk")->click();
            Get<TSettingColorButton>(d, "ClosedObjectColorImg")->click();
        });
        // The notice arrives over a socket, so the check keeps the event loop running and tries
        // again until the count fits or the time is up.
        QTRY_COMPARE(locking.count(), 1);
        QCOMPARE(locking.first().first().toString(), QStringLiteral("1"));
        QTRY_COMPARE(colours.count(), 1);
        QTRY_COMPARE(settings.count(), 1);
    }

    // The pages and controls each operator may use; a value is disabled, never hidden, except
    // the drivers' SMS group without code 1.
    void pagesFollowTheRights_data() {
        QTest::addColumn<TPermissionSet>("codes");
        QTest::addColumn<bool>("configurationPages");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("reactionTime");
        // Code 0 opens the configuration pages and code 1 allows changes. The reaction time is
        // expected only in the row with all three codes; neither 0 nor 1 alone is enough.
        QTest::newRow("codes 0, 1, 24") << Codes({0, 1, 24}) << true << true << true;
        QTest::newRow("code 0 only") << Codes({0}) << true << false << false;
        QTest::newRow("code 1 only") << Codes({1}) << false << true << false;
        QTest::newRow("none") << Codes({}) << false << false << false;
    }
    void pagesFollowTheRights() {
        QFETCH(TPermissionSet, codes);
        QFETCH(bool, configurationPages);
        QFETCH(bool, change);
        QFETCH(bool, reactionTime);
        f.session->SetPermissions(codes);
        run(
            [&](TOptionsFrm& d) {
                QTabWidget* pages = d.ui->pageControl1;
                for (QWidget* page : {d.ui->EventsParametersSht, d.ui->MainScreenSoundsColorsSht,
                                      d.ui->GeneralParametersSht})
                    QCOMPARE(pages->isTabVisible(pages->indexOf(page)), configurationPages);
                for (QWidget* page : {d.ui->MainWindowConfigurationSht, d.ui->ObjectParametersSht,
                                      d.ui->DriversSht, d.ui->MapSht})
                    QVERIFY(pages->isTabVisible(pages->indexOf(page)));
                // The dialog starts on a page that every operator can see, whatever his codes.
                QCOMPARE(pages->currentWidget(), d.ui->MainWindowConfigurationSht);
                QCOMPARE(d.Control(QStringLiteral("ClearScreenWhenLoggedOnChk"))->isEnabled(),
                         change);
                // These two stay usable in every row, even for an operator without any code.
                QVERIFY(d.Control(QStringLiteral("HideEventScreenChk"))->isEnabled());
                QVERIFY(d.Control(QStringLiteral("autoRefreshListChk"))->isEnabled());
                QCOMPARE(d.Control(QStringLiteral("AddBt1"))->isEnabled(), change);
                QCOMPARE(d.Control(QStringLiteral("LanguagesCmb"))->isEnabled(), change);
                QCOMPARE(d.Control(QStringLiteral("driverReactionTimeEdt"))->isEnabled(),
                         reactionTime);
                // isHidden asks whether the control itself was hidden. isVisible would also be
                // false just because its page is not the current tab.
                QCOMPARE(!d.Control(QStringLiteral("sendSMStoDriverOnAssignChk"))->isHidden(),
                         change);
                d.ui->CancelBtn->click();
            },
            false);
        // Cancel raised no question, so setting up the dialog for limited rights did not count as
        // a change.
        QVERIFY(shown.isEmpty());
    }

    // A control that depends on a box follows it.
    void dependentControlsFollowTheirBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("dependent");
        QTest::newRow("automatic opening") << "ShowEventAfterChk"
                                           << "ShowEventAfterTimeSpn";
        QTest::newRow("show repeated override") << "enableShowRepeatedOverrideChk"
                                                << "ShowRepeatedOverrideGrp";
        QTest::newRow("motion") << "registerMotionAfterChk"
                                << "driverMotionDistanceEdt";
        QTest::newRow("arrival") << "registerArrivalWhenChk"
                                 << "driverArrivalDistanceEdt";
        QTest::newRow("SMS to the driver") << "sendSMStoDriverOnAssignChk"
                                           << "useSMSexampleChk";
    }
    void dependentControlsFollowTheirBox() {
        QFETCH(QString, box);
        QFETCH(QString, dependent);
        run(
            [&](TOptionsFrm& d) {
                auto* check = qobject_cast<QCheckBox*>(d.Control(box));
                QWidget* w = d.Control(dependent);
                QVERIFY(check && w);
                // Compares the two states with each other and not with a fixed value, so the
                // station's starting value does not matter. The two clicks pass through both
                // states of the box.
                QCOMPARE(w->isEnabled(), check->isChecked());
                check->click();
                QCOMPARE(w->isEnabled(), check->isChecked());
                check->click();
                QCOMPARE(w->isEnabled(), check->isChecked());
                // The clicks may have left the dialog modified; No discards that if the close
                // question comes.
                answer = mrNo;
                d.ui->CancelBtn->click();
            },
            false);
    }

    // The template choice needs both boxes of the drivers' SMS.
    void smsTemplateNeedsBothBoxes() {
        run(
            [&](TOptionsFrm& d) {
                auto* send = Get<QCheckBox>(d, "sendSMStoDriverOnAssignChk");
                auto* useTemplate = Get<QCheckBox>(d, "useSMSexampleChk");
                QWidget* choice = d.Control(QStringLiteral("sendSMSonAcquireCmb"));
                // The order matters: the second box is usable only while the first is ticked, and
                // click() on a disabled box does nothing.
                if (!send->isChecked())
                    send->click();
                if (!useTemplate->isChecked())
                    useTemplate->click();
                QVERIFY(choice->isEnabled());
                send->click();
                QVERIFY(!useTemplate->isEnabled());
                QVERIFY(!choice->isEnabled());
                answer = mrNo;
                d.ui->CancelBtn->click();
            },
            false);
    }

    // The terminal lists: Add with text appends, Add without text and Delete on an empty list
    // do nothing, and OK writes the lists.
    void terminalListsAreWrittenAtOk() {
        run([](TOptionsFrm& d) {
            auto* edit = Get<QLineEdit>(d, "CustomResponseEdt");
            auto* add = d.findChild<QPushButton*>(QStringLiteral("AddBt1"));
            auto* grid = Get<QListWidget>(d, "NextDBGrid1");
            const int rows = grid->count();
            // The text field is still empty here, so this click must neither add a row nor mark
            // the lists as changed.
            add->click();
            QCOMPARE(grid->count(), rows);
            QVERIFY(!d.DriverListsChanged());
            edit->setText(QStringLiteral("On my way"));
            add->click();
            edit->setText(QStringLiteral("Arrived"));
            add->click();
            QCOMPARE(grid->count(), rows + 2);
            QVERIFY(edit->text().isEmpty());
            // Sorted by text: "Arrived" first among the new ones.
            grid->setCurrentItem(
                grid->findItems(QStringLiteral("Arrived"), Qt::MatchExactly).value(0));
            // Delete works on the current row, which is why Arrived was selected first; On my way
            // must survive.
            d.findChild<QPushButton*>(QStringLiteral("DeleteBt1"))->click();
            QCOMPARE(grid->count(), rows + 1);
            QVERIFY(d.DriverListsChanged());
        });
        const QList<QVariantList> rows = table(QStringLiteral("TelvanoCustomResponses"));
        QVERIFY(!rows.isEmpty());
        // Rows come in id order, so the last is the newest. Arrived was added later but deleted
        // before OK, so it must not appear here.
        QCOMPARE(rows.last().value(1).toString(), QStringLiteral("On my way"));
        QCOMPARE(indexOf(lines(), QStringLiteral("SettingsUpdated_\\d{6}telvano")) >= 0, true);
    }

    // The language is kept at once for the next start, with the restart notice.
    void languageIsKeptForTheNextStart() {
        run(
            [&](TOptionsFrm& d) {
                auto* box = Get<QComboBox>(d, "LanguagesCmb");
                QVERIFY(box->count() >= 2);
                QCOMPARE(box->currentText(), QStringLiteral("English"));
                box->setCurrentIndex(box->findText(QStringLiteral("Lietuvių")));
                d.findChild<QPushButton*>(QStringLiteral("SetBtn"))->click();
                // Leaves by Cancel to show that the language was already kept by SetBtn and does
                // not wait for OK.
                d.ui->CancelBtn->click();
            },
            false);
        QCOMPARE(language.Name, QStringLiteral("Lietuvių"));
        QCOMPARE(shown.value(0).Text, Tr(QStringLiteral("restartSoftware")));
    }

    // The crash-report choice follows OK, not Cancel.
    void crashReportChoiceFollowsOk_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel, No") << false;
    }
    void crashReportChoiceFollowsOk() {
        QFETCH(bool, ok);
        // The starting choice is read and not assumed, so the test holds whether uploading was on
        // or off.
        const bool before = f.module->GetCrashReportUpload();
        answer = mrNo;
        run(
            [&](TOptionsFrm& d) {
                Get<QCheckBox>(d, "eurekaWebSendChk")->click();
                (ok ? d.ui->OkBtn : d.ui->CancelBtn)->click();
            },
            false);
        // One click turns the choice round, and OK must keep the opposite of before. Cancel
        // answered with No must leave it as it was.
        QCOMPARE(f.module->GetCrashReportUpload(), ok ? !before : before);
    }
};

QTEST_MAIN(TestOptions)
#include "tst_Options.moc"
