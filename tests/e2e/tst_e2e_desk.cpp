// The assembled program as an operator meets it: the server clock, the station's options at
// log-in and log-off, the tabs by permission, a lost server while an event is open, the
// server's "Restart_", driver-action marks, the space bar, the mouse wheel, a changed system
// time and closing the program.
#include "AlarmStateHandler.h"
#include "ProgramFixture.h"

#include "CommandHandler.h"
#include "EventGrid.h"
#include "EventRoad.h"
#include "Globals.h"
#include "Language.h"
#include "ObjectFilterFrame.h"
#include "Options.h"
#include "ServerClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QShowEvent>
#include <QWheelEvent>

namespace {
const int Operator = 1; // the demo station's operator account

void SetVariable(ProgramFixture& f, const QString& title, const QString& login,
                 const QString& text, const QVariant& val1 = {}) {
    f.db().exec(QStringLiteral("DELETE FROM variables WHERE title = :t AND ISNULL(login, '') = :l"),
                {{"t", title}, {"l", login}});
    f.db().exec(QStringLiteral("INSERT INTO variables (title, login, text, val1) "
                               "VALUES (:t, :l, :x, :v)"),
                {{"t", title}, {"l", login.isEmpty() ? QVariant() : QVariant(login)},
                 {"x", text}, {"v", val1}});
}

QString TabsShown(TMainFrm* w) {
    QStringList shown;
    for (int i = 0; i < w->MainPGC->count(); ++i)
        if (w->MainPGC->isTabVisible(i))
            shown << w->MainPGC->widget(i)->objectName();
    return shown.join(u' ');
}

struct RecordingFilterFrame : IObjectFilterFrame {
    int Saved = 0;
    void SaveReportFields() override { ++Saved; }
};
} // namespace

class TestDesk : public QObject {
    Q_OBJECT

    int StatusOf(ProgramFixture& f, const QString& id) {
        return f.scalar(QStringLiteral("SELECT status FROM events WHERE id = :id"), {{"id", id}})
            .toInt();
    }

private slots:
    void init() { QApplication::processEvents(); }

    void clockShowsTheServersTime() {
        ProgramFixture f;
        QVERIFY(f.start());
        // The server runs three hours ahead of this workstation: the clock shows its time.
        f.server->time().offsetSeconds = 3 * 3600;
        f.program->Clock()->Reset();
        f.window()->TimeTimerTimer();
        const QTime shown = QTime::fromString(f.window()->TimeLab->text(), QStringLiteral("HH:mm:ss"));
        QVERIFY2(shown.isValid(), qPrintable(f.window()->TimeLab->text()));
        const int off = QTime::currentTime().addSecs(3 * 3600).secsTo(shown);
        QVERIFY2(qAbs(off) <= 5 || qAbs(off) >= 86400 - 5, qPrintable(f.window()->TimeLab->text()));
        QVERIFY(!f.window()->DateLab->text().isEmpty());
        // Between readings it counts on by itself.
        const QDateTime before = f.program->Clock()->Now();
        f.window()->TimeTimerTimer();
        QTRY_VERIFY(f.program->Clock()->Now() > before);
    }

    // A time server whose answers the clock does not take is told of in the status bar, once,
    // never in a message box that would stop the clock until it is dismissed; the clock runs on
    // from its last good reading, and a good answer later clears the line.
    void clockProblemsAreSaidInTheStatusBar_data() {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("said"); // the status bar's text, by its key
        QTest::newRow("far off") << "2001"
                                 << "ServerClockRefused";
        QTest::newRow("no time") << "zero"
                                 << "ServerClockNotRead";
    }
    void clockProblemsAreSaidInTheStatusBar() {
        QFETCH(QString, answers);
        QFETCH(QString, said);
        ProgramFixture f;
        QVERIFY(f.start());
        auto* panel = f.window()->findChild<QLabel*>(QStringLiteral("StatusPanel5"));
        QVERIFY(panel);
        const auto offset = [&f] {
            return QDateTime::currentDateTime().secsTo(f.program->Clock()->Now());
        };
        // A good reading first: three hours ahead.
        f.server->time().offsetSeconds = 3 * 3600;
        f.program->Clock()->Reset();
        f.window()->TimeTimerTimer();
        QVERIFY2(qAbs(offset() - 3 * 3600) <= 5, qPrintable(QString::number(offset())));
        QVERIFY(panel->text().isEmpty());

        if (answers == QLatin1String("2001"))
            f.server->time().unixNow = [] {
                return QDateTime(QDate(2001, 3, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
            };
        else
            f.server->time().fixedValue = 0;
        const int logFrom = int(f.log.size());
        // Two of the clock's readings (one every ten ticks) meet the bad answers.
        for (int tick = 0; tick < 20; ++tick)
            f.window()->TimeTimerTimer();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u'\n')));
        QCOMPARE(panel->text(), Tr(said));
        QVERIFY2(qAbs(offset() - 3 * 3600) <= 5, qPrintable(QString::number(offset())));
        QCOMPARE(f.log.mid(logFrom).filter(QStringLiteral("[CLOCK]")).size(), 1);

        // The time server answers well again: the next reading is taken and the line goes.
        f.server->time().unixNow = {};
        f.server->time().fixedValue.reset();
        f.server->time().offsetSeconds = 3 * 3600 + 120;
        for (int tick = 0; tick < 10; ++tick)
            f.window()->TimeTimerTimer();
        QVERIFY(panel->text().isEmpty());
        QVERIFY2(qAbs(offset() - (3 * 3600 + 120)) <= 5, qPrintable(QString::number(offset())));
    }

    void clockIsNeverCutOff() {
        // The window is on screen before the clock has read anything; the first date shown,
        // and any longer one later, still fits in the menu bar's corner.
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(Operator));
        QWidget* panel = f.window()->TimeLab->parentWidget();
        QVERIFY(panel->isVisible());
        f.window()->DateLab->clear();
        f.window()->TimeTimerTimer();
        QVERIFY(!f.window()->DateLab->text().isEmpty());
        QVERIFY2(panel->width() >= panel->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(panel->width()).arg(panel->sizeHint().width())));
        QVERIFY(f.window()->DateLab->width() >= f.window()->DateLab->sizeHint().width());
    }

    void logInComesWhenTheWindowIsShownButNotActivated() {
        // Some desktops never hand a new window the focus; the log-in must come all the same.
        ProgramFixture f;
        QVERIFY(f.start());
        int asked = 0;
        f.login.Play = [&](TLoginFrm& dialog) {
            ++asked;
            dialog.findChild<QLineEdit*>(QStringLiteral("UserNameEdt"))
                ->setText(f.accountName(Operator));
            dialog.findChild<QLineEdit*>(QStringLiteral("PassWordEdt"))
                ->setText(f.accountPassword(Operator));
            dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        };
        // The test platform activates every window it shows, so the showing alone is sent.
        QShowEvent shown;
        QCoreApplication::sendEvent(f.window(), &shown);
        QVERIFY(QTest::qWaitFor([&f] { return f.session().LoggedIn(); }, 5000));
        QCOMPARE(asked, 1);
        // Being activated afterwards asks nothing more.
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(f.window(), &activated);
        QTest::qWait(50);
        QCOMPARE(asked, 1);
    }

    void optionsAtLogInAndLogOff() {
        ProgramFixture f;
        QVERIFY(f.start());
        const QString op = f.accountName(Operator);
        SetVariable(f, QStringLiteral("eventoccurtime"), QString(), QStringLiteral("30"),
                    QStringLiteral("Yes"));
        SetVariable(f, QStringLiteral("lockSingleEvent"), QString(), QStringLiteral("1"));
        SetVariable(f, QStringLiteral("clearscreenonlogin"), QString(), QStringLiteral("Yes"));
        SetVariable(f, QStringLiteral("TopPanelHeight"), op, QStringLiteral("0.3"));
        SetVariable(f, QStringLiteral("BottomPanelHeight"), op, QStringLiteral("0,25"));
        // A new program starts with the defaults.
        QVERIFY(!f.options().ShowEventAfter());
        QVERIFY(!f.options().LockSingleEvent());
        QCOMPARE(f.options().ArchiveStartTime(), TOptions::NoArchiveStart());
        f.window()->resize(1200, 900);
        QVERIFY(f.logIn(Operator));
        QVERIFY(f.options().ShowEventAfter());
        QCOMPARE(f.options().ShowEventAfterTime(), 30);
        QVERIFY(f.options().LockSingleEvent());
        // The archive list starts at the server's time of the log-in.
        const QDateTime start = QDateTime::fromString(f.options().ArchiveStartTime(),
                                                      QStringLiteral("yyyy.MM.dd HH:mm:ss"));
        QVERIFY2(start.isValid(), qPrintable(f.options().ArchiveStartTime()));
        QCOMPARE(f.events()->ArchiveStart(), start);
        QVERIFY(qAbs(start.secsTo(QDateTime::currentDateTime())) < 60);
        // The grid panels take the operator's shares.
        auto* grids = f.window()->findChild<QSplitter*>(QStringLiteral("EventsGridsPanel"));
        const QList<int> sizes = grids->sizes();
        const double total = sizes[0] + sizes[1] + sizes[2];
        QVERIFY2(qAbs(sizes[0] / total - 0.3) < 0.03, qPrintable(QString::number(sizes[0] / total)));
        QVERIFY(qAbs(sizes[2] / total - 0.25) < 0.03);
        QCOMPARE(f.window()->StatusPanel(2)->text(), QStringLiteral("User: ") + op);

        // The operator moves the panels; the log-off keeps them for the next log-in.
        grids->setSizes({int(total * 0.5), int(total * 0.3), int(total * 0.2)});
        f.session().PerformLogoff();
        const double top = f.scalar(QStringLiteral("SELECT text FROM variables WHERE title = "
                                                   "'TopPanelHeight' AND login = :l"),
                                    {{"l", op}})
                               .toDouble();
        QVERIFY2(qAbs(top - 0.5) < 0.03, qPrintable(QString::number(top)));
        QVERIFY(f.scalar(QStringLiteral("SELECT COUNT(*) FROM variables WHERE title = "
                                        "'CenterPanelHeight' AND login = :l"),
                         {{"l", op}})
                    .toInt() == 1);
        QCOMPARE(f.options().ArchiveStartTime(), TOptions::NoArchiveStart());
        QVERIFY(f.window()->StatusPanel(2)->text().isEmpty());
        QVERIFY(f.window()->StatusPanel(3)->text().isEmpty());
    }

    void tabsFollowPermissions_data() {
        QTest::addColumn<int>("withoutCode");
        QTest::addColumn<QString>("shown");
        // The operator's map setting of the demo station puts the map on its tab.
        QTest::newRow("all") << -1 << "EventsTBS ObjectsTBS ObjectStateTBS MapSht";
        QTest::newRow("no events window") << 7 << "ObjectsTBS ObjectStateTBS MapSht";
        QTest::newRow("no objects window") << 8 << "EventsTBS MapSht";
    }
    void tabsFollowPermissions() {
        QFETCH(int, withoutCode);
        QFETCH(QString, shown);
        ProgramFixture f;
        QVERIFY(f.start());
        const QVariant group = f.scalar(QStringLiteral("SELECT usergroup FROM users WHERE username "
                                                       "= :n"),
                                        {{"n", f.accountName(Operator)}});
        f.db().exec(QStringLiteral("DELETE FROM permissions WHERE groupid = :g AND func = :c"),
                    {{"g", group}, {"c", withoutCode}});
        QVERIFY(f.logIn(Operator));
        if (withoutCode >= 0)
            QVERIFY(!f.session().HasPermission(withoutCode));
        QCOMPARE(TabsShown(f.window()), shown);
    }

    void lostServerWhileAnEventIsOpen() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(Operator));
        const QString id = f.alarm();
        QVERIFY(!id.isEmpty());
        QCOMPARE(f.openNew(id), TOpenResult::Opened);
        QCOMPARE(f.events()->Form().Get(), TMainFormState::ActiveEvent);
        QCOMPARE(StatusOf(f, id), 3);

        // The server goes away; the operator cancels the dialog and the manual server dialog.
        QStringList dialogs;
        f.connectionLost.Play = [&](TConnectionLostFrm& d) {
            dialogs << d.Text();
            d.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        };
        int serverDialogs = 0;
        f.startup.OnServerDialog = [&](TTCPConnectionInfo&) {
            ++serverDialogs;
            return false;
        };
        const quint16 port = f.serverPort;
        f.server.reset();
        QTRY_COMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0], QStringLiteral("Prarastas rysys su serveriu"));
        QCOMPARE(serverDialogs, 1);
        QTRY_VERIFY(f.window()->ConnectBtn->isVisible());
        QVERIFY(!f.window()->ToolBar->isVisible());
        QCOMPARE(f.window()->StatusPanel(1)->text(), QStringLiteral("Server: not connected"));
        QCOMPARE(f.window()->StatusPanel(0)->text(), QStringLiteral("Database: connected"));

        // The server is back; the operator presses Connect.
        QVERIFY(f.startServer(port));
        f.window()->ConnectBtn->click();
        QVERIFY(!f.window()->ConnectBtn->isVisible());
        QVERIFY(f.window()->ToolBar->isVisible());
        QCOMPARE(f.window()->StatusPanel(1)->text(), QStringLiteral("Server: connected"));
        // The open event went back to the active list and the card is free.
        QCOMPARE(f.events()->Form().Get(), TMainFormState::Empty);
        QVERIFY(f.window()->Road()->CurrentEventId().isEmpty());
        QCOMPARE(StatusOf(f, id), 1);
        QTRY_VERIFY(f.events()->ActiveEvents->RowOfId(id) >= 0);
        QVERIFY(f.log.contains(QStringLiteral("[AfterReconnect]")));
        QVERIFY(f.serverGot(
            QStringLiteral("FinishedReading_%1_%2_Repeat").arg(id, f.session().UserId())));

        const QString path = qEnvironmentVariable("ORVEX_E2E_SCREENSHOT");
        if (!path.isEmpty()) {
            // In English, as an operator sees it.
            TLanguage english;
            english.Setting = &EnglishSetting();
            english.ProgramDir = QStringLiteral(ORVEX_BIN_DIR);
            QVERIFY(english.LoadLanguage(QStringLiteral("Language.lng")));
            const TInstalledLanguage installed(english);
            TranslateForm(f.window());
            f.window()->ShowConnectionStatus(true, true);
            f.window()->resize(1280, 800);
            f.window()->TimeTimerTimer();
            QTest::qWait(300);
            QVERIFY(f.window()->grab().save(path));
        }
    }

    void restartNamingThisComputer() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(Operator));
        sql::Connection& settings = f.program->Connections()->MSConnectionForSettings;
        settings.exec(QStringLiteral("BEGIN TRANSACTION"));
        f.server->broadcast(QStringLiteral("Restart_OTHER-DESK"));
        f.server->broadcast(QStringLiteral("Restart_OTHER-DESK_") + ComputerName());
        QTRY_VERIFY(f.log.contains(
            QStringLiteral("[Handled exception] EOrvexLog: Log report from client.")));
        QCOMPARE(f.log.filter(QStringLiteral("EOrvexLog: Log report from client.")).size(), 1);
        QVERIFY(f.log.contains(QStringLiteral("*** Main connection had an open transaction [1].")));
        settings.exec(QStringLiteral("ROLLBACK TRANSACTION"));
    }

    void driverActionMarksAnotherEvent() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(Operator));
        const QString id = f.alarm();
        QVERIFY(!id.isEmpty());
        f.db().exec(QStringLiteral("UPDATE events SET status = 1 WHERE id = :id"), {{"id", id}});
        f.events()->RefreshActiveEvents(false);
        QTRY_VERIFY(f.events()->ActiveEvents->RowOfId(id) >= 0);
        // A driver marked the destination completed (kind 22: home picture, weight 4).
        f.server->broadcast(QStringLiteral("DriverAction_%1_3900000000_22_x_\"Gedimino 5\"").arg(id));
        int icon = -1, severity = -1;
        QTRY_VERIFY(f.events()->GetDriverActionMark(id, icon, severity));
        QCOMPARE(icon, 7);
        QCOMPARE(severity, 4);
    }

    void spaceSilencesTheAlarmAndTheWheelMovesTheRow() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(Operator));
        QVERIFY(!f.alarm().isEmpty());
        QVERIFY(!f.alarm().isEmpty());
        TMainFrm* w = f.window();
        QApplication::setActiveWindow(w);
        QTRY_COMPARE(QApplication::activeWindow(), w);
        w->MainPGC->setCurrentWidget(w->EventsTBS);
        w->NewEventsDbg->setFocus();
        f.events()->NewEvents->SetCurrentRow(0);
        // The wheel turned towards the operator moves the focused grid one row down.
        QWheelEvent down(QPointF(10, 10), w->NewEventsDbg->mapToGlobal(QPointF(10, 10)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->NewEventsDbg->viewport(), &down);
        QCOMPARE(f.events()->NewEvents->CurrentRow(), 1);
        // The space bar silences the alarm that calls.
        f.events()->ArmSound(QStringLiteral("alarm.wav"));
        QVERIFY(f.events()->SoundArmed);
        QTest::keyClick(w->NewEventsDbg, Qt::Key_Space);
        QVERIFY(!f.events()->SoundArmed);
        QVERIFY(f.events()->SoundSilenced);
    }

    void changedSystemTimeRestartsTheArchiveList() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(Operator));
        SetVariable(f, QStringLiteral("clearscreenonlogin"), QString(), QStringLiteral("Yes"));
        f.options().SetArchiveStartTime(QStringLiteral("2000.01.01 00:00:00"));
        struct Wall : IDeskClock {
            QDateTime time = QDateTime::currentDateTime();
            QDateTime Now() const override { return time; }
            qint64 TickMs() const override { return 0; }
        } clock;
        QDateTime& wall = clock.time;
        f.window()->SetClock(&clock);
        f.window()->TimeTimerTimer();
        QVERIFY(!f.log.contains(QStringLiteral("sistemos laikas pakeistas.")));
        // Someone sets the workstation's clock an hour on.
        wall = wall.addSecs(3600);
        f.window()->TimeTimerTimer();
        QVERIFY(f.log.contains(QStringLiteral("sistemos laikas pakeistas.")));
        QVERIFY(f.options().ArchiveStartTime() != QStringLiteral("2000.01.01 00:00:00"));
    }

    void closingTheProgram() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(Operator));
        RecordingFilterFrame filter;
        f.window()->ObjectFilter.Connect(&filter);
        const QString id = f.alarm();
        QCOMPARE(f.openNew(id), TOpenResult::Opened);
        // Refused while the event is open.
        QVERIFY(!f.window()->close());
        QCOMPARE(f.messages.last(), QStringLiteral("CanNotClose.FinishEvent"));
        QCOMPARE(filter.Saved, 0);
        QCOMPARE(f.window()->Road()->RepeatBtnClick(), TCloseResult::Closed);
        f.answer = mrYes;
        QVERIFY(f.window()->close());
        QCOMPARE(filter.Saved, 1);
        QVERIFY(!f.window()->isEnabled());
        // The reader stopped and the operator logged off: nothing of the desk stays held.
        QVERIFY(!f.program->Connections()->MainTCPClient->Online());
        QVERIFY(!f.session().LoggedIn());
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM events WHERE lockedby <> 0")).toInt(),
                 0);
    }

    // A reminder time that is not in the future is refused with a word, and the card stays as it
    // was, the note being typed included; a good one sends the event to the archive, and the
    // server brings it back when it falls due.
    void reminderRefusedThenReturned() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(Operator));
        const QString id = f.alarm();
        QVERIFY(!id.isEmpty());
        QCOMPARE(f.openNew(id), TOpenResult::Opened);
        QWidget* card = f.window()->Road()->Card();
        auto* note = card->findChild<QComboBox*>(QStringLiteral("NewNoteLookupCombo"));
        note->setEditText(QStringLiteral("Owner on the way"));
        card->findChild<QCheckBox*>(QStringLiteral("RemindChk"))->setChecked(true);
        card->findChild<QRadioButton*>(QStringLiteral("AfterRgb"))->setChecked(true);
        card->findChild<QSpinBox*>(QStringLiteral("RemindHoursSpn"))->setValue(0);
        auto* minutes = card->findChild<QSpinBox*>(QStringLiteral("RemindMinutesSpn"));
        minutes->setValue(0);
        auto* finish = card->findChild<QPushButton*>(QStringLiteral("FinishBtn"));
        f.messages.clear();
        finish->click();
        QCOMPARE(f.messages, QStringList{QStringLiteral("WrongEnteredTime")});
        QCOMPARE(f.events()->Form().Get(), TMainFormState::ActiveEvent);
        QCOMPARE(StatusOf(f, id), 3);
        QCOMPARE(note->currentText(), QStringLiteral("Owner on the way"));

        minutes->setValue(1);
        finish->click();
        QCOMPARE(f.events()->Form().Get(), TMainFormState::Empty);
        QVERIFY(f.serverGot(
            QStringLiteral("FinishedReading_%1_%2_Remind").arg(id, f.session().UserId())));
        QVERIFY(!f.scalar(QStringLiteral("SELECT remindattime FROM nedu_archive.dbo.events "
                                         "WHERE id = :id"),
                          {{"id", id}})
                     .isNull());
        // Two minutes later on the server's clock the event is back in the new list.
        QTRY_VERIFY(!f.server->pendingReminders().isEmpty());
        f.server->time().offsetSeconds = 120;
        f.server->serveDueReminders();
        const QVariant back = f.scalar(QStringLiteral("SELECT MAX(id) FROM events WHERE status = 0 "
                                                      "AND Reminder = 'Yes'"));
        QVERIFY(!back.isNull());
        QTRY_VERIFY(f.events()->NewEvents->RowOfId(back.toString()) >= 0);
    }

    void alarmStateSettingsReloadOnTheServersWord() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(Operator));
        // Two events of priority 2: below the station's floor, not counted.
        for (int i = 0; i < 2; ++i)
            f.db().exec(QStringLiteral(
                "INSERT INTO events (receivernr, linenr, objectnr, groupnr, status, receivedtime, "
                "priority, relationid, objectdbid) VALUES (1, 1, 5151, 0, 2, GETDATE(), 2, 5151, "
                "(SELECT MIN(Id) FROM objects))"));
        int count = -1;
        TAlarmStateHandler* alarms = f.program->AlarmState();
        QVERIFY(!alarms->GetAlarmState(5151, count));
        QCOMPARE(count, -1);
        f.db().exec(QStringLiteral("UPDATE variables SET val1 = 2, val2 = 7, val3 = 15 "
                                   "WHERE title = 'alarmStateSettings'"));
        f.server->broadcast(QStringLiteral("ReloadAlarmStateSettings"));
        QTRY_COMPARE(f.program->Globals()->AlarmStatePriority, 2);
        QCOMPARE(f.program->Globals()->AlarmStateCount, 7);
        QCOMPARE(f.program->Globals()->AlarmStateTime, 15);
        // The counter was built again with the lower floor.
        QVERIFY(!alarms->GetAlarmState(5151, count));
        QCOMPARE(count, 2);
    }
};

QTEST_MAIN(TestDesk)
#include "tst_e2e_desk.moc"
