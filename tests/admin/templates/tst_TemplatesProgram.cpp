// The Data menu's template entries in the assembled program: shown to every operator, the
// lists run on the program's main connection, the generated list with the desk's state set to
// Settings around it, and a transaction left open on the main connection ended afterwards.
#include "ProgramFixture.h"

#include "GeneratedEventsExamplesFrm.h"
#include "GroupableEventsExamplesFrm.h"
#include "ui_GeneratedEventsExamplesFrm.h"
#include "ui_GroupableEventsExamplesFrm.h"

#include <QAction>
#include <QtTest>

class TestTemplatesProgram : public QObject {
    Q_OBJECT

    QAction* entry(ProgramFixture& f, const char* name) {
        return f.window()->findChild<QAction*>(QLatin1String(name));
    }
    static bool Lists(QTableView* grid, const QString& name) {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toString() == name)
                return true;
        return false;
    }

private slots:
    // Both entries are there for every operator once logged in.
    void theEntriesAreShownToEveryOperator_data() {
        QTest::addColumn<int>("account");
        QTest::newRow("administrator") << 0;
        QTest::newRow("operator") << 1;
    }
    void theEntriesAreShownToEveryOperator() {
        QFETCH(int, account);
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(account));
        for (const char* name : {"GroupableEventsExamplesMmi", "GeneratedEventsExamplesMmi"}) {
            QAction* action = entry(f, name);
            QVERIFY2(action, name);
            QVERIFY2(action->isVisible() && action->isEnabled(), name);
        }
    }

    // The groupable list reads the station through the program's connection; a transaction
    // left open there is committed once the list closed.
    void theGroupableEntry() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(0));
        f.db().exec(
            QStringLiteral("INSERT INTO groupableeventsexamples (name) VALUES ('Menu pairs')"));
        f.db().exec(QStringLiteral("BEGIN TRANSACTION"));
        f.db().exec(
            QStringLiteral("INSERT INTO groupableeventsexamples (name) VALUES ('Pending')"));
        bool listed = false, canAdd = false;
        f.groupableTemplates.Play = [&](TGroupableEventsExamplesFrm& d) {
            listed = Lists(d.Form()->TemplatesGrd, QStringLiteral("Menu pairs"));
            canAdd = d.Form()->NewBtn->isEnabled();
            d.accept();
        };
        entry(f, "GroupableEventsExamplesMmi")->trigger();
        QCOMPARE(f.groupableTemplates.Runs, 1);
        QVERIFY(listed);
        QVERIFY(canAdd);
        QCOMPARE(f.db().transactionCount(), 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM groupableeventsexamples WHERE "
                                         "name = 'Pending'"))
                     .toInt(),
                 1);
    }

    // The generated list is shown with the desk in the Settings state, which is set back
    // afterwards (both steps logged); then the open transaction is committed.
    void theGeneratedEntry() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(0));
        const TMainFormState before = f.window()->Form().Get();
        f.db().exec(QStringLiteral("BEGIN TRANSACTION"));
        f.db().exec(
            QStringLiteral("INSERT INTO generatedeventsexamples (name) VALUES ('Pending')"));
        TMainFormState during = TMainFormState::Empty;
        bool listed = false;
        f.generatedTemplates.Play = [&](TGeneratedEventsExamplesFrm& d) {
            during = f.window()->Form().Get();
            listed = Lists(d.Form()->TemplatesGrd, QStringLiteral("Pending"));
            d.accept();
        };
        const int logFrom = f.log.size();
        entry(f, "GeneratedEventsExamplesMmi")->trigger();
        QCOMPARE(f.generatedTemplates.Runs, 1);
        QCOMPARE(int(during), int(TMainFormState::Settings));
        QCOMPARE(int(f.window()->Form().Get()), int(before));
        QVERIFY(listed);
        const QStringList log = f.log.mid(logFrom);
        const auto at = [&log](const QString& text) {
            for (int i = 0; i < log.size(); ++i)
                if (log[i].contains(text))
                    return i;
            return -1;
        };
        const int set = at(QStringLiteral("Form state set to Settings"));
        const int back = at(QStringLiteral("Form state set to previous value"));
        QVERIFY2(set >= 0 && back > set, qPrintable(log.join(u'\n')));
        QCOMPARE(f.db().transactionCount(), 0);
    }
};

QTEST_MAIN(TestTemplatesProgram)
#include "tst_TemplatesProgram.moc"
