// The Data menu's reactions and summer/winter time entries and the Help menu's About entry in
// the assembled program (TProgram, as ProgramMain builds it) on a copy of the demo station with
// the monitoring-server stand-in: where the entries are, who sees them, and a demo reaction
// changed through the menu reaching the server.
#include "ProgramFixture.h"

#include "ChangeSummerWinterTimeFrm.h"
#include "ReactionsFrm.h"
#include "TimeoutBuffer.h"
#include "aboutFr2.h"
#include "ui_ChangeSummerWinterTimeFrm.h"
#include "ui_ReactionFrm.h"
#include "ui_ReactionsFrm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>

class TestReactionsProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f;

    QAction* entry(const char* name) const {
        return f->window()->findChild<QAction*>(QLatin1String(name));
    }
    QStringList menuItems(const char* menu) const {
        QStringList names;
        if (auto* m = f->window()->findChild<QMenu*>(QLatin1String(menu)))
            for (QAction* a : m->actions())
                names << a->objectName();
        return names;
    }
    // Every confirmed command sent has been answered by the stand-in.
    bool acknowledged() const {
        return QTest::qWaitFor(
            [this] {
                const TTimeoutBuffer* buffer = f->program->Connections()->Buffer();
                return !buffer || buffer->Count() == 0;
            },
            5000);
    }
    int received(const QString& prefix) const {
        return int(f->server->received().filter(prefix).size());
    }

private slots:
    void init() {
        f = std::make_unique<ProgramFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    // The entries: reactions before the SMS templates, the clock regime last in Data, Help
    // last in the bar; shown and enabled for every operator, with or without code 3, whose
    // lists then allow editing only with it.
    void entriesForEveryOperator_data() {
        QTest::addColumn<int>("account");
        QTest::addColumn<bool>("code3");
        QTest::newRow("administrator") << 0 << true;
        QTest::newRow("operator") << 1 << true;
        QTest::newRow("operator without code 3") << 1 << false;
    }
    void entriesForEveryOperator() {
        QFETCH(int, account);
        QFETCH(bool, code3);
        if (!code3)
            f->db().exec(QStringLiteral("DELETE FROM permissions WHERE groupid = 1 AND func = 3"));
        QVERIFY(f->logIn(account));
        QCOMPARE(f->session().HasPermission(3), code3);
        const QStringList data = menuItems("DataMmi");
        QVERIFY(data.indexOf(QStringLiteral("ReactionsMmi")) >= 0);
        QVERIFY(data.indexOf(QStringLiteral("ReactionsMmi")) <
                data.indexOf(QStringLiteral("SMSExamplesMmi")));
        QCOMPARE(data.last(), QStringLiteral("SummerWinterTimeMmi"));
        QCOMPARE(menuItems("HelpMmi"), QStringList{QStringLiteral("AboutMmi")});
        const QList<QAction*> bar = f->window()->menuBar()->actions();
        QVERIFY(!bar.isEmpty() && bar.last()->menu());
        QCOMPARE(bar.last()->menu()->objectName(), QStringLiteral("HelpMmi"));
        for (const char* name : {"ReactionsMmi", "SummerWinterTimeMmi", "AboutMmi"}) {
            QVERIFY2(entry(name)->isVisible() && entry(name)->isEnabled(), name);
            QVERIFY2(!entry(name)->text().startsWith(u'?'), name);
        }
        bool newEnabled = !code3;
        f->reactions.Play = [&](TReactionsFrm& d) {
            newEnabled = d.ui->NewBtn->isEnabled();
            d.reject();
        };
        bool regimeEnabled = !code3;
        f->summerWinterTime.Play = [&](TChangeSummerWinterTimeFrm& d) {
            regimeEnabled = d.ui->TimeRgp->isEnabled();
            d.reject();
        };
        entry("ReactionsMmi")->trigger();
        entry("SummerWinterTimeMmi")->trigger();
        entry("AboutMmi")->trigger();
        QCOMPARE(f->reactions.Runs, 1);
        QCOMPARE(f->summerWinterTime.Runs, 1);
        QCOMPARE(f->about.Runs, 1);
        QCOMPARE(newEnabled, code3);
        QCOMPARE(regimeEnabled, code3);
        // The entries stay for the next operator after a log-off.
        f->window()->LogoffResetDesk();
        QVERIFY(entry("ReactionsMmi")->isVisible());
        QVERIFY(entry("AboutMmi")->isVisible());
    }

    // A demo reaction changed through the menu: written, the server told of the settings and,
    // once the list closed, to read the reactions again; looking only tells it nothing.
    void demoReactionChangedThroughTheMenu() {
        QVERIFY(f->logIn(1));
        QVERIFY(acknowledged());
        const int settings = received(QStringLiteral("SettingsUpdated_"));
        const int reloads = received(QStringLiteral("ReloadReactions_"));
        f->reactions.Play = [](TReactionsFrm& d) { d.reject(); };
        entry("ReactionsMmi")->trigger();
        QVERIFY(acknowledged());
        QCOMPARE(received(QStringLiteral("ReloadReactions_")), reloads);

        f->reaction.Play = [](TReactionFrm& e) {
            QCOMPARE(e.ui->NameEdt->text(), QStringLiteral("Technical fault"));
            // The program's own Sounds folder: the stored file is found there.
            QCOMPARE(e.ui->SoundCmb->currentText(), QStringLiteral("fault.wav"));
            e.ui->PrioritySpn->setValue(60);
            e.ui->OkBtn->click();
        };
        f->reactions.Play = [](TReactionsFrm& d) {
            for (int r = 0; r < d.Model()->rowCount(); ++r)
                if (d.Model()->index(r, 0).data().toString() == QLatin1String("Technical fault"))
                    d.ui->ReactionsDbg->setCurrentIndex(d.Model()->index(r, 0));
            d.ui->ChangeBtn->click();
            d.reject();
        };
        f->log.clear();
        entry("ReactionsMmi")->trigger();
        QCOMPARE(f->reaction.Runs, 1);
        QCOMPARE(f->scalar(QStringLiteral("SELECT priority FROM reactions WHERE name = "
                                          "'Technical fault'"))
                     .toInt(),
                 60);
        QVERIFY(acknowledged());
        QCOMPARE(received(QStringLiteral("SettingsUpdated_")), settings + 1);
        QCOMPARE(received(QStringLiteral("ReloadReactions_")), reloads + 1);
        QVERIFY(f->log.filter(QStringLiteral("Reactions window open.")).size() == 1);
        QVERIFY(f->log.filter(QStringLiteral("Reactions window closed.")).size() == 1);
        QCOMPARE(f->db().transactionCount(), 0);
    }
};

QTEST_MAIN(TestReactionsProgram)
#include "tst_ReactionsProgram.moc"
