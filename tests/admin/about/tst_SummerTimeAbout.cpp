// The summer/winter time switch: what it shows for the station's setting, who may switch, the
// command the server gets after confirmation and nothing without it. The About box: the
// build's version and what its copy commands copy.
#include "core/session/SessionFixture.h"

#include "ChangeSummerWinterTimeFrm.h"
#include "DialogScript.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "SQLHelpers.h"
#include "TestTexts.h"
#include "aboutFr2.h"
#include "ui_ChangeSummerWinterTimeFrm.h"
#include "ui_aboutFr2.h"

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>

#include <deque>

namespace {
constexpr TPermissionSet Codes(std::initializer_list<int> codes) {
    TPermissionSet set = 0;
    for (int c : codes)
        set |= TPermissionSet(1) << c;
    return set;
}
} // namespace

class TestSummerTimeAbout : public QObject {
    Q_OBJECT

    SessionFixture f;
    ProgramEnglish texts;
    TScriptedDialog<TChangeSummerWinterTimeFrm> switches;
    QStringList questions;
    std::deque<int> answers; // answers to questions, in order (then Yes)
    int barrier = 0;

    QString text(const char* key) { return Tr(QString::fromUtf8(key)); }
    // The clock commands the server got: every line sent before has arrived once a barrier
    // line sent after it has.
    QStringList clockCommands() {
        const QString mark = QStringLiteral("SummerTimeTestBarrier%1").arg(++barrier);
        f.module->SendCommand(mark);
        if (!f.serverGot(mark))
            return {QStringLiteral("no barrier")};
        return f.server->received().filter(QStringLiteral("ChangeSummerTime"));
    }
    // The station's setting: "-" removes it.
    void storeSetting(const QString& value) {
        f.db().exec(QStringLiteral("DELETE FROM variables WHERE title = 'SummerTime'"));
        if (value != QLatin1String("-"))
            SetVariable(QStringLiteral("SummerTime"), value, true, QString(), &f.db());
    }
    template <class F> void runSwitch(F play) {
        switches.Play = [&](TChangeSummerWinterTimeFrm& d) {
            d.show();
            play(d);
            if (d.isVisible())
                d.hide();
        };
        TSummerWinterTimeRunner(*f.session, f.module.get(), &switches).ShowSummerWinterTime();
        switches.Play = nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(texts.Load()); }
    void init() {
        f.setUp();
        f.boxes.Answer = [this](const TShownMessage& m) {
            questions << m.Text;
            if (!(m.Buttons & mbYes))
                return int(mrOk);
            if (answers.empty())
                return int(mrYes);
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        questions.clear();
        answers.clear();
        f.session->SetLoggedIn(true);
        f.session->SetUserName(f.operatorName());
        f.session->SetPermissions(Codes({3}));
    }
    void cleanup() {
        switches.Play = nullptr;
        f.tearDown();
        QVERIFY2(texts.Missing().isEmpty(), qPrintable(texts.Missing().join(u',')));
    }

    // Only "No" is winter time; any other value, or none, is summer time. The operator's own
    // row does not count.
    void showsTheStationsRegime_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("ownRow");
        QTest::addColumn<bool>("winter");
        QTest::newRow("No") << "No" << QString() << true;
        QTest::newRow("Yes") << "Yes" << QString() << false;
        QTest::newRow("no row") << "-" << QString() << false;
        QTest::newRow("empty") << "" << QString() << false;
        QTest::newRow("operator's row") << "Yes"
                                        << "No" << false;
    }
    void showsTheStationsRegime() {
        QFETCH(QString, stored);
        QFETCH(QString, ownRow);
        QFETCH(bool, winter);
        storeSetting(stored);
        if (!ownRow.isEmpty())
            SetVariable(QStringLiteral("SummerTime"), ownRow, false, f.operatorName(), &f.db());
        runSwitch([&](TChangeSummerWinterTimeFrm& d) {
            QCOMPARE(d.ui->WinterTimeRbt->isChecked(), winter);
            QCOMPARE(d.ui->SummerTimeRbt->isChecked(), !winter);
            QVERIFY(!d.ui->OkBtn->isEnabled());
            // Closed without a click: no question, nothing sent.
            d.ui->CancelBtn->click();
            QVERIFY(!d.isVisible());
        });
        QVERIFY(questions.isEmpty());
        QCOMPARE(clockCommands(), QStringList());
    }

    // Without code 3 the regime cannot be chosen, so nothing can be sent.
    void onlyCode3Switches_data() {
        QTest::addColumn<TPermissionSet>("codes");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("code 3") << Codes({3}) << true;
        QTest::newRow("server configuration only") << Codes({0, 1}) << false;
    }
    void onlyCode3Switches() {
        QFETCH(TPermissionSet, codes);
        QFETCH(bool, enabled);
        f.session->SetPermissions(codes);
        runSwitch([&](TChangeSummerWinterTimeFrm& d) {
            QCOMPARE(d.ui->TimeRgp->isEnabled(), enabled);
            QCOMPARE(d.ui->WinterTimeRbt->isEnabled(), enabled);
        });
    }

    // OK asks first; Yes sends the chosen regime, also the one in force; either answer closes.
    void okSendsTheChosenRegime_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("chooseWinter");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("to summer")
            << "No" << false << int(mrYes) << QStringList{"ChangeSummerTimeY"};
        QTest::newRow("to winter")
            << "Yes" << true << int(mrYes) << QStringList{"ChangeSummerTimeN"};
        QTest::newRow("in force already")
            << "No" << true << int(mrYes) << QStringList{"ChangeSummerTimeN"};
        QTest::newRow("not confirmed") << "Yes" << true << int(mrNo) << QStringList();
    }
    void okSendsTheChosenRegime() {
        QFETCH(QString, stored);
        QFETCH(bool, chooseWinter);
        QFETCH(int, answer);
        QFETCH(QStringList, sent);
        storeSetting(stored);
        answers = {answer};
        runSwitch([&](TChangeSummerWinterTimeFrm& d) {
            (chooseWinter ? d.ui->WinterTimeRbt : d.ui->SummerTimeRbt)->click();
            QVERIFY(d.ui->OkBtn->isEnabled());
            d.ui->OkBtn->click();
            QVERIFY(!d.isVisible());
        });
        QCOMPARE(questions, QStringList{text("Ar tikrai norite pakeisti laika?")});
        QCOMPARE(clockCommands(), sent);
        // The client never writes the setting itself.
        QString now = QStringLiteral("-");
        GetVariable(QStringLiteral("SummerTime"), now, true, QString(), &f.db());
        QCOMPARE(now, stored);
    }

    // Cancel after a choice offers it: Yes goes on as OK (with OK's question), No closes
    // without sending.
    void cancelOffersTheChoice_data() {
        QTest::addColumn<QList<int>>("replies");
        QTest::addColumn<int>("questionsAsked");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("yes, yes") << QList<int>{mrYes, mrYes} << 2
                                  << QStringList{"ChangeSummerTimeN"};
        QTest::newRow("yes, no") << QList<int>{mrYes, mrNo} << 2 << QStringList();
        QTest::newRow("no") << QList<int>{mrNo} << 1 << QStringList();
    }
    void cancelOffersTheChoice() {
        QFETCH(QList<int>, replies);
        QFETCH(int, questionsAsked);
        QFETCH(QStringList, sent);
        storeSetting(QStringLiteral("Yes"));
        answers = std::deque<int>(replies.begin(), replies.end());
        runSwitch([&](TChangeSummerWinterTimeFrm& d) {
            d.ui->WinterTimeRbt->click();
            d.ui->CancelBtn->click();
            QVERIFY(!d.isVisible());
        });
        QCOMPARE(questions.size(), questionsAsked);
        QCOMPARE(questions.first(), text("Ar issaugoti pakeitimus?"));
        if (questionsAsked > 1)
            QCOMPARE(questions.at(1), text("Ar tikrai norite pakeisti laika?"));
        QCOMPARE(clockCommands(), sent);
    }

    // Without the server link the operator is told that the switch was not asked for.
    void unsentSwitchIsTold() {
        storeSetting(QStringLiteral("Yes"));
        f.module->DisconnectServerLink();
        runSwitch([&](TChangeSummerWinterTimeFrm& d) {
            d.ui->WinterTimeRbt->click();
            d.ui->OkBtn->click();
            QVERIFY(!d.isVisible());
            QCOMPARE(d.SentCommand(), QString());
        });
        QCOMPARE(questions, (QStringList{text("Ar tikrai norite pakeisti laika?"),
                                         text("RequestNotSentNoLink")}));
    }

    // The version text: four numbers, the missing ones 0; nothing for a build without one.
    void versionText_data() {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three parts") << "0.1.0"
                                     << "0.1.0.0";
        QTest::newRow("four parts") << "2.3.4.5"
                                    << "2.3.4.5";
        QTest::newRow("one part") << "7"
                                  << "7.0.0.0";
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("not numbers") << "a.b"
                                     << "";
    }
    void versionText() {
        QFETCH(QString, build);
        QFETCH(QString, expected);
        QCOMPARE(ProgramVersionText(build), expected);
    }

    // The box shows the build's version; Copy single copies a row (the maker's line for the
    // last), Copy all every row but the last two.
    void aboutRows() {
        TaboutFr2 box;
        QTableWidget* rows = box.ui->RowsGrd;
        const QString version = GetProgramVersionText();
        QCOMPARE(version, ProgramVersionText(QStringLiteral(ORVEX_TEST_PROJECT_VERSION)));
        QCOMPARE(version.split(u'.').size(), 4);
        QVERIFY(rows->horizontalHeader()->isHidden());
        QCOMPARE(rows->columnCount(), 4);
        QVERIFY(rows->rowCount() >= 3);
        int versionRow = -1;
        for (int r = 0; r < rows->rowCount(); ++r) {
            QCOMPARE(rows->rowHeight(r), 25);
            if (rows->item(r, 2)->text() == version)
                versionRow = r;
        }
        QVERIFY(versionRow >= 0);
        QCOMPARE(box.RowText(versionRow), rows->item(versionRow, 0)->text() + " : " + version);
        const int last = rows->rowCount() - 1;
        QCOMPARE(box.RowText(last), rows->item(last, 0)->text() + " : " + TaboutFr2::CompanyLine());
        QString all;
        for (int r = 0; r < rows->rowCount() - 2; ++r)
            all += rows->item(r, 0)->text() + " : " + rows->item(r, 2)->text() + '\n';
        QCOMPARE(box.AllRowsText(), all);
        QVERIFY(all.contains(version));
        QVERIFY(!all.contains(rows->item(last, 0)->text()));
        // The popup's items put the text on the clipboard.
        QAction* copyAll = box.RowsMenu()->findChild<QAction*>(QStringLiteral("CopyAllMmi"));
        QVERIFY(copyAll);
        QVERIFY(box.RowsMenu()->findChild<QAction*>(QStringLiteral("CopySingleMmi")));
        copyAll->trigger();
        QCOMPARE(QApplication::clipboard()->text(), all);
        box.CopySingle(last);
        QCOMPARE(QApplication::clipboard()->text(), box.RowText(last));
        // A link cell opens only what begins with "http": every link the box shows does.
        for (int r = 0; r < rows->rowCount(); ++r) {
            const QString link = rows->item(r, 3)->text();
            QVERIFY(link.isEmpty() || link.startsWith(QLatin1String("http")));
        }
    }

    // The About box and the switch as the operator sees them.
    void screenshots() {
        const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("ORVEX_SCREENSHOT_DIR is not set");
        TaboutFr2 box;
        box.show();
        QTest::qWait(100);
        QVERIFY(box.grab().save(QDir(shots).filePath(QStringLiteral("about.png"))));
        runSwitch([&](TChangeSummerWinterTimeFrm& d) {
            QTest::qWait(100);
            QVERIFY(d.grab().save(QDir(shots).filePath(QStringLiteral("summer-winter-time.png"))));
        });
    }

    // The Help menu's runner shows a box of its own each time and frees it afterwards.
    void aboutRunnerFreesTheBox() {
        TScriptedDialog<TaboutFr2> boxes;
        QPointer<TaboutFr2> seen;
        boxes.Play = [&](TaboutFr2& box) {
            seen = &box;
            box.ui->OkBtn->click();
        };
        TAboutRunner runner(&boxes);
        runner.ShowAbout();
        QCOMPARE(boxes.Runs, 1);
        QVERIFY(seen.isNull());
    }
};

QTEST_MAIN(TestSummerTimeAbout)
#include "tst_SummerTimeAbout.moc"
