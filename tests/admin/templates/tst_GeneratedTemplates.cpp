// The generated-events templates on an embedded station: the event code's form, the template
// written whole at OK (and the server told) or not at all, the list's new, delete and its one
// kept window.
#include "TemplatesFixture.h"

#include "GeneratedEventsExamplesFrm.h"
#include "Globals.h"
#include "InputBoxFrm.h"
#include "Session.h"
#include "VariablesStore.h"
#include "ui_GeneratedEventsExampleFrm.h"
#include "ui_GeneratedEventsExamplesFrm.h"

#include <QStandardItemModel>
#include <QtTest>

// Plays the operator in the generated-events template dialogs and then checks what reached the
// tables and the server. A test seeds rows through the fixture, puts a script in Play, and opens
// the dialog either directly or through the list window, which holds pointers to the same two
// scripted dialogs. Scripts capture the test's locals by reference and carry ids and results out
// of the dialog that way. The database is read back only after the dialog has closed, and the
// server's lines are compared with a count taken beforehand. Scripts and run counts are reset
// before each test, so nothing carries over.
class TestGeneratedTemplates : public QObject {
    Q_OBJECT

    ProgramEnglish english;
    TemplatesFixture t;
    TScriptedDialog<TGeneratedEventsExampleFrm> templates;
    TScriptedDialog<TInputBoxFrm> names;

    // Goes through the program's own insert; the id it returns is what addEvent and eventsOf use
    // as exampleid.
    qint64 addTemplate(const QString& name) { return InsertGeneratedTemplate(t.db(), name); }
    void addEvent(qint64 templateId, const QString& name) {
        // All seeded events share one code, which the grid shows as "E 130 001", so tests tell
        // them apart by name alone.
        t.db().exec(QStringLiteral("INSERT INTO generatedevents (exampleid, classificator, "
                                   "[event], zone, name) VALUES (:t, 'E', '130', '001', :n)"),
                    {{"t", templateId}, {"n", name}});
    }
    // Counts by exampleid without joining the template table, so events left behind by a deleted
    // template would still show up here.
    int eventsOf(qint64 templateId) {
        return t.count(QStringLiteral("SELECT COUNT(*) FROM generatedevents WHERE exampleid = :t"),
                       {{"t", templateId}});
    }
    // Counts over everything the server has received so far, so a test takes the value before its
    // action and compares the difference.
    int reloads() { return t.sent(QStringLiteral("ReloadGeneratedEvents_")).size(); }
    std::unique_ptr<TGeneratedEventsExamplesFrm> list(bool canChange = true) {
        auto frm = std::make_unique<TGeneratedEventsExamplesFrm>(
            t.db(), t.f.module.get(), t.boxes(), canChange,
            TGeneratedTemplateDialogs{&templates, &names});
        // Fills the grid that SelectRow searches, so the rows a test wants to find must be
        // inserted before list() is called.
        frm->Reload();
        return frm;
    }
    // The operator types the code into the current row's code cell.
    static void typeCode(TGeneratedEventsExampleFrm& d, int row, const QString& code) {
        // Column 0 is the code. The text goes straight to the model without an editor widget, and
        // setData's result is ignored: a refusal is seen by reading the cell again.
        d.Model()->setData(d.Model()->index(row, 0), code);
    }

private slots:
    // The expected texts are built with Tr, so the tests have no meaning unless the table loads
    // first.
    void initTestCase() { QVERIFY(english.Load()); }
    // Every text the dialogs asked for has one in the table.
    void cleanupTestCase() {
        // Runs after the last test, so it covers the texts asked for by all tests that ran; a
        // failure prints the missing keys joined with "|".
        QVERIFY2(english.Missing().isEmpty(), qPrintable(english.Missing().join(u'|')));
    }
    // Qt calls this before each data row too, so checks such as names.Runs being 1 hold for one
    // row at a time.
    void init() {
        t.setUp();
        // The previous script captured locals of a test that has ended; dropping it keeps a later
        // dialog from running it on dead references.
        templates.Play = nullptr;
        names.Play = nullptr;
        templates.Runs = names.Runs = 0;
    }
    void cleanup() { t.tearDown(); }

    // The code is one letter, a blank, three letters or digits, a blank and three letters or
    // digits; it is split by position. Anything else is refused without a word.
    void eventCode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");  // what the cell shows afterwards
        QTest::addColumn<QString>("stored"); // classifier|event|zone; empty: not taken
        // Split by position: "E" at 0, "130" at 2 to 4, "001" at 6 to 8, with the blanks at 1 and
        // 5 left out of the stored fields.
        QTest::newRow("digits") << "E 130 001"
                                << "E 130 001"
                                << "E|130|001";
        // Letters keep the case they were typed in, both in the cell and in the table.
        QTest::newRow("letters") << "r ab1 Z9z"
                                 << "r ab1 Z9z"
                                 << "r|ab1|Z9z";
        // Length and blanks are right here, so the digit in the first place is the only reason to
        // refuse.
        QTest::newRow("a digit first") << "1 130 001"
                                       << ""
                                       << "";
        QTest::newRow("two in a group") << "E 13 001"
                                        << ""
                                        << "";
        QTest::newRow("four in a group") << "E 130 0011"
                                         << ""
                                         << "";
        QTest::newRow("no blanks") << "E130001"
                                   << ""
                                   << "";
        // The second blank falls on position 2, where the first character of the event group
        // belongs.
        QTest::newRow("two blanks") << "E  130 001"
                                    << ""
                                    << "";
        // Nine characters with both blanks in place; the "-" inside the group is what refuses it.
        QTest::newRow("a sign") << "E 1-0 001"
                                << ""
                                << "";
    }
    void eventCode() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        const qint64 id = addTemplate(QStringLiteral("Codes"));
        QString cell;
        templates.Play = [&](TGeneratedEventsExampleFrm& d) {
            // The template was stored without events, so the new event is row 0.
            d.NewBtnClick();
            typeCode(d, 0, typed);
            // Read while the dialog is still open, so it shows what the model kept and not what
            // was stored.
            cell = d.Model()->index(0, 0).data().toString();
            d.OkBtnClick();
        };
        TGeneratedEventsExampleFrm dialog(t.db(), t.boxes(), true);
        dialog.Load(id);
        templates.Run(dialog);
        // A refused code does not hold up OK: the dialog is accepted in every data row.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(cell, shown);
        const sql::ResultSet rs = t.db().queryFirst(
            QStringLiteral("SELECT classificator, [event], zone FROM generatedevents WHERE "
                           "exampleid = :t"),
            {{"t", id}});
        // The event itself is stored even when its code was not taken.
        QCOMPARE(rs.rowCount(), 1);
        const QString row = rs.value(0, 0).toString() + u'|' + rs.value(0, 1).toString() + u'|' +
                            rs.value(0, 2).toString();
        // With no code taken the three fields read back as empty texts, which the two separators
        // join to "||".
        QCOMPARE(row, stored.isEmpty() ? QStringLiteral("||") : stored);
    }

    // OK writes the name and the events in one go and tells the server; Cancel leaves the
    // template as it was and tells nothing; a write the station refuses leaves it too, with
    // the dialog open.
    void templateDialog_data() {
        QTest::addColumn<QString>("close"); // ok, cancel, refused
        QTest::newRow("ok") << "ok";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("refused") << "refused";
    }
    // The same edits are made in each data row and only the closing differs, so any difference in
    // the tables comes from OK, Cancel or the refused write.
    void templateDialog() {
        QFETCH(QString, close);
        const qint64 id = addTemplate(QStringLiteral("Manual"));
        addEvent(id, QStringLiteral("Old one"));
        addEvent(id, QStringLiteral("Old two"));
        // Must follow the two addEvent calls, since the trigger would refuse their inserts as
        // well.
        if (close == QLatin1String("refused"))
            t.refuseInserts(QStringLiteral("generatedevents"));
        const int sentBefore = reloads();
        // Neither Rejected (0) nor Accepted (1), so a script that never got as far as OK can't
        // pass for a refused save.
        int openResult = -1;
        templates.Play = [&](TGeneratedEventsExampleFrm& d) {
            // A failed QCOMPARE in here leaves only the lambda; the test function carries on with
            // the failure already recorded.
            QCOMPARE(d.Model()->rowCount(), 2);
            QCOMPARE(d.Model()->index(0, 0).data().toString(), QStringLiteral("E 130 001"));
            d.Form()->NameEdt->setText(QStringLiteral("Manual 2"));
            // The delete works on the current row, so "Old one" has to be made current first.
            d.Form()->GeneratedEventsGrd->setCurrentIndex(d.Model()->index(0, 0));
            d.DeleteBtnClick(); // at once, without a question
            // With "Old one" gone, "Old two" has moved up to row 0; column 1 is the name.
            d.Model()->setData(d.Model()->index(0, 1), QStringLiteral("Old two renamed"));
            d.NewBtnClick();
            // One event is left, so the new one is row 1. At OK the names are therefore "Old two
            // renamed" and "Added".
            typeCode(d, 1, QStringLiteral("A 111 222"));
            d.Model()->setData(d.Model()->index(1, 1), QStringLiteral("Added"));
            const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
            // Pictures are taken only when the variable names a folder, and only in the "ok" row,
            // so one run writes the file once.
            if (!shots.isEmpty() && close == QLatin1String("ok")) {
                d.show();
                QTest::qWait(100);
                d.grab().save(QDir(shots).filePath(QStringLiteral("generated-template.png")));
            }
            if (close == QLatin1String("cancel")) {
                // Clicks the real button, so its connection to the dialog is tested along with the
                // outcome.
                d.Form()->CancelBtn->click();
                return;
            }
            d.OkBtnClick();
            // Taken before the reject below, which sets the result to Rejected by itself.
            openResult = d.result();
            if (d.result() != QDialog::Accepted)
                d.reject();
        };
        auto frm = list();
        QVERIFY(SelectRow(frm->Form()->TemplatesGrd, QStringLiteral("Manual")));
        frm->ChangeBtnClick();
        QVERIFY(t.questions.isEmpty());
        // Sorted by name, so the comparison does not depend on the ids the rewritten events were
        // given.
        const sql::ResultSet rs = t.db().queryFirst(
            QStringLiteral("SELECT name FROM generatedevents WHERE exampleid = :t ORDER BY name"),
            {{"t", id}});
        QStringList stored;
        for (int r = 0; r < rs.rowCount(); ++r)
            stored << rs.value(r, 0).toString();
        if (close == QLatin1String("ok")) {
            QCOMPARE(stored, (QStringList{"Added", "Old two renamed"}));
            QCOMPARE(ReadGeneratedTemplateName(t.db(), id), QStringLiteral("Manual 2"));
            // The line travels to the server over a socket and may arrive after the dialog has
            // closed, so the count is polled; exactly one more is expected.
            QTRY_COMPARE(reloads(), sentBefore + 1);
            return;
        }
        if (close == QLatin1String("refused")) {
            QCOMPARE(openResult, int(QDialog::Rejected));
            // value(0) gives an empty text when no box was shown, so the check fails instead of
            // reading past the end of the list.
            QVERIFY(t.messages.value(0).contains(QStringLiteral("insert refused")));
        }
        // Reached by both "cancel" and "refused": in either case the old events and the old name
        // must still be there.
        QCOMPARE(stored, (QStringList{"Old one", "Old two"}));
        QCOMPARE(ReadGeneratedTemplateName(t.db(), id), QStringLiteral("Manual"));
        // The refused write must not leave its transaction open on the connection.
        QCOMPARE(t.db().transactionCount(), 0);
        // A line that should not come can't be waited for; the pause gives a wrongly sent one time
        // to arrive before the count is compared.
        QTest::qWait(200);
        QCOMPARE(reloads(), sentBefore);
    }

    // New asks for a name; the named template is stored before its dialog opens, so a cancelled
    // dialog keeps it with no events; an empty name does nothing.
    void newTemplate_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        QTest::newRow("named") << "Evening rounds" << true;
        QTest::newRow("empty") << "" << false;
        // Blanks alone count as an empty name.
        QTest::newRow("blanks") << "   " << false;
    }
    void newTemplate() {
        QFETCH(QString, name);
        QFETCH(bool, stored);
        const int before = t.count(QStringLiteral("SELECT COUNT(*) FROM generatedeventsexamples"));
        names.Play = [&](TInputBoxFrm& box) {
            box.findChild<QLineEdit*>(QStringLiteral("ValueEdt"))->setText(name);
            box.accept();
        };
        qint64 opened = 0;
        templates.Play = [&](TGeneratedEventsExampleFrm& d) {
            opened = d.TemplateId();
            // Adds an event that is then thrown away, so the count of 0 below shows that Cancel
            // dropped it while the template itself stayed.
            d.NewBtnClick();
            d.reject();
        };
        auto frm = list();
        frm->NewBtnClick();
        QCOMPARE(names.Runs, 1);
        QCOMPARE(templates.Runs, stored ? 1 : 0);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM generatedeventsexamples")),
                 before + (stored ? 1 : 0));
        if (stored) {
            QCOMPARE(ReadGeneratedTemplateName(t.db(), opened), name);
            QCOMPARE(eventsOf(opened), 0);
            // After its dialog closes, the list stands on the template just made.
            QCOMPARE(frm->CurrentId(), opened);
        }
    }

    // Delete asks; when objects use the template it asks again with their count, and Yes
    // leaves them without a template. The server is told once the template is gone.
    void deleteTemplate_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("unused, yes") << 0 << QList<int>{mrYes} << true;
        QTest::newRow("unused, no") << 0 << QList<int>{mrNo} << false;
        QTest::newRow("used by three, yes twice") << 3 << QList<int>{mrYes, mrYes} << true;
        // The first answer is Yes in both rows with users, so the second question is reached; No
        // there must undo nothing because nothing was deleted yet.
        QTest::newRow("used by three, then no") << 3 << QList<int>{mrYes, mrNo} << false;
    }
    void deleteTemplate() {
        QFETCH(int, users);
        QFETCH(QList<int>, answers);
        QFETCH(bool, deleted);
        const qint64 id = addTemplate(QStringLiteral("Zz delete me"));
        addEvent(id, QStringLiteral("One"));
        addEvent(id, QStringLiteral("Two"));
        // A second template with its own event and object, to show that the delete touches nothing
        // but the selected one.
        const qint64 other = addTemplate(QStringLiteral("Zz keep me"));
        addEvent(other, QStringLiteral("Kept"));
        for (int i = 0; i < users; ++i) {
            t.addObject(7200 + i, QStringLiteral("08-8-%1-0").arg(i),
                        QStringLiteral("Bar %1").arg(i));
            t.db().exec(
                QStringLiteral("UPDATE objects SET generatedeventsexample = :t WHERE Id = :id"),
                {{"t", id}, {"id", 7200 + i}});
        }
        // Id 7299 lies outside the 7200 to 7202 given to the users, so the range count below
        // leaves this object out.
        t.addObject(7299, QStringLiteral("08-8-99-0"), QStringLiteral("Other"));
        t.db().exec(
            QStringLiteral("UPDATE objects SET generatedeventsexample = :t WHERE Id = 7299"),
            {{"t", other}});
        for (int a : answers)
            t.answers.push_back(a);
        const int sentBefore = reloads();
        auto frm = list();
        QVERIFY(SelectRow(frm->Form()->TemplatesGrd, QStringLiteral("Zz delete me")));
        frm->DeleteBtnClick();
        // The 2 matches the two events seeded for this template.
        QStringList expected{Tr(QStringLiteral("DeleteGeneretedEventsExample?")).arg(2)};
        if (users > 0)
            expected << Tr(QStringLiteral("DeleteGeneretedEventsExample?ItIsAssignedTo"))
                            .arg(QString::number(users));
        QCOMPARE(t.questions, expected);
        QCOMPARE(
            t.count(QStringLiteral("SELECT COUNT(*) FROM generatedeventsexamples WHERE id = :t"),
                    {{"t", id}}),
            deleted ? 0 : 1);
        QCOMPARE(eventsOf(id), deleted ? 0 : 2);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM objects WHERE "
                                        "generatedeventsexample = :t"),
                         {{"t", id}}),
                 deleted ? 0 : users);
        // Together with the count above this shows that the objects still exist and hold NULL, and
        // were not deleted or given another template.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM objects WHERE Id >= 7200 AND Id < "
                                        "7299 AND generatedeventsexample IS NULL")),
                 deleted ? users : 0);
        QCOMPARE(eventsOf(other), 1);
        // count() turns any single value into an int, so here it reads the template's id and not a
        // number of rows.
        QCOMPARE(t.count(QStringLiteral("SELECT generatedeventsexample FROM objects WHERE Id = "
                                        "7299")),
                 int(other));
        if (deleted)
            QTRY_COMPARE(reloads(), sentBefore + 1);
        else {
            QTest::qWait(200);
            QCOMPARE(reloads(), sentBefore);
        }
        // No Reload is called here, so the list must have dropped the row by itself; after a No
        // the row is still found.
        QCOMPARE(SelectRow(frm->Form()->TemplatesGrd, QStringLiteral("Zz delete me")), !deleted);
    }

    // Without code 3 the list and the template only show.
    void withoutTheRightTheTemplatesOnlyShow() {
        const qint64 id = addTemplate(QStringLiteral("Shown"));
        addEvent(id, QStringLiteral("One"));
        auto frm = list(false);
        QVERIFY(!frm->Form()->NewBtn->isEnabled());
        QVERIFY(!frm->Form()->DeleteBtn->isEnabled());
        QVERIFY(frm->Form()->ChangeBtn->isEnabled());
        // Starts as true, so the check fails if the script never runs.
        bool editable = true;
        templates.Play = [&](TGeneratedEventsExampleFrm& d) {
            editable =
                d.Form()->NameEdt->isEnabled() || d.Form()->NewBtn->isEnabled() ||
                d.Form()->DeleteBtn->isEnabled() || d.Form()->OkBtn->isEnabled() ||
                d.Form()->GeneratedEventsGrd->editTriggers() != QAbstractItemView::NoEditTriggers;
            // The handlers are called directly because a disabled button ignores clicks; they have
            // to refuse by themselves.
            d.NewBtnClick();
            d.OkBtnClick();
            if (d.result() != QDialog::Accepted)
                d.reject();
        };
        QVERIFY(SelectRow(frm->Form()->TemplatesGrd, QStringLiteral("Shown")));
        frm->ChangeBtnClick();
        QCOMPARE(templates.Runs, 1);
        QVERIFY(!editable);
        QCOMPARE(eventsOf(id), 1);
        frm->NewBtnClick();
        frm->DeleteBtnClick();
        QCOMPARE(names.Runs, 0);
        QVERIFY(t.questions.isEmpty());
    }

    // The template's grid keeps the column widths the operator left, from one opening to the
    // next.
    void theEventGridKeepsItsColumnWidths() {
        const qint64 id = addTemplate(QStringLiteral("Widths"));
        addEvent(id, QStringLiteral("One"));
        // Holds the program's files for this test and removes them when the test ends.
        QTemporaryDir home;
        t.f.session->SetUserName(QStringLiteral("tester")); // whose rows the widths are
        TVariablesStore store(&t.db(), t.f.session.get());
        store.SetReady();
        TGlobals globals(QString(), home.path());
        globals.Settings.Connect(&store);
        int widthBefore = 0;
        {
            // The inner block destroys this dialog before the second one is built, so a width
            // saved at closing is already in the store.
            TGeneratedEventsExampleFrm first(t.db(), t.boxes(), true, &globals);
            first.Load(id);
            widthBefore = first.Form()->GeneratedEventsGrd->columnWidth(0);
            first.Form()->GeneratedEventsGrd->setColumnWidth(0, widthBefore + 57);
        }
        TGeneratedEventsExampleFrm second(t.db(), t.boxes(), true, &globals);
        second.Load(id);
        QCOMPARE(second.Form()->GeneratedEventsGrd->columnWidth(0), widthBefore + 57);
        // Without the settings store nothing is kept.
        TGeneratedEventsExampleFrm plain(t.db(), t.boxes(), true);
        QCOMPARE(plain.Form()->GeneratedEventsGrd->columnWidth(0), widthBefore);
        // The two later dialogs are still alive here and are destroyed after the settings have
        // been detached from the store.
        globals.Settings.Connect(nullptr);
    }

    // The menu's list window is made once and kept; each showing reads the list again.
    void theListWindowIsKept() {
        TScriptedDialog<TGeneratedEventsExamplesFrm> shown;
        // Permissions are a bit mask with one bit for each right; this sets just the right to
        // change object settings.
        t.f.session->SetPermissions(quint32(1) << pcChangeObjectsSettings);
        TGeneratedTemplatesRunner runner(*t.f.session, t.f.module.get(), &shown);
        QList<TGeneratedEventsExamplesFrm*> windows;
        QList<bool> listed;
        shown.Play = [&](TGeneratedEventsExamplesFrm& d) {
            windows << &d;
            listed << SelectRow(d.Form()->TemplatesGrd, QStringLiteral("Added meanwhile"));
            d.accept();
        };
        runner.ShowGeneratedEventsExamples();
        addTemplate(QStringLiteral("Added meanwhile"));
        runner.ShowGeneratedEventsExamples();
        QCOMPARE(windows.size(), 2);
        // The same address both times means that the second showing reused the first window.
        QCOMPARE(windows[0], windows[1]);
        // The template was added between the two showings, so finding it only the second time
        // proves that the kept window read the list again.
        QCOMPARE(listed, (QList<bool>{false, true}));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGeneratedTemplates)
#include "tst_GeneratedTemplates.moc"
