// The Data menu's event-description templates in the assembled program: the entry sits after the
// reactions for every operator, the list reads the station through the program's main
// connection, and a transaction left open there is ended once the list closed.
#include "ProgramFixture.h"

#include "EventsExamplesFrm.h"
#include "ui_EventsExamplesFrm.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

// Drives the assembled program through ProgramFixture: each test starts it, logs an operator in
// and reaches the menu entry by its object name. The dialog is played by a script that the fixture
// holds.
class TestEventTemplatesProgram : public QObject {
    Q_OBJECT
private slots:
    void theEntryIsShownToEveryOperator_data() {
        QTest::addColumn<int>("account");
        QTest::newRow("administrator") << 0;
        QTest::newRow("operator") << 1;
    }
    void theEntryIsShownToEveryOperator() {
        QFETCH(int, account);
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(account));
        auto* data = f.window()->findChild<QMenu*>(QStringLiteral("DataMmi"));
        QVERIFY(data);
        QStringList names;
        for (QAction* action : data->actions())
            names << action->objectName();
        // indexOf gives -1 for a missing entry, so asking for more than 0 rules out both a missing
        // entry and one at the top, and keeps at - 1 a valid index below.
        const int at = int(names.indexOf(QStringLiteral("EventsExamplesMmi")));
        QVERIFY2(at > 0, qPrintable(names.join(u',')));
        QCOMPARE(names.at(at - 1), QStringLiteral("ReactionsMmi"));
        QAction* entry = data->actions().at(at);
        QVERIFY(entry->isVisible() && entry->isEnabled());
    }

    void theEntryListsAndEndsTheOpenTransaction() {
        ProgramFixture f;
        QVERIFY(f.start());
        QVERIFY(f.logIn(0));
        f.db().exec(QStringLiteral("INSERT INTO eventsexamples (name) VALUES ('Meniu')"));
        f.db().exec(QStringLiteral("BEGIN TRANSACTION"));
        // Pending belongs to the transaction opened above, while Meniu was inserted before it.
        f.db().exec(QStringLiteral("INSERT INTO eventsexamples (name) VALUES ('Pending')"));
        QStringList listed;
        bool canAdd = false;
        // The script runs while the list is open. It copies out what the checks need, because the
        // dialog is only used inside it, then closes it with accept.
        f.eventTemplates.Play = [&](TEventsExamplesFrm& d) {
            for (const TEventTemplate& t : d.Templates())
                listed << t.Name;
            canAdd = d.Form()->NewBtn->isEnabled();
            d.accept();
        };
        f.window()->findChild<QAction*>(QStringLiteral("EventsExamplesMmi"))->trigger();
        QCOMPARE(f.eventTemplates.Runs, 1);
        QVERIFY(listed.contains(QStringLiteral("Meniu")));
        QVERIFY(canAdd);
        // The count of 0 shows the transaction has ended; finding the Pending row afterwards shows
        // it was committed, not rolled back.
        QCOMPARE(f.db().transactionCount(), 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM eventsexamples WHERE name = "
                                         "'Pending'"))
                     .toInt(),
                 1);
    }
};

QTEST_MAIN(TestEventTemplatesProgram)
#include "tst_EventTemplatesProgram.moc"
