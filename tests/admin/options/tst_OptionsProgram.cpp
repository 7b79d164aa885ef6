// The Configuration menu's options entry in the assembled program (TProgram, as ProgramMain
// builds it) on a copy of the demo station with the monitoring-server stand-in: where the entry
// is, who sees it, and a change made through it reaching the server and the running desk. With
// ORVEX_SCREENSHOT_DIR set every page is saved there as options-<page>.png.
#include "ProgramFixture.h"

#include "OptionsFrm.h"
#include "OptionsRunner.h"
#include "ui_OptionsFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>

class TestOptionsProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f;
    ProgramTexts texts;

    QStringList barMenus() const {
        QStringList names;
        for (QAction* a : f->window()->menuBar()->actions())
            if (a->menu())
                names << a->menu()->objectName();
        return names;
    }
    QAction* entry(const char* name) const {
        return f->window()->findChild<QAction*>(QLatin1String(name));
    }

private slots:
    void initTestCase() { QVERIFY(texts.load()); }
    void init() {
        f = std::make_unique<ProgramFixture>();
        QVERIFY(f->start());
    }
    void cleanup() { f.reset(); }

    // The entry comes first in the Configuration menu, between Data and Reports, shown to an
    // operator with code 0 or code 1; nobody sees it before the log-in or after the log-off.
    void entryFollowsTheRights_data() {
        QTest::addColumn<int>("account");
        QTest::addColumn<QList<int>>("withdrawn");
        QTest::addColumn<bool>("shown");
        QTest::newRow("administrator") << 0 << QList<int>{} << true;
        QTest::newRow("operator with codes 0 and 1") << 1 << QList<int>{} << true;
        QTest::newRow("operator with code 1 only") << 1 << QList<int>{0} << true;
        QTest::newRow("operator with code 0 only") << 1 << QList<int>{1} << true;
        QTest::newRow("operator without either") << 1 << QList<int>{0, 1} << false;
        QTest::newRow("technician") << 2 << QList<int>{} << false;
    }
    void entryFollowsTheRights() {
        QFETCH(int, account);
        QFETCH(QList<int>, withdrawn);
        QFETCH(bool, shown);
        const QStringList bar = barMenus();
        QVERIFY(bar.indexOf(QStringLiteral("ConfigurationMmi")) ==
                bar.indexOf(QStringLiteral("DataMmi")) + 1);
        QVERIFY(bar.indexOf(QStringLiteral("ReportsMmi")) ==
                bar.indexOf(QStringLiteral("ConfigurationMmi")) + 1);
        auto* menu = f->window()->findChild<QMenu*>(QStringLiteral("ConfigurationMmi"));
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().first(), entry("OptionsMmi"));
        QCOMPARE(menu->actions().at(1), entry("ShortcutsMmi"));
        QCOMPARE(menu->title(), QStringLiteral("Configuration"));
        QCOMPARE(entry("OptionsMmi")->text(), QStringLiteral("Options"));
        QVERIFY(!entry("OptionsMmi")->isVisible());
        for (int code : withdrawn)
            f->db().exec(QStringLiteral("DELETE FROM permissions WHERE func = :code"),
                         {{"code", code}});
        QVERIFY(f->logIn(account));
        QCOMPARE(entry("OptionsMmi")->isVisible(), shown);
        // The menu stays for the shortcuts, which are every operator's.
        QVERIFY(menu->menuAction()->isVisible());
        f->session().PerformLogoff();
        QVERIFY(!entry("OptionsMmi")->isVisible());
    }

    // Single-event locking switched on through the menu: the server hears it after the
    // settings notice, and the running desk locks single events from then on.
    void changeReachesTheServerAndTheDesk() {
        QVERIFY(f->logIn(1));
        QVERIFY(!f->options().LockSingleEvent());
        bool played = false;
        f->optionsDialog.Play = [&](TOptionsFrm& d) {
            played = true;
            qobject_cast<QCheckBox*>(d.Control(QStringLiteral("lockSingleEventChk")))->click();
            qobject_cast<QCheckBox*>(d.Control(QStringLiteral("HideEventScreenChk")))->click();
            d.ui->OkBtn->click();
        };
        entry("OptionsMmi")->trigger();
        f->optionsDialog.Play = nullptr;
        QVERIFY(played);
        QVERIFY(f->serverGot(QStringLiteral("ReloadEventLocking_1")));
        QVERIFY(f->options().LockSingleEvent());
        QVERIFY(f->options().HideEventScreen());
        QCOMPARE(f->db().transactionCount(), 0);
    }

    // Every page as the administrator sees it, with its texts translated.
    void pages() {
        QVERIFY(f->logIn(0));
        const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
        int seen = 0;
        f->optionsDialog.Play = [&](TOptionsFrm& d) {
            d.resize(760, 620);
            d.show();
            QTabWidget* pages = d.ui->pageControl1;
            for (int i = 0; i < pages->count(); ++i) {
                QVERIFY(pages->isTabVisible(i));
                pages->setCurrentIndex(i);
                QApplication::processEvents();
                QVERIFY2(!pages->tabText(i).contains(u'?'), qPrintable(pages->tabText(i)));
                for (QLabel* label : pages->widget(i)->findChildren<QLabel*>())
                    QVERIFY2(!label->text().startsWith(u'?'), qPrintable(label->text()));
                ++seen;
                if (!shots.isEmpty()) {
                    QString name = pages->widget(i)->objectName();
                    name.chop(3);
                    QVERIFY(d.grab().save(
                        QDir(shots).filePath(QStringLiteral("options-%1.png").arg(name))));
                }
            }
            d.ui->CancelBtn->click();
        };
        entry("OptionsMmi")->trigger();
        f->optionsDialog.Play = nullptr;
        QCOMPARE(seen, 7);
    }
};

QTEST_MAIN(TestOptionsProgram)
#include "tst_OptionsProgram.moc"
