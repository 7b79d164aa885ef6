// Event-description templates: the list (new, change or show, delete refused while objects use
// the template and naming them), one template whose descriptions and name are written in one
// transaction at OK and whose Cancel leaves nothing (a new template included), the server told
// only after a stored change; the card looks at its template read-only; the copy dialog copies an
// object's or a template's descriptions into the card's unapplied rows or into a template.
#include "EventTemplatesFixture.h"

// Plays the template list, the template dialog, the copy dialog and the object card through their
// buttons or slots, then compares the database, the notices to the server, the questions and the
// messages with what is expected. A dialog is reached through a Play hook: the test stores a
// callback first, the click or call that opens the dialog runs it, and dialogs opened from there
// have hooks of their own. What a callback sees is carried out in locals captured by reference and
// checked once the outer call has returned. The shared state is one desk, built before and dropped
// after each test or data row. Answers to questions are queued on the desk before the step that
// asks them.
class TestEventTemplates : public QObject {
    Q_OBJECT

    ProgramEnglish english;
    // One desk per test run keeps templates, triggers, queued answers and notices from leaking
    // into the next. Several tests expect descriptions by number (100 to 102), which holds only
    // while the desk starts from the same rows.
    std::unique_ptr<TemplatesDesk> desk;

    // Opens the list and plays it.
    void showList(std::function<void(TEventsExamplesFrm&)> play) {
        // The hook holds play by reference, which is enough because the list is opened and closed
        // within the next call. Checks on what the list did can therefore follow showList
        // directly.
        desk->lists.Play = [&play](TEventsExamplesFrm& list) { play(list); };
        desk->runner->ShowEventsExamples();
        // The stored lambda refers to the play parameter, which is gone once this method returns.
        // Without the reset, a list opened later would call through a dead reference.
        desk->lists.Play = nullptr;
    }

private slots:
    // When this check fails, Qt Test runs none of the test functions: without the text table the
    // comparisons against Tr() would mean little.
    void initTestCase() { QVERIFY(english.Load()); }
    // Every text the dialogs asked for has one in the table.
    void cleanupTestCase() {
        // Missing texts pile up over the whole run, so this can only be judged after the last
        // test. They are joined into the failure text, which then names them.
        QVERIFY2(english.Missing().isEmpty(), qPrintable(english.Missing().join(u'|')));
    }
    // Qt Test calls this before each data row too, not just before each function, so the rows of
    // one table do not see each other's changes.
    void init() {
        desk = std::make_unique<TemplatesDesk>();
        QVERIFY(desk->start());
    }
    // Runs after a failed test as well, so a desk left in an odd state does not reach the next
    // test.
    void cleanup() { desk.reset(); }

    // Qt Test finds these slots by name and runs them in this order; a slot ending in _data fills
    // the table for the slot of the same name without the suffix. Renaming one of the two breaks
    // the link, and QFETCH then has no data to read.
    void newTemplateIsWrittenAtOk();
    void cancelledNewTemplateLeavesNothing_data();
    void cancelledNewTemplateLeavesNothing();
    void changesAreToldAfterTheSave_data();
    void changesAreToldAfterTheSave();
    void failedSaveLeavesTheTables();
    void emptyNameIsRefused();
    void deleteTemplate_data();
    void deleteTemplate();
    void withoutTheRightOnlyShows();
    void cardShowsItsTemplateReadOnly();
    void copyIntoTheCard_data();
    void copyIntoTheCard();
    void copyIntoATemplate_data();
    void copyIntoATemplate();
    void copySourcesFollowEachOther();
    void pairsAreMendedBeforeTheEditor_data();
    void pairsAreMendedBeforeTheEditor();
    void theCardMendsPairsBeforeTheEditor();
};

// A new template with a pair typed in the editor is written whole at OK, nothing before; the
// list shows it current; a new template tells the server nothing.
void TestEventTemplates::newTemplateIsWrittenAtOk() {
    // The snapshot is compared with one taken while the dialog still holds its unsaved name and
    // pair. Equal snapshots show that neither the New button nor the editor wrote early.
    const QStringList before = desk->everything();
    QStringList whileOpen;
    QString current;
    showList([&](TEventsExamplesFrm& list) {
        desk->templates.Play = [&](TEventsExampleFrm& d) {
            Retype(d.Form()->NameEdt, QStringLiteral("Parduotuvės"));
            // A QVERIFY or QCOMPARE inside a lambda returns from that lambda alone. The failure is
            // recorded, but the test function goes on to its own checks, so values used there need
            // a start value that cannot pass by accident.
            QVERIFY(d.Form()->OkBtn->isEnabled());
            // The editor's hook has to be in place before the click on New, because that click
            // opens the editor and plays it before it returns.
            desk->card.dialogs.Play = [&](TEventDescriptionFrm& e) {
                TypePair(e, QStringLiteral("130"), QStringLiteral("Gaisras"));
            };
            QTest::mouseClick(d.Form()->NewBtn, Qt::LeftButton);
            // One line for two descriptions: the grid lists the event, while its restore partner R
            // 130 001 gets no line of its own. Both appear in the stored rows below.
            QCOMPARE(Column(d.Form()->EventsGrd->model()), QStringList{"E 130 001"});
            whileOpen = desk->everything();
            QTest::mouseClick(d.Form()->OkBtn, Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        };
        list.NewBtnClick();
        // Read after NewBtnClick has returned, when the template dialog is closed and the list is
        // filled again. With no current line the row is -1 and value() gives a default template,
        // so the name comparison fails instead of reading out of range.
        current = list.Templates().value(
                                      list.Form()->TemplatesGrd->currentIndex().row())
                      .Name;
    });
    QCOMPARE(whileOpen, before);
    QCOMPARE(current, QStringLiteral("Parduotuvės"));
    // No matching row gives a null value, which becomes 0, so the check for id > 0 is also the
    // check that the template was stored.
    const qint64 id = ObjectsStation::Scalar(desk->db(), QStringLiteral(
                          "SELECT id FROM eventsexamples WHERE name = 'Parduotuvės'"))
                          .toLongLong();
    QVERIFY(id > 0);
    // A rowsOf line is the code, the name, then after the arrow the partner's code, with a final r
    // for a row marked as a restore event. The typed name Gaisras gives the partner the name
    // "Gaisras atstatytas", and the two rows point at each other.
    QCOMPARE(desk->rowsOf(id), (QStringList{"E 130 001 Gaisras -> R 130 001",
                                        "R 130 001 Gaisras atstatytas -> E 130 001 r"}));
    QCOMPARE(desk->notices(), QStringList());
}

void TestEventTemplates::cancelledNewTemplateLeavesNothing_data() {
    QTest::addColumn<bool>("typed");   // a name and a pair typed before Cancel
    QTest::addColumn<bool>("closeBox"); // the window's close box instead of Cancel
    // With nothing typed there is nothing to lose, so this row expects no question at all; the two
    // others expect exactly one, whichever way the window is closed.
    QTest::newRow("nothing typed, Cancel") << false << false;
    QTest::newRow("name and pair, Cancel, No") << true << false;
    QTest::newRow("name and pair, close box, No") << true << true;
}

// Nothing of a new template outlives its Cancel: no template row, no descriptions.
void TestEventTemplates::cancelledNewTemplateLeavesNothing() {
    QFETCH(bool, typed);
    QFETCH(bool, closeBox);
    const QStringList before = desk->everything();
    // Answers the question about saving. In the row where nothing was typed it stays unused.
    desk->answers = {mrNo};
    bool rejected = false;
    showList([&](TEventsExamplesFrm& list) {
        desk->templates.Play = [&](TEventsExampleFrm& d) {
            // Shown on purpose: a dialog that was never visible would satisfy the later
            // !isVisible() check without having been closed.
            d.show();
            if (typed) {
                Retype(d.Form()->NameEdt, QStringLiteral("Atšauktas"));
                desk->card.dialogs.Play = [&](TEventDescriptionFrm& e) {
                    TypePair(e, QStringLiteral("131"), QStringLiteral("Gaisras"));
                };
                QTest::mouseClick(d.Form()->NewBtn, Qt::LeftButton);
            }
            if (closeBox)
                d.close();
            else
                QTest::mouseClick(d.Form()->CancelBtn, Qt::LeftButton);
            // QDialog::result() is Rejected from the start, so that half alone proves nothing.
            // Together with the window having disappeared it shows that the dialog really ended by
            // rejection.
            rejected = d.result() == QDialog::Rejected && !d.isVisible();
        };
        list.NewBtnClick();
        // A new desk holds no templates, so an empty list means that the cancelled one was not
        // left in it.
        QCOMPARE(list.Templates().size(), 0);
    });
    QVERIFY(rejected);
    // The save question only when something was typed.
    QCOMPARE(desk->questions.size(), typed ? 1 : 0);
    QCOMPARE(desk->everything(), before);
    QCOMPARE(desk->notices(), QStringList());
}

void TestEventTemplates::changesAreToldAfterTheSave_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("told"); // "%1": the template's id
    // The rows addTemplate gives a template by default: descriptions 100 and 101 are the pair, 102
    // stands alone. The list is in text order, not in order of Id, so an R row follows all the E
    // rows.
    const QStringList stored{"E 130 001 Gaisras -> R 130 001",
                             "E 144 000 Sabotažas",
                             "R 130 001 Gaisras atstatytas -> E 130 001 r"};
    QTest::newRow("renamed") << "rename" << true << stored
                             << QStringList{"ReloadEventDescriptionExample_%1"};
    // Deleting the event takes its restore partner along. That is why one deleted line names two
    // descriptions to the server, 100 and 101, before the reload.
    QTest::newRow("a pair deleted")
        << "delete E 130 001" << true << QStringList{"E 144 000 Sabotažas"}
        << QStringList{"RemoveEventDescriptionExample_100", "RemoveEventDescriptionExample_101",
                       "ReloadEventDescriptionExample_%1"};
    QTest::newRow("a single deleted")
        << "delete E 144 000" << true
        << QStringList{"E 130 001 Gaisras -> R 130 001",
                       "R 130 001 Gaisras atstatytas -> E 130 001 r"}
        << QStringList{"RemoveEventDescriptionExample_102", "ReloadEventDescriptionExample_%1"};
    // Added rows have no stored predecessor, so the reload is the one notice expected here.
    QTest::newRow("a pair added")
        << "add" << true
        << QStringList{"E 130 001 Gaisras -> R 130 001", "E 144 000 Sabotažas",
                       "E 150 001 Durys -> R 150 001",
                       "R 130 001 Gaisras atstatytas -> E 130 001 r",
                       "R 150 001 Durys atstatytas -> E 150 001 r"}
        << QStringList{"ReloadEventDescriptionExample_%1"};
    QTest::newRow("a pair deleted, then Cancel and No")
        << "delete E 130 001" << false << stored << QStringList{};
}

// The dialog's changes reach the tables and the server only with the save: each stored
// description deleted is named to the server, then the template is reloaded.
void TestEventTemplates::changesAreToldAfterTheSave() {
    QFETCH(QString, change);
    QFETCH(bool, save);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, told);
    const qint64 id = desk->addTemplate(QStringLiteral("Parduotuvės"));
    // Answers are used up in order. A deletion takes the first Yes for its own question, and
    // Cancel takes the second for the question about saving. With a single answer in the queue the
    // Cancel row would have none left for the save question.
    desk->answers = {mrYes, save ? mrYes : mrNo};
    // A start value that no notice list equals: if the dialog is never played, the comparison with
    // an empty list fails instead of passing unnoticed.
    QStringList toldWhileOpen{QStringLiteral("not played")};
    showList([&](TEventsExamplesFrm& list) {
        desk->templates.Play = [&](TEventsExampleFrm& d) {
            d.show();
            QCOMPARE(Column(d.Form()->EventsGrd->model()), (QStringList{"E 130 001", "E 144 000"}));
            // OK starts disabled on an unchanged template and must become enabled after each kind
            // of change, which is checked again further down.
            QVERIFY(!d.Form()->OkBtn->isEnabled());
            if (change == QLatin1String("rename")) {
                Retype(d.Form()->NameEdt, QStringLiteral("Kioskai"));
            } else if (change == QLatin1String("add")) {
                desk->card.dialogs.Play = [&](TEventDescriptionFrm& e) {
                    TypePair(e, QStringLiteral("150"), QStringLiteral("Durys"));
                };
                QTest::mouseClick(d.Form()->NewBtn, Qt::LeftButton);
            } else {
                // mid(7) drops the word "delete" and its space, so "delete E 130 001" selects the
                // line "E 130 001".
                QVERIFY(SelectText(d.Form()->EventsGrd, change.mid(7)));
                QTest::mouseClick(d.Form()->DeleteBtn, Qt::LeftButton);
            }
            QVERIFY(d.Form()->OkBtn->isEnabled());
            // Taken after the change but before OK or Cancel, so a notice sent too early shows up
            // here even when the final list would look right.
            toldWhileOpen = desk->notices();
            // Pictures are taken only when the variable names a directory; an ordinary run skips
            // this block. The short wait lets the event loop lay out and paint the translated,
            // resized form before it is grabbed.
            const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
            if (!shots.isEmpty() && change == QLatin1String("add")) {
                TranslateForm(&d);
                d.resize(900, 360);
                QTest::qWait(100);
                d.grab().save(QDir(shots).filePath(QStringLiteral("event-description-templates.png")));
            }
            if (save)
                QTest::mouseClick(d.Form()->OkBtn, Qt::LeftButton);
            else
                QTest::mouseClick(d.Form()->CancelBtn, Qt::LeftButton);
        };
        QVERIFY(SelectText(list.Form()->TemplatesGrd, QStringLiteral("Parduotuvės")));
        list.ChangeBtnClick();
    });
    QCOMPARE(toldWhileOpen, QStringList());
    QCOMPARE(desk->rowsOf(id), rows);
    // Exactly one row must carry the expected name: the new one after a stored rename, the old one
    // otherwise. A rename written as a second template would leave the old row behind, but it is
    // this count together with the unchanged id in rowsOf that ties the name to the same template.
    QCOMPARE(desk->count(QStringLiteral("SELECT COUNT(*) FROM eventsexamples WHERE name = :n"),
                     {{"n", save && change == QLatin1String("rename") ? "Kioskai" : "Parduotuvės"}}),
             1);
    // A deleted description leaves no forward behind.
    QCOMPARE(desk->count(QStringLiteral("SELECT COUNT(*) FROM tcpforwards f LEFT JOIN "
                                    "eventsdescription d ON d.Id = f.desc_id WHERE d.Id IS NULL")),
             0);
    // Only the reload line holds a %1; the Remove lines already carry fixed numbers and come
    // through unchanged. The comparison also checks the order, removals first and the reload last.
    QStringList expected;
    for (const QString& line : told)
        expected << line.arg(id);
    QCOMPARE(desk->notices(), expected);
}

// A save the station refuses halfway leaves every table as it was, tells the server nothing and
// keeps the dialog open with the changes; once the station takes it, the template is written
// once.
void TestEventTemplates::failedSaveLeavesTheTables() {
    const qint64 id = desk->addTemplate(QStringLiteral("Parduotuvės"));
    const QStringList before = desk->everything();
    // Created after addTemplate, whose own inserts it would refuse. It stops inserts into this one
    // table, so the new name and the deletion can still be written before the failure; finding the
    // tables as before then shows that those writes were taken back.
    desk->db().nativeQuery(QStringLiteral("CREATE TRIGGER refuse_descriptions BEFORE INSERT ON "
                                      "eventsdescription BEGIN SELECT RAISE(ABORT, 'insert "
                                      "refused'); END"));
    QStringList afterRefusal;
    bool openAfterRefusal = false;
    // Starts at a value the check does not accept, so the expected 0 can only have been read
    // inside the dialog.
    int transactions = -1;
    showList([&](TEventsExamplesFrm& list) {
        desk->templates.Play = [&](TEventsExampleFrm& d) {
            d.show();
            Retype(d.Form()->NameEdt, QStringLiteral("Kioskai"));
            // The delete is written before the insert that fails.
            QVERIFY(SelectText(d.Form()->EventsGrd, QStringLiteral("E 144 000")));
            QTest::mouseClick(d.Form()->DeleteBtn, Qt::LeftButton);
            desk->card.dialogs.Play = [&](TEventDescriptionFrm& e) {
                TypePair(e, QStringLiteral("150"), QStringLiteral("Durys"));
            };
            QTest::mouseClick(d.Form()->NewBtn, Qt::LeftButton);
            QTest::mouseClick(d.Form()->OkBtn, Qt::LeftButton);
            // Read straight after the refused OK and before the trigger is dropped, as the second
            // OK changes the tables for good.
            afterRefusal = desk->everything();
            openAfterRefusal = d.isVisible() && d.result() != QDialog::Accepted;
            transactions = desk->db().transactionCount();
            // The operator's message has to contain the database's own error text, here the text
            // raised by the trigger.
            QVERIFY(desk->messages().join(u'|').contains(QLatin1String("insert refused")));
            QCOMPARE(desk->notices(), QStringList());
            // The same dialog gets a second OK without anything being typed again. It can succeed
            // only if the rename, the deletion and the added pair were still held by the dialog
            // after the refusal.
            desk->db().nativeQuery(QStringLiteral("DROP TRIGGER refuse_descriptions"));
            QTest::mouseClick(d.Form()->OkBtn, Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        };
        // No line is selected first: the list holds a single template, and Change acts on it.
        list.ChangeBtnClick();
    });
    QCOMPARE(afterRefusal, before);
    QVERIFY(openAfterRefusal);
    QCOMPARE(transactions, 0);
    // The pair 150 is there once although it was saved twice, and 144 is gone. Leftovers from the
    // first attempt would show here as doubled rows.
    QCOMPARE(desk->rowsOf(id), (QStringList{"E 130 001 Gaisras -> R 130 001",
                                        "E 150 001 Durys -> R 150 001",
                                        "R 130 001 Gaisras atstatytas -> E 130 001 r",
                                        "R 150 001 Durys atstatytas -> E 150 001 r"}));
    QCOMPARE(ObjectsStation::Scalar(desk->db(), QStringLiteral("SELECT name FROM eventsexamples "
                                                           "WHERE id = :id"),
                                    {{"id", id}})
                 .toString(),
             QStringLiteral("Kioskai"));
    // Description 102 is named once, not once per attempt, because the refused save sent nothing.
    QCOMPARE(desk->notices(), (QStringList{"RemoveEventDescriptionExample_102",
                                       QStringLiteral("ReloadEventDescriptionExample_%1").arg(id)}));
}

// OK without a name keeps the dialog open with the name's text and writes nothing.
void TestEventTemplates::emptyNameIsRefused() {
    const QStringList before = desk->everything();
    bool open = false;
    QString focus;
    showList([&](TEventsExamplesFrm& list) {
        desk->templates.Play = [&](TEventsExampleFrm& d) {
            d.show();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // A typed pair gives the dialog something to save, so the empty name is the one thing
            // left that can stop OK.
            desk->card.dialogs.Play = [&](TEventDescriptionFrm& e) {
                TypePair(e, QStringLiteral("130"), QStringLiteral("Gaisras"));
            };
            QTest::mouseClick(d.Form()->NewBtn, Qt::LeftButton);
            QTest::mouseClick(d.Form()->OkBtn, Qt::LeftButton);
            open = d.isVisible() && d.result() != QDialog::Accepted;
            // focusWidget() is null when nothing in the dialog has focus; the empty name then
            // fails the comparison instead of crashing.
            focus = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            // Queued this late because the question belongs to the closing below: the pair is
            // still unsaved, so reject() asks about it.
            desk->answers = {mrNo};
            d.reject();
        };
        list.NewBtnClick();
    });
    QVERIFY(open);
    QCOMPARE(focus, QStringLiteral("NameEdt"));
    // The expected text goes through the same table as the dialog's, so the test holds in English
    // too. With no message at all value(0) is an empty string and the comparison fails.
    QCOMPARE(desk->messages().value(0), Tr(QStringLiteral("Iveskite pavadinimą")));
    QCOMPARE(desk->everything(), before);
}

void TestEventTemplates::deleteTemplate_data() {
    QTest::addColumn<int>("users");  // objects that use the template
    QTest::addColumn<int>("answer"); // to the delete question
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("unused, Yes") << 0 << int(mrYes) << QStringList{} << true;
    QTest::newRow("unused, No") << 0 << int(mrNo) << QStringList{} << false;
    QTest::newRow("used by two")
        << 2 << int(mrYes)
        << QStringList{"01-1-1A-0 Parduotuvė Šilas", "02-2-2B-0 Vaistinė"} << false;
    // Builds the labels of the first twenty objects that the test inserts for this row. The object
    // number is hexadecimal: i = 0 gives 09-9-40-0 OBJEKTAS 0, i = 10 gives 09-9-4A-0 OBJEKTAS 10
    // and i = 19 gives 09-9-53-0 OBJEKTAS 19.
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QStringLiteral("09-9-%1-0 Objektas %2").arg(0x40 + i, 0, 16).arg(i).toUpper();
    // The message is compared whole, so the five objects beyond the twentieth must be neither
    // listed nor hinted at.
    QTest::newRow("used by 25: 20 named") << 25 << int(mrYes) << twenty << false;
}

// A template objects use is not deleted: up to 20 of them are named. Otherwise, after the
// question, the template goes with its descriptions and their forwards in one step, and the
// server is told.
void TestEventTemplates::deleteTemplate() {
    QFETCH(int, users);
    QFETCH(int, answer);
    QFETCH(QStringList, named);
    QFETCH(bool, deleted);
    const qint64 id = desk->addTemplate(QStringLiteral("Parduotuvės"));
    // A bystander without descriptions. It must still exist at the end, which catches a delete
    // that reaches further than the chosen template.
    const qint64 other = desk->addTemplate(QStringLiteral("Kitas"), false);
    if (users == 2)
        desk->db().exec(QStringLiteral("UPDATE objects SET assignedeventexampleid = :t WHERE Id IN "
                                   "(1, 4)"),
                    {{"t", id}});
    // Runs for the row with 25 users only; with two users the existing objects 1 and 4 are
    // assigned instead, and with none the condition is false at once.
    for (int i = 0; users > 2 && i < users; ++i)
        desk->db().exec(QStringLiteral("INSERT INTO objects (receivernr, linenr, objectid, subgroup, "
                                   "mainsubgroup, name, assignedeventexampleid) VALUES ('09', "
                                   "'9', :oid, 0, 'Yes', :name, :t)"),
                    {{"oid", 0x40 + i}, {"name", QStringLiteral("OBJEKTAS %1").arg(i)}, {"t", id}});
    desk->answers = {answer};
    QStringList listed;
    showList([&](TEventsExamplesFrm& list) {
        QVERIFY(SelectText(list.Form()->TemplatesGrd, QStringLiteral("Parduotuvės")));
        list.DeleteBtnClick();
        for (const TEventTemplate& shown : list.Templates())
            listed << shown.Name;
    });
    if (!named.isEmpty()) {
        QCOMPARE(desk->questions, QStringList());
        QString text = Tr(QStringLiteral("DescriptionUsedIn")) + u'\n';
        // Each object takes one line, and the last line ends in a newline as well.
        for (const QString& line : named)
            text += line + u'\n';
        // Both sides are upper-cased, so this checks the numbers, the order and the wording but
        // not the case in which object names are shown.
        QCOMPARE(desk->messages().value(0).toUpper(), text.toUpper());
    } else {
        QCOMPARE(desk->questions, QStringList{Tr(QStringLiteral("Ar tikrai norite istrinti si pavyzdi?"))});
    }
    QCOMPARE(desk->count(QStringLiteral("SELECT COUNT(*) FROM eventsexamples WHERE id = :t"),
                     {{"t", id}}),
             deleted ? 0 : 1);
    // A template made by addTemplate has three descriptions, the pair and the single one, so the
    // result is all three or none.
    QCOMPARE(desk->count(QStringLiteral("SELECT COUNT(*) FROM eventsdescription WHERE exampleid = :t"),
                     {{"t", id}}),
             deleted ? 0 : 3);
    // Description 101 is the restore half of the first template's pair and has a forward. Counting
    // it shows that the forwards go with the descriptions they belong to.
    QCOMPARE(desk->count(QStringLiteral("SELECT COUNT(*) FROM tcpforwards WHERE desc_id = 101")),
             deleted ? 0 : 1);
    QCOMPARE(desk->count(QStringLiteral("SELECT COUNT(*) FROM eventsexamples WHERE id = :t"),
                     {{"t", other}}),
             1);
    QCOMPARE(listed.contains(QStringLiteral("Parduotuvės")), !deleted);
    // Deleting a whole template sends just the reload with its id. Its descriptions are not named
    // one by one, unlike deletions made inside the template dialog.
    QCOMPARE(desk->notices(), deleted ? QStringList{QStringLiteral("ReloadEventDescriptionExample_%1")
                                                    .arg(id)}
                                  : QStringList{});
}

// Without code 3 the list offers Show and nothing else; the template only shows.
void TestEventTemplates::withoutTheRightOnlyShows() {
    // Rights are handed over at start, so the desk that init() made is replaced by one started
    // without code 3.
    desk = std::make_unique<TemplatesDesk>();
    QVERIFY(desk->start(Rights({4, 7, 8})));
    desk->addTemplate(QStringLiteral("Parduotuvės"));
    QStringList enabled{QStringLiteral("not played")};
    QString change;
    showList([&](TEventsExamplesFrm& list) {
        change = list.Form()->ChangeBtn->text();
        QVERIFY(!list.Form()->NewBtn->isEnabled());
        QVERIFY(!list.Form()->DeleteBtn->isEnabled());
        QVERIFY(list.Form()->ChangeBtn->isEnabled());
        desk->templates.Play = [&](TEventsExampleFrm& d) {
            // Clears the "not played" mark; what follows adds the names of controls that are still
            // enabled. A failure then tells which control was left open, and a dialog that never
            // opened fails too.
            enabled.clear();
            for (QWidget* w : std::initializer_list<QWidget*>{
                     d.Form()->NameEdt, d.Form()->NewBtn, d.Form()->ChangeBtn,
                     d.Form()->DeleteBtn, d.Form()->CopyBtn, d.Form()->OkBtn})
                if (w->isEnabled())
                    enabled << w->objectName();
            // The content stays readable without the right: the two events are listed, the restore
            // partner as usual without a line of its own.
            QCOMPARE(d.Form()->EventsGrd->model()->rowCount(), 2);
            d.reject();
        };
        list.ChangeBtnClick();
    });
    QCOMPARE(change, Tr(QStringLiteral("Show")));
    QCOMPARE(enabled, QStringList());
    QCOMPARE(desk->questions, QStringList());
}

// The card's info button shows the object's template as it is stored, read-only; nothing is
// written or told. Without a template chosen the operator is told to choose one.
void TestEventTemplates::cardShowsItsTemplateReadOnly() {
    const qint64 id = desk->addTemplate(QStringLiteral("Parduotuvės"));
    // Stored before the card is shown, so that the card comes up with the template already
    // assigned to object 1.
    desk->db().exec(QStringLiteral("UPDATE objects SET useeventexample = 'Yes', "
                               "assignedeventexampleid = :t WHERE Id = 1"),
                {{"t", id}});
    QVERIFY(desk->card.show(QStringLiteral("1")));
    QPushButton* info = desk->card.ui()->ExampleInfoBtn;
    QVERIFY(info->isVisible());
    // Taken after the card is shown, so the comparison covers the info button and the dialog, not
    // the loading of the card.
    const QStringList before = desk->everything();
    QStringList shown;
    bool readOnly = false;
    desk->templates.Play = [&](TEventsExampleFrm& d) {
        shown = Column(d.Form()->EventsGrd->model());
        // The name goes in front of the codes so that one comparison covers the template's name
        // and its rows.
        shown.prepend(d.Form()->NameEdt->text());
        readOnly = d.Form()->NameEdt->isReadOnly() && !d.Form()->NewBtn->isEnabled() &&
                   !d.Form()->ChangeBtn->isEnabled() && !d.Form()->DeleteBtn->isEnabled() &&
                   !d.Form()->CopyBtn->isEnabled() && !d.Form()->OkBtn->isEnabled();
        d.reject();
    };
    QVERIFY(info->isEnabled());
    QTest::mouseClick(info, Qt::LeftButton);
    QCOMPARE(desk->templates.Runs, 1);
    QCOMPARE(shown, (QStringList{"Parduotuvės", "E 130 001", "E 144 000"}));
    QVERIFY(readOnly);
    QCOMPARE(desk->everything(), before);
    QCOMPARE(desk->notices(), QStringList());
    QCOMPARE(desk->db().transactionCount(), 0);
    // The card's edit did not begin.
    QVERIFY(!desk->card.desk.card()->Editing());

    desk->db().exec(QStringLiteral("UPDATE objects SET assignedeventexampleid = NULL WHERE Id = 1"));
    QVERIFY(desk->card.show(QStringLiteral("4")));
    // The slot is called directly, so the check does not depend on how the button looks for an
    // object without a template. Runs staying at 1 shows that no second dialog opened.
    desk->card.tab->ExampleInfoBtnClick();
    QCOMPARE(desk->templates.Runs, 1);
    QCOMPARE(desk->messages().last(), Tr(QStringLiteral("ExampleNotChosen")));
}

void TestEventTemplates::copyIntoTheCard_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("stored");
    // Six rows from two sources: E 130 002 is the card's own and keeps its name, the five others
    // come from object 1. The copied pair has to point at its new copies, not at the rows of
    // object 1.
    QTest::newRow("Yes: the copy waits for Apply")
        << int(mrYes)
        << QStringList{"E 012 001 Dvylika", "E 014 001 Keturiolika",
                       "E 130 001 Gaisras zonoje -> R 130 001", "E 130 002 Vaistinė",
                       "E 1_3 ___ Bet kuri zona",
                       "R 130 001 Gaisras atstatytas -> E 130 001 (restore)"};
    QTest::newRow("No: nothing copied") << int(mrNo) << QStringList{"E 130 002 Vaistinė"};
}

// The card's Copy: the operator picks object 1; confirmed, its descriptions join the card's
// unapplied rows (the code the card has already skipped, the pairs re-linked) and Apply writes
// them and tells the server; not confirmed, the card's rows stay as they were.
void TestEventTemplates::copyIntoTheCard() {
    QFETCH(int, answer);
    QFETCH(QStringList, stored);
    QVERIFY(desk->card.show(QStringLiteral("4")));
    QPushButton* copy = desk->card.tab->findChild<QPushButton*>(QStringLiteral("CopyBt1"));
    // The pointer is tested first, since findChild returns null when no button has that name.
    QVERIFY(copy && copy->isVisible() && copy->isEnabled());
    desk->answers = {answer};
    // Starts as true, the value the later check rejects, so a copy dialog that never opened cannot
    // pass.
    bool okBeforeChoice = true;
    desk->copies.Play = [&](TEventsCopyFrm& d) {
        d.show();
        QVERIFY(d.Form()->CopyFromObjectRbt->isChecked());
        // A source without descriptions can be chosen but must not enable OK.
        QVERIFY(d.ChooseSource(5)); // Kavinė: no descriptions
        okBeforeChoice = d.Form()->OkBtn->isEnabled();
        // Choosing by name has to move the number list as well; the next check reads the number
        // that follows from it.
        Choose(d.Form()->SourceCmb, QStringLiteral("Parduotuvė Šilas"));
        QCOMPARE(d.Form()->NumberCmb->currentText(), QStringLiteral("01-1-1A-0"));
        QCOMPARE(d.Form()->EventsGrd->model()->rowCount(), 5);
        QTest::mouseClick(d.Form()->OkBtn, Qt::LeftButton);
    };
    QTest::mouseClick(copy, Qt::LeftButton);
    QVERIFY(!okBeforeChoice);
    QCOMPARE(desk->copies.Runs, 1);
    QCOMPARE(desk->questions,
             QStringList{Tr(QStringLiteral("Ar tikrai norite kopijuoti šiuos įvykius?"))});
    // Nothing is written before Apply.
    QCOMPARE(StoredPairs(desk->db(), 4), QStringList{"E 130 002 Vaistinė"});
    // Yes gives 5 lines for 6 rows: the card's own event and four copied ones, with the copied
    // restore R 130 001 having no line. No leaves the single own event.
    QCOMPARE(ShownCodes(*desk->card.grid->model()).size(), answer == mrYes ? 5 : 1);
    QCOMPARE(desk->card.tab->Part().HasChanges(), answer == mrYes);
    if (answer == mrYes) {
        // Applied for the Yes case only, since after a No the card has no changes to apply.
        QVERIFY(desk->card.apply().contains(QStringLiteral("ReloadObjectDesc_")));
    }
    QCOMPARE(StoredPairs(desk->db(), 4), stored);
    // The source keeps its rows exactly: the descriptions are copied, not moved.
    QCOMPARE(StoredPairs(desk->db(), 1), StoredOne);
}

void TestEventTemplates::copyIntoATemplate_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("OK writes the copy") << true;
    QTest::newRow("Cancel forgets it") << false;
}

// The template's Copy from object 1: the copy joins the template's rows (its own restore code
// becomes the copied event's partner) and is written with them at OK; Cancel forgets it.
void TestEventTemplates::copyIntoATemplate() {
    QFETCH(bool, save);
    const qint64 id = desk->addTemplate(QStringLiteral("Parduotuvės"), false);
    // Gives the template a lone R 130 001: relationID -1 means no partner, and isRestoreEvent is
    // 0. Object 1 has E 130 001 with a restore of the same code, so the copy meets a code that is
    // already taken. The template's own row is kept under its own name, linked to the copied event
    // and marked as a restore.
    desk->db().exec(QStringLiteral("INSERT INTO eventsdescription (objectnr, exampleid, name, "
                               "clasificator, value, zonenr, relationID, isRestoreEvent) VALUES "
                               "(-1, :t, 'Šablono atstatymas', 'R', '130', '001', -1, 0)"),
                {{"t", id}});
    const QStringList before = desk->rowsOf(id);
    // Yes confirms the copying; No is for the question that Cancel asks about the unsaved copy.
    desk->answers = {mrYes, mrNo};
    QStringList listed;
    desk->copies.Play = [&](TEventsCopyFrm& d) {
        QVERIFY(d.ChooseSource(1));
        QTest::mouseClick(d.Form()->OkBtn, Qt::LeftButton);
    };
    showList([&](TEventsExamplesFrm& list) {
        desk->templates.Play = [&](TEventsExampleFrm& d) {
            d.show();
            QTest::mouseClick(d.Form()->CopyBtn, Qt::LeftButton);
            // Kept for after the dialog is closed; the check that follows shows that the copy is
            // in the dialog's rows while the tables are still as before.
            listed = Column(d.Form()->EventsGrd->model());
            QCOMPARE(desk->rowsOf(id), before);
            if (save)
                QTest::mouseClick(d.Form()->OkBtn, Qt::LeftButton);
            else
                QTest::mouseClick(d.Form()->CancelBtn, Qt::LeftButton);
        };
        list.ChangeBtnClick();
    });
    listed.sort();
    QCOMPARE(listed, (QStringList{"E 012 001", "E 014 001", "E 130 001", "E 1?3 ???"}));
    if (save)
        QCOMPARE(desk->rowsOf(id),
                 (QStringList{"E 012 001 Dvylika", "E 014 001 Keturiolika",
                              "E 130 001 Gaisras zonoje -> R 130 001", "E 1_3 ___ Bet kuri zona",
                              "R 130 001 Šablono atstatymas -> E 130 001 r"}));
    else
        QCOMPARE(desk->rowsOf(id), before);
    QCOMPARE(StoredPairs(desk->db(), 1), StoredOne);
}

// The source lists: the name and the number lists choose the same object; templates are listed
// by name without numbers; OK waits for a source with descriptions.
void TestEventTemplates::copySourcesFollowEachOther() {
    desk->addTemplate(QStringLiteral("Parduotuvės"));
    desk->addTemplate(QStringLiteral("Atsarginis"), false);
    // The dialog is made directly, without the card or a template around it, so the test itself
    // has to fill and show it.
    TEventsCopyFrm d(desk->db(), &desk->card.desk.boxes, {}, {4, -1});
    d.Fill();
    d.show();
    Ui::TEventsCopyFrm* ui = d.Form();
    QCOMPARE(ui->NumberCmb->count(), 5);
    QCOMPARE(ui->NumberCmb->itemText(0), QStringLiteral("01-1-1A-0"));
    QCOMPARE(ui->NumberCmb->itemText(2), QStringLiteral("01-1-1A-FF"));
    // First the number drives the name, then the name drives the number. Both directions are
    // needed, since each list has to follow the other without undoing the choice just made.
    Choose(ui->NumberCmb, QStringLiteral("02-2-2B-0"));
    QCOMPARE(ui->SourceCmb->currentText(), QStringLiteral("Vaistinė"));
    QCOMPARE(Column(ui->EventsGrd->model()), QStringList{"E 130 002"});
    Choose(ui->SourceCmb, QStringLiteral("Parduotuvė Šilas"));
    QCOMPARE(ui->NumberCmb->currentText(), QStringLiteral("01-1-1A-0"));
    QVERIFY(ui->OkBtn->isEnabled());
    // Changing the kind of source drops the chosen object: OK was enabled a line earlier and has
    // to be disabled until a template is picked.
    ui->CopyFromTemplateRbt->click();
    QVERIFY(!ui->NumberCmb->isVisible());
    QStringList names;
    for (int i = 0; i < ui->SourceCmb->count(); ++i)
        names << ui->SourceCmb->itemText(i);
    // Atsarginis was added second but comes first, so the list is ordered by name and not by id.
    QCOMPARE(names, (QStringList{"Atsarginis", "Parduotuvės"}));
    QVERIFY(!ui->OkBtn->isEnabled());
    Choose(ui->SourceCmb, QStringLiteral("Parduotuvės"));
    // Three lines, not two: this grid lists the restore row as well, where the template dialog
    // shows only the two events.
    QCOMPARE(ui->EventsGrd->model()->rowCount(), 3);
    QVERIFY(ui->OkBtn->isEnabled());
    // A header click sorts by the column, the next one the other way round.
    const int name = TEventsCopyFrm::NameColumn;
    // The click goes to the header's viewport, the widget that receives the mouse in a header
    // view. sectionViewportPosition gives the left edge of the column and the 5 pixels put the
    // click inside it.
    QTest::mouseClick(ui->EventsGrd->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(ui->EventsGrd->horizontalHeader()->sectionViewportPosition(name) + 5,
                             5));
    // Copied before the second click, which sorts the same model again.
    const QStringList ascending = Column(ui->EventsGrd->model(), name);
    QTest::mouseClick(ui->EventsGrd->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(ui->EventsGrd->horizontalHeader()->sectionViewportPosition(name) + 5,
                             5));
    QCOMPARE(ascending, (QStringList{"Gaisras", "Gaisras atstatytas", "Sabotažas"}));
    QCOMPARE(Column(ui->EventsGrd->model(), name),
             (QStringList{"Sabotažas", "Gaisras atstatytas", "Gaisras"}));
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        // The dialog is showing templates at this point, so it is set back to an object before the
        // picture is taken.
        ui->CopyFromObjectRbt->click();
        Choose(ui->SourceCmb, QStringLiteral("Parduotuvė Šilas"));
        TranslateForm(&d);
        QTest::qWait(100);
        d.grab().save(QDir(shots).filePath(QStringLiteral("event-descriptions-copy.png")));
    }
}

void TestEventTemplates::pairsAreMendedBeforeTheEditor_data() {
    QTest::addColumn<QStringList>("rows");     // "Id code relationID isRestoreEvent"
    QTest::addColumn<QString>("restoreShown"); // the editor's restore code on the first row
    QTest::addColumn<QStringList>("stored");   // after OK
    QTest::addColumn<QString>("logged");
    // Event 200 names 999, which does not exist, while restore 201 names 200. The link is mended
    // from the restore's side: 200 now points at 201, and the editor shows R 130 001.
    QTest::newRow("an event whose partner is gone takes the restore that names it")
        << QStringList{"200 E 130 001 999 0", "201 R 130 001 200 1"} << "R 130 001"
        << QStringList{"E 130 001 n200 -> R 130 001", "R 130 001 n201 -> E 130 001 r"}
        << "Updated relation value for description 200";
    QTest::newRow("an event whose partner is gone and nobody names it stands alone")
        << QStringList{"200 E 130 001 999 0"} << ""
        << QStringList{"E 130 001 n200"} << "Removed relation value for description 200";
    // Row 201 names the missing 999 and no event names it. It loses both the link and the restore
    // mark, so its stored line has neither an arrow nor a final r.
    QTest::newRow("a restore whose event is gone is an ordinary description")
        << QStringList{"200 E 130 001 -1 0", "201 R 130 001 999 1"} << ""
        << QStringList{"E 130 001 n200", "R 130 001 n201"}
        << "Removed relation value for description 201";
    // Rows 200 and 202 name each other, so they count as a whole pair although 202 is not marked
    // as a restore. Row 201 names 200 but is not named back, so it is the one set free.
    QTest::newRow("a restore its event does not name back stands alone")
        << QStringList{"200 E 130 001 202 0", "201 R 130 001 200 1", "202 E 140 001 200 0"}
        << "E 140 001"
        << QStringList{"E 130 001 n200 -> E 140 001", "E 140 001 n202 -> E 130 001",
                       "R 130 001 n201"}
        << "Removed relation value for description 201";
    // An empty log text stands for nothing to mend: the test then expects OK to stay disabled.
    QTest::newRow("a whole pair stays as it is")
        << QStringList{"200 E 130 001 201 0", "201 R 130 001 200 1"} << "R 130 001"
        << QStringList{"E 130 001 n200 -> R 130 001", "R 130 001 n201 -> E 130 001 r"} << "";
}

// Before the editor opens on a template's row, the template's broken pairs are mended in the
// dialog's rows: the editor shows the pair as mended, and OK writes the mends (nothing is
// marked changed when nothing was broken).
void TestEventTemplates::pairsAreMendedBeforeTheEditor() {
    QFETCH(QStringList, rows);
    QFETCH(QString, restoreShown);
    QFETCH(QStringList, stored);
    QFETCH(QString, logged);
    const qint64 id = desk->addTemplate(QStringLiteral("Sugedęs"), false);
    for (const QString& line : rows) {
        // Six parts: Id, the three parts of the code, relationID and isRestoreEvent. "200 E 130
        // 001 999 0" becomes description 200 with the name n200, so the expected lines show which
        // row ended up where. The rows are inserted by SQL to get links in exactly this broken
        // state.
        const QStringList p = line.split(u' ');
        desk->db().exec(QStringLiteral("INSERT INTO eventsdescription (Id, objectnr, exampleid, "
                                       "name, clasificator, value, zonenr, reaction, relationID, "
                                       "isRestoreEvent) VALUES (:id, -1, :t, :name, :c, :v, :z, "
                                       "101, :rel, :r)"),
                        {{"id", p[0]}, {"t", id}, {"name", u'n' + p[0]}, {"c", p[1]},
                         {"v", p[2]}, {"z", p[3]}, {"rel", p[4].toInt()}, {"r", p[5].toInt()}});
    }
    QString shown = QStringLiteral("not played");
    bool changed = false;
    desk->card.dialogs.Play = [&](TEventDescriptionFrm& e) {
        Ui::TEventDescriptionFrm* ui = e.Form();
        // The restore fields count only when the box is ticked; an unticked box is recorded as an
        // empty text, which the table uses for an event that stands alone.
        shown = ui->includeRestoreEventChk->isChecked()
                    ? ui->RClasificatorEdt->text() + u' ' + ui->RValueEdt->text() + u' ' +
                          ui->RZoneNrEdt->text()
                    : QString();
        // The editor is cancelled on purpose. The mends are already in the template dialog's rows
        // by then and must survive this, so what OK stores comes from the mending alone.
        e.reject();
    };
    showList([&](TEventsExamplesFrm& list) {
        desk->templates.Play = [&](TEventsExampleFrm& d) {
            d.show();
            QVERIFY(SelectText(d.Form()->EventsGrd, QStringLiteral("E 130 001")));
            QTest::mouseClick(d.Form()->ChangeBtn, Qt::LeftButton);
            // An enabled OK is the sign that the mending changed a row. The whole pair leaves it
            // disabled, and the dialog is then simply closed.
            changed = d.Form()->OkBtn->isEnabled();
            if (changed)
                QTest::mouseClick(d.Form()->OkBtn, Qt::LeftButton);
            else
                d.reject();
        };
        list.ChangeBtnClick();
    });
    QCOMPARE(shown, restoreShown);
    QCOMPARE(changed, !logged.isEmpty());
    QCOMPARE(desk->rowsOf(id), stored);
    const QString log = desk->card.desk.log.join(u'\n');
    // Logged for each data row, the whole pair included: the attempt is noted before it is known
    // whether a link is broken.
    QVERIFY(log.contains(QLatin1String("Trying to fix broken event descriptions.")));
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged), qPrintable(log));
}

// On the card the mend waits for Apply like the operator's own changes: the editor shows the
// event paired with the restore row that names it, and Apply stores the pair.
void TestEventTemplates::theCardMendsPairsBeforeTheEditor() {
    // Row 300 is a restore for object 4 that names description 6, the object's own E 130 002. The
    // update below points 6 at the missing 999, so one side of the pair is right and the other
    // broken. Both are done before the card is shown and loads its rows.
    desk->db().exec(QStringLiteral(
        "INSERT INTO eventsdescription (Id, objectnr, exampleid, name, clasificator, value, "
        "zonenr, reaction, relationID, isRestoreEvent) VALUES (300, 4, -1, 'Atstatyta', 'R', "
        "'130', '002', 102, 6, 1)"));
    desk->db().exec(QStringLiteral("UPDATE eventsdescription SET relationID = 999 WHERE Id = 6"));
    QVERIFY(desk->card.show(QStringLiteral("4")));
    QString shown = QStringLiteral("not played");
    desk->card.dialogs.Play = [&](TEventDescriptionFrm& e) {
        Ui::TEventDescriptionFrm* ui = e.Form();
        shown = ui->includeRestoreEventChk->isChecked()
                    ? ui->RClasificatorEdt->text() + u' ' + ui->RValueEdt->text() + u' ' +
                          ui->RZoneNrEdt->text()
                    : QString();
        // Cancelling the editor leaves the mend as the card's one unapplied change.
        e.reject();
    };
    desk->card.select(QStringLiteral("E 130 002"));
    QTest::mouseClick(desk->card.changeBtn, Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("R 130 002"));
    // Nothing is written before Apply.
    QCOMPARE(StoredPairs(desk->db(), 4),
             (QStringList{"E 130 002 Vaistinė", "R 130 002 Atstatyta -> E 130 002 (restore)"}));
    // Apply has something to tell although the operator changed nothing, so the mend alone counts
    // as a change. Afterwards the two rows name each other.
    QVERIFY(!desk->card.apply().isEmpty());
    QCOMPARE(StoredPairs(desk->db(), 4),
             (QStringList{"E 130 002 Vaistinė -> R 130 002",
                          "R 130 002 Atstatyta -> E 130 002 (restore)"}));
}

// Supplies main() with the Qt application that widgets need. The class is declared in a source
// file, so its moc output has to be included after it for the meta-object to be built.
QTEST_MAIN(TestEventTemplates)
#include "tst_EventTemplates.moc"
