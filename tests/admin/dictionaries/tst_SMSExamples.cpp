// The SMS templates: the list with New, Change and Delete, the editor of one template with its
// 160-character text, the refusal to delete a template the event templates send, and the
// server's reload only after something was stored.
#include "DictionaryFixture.h"

#include "DictionaryRunner.h"
#include "NewSMSExampleFrm.h"
#include "SMSExampleFrm.h"
#include "ui_NewSMSExampleFrm.h"
#include "ui_SMSExampleFrm.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

class TestSMSExamples : public QObject {
    Q_OBJECT
    DictionaryFixture F;
    ProgramEnglish english;
    // One scripted editor serves every list in this class and outlives the single test, so init()
    // has to clear it.
    TScriptedDialog<TNewSMSExampleFrm> editor;

    // Gives 0 when no template has the name; the delete tests use that 0 as the sign that the row
    // is gone.
    qint64 idOf(const QString& name) {
        return F.scalar(QStringLiteral("SELECT ID FROM smsmessages WHERE Name = :n"),
                        {{"n", name}})
            .toLongLong();
    }
    // Compares the text of column 0, the name as the list shows it; -1 when no row has it.
    int rowOf(TSMSExampleFrm& list, const QString& name) {
        for (int r = 0; r < list.RowCount(); ++r)
            if (list.ui->SMSExamplesDbg->item(r, 0)->text() == name)
                return r;
        return -1;
    }
    // The whole table in ID order, so that two snapshots taken before and after an action compare
    // row by row.
    QList<QVariantList> table() {
        return F.rows(QStringLiteral("SELECT ID, Name, Text FROM smsmessages ORDER BY ID"));
    }
    // An event description that sends the template: of an event template (exampleid set) or
    // of an object only (exampleid -1).
    void describe(const QString& name, qint64 example, const char* column, qint64 sms) {
        // A bound parameter cannot stand for a column name, so the column is put into the text
        // with arg() and only the values are bound.
        F.db().exec(QStringLiteral("INSERT INTO eventsdescription (objectnr, exampleid, name, %1) "
                                   "VALUES (-1, :example, :name, :sms)")
                        .arg(QLatin1String(column)),
                    {{"example", example}, {"name", name}, {"sms", sms}});
    }

private slots:
    void initTestCase() { QVERIFY(english.Load()); }
    void init() {
        F.setUp();
        editor.Play = nullptr;
        // theRunnerReportsAStore compares Runs with exact counts, so runs left from an earlier
        // test would make it fail.
        editor.Runs = editor.Unplayed = 0;
    }
    void cleanup() { F.tearDown(); }

    // A new template, a changed one and a deleted one, each in the table as the operator left it.
    void addChangeAndDelete() {
        TSMSExampleFrm list(F.db(), &F.f.boxes, true, &editor);
        list.FormShow();
        QCOMPARE(list.RowCount(), 2);
        editor.Play = [](TNewSMSExampleFrm& d) {
            d.ui->NameEdt->setText(QStringLiteral("Door"));
            d.ui->TextMem->setPlainText(QStringLiteral("The door is open."));
            // A failed QVERIFY here leaves only the lambda; the test function itself goes on after
            // NewBtnClick.
            QVERIFY(d.OkBtnClick());
        };
        list.NewBtnClick();
        QVERIFY(list.IsStored());
        QCOMPARE(list.RowCount(), 3);
        QCOMPARE(F.scalar(QStringLiteral("SELECT Text FROM smsmessages WHERE Name = 'Door'")),
                 QVariant(QStringLiteral("The door is open.")));

        // The demo's alarm template, changed: the list shows it current again.
        list.ClickRow(rowOf(list, QStringLiteral("Alarm")));
        editor.Play = [](TNewSMSExampleFrm& d) {
            QCOMPARE(d.ui->NameEdt->text(), QStringLiteral("Alarm"));
            d.ui->TextMem->setPlainText(QStringLiteral("Alarm. Patrol sent."));
            QVERIFY(d.OkBtnClick());
        };
        list.ChangeBtnClick();
        // Compared by ID and not by row index, so the check holds wherever the changed template
        // stands in the list.
        QCOMPARE(list.CurrentId().toLongLong(), idOf(QStringLiteral("Alarm")));
        QCOMPARE(F.scalar(QStringLiteral("SELECT Text FROM smsmessages WHERE Name = 'Alarm'")),
                 QVariant(QStringLiteral("Alarm. Patrol sent.")));

        list.ClickRow(rowOf(list, QStringLiteral("Not closed")));
        F.answers = {mrYes};
        list.DeleteBtnClick();
        QCOMPARE(F.shown, QStringList{Tr(QStringLiteral("deleteSMSexample"))});
        // 0 means that no row with this name is left.
        QCOMPARE(idOf(QStringLiteral("Not closed")), 0);
        QCOMPARE(list.RowCount(), 2);
    }

    // Answering No to the delete question, or cancelling the editor, stores nothing.
    void nothingStoredWithoutTheOperatorsConsent() {
        const QList<QVariantList> before = table();
        TSMSExampleFrm list(F.db(), &F.f.boxes, true, &editor);
        list.FormShow();
        F.answers = {mrNo};
        list.DeleteBtnClick();
        editor.Play = [](TNewSMSExampleFrm& d) {
            d.ui->TextMem->setPlainText(QStringLiteral("changed"));
            d.CancelBtnClick(); // "save the changes?" No
        };
        // Queued anew because the delete question uses up the first No; an empty queue would
        // answer Yes and save "changed".
        F.answers = {mrNo};
        list.ChangeBtnClick();
        QCOMPARE(table(), before);
        QVERIFY(!list.IsStored());
    }

    // The counter is 160 less the characters kept: 25 typed leave 135. Of 175 typed the last 15
    // are dropped, so 160 are kept and the counter stops at 0 instead of going below it.
    void theCounterShowsTheCharactersLeft_data() {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("counter");
        QTest::newRow("empty") << 0 << 0 << "160";
        QTest::newRow("some") << 25 << 25 << "135";
        QTest::newRow("full") << 160 << 160 << "0";
        QTest::newRow("too long") << 175 << 160 << "0";
    }
    void theCounterShowsTheCharactersLeft() {
        QFETCH(int, typed);
        QFETCH(int, kept);
        QFETCH(QString, counter);
        TNewSMSExampleFrm d(F.db(), &F.f.boxes);
        // An empty QVariant opens the editor for a new template; an ID opens the stored one.
        d.Open(QVariant());
        QCOMPARE(d.ui->CounterLab->text(), QStringLiteral("160"));
        d.ui->NameEdt->setText(QStringLiteral("Long"));
        d.ui->TextMem->setFocus();
        // Typed key by key, so the limit is met in the middle of typing, at the 161st character.
        QTest::keyClicks(d.ui->TextMem, QString(typed, u'x'));
        QCOMPARE(d.ui->TextMem->toPlainText().size(), kept);
        QCOMPARE(d.ui->CounterLab->text(), counter);
        // With nothing typed the save is left out, since a template without text is refused.
        if (kept > 0) {
            QVERIFY(d.OkBtnClick());
            QCOMPARE(F.scalar(QStringLiteral("SELECT LEN(Text) FROM smsmessages WHERE Name = "
                                             "'Long'"))
                         .toInt(),
                     kept);
        }
    }

    // Each row lacks one thing only, so the message shows which check refused it. A name of spaces
    // alone counts as no name.
    void anIncompleteTemplateIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "" << "Text" << "Iveskite pavadinimą";
        QTest::newRow("blank name") << "   " << "Text" << "Iveskite pavadinimą";
        QTest::newRow("no text") << "Name" << "" << "Iveskite teksta";
    }
    void anIncompleteTemplateIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QList<QVariantList> before = table();
        TNewSMSExampleFrm d(F.db(), &F.f.boxes);
        d.Open(QVariant());
        d.ui->NameEdt->setText(name);
        d.ui->TextMem->setPlainText(text);
        QVERIFY(!d.OkBtnClick());
        // The whole list is compared, so a second box after the refusal would fail the test too.
        QCOMPARE(F.shown, QStringList{Tr(message)});
        QCOMPARE(table(), before);
        // The operator's text is kept for him to complete.
        QCOMPARE(d.ui->TextMem->toPlainText(), text);
        QVERIFY(!d.IsStored());
    }

    // A template an event template sends (as SMS or as e-mail) stays; one only object
    // descriptions send may go.
    void aTemplateInUseIsNotDeleted_data() {
        // example 1 makes the description belong to an event template, -1 to an object only;
        // column chooses which of the two references holds the template's ID.
        QTest::addColumn<qint64>("example");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("template's SMS") << qint64(1) << "SMSid" << false;
        QTest::newRow("template's e-mail") << qint64(1) << "eMailId" << false;
        QTest::newRow("object's SMS only") << qint64(-1) << "SMSid" << true;
    }
    void aTemplateInUseIsNotDeleted() {
        QFETCH(qint64, example);
        QFETCH(QString, column);
        QFETCH(bool, deleted);
        const qint64 id = idOf(QStringLiteral("Alarm"));
        // The temporary from toLatin1() lives until the end of the statement, so the pointer stays
        // valid for the whole call.
        describe(QStringLiteral("Burglary"), example, column.toLatin1().constData(), id);
        // The same event a second time: the refusal must still name Burglary once.
        describe(QStringLiteral("Burglary"), example, column.toLatin1().constData(), id);
        describe(QStringLiteral("Fire"), example, column.toLatin1().constData(), id);
        TSMSExampleFrm list(F.db(), &F.f.boxes, true, &editor);
        list.FormShow();
        list.ClickRow(rowOf(list, QStringLiteral("Alarm")));
        // No answer is queued, so where the delete question is asked it gets Yes.
        list.DeleteBtnClick();
        QCOMPARE(idOf(QStringLiteral("Alarm")) == 0, deleted);
        QCOMPARE(list.IsStored(), deleted);
        if (deleted) {
            QCOMPARE(F.shown, QStringList{Tr(QStringLiteral("deleteSMSexample"))});
        } else {
            const QString event = Tr(QStringLiteral("Event")) + QStringLiteral(" :: ");
            // Three descriptions give two lines, "Burglary" and then "Fire", each after the event
            // prefix. As this is the only box expected, the delete question must not be asked for
            // a template in use.
            QCOMPARE(F.shown, QStringList{Tr(QStringLiteral("SMSUsedIn")) + u'\n' + event +
                                          QStringLiteral("Burglary\n") + event +
                                          QStringLiteral("Fire\n")});
        }
    }

    // The database refuses the write: the operator reads why, the editor stays open with his
    // text, the table is as it was.
    void aFailedSaveLeavesTheTableAsItWas() {
        const QList<QVariantList> before = table();
        // The triggers stop only inserts, updates and deletes, so the editor can still load the
        // template and table() can still read.
        F.refuseWrites(QStringLiteral("smsmessages"));
        TNewSMSExampleFrm d(F.db(), &F.f.boxes);
        d.Open(idOf(QStringLiteral("Alarm")));
        d.ui->TextMem->setPlainText(QStringLiteral("changed"));
        QVERIFY(!d.OkBtnClick());
        QCOMPARE(F.shown.size(), 1);
        // Searched for within the text, as the box may say more than the database's own error.
        QVERIFY2(F.shown.first().contains(QStringLiteral("write refused")),
                 qPrintable(F.shown.first()));
        // Rejected is also the result of a dialog that has not finished, so this shows that the
        // failed save did not accept it.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.ui->TextMem->toPlainText(), QStringLiteral("changed"));
        QVERIFY(!d.IsStored());
        QCOMPARE(table(), before);
    }

    // Without code 3 the list only shows.
    void withoutTheRightTheListOnlyShows() {
        // The third argument is the right to change templates; here it is withheld.
        TSMSExampleFrm list(F.db(), &F.f.boxes, false, &editor);
        list.FormShow();
        QVERIFY(!list.ui->NewBtn->isEnabled());
        QVERIFY(!list.ui->ChangeBtn->isEnabled());
        QVERIFY(!list.ui->DeleteBtn->isEnabled());
        QCOMPARE(list.ui->ChangeBtn->text(), Tr(QStringLiteral("Show")));
    }

    // The menu's runner tells whether the server must reload: only after a store or delete.
    void theRunnerReportsAStore_data() {
        QTest::addColumn<bool>("store");
        QTest::newRow("stored") << true;
        QTest::newRow("closed unchanged") << false;
    }
    void theRunnerReportsAStore() {
        QFETCH(bool, store);
        TScriptedDialog<TSMSExampleFrm> lists;
        // Two scripts are nested: the runner plays this one for the list, and NewBtnClick inside
        // it plays the editor's.
        lists.Play = [&](TSMSExampleFrm& list) {
            if (store)
                list.NewBtnClick();
            // The list is accepted in both cases, so the runner's answer must come from what was
            // stored and not from how the list was closed.
            list.accept();
        };
        editor.Play = [](TNewSMSExampleFrm& d) {
            d.ui->NameEdt->setText(QStringLiteral("New"));
            d.ui->TextMem->setPlainText(QStringLiteral("Text"));
            QVERIFY(d.OkBtnClick());
        };
        TDictionaryRunners runners;
        runners.SMSExamples = &lists;
        runners.SMSExample = &editor;
        TDictionaryDialogsRunner runner(*F.f.session, F.f.module.get(), runners);
        QCOMPARE(runner.ShowSMSExamples(), store);
        QCOMPARE(lists.Runs, 1);
        QCOMPARE(editor.Runs, store ? 1 : 0);
    }

    // ORVEX_SCREENSHOT_DIR names a folder for a picture of the list and its editor.
    void screenshot() {
        const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("ORVEX_SCREENSHOT_DIR not set");
        TSMSExampleFrm list(F.db(), &F.f.boxes, true, &editor);
        list.FormShow();
        list.resize(620, 300);
        list.show();
        // The list is the parent, and d is declared after it so that it is destroyed first; the
        // other way round the parent would delete an object on the stack.
        TNewSMSExampleFrm d(F.db(), &F.f.boxes, &list);
        d.Open(idOf(QStringLiteral("Alarm")));
        d.show();
        // Lets the event loop lay out and paint both windows before they are drawn.
        QTest::qWait(100);
        // Both forms side by side with a gap of 12: with a list 620 wide the editor begins at x =
        // 632. The taller form sets the height.
        QPixmap picture(list.width() + d.width() + 12, qMax(list.height(), d.height()));
        // A new pixmap has undefined content, which would show in the gap and below the shorter
        // form.
        picture.fill(Qt::white);
        list.render(&picture);
        d.render(&picture, QPoint(list.width() + 12, 0));
        // save() gives false when the folder does not exist, so a wrong path fails the test.
        QVERIFY(picture.save(QDir(shots).filePath(QStringLiteral("sms-templates.png"))));
    }
};

QTEST_MAIN(TestSMSExamples)
#include "tst_SMSExamples.moc"
