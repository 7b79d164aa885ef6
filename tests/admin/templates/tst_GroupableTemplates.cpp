// The groupable-event rule editor and the groupable-events templates on an embedded station:
// the rule's checks and duplicate test, the template written whole at OK or not at all, and the
// list's delete refused while objects use the template.
#include "TemplatesFixture.h"

#include "GroupableEventsExamplesFrm.h"
#include "Session.h"
#include "ui_GroupableEventsExampleFrm.h"
#include "ui_GroupableEventsExamplesFrm.h"
#include "ui_NewGroupableEventFrm.h"

#include <QWheelEvent>
#include <QtTest>

namespace {

// Scripts the rule editor and the template dialog that holds rules, then compares the tables with
// what the script did. A test either opens the rule editor directly or opens a template whose New
// click opens the rule editor inside it, so one script runs nested in the other. The same six
// codes can be written as a stored row or typed into the form, which is how a duplicate is made on
// purpose. Questions take their answers from the fixture's queue, so an answer has to be queued
// before the click or reject that asks; with the queue empty the answer is Yes.
struct Codes {
    const char *fc, *fz, *fv, *sc, *sz, *sv;
};

// Only builds the rule in memory; WriteGroupableRule stores it and returns its id. One owner is
// given and the other is 0: (7001, 0) belongs to an object, (0, id) to a template.
TGroupableRule StoredRule(qint64 objectId, qint64 templateId, const Codes& c,
                          const QString& name = QStringLiteral("Stored")) {
    TGroupableRule r;
    r.Name = name;
    r.FirstClass = QLatin1String(c.fc);
    r.FirstZone = QLatin1String(c.fz);
    r.FirstValue = QLatin1String(c.fv);
    r.SecondClass = QLatin1String(c.sc);
    r.SecondZone = QLatin1String(c.sz);
    r.SecondValue = QLatin1String(c.sv);
    r.ObjectId = objectId;
    r.TemplateId = templateId;
    return r;
}

// Fills the editor as the operator types.
void FillRule(Ui::TNewGroupableEventFrm* ui, const QString& name, const Codes& c,
              const QString& interval = QStringLiteral("10")) {
    // Each TypeInto ends with editingFinished, so the editor has upper-cased and padded one field
    // before the next is typed.
    TypeInto(ui->NameEdt, name);
    TypeInto(ui->FirstClasificatorEdt, QLatin1String(c.fc));
    TypeInto(ui->FirstZoneEdt, QLatin1String(c.fz));
    TypeInto(ui->FirstValueEdt, QLatin1String(c.fv));
    TypeInto(ui->SecondClasificatorEdt, QLatin1String(c.sc));
    TypeInto(ui->SecondZoneEdt, QLatin1String(c.sz));
    TypeInto(ui->SecondValueEdt, QLatin1String(c.sv));
    // The default of 10 equals the value a new rule starts with and lies inside the accepted
    // range.
    TypeInto(ui->IntervalEdt, interval);
}

// Fields run class, zone, value for the first event and then for the second. Tests copy this and
// change one code when they need a pair that is not a duplicate.
const Codes Pair{"E", "001", "130", "R", "001", "130"};

} // namespace

// Object ids 7001 and 7002 and template id 55 serve purely as owner numbers in the rules; the
// tests insert no object or template row for them.
class TestGroupableTemplates : public QObject {
    Q_OBJECT

    ProgramEnglish english;
    TemplatesFixture t;
    TScriptedDialog<TNewGroupableEventFrm> rules;
    TScriptedDialog<TGroupableEventsExampleFrm> templates;

    qint64 addTemplate(const QString& name) {
        // The insert and the reading of its identity go in one statement, so the id is that of
        // this very row; it comes back through the output parameter.
        t.db().exec(QStringLiteral("INSERT INTO groupableeventsexamples (name) VALUES (:n) SET "
                                   ":id = SCOPE_IDENTITY()"),
                    {{"n", name}});
        return t.db().outputs().value(QStringLiteral("id")).toLongLong();
    }
    // A column name can't be bound as a parameter, so it is joined into the statement; callers
    // pass the fixed names ObjectID or ExampleID.
    int rulesOf(const QString& column, qint64 owner) {
        return t.count(QStringLiteral("SELECT COUNT(*) FROM GroupableEvents WHERE ") + column +
                           QStringLiteral(" = :o"),
                       {{"o", owner}});
    }
    // The rule editor for a new rule of the object, played by the play given.
    bool editNewObjectRule(qint64 objectId, std::function<void(TNewGroupableEventFrm&)> play) {
        rules.Play = std::move(play);
        // The two zeros are the rule's id and the template's id: no stored rule to load, and the
        // object as owner. The result is true when the rule was saved.
        return EditGroupableEvent(rules, t.db(), objectId, 0, 0, t.boxes());
    }

private slots:
    void initTestCase() { QVERIFY(english.Load()); }
    // Every text the dialogs asked for has one in the table.
    void cleanupTestCase() {
        // Checked once at the end, so a text missing from any dialog the tests opened is reported
        // here by its key.
        QVERIFY2(english.Missing().isEmpty(), qPrintable(english.Missing().join(u'|')));
    }
    void init() {
        t.setUp();
        // Scripts hold references to the locals of the test that set them, so they are cleared
        // before the next test can open a dialog.
        rules.Play = nullptr;
        templates.Play = nullptr;
        rules.Runs = templates.Runs = 0;
    }
    void cleanup() { t.tearDown(); }

    // A new rule shows wildcard codes and ten seconds; OK without a name is refused with the
    // name's text and nothing is stored.
    void newRuleShowsWildcardsAndNeedsAName() {
        QStringList shown;
        bool okEnabled = true;
        const bool ok = editNewObjectRule(7001, [&](TNewGroupableEventFrm& d) {
            Ui::TNewGroupableEventFrm* ui = d.Form();
            // Collected before anything is typed, so these are the editor's own starting values.
            shown << ui->FirstClasificatorEdt->text() << ui->FirstZoneEdt->text()
                  << ui->FirstValueEdt->text() << ui->SecondClasificatorEdt->text()
                  << ui->SecondZoneEdt->text() << ui->SecondValueEdt->text()
                  << ui->IntervalEdt->text();
            // True if either button is enabled; both must stay off until something changes, which
            // is why OK is called below as a method and not clicked.
            okEnabled = ui->OkBtn->isEnabled() || ui->CancelBtn->isEnabled();
            d.OkBtnClick();
            QCOMPARE(d.result(), int(QDialog::Rejected));
            // Nothing was changed, so closing asks no question; the exact list of messages below
            // would show one.
            d.reject();
        });
        QVERIFY(!ok);
        QCOMPARE(shown, (QStringList{"?", "???", "???", "?", "???", "???", "10"}));
        QVERIFY(!okEnabled);
        QCOMPARE(t.messages, QStringList{Tr(QStringLiteral("Iveskite pavadinima"))});
        QCOMPARE(rulesOf(QStringLiteral("ObjectID"), 7001), 0);
    }

    // Each check refuses the save with its own text, in the order the fields come, and keeps the
    // dialog open with nothing stored; the interval is taken from 5 to 3600 seconds.
    void checks_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: stored
        // The expected text is the translation followed by a sample wildcard in quotes, one "?"
        // for a class and three for a zone or value. The texts can be looked up here because
        // initTestCase runs before the data functions.
        const QString cls = Tr(QStringLiteral("Įveskite klasifikatoriu. Pvz")) + " \"?\"";
        const QString zone = Tr(QStringLiteral("Įveskite zoną. Pvz")) + " \"???\"";
        const QString value = Tr(QStringLiteral("Įveskite įvykio kodą. Pvz.")) + " \"???\"";
        const QString interval = Tr(QStringLiteral("BlogaiIvestasIntervalas"));
        QTest::newRow("first classifier") << "FirstClasificatorEdt"
                                          << "" << cls;
        QTest::newRow("first zone") << "FirstZoneEdt"
                                    << "" << zone;
        QTest::newRow("first value") << "FirstValueEdt"
                                     << "" << value;
        QTest::newRow("second classifier") << "SecondClasificatorEdt"
                                           << "" << cls;
        QTest::newRow("second zone") << "SecondZoneEdt"
                                     << "" << zone;
        QTest::newRow("second value") << "SecondValueEdt"
                                      << "" << value;
        // 4 and 3601 are the first values outside the range; 5 and 3600 further down are its ends
        // and must be stored.
        QTest::newRow("interval 4") << "IntervalEdt"
                                    << "4" << interval;
        QTest::newRow("interval 3601") << "IntervalEdt"
                                       << "3601" << interval;
        QTest::newRow("interval not a number") << "IntervalEdt"
                                               << "1x" << interval;
        QTest::newRow("interval empty") << "IntervalEdt"
                                        << "" << interval;
        QTest::newRow("interval 5") << "IntervalEdt"
                                    << "5"
                                    << "";
        QTest::newRow("interval 3600") << "IntervalEdt"
                                       << "3600"
                                       << "";
    }
    void checks() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QWidget* focused = nullptr;
        int resultAfterOk = -1;
        const bool ok = editNewObjectRule(7001, [&](TNewGroupableEventFrm& d) {
            // Everything is filled in correctly first, so the field overwritten next is the only
            // thing wrong.
            FillRule(d.Form(), QStringLiteral("Door and motion"), Pair);
            auto* edit = d.findChild<QLineEdit*>(field);
            TypeInto(edit, typed);
            // Moves the focus away from the field, so finding it there again after OK proves that
            // the editor put it back.
            d.Form()->OkBtn->setFocus();
            d.OkBtnClick();
            // Must be read before the reject below, which would set Rejected whatever OK had done.
            resultAfterOk = d.result();
            focused = d.focusWidget();
            if (d.result() != QDialog::Accepted) {
                // The form has been changed, so closing it asks whether to save; No has to be
                // queued first, since an empty queue would answer Yes.
                t.answers.push_back(mrNo);
                d.reject();
            }
        });
        if (message.isEmpty()) {
            QVERIFY(ok);
            QVERIFY(t.messages.isEmpty());
            QCOMPARE(rulesOf(QStringLiteral("ObjectID"), 7001), 1);
            // The scalar is the stored interval itself, so typing "5" must read back as 5.
            QCOMPARE(t.count(QStringLiteral("SELECT Interv FROM GroupableEvents WHERE ObjectID = "
                                            "7001")),
                     typed.toInt());
            return;
        }
        QVERIFY(!ok);
        QCOMPARE(resultAfterOk, int(QDialog::Rejected));
        // The save question follows in the same list, so only the first box is compared.
        QCOMPARE(t.messages.value(0), message);
        // A null focus widget becomes an empty name and fails the comparison instead of crashing
        // the test.
        QCOMPARE(focused ? focused->objectName() : QString(), field);
        QCOMPARE(rulesOf(QStringLiteral("ObjectID"), 7001), 0);
    }

    // What is typed goes into upper case; a value or zone left with one or two characters is
    // filled with "?", which is stored as "_".
    void codesArePaddedAndStoredWithUnderscores() {
        QString shownValue, shownZone;
        const bool ok = editNewObjectRule(7001, [&](TNewGroupableEventFrm& d) {
            FillRule(d.Form(), QStringLiteral("Padded"), Pair);
            // Two characters, one of them lower case: "1a" becomes "1A" and is padded to "1A?".
            TypeInto(d.Form()->FirstValueEdt, QStringLiteral("1a"));
            TypeInto(d.Form()->SecondZoneEdt, QStringLiteral("7"));
            // Read before OK, so this is the padding done when the field was left and not
            // something added by saving.
            shownValue = d.Form()->FirstValueEdt->text();
            shownZone = d.Form()->SecondZoneEdt->text();
            d.OkBtnClick();
        });
        QVERIFY(ok);
        QCOMPARE(shownValue, QStringLiteral("1A?"));
        QCOMPARE(shownZone, QStringLiteral("7??"));
        const sql::ResultSet rs = t.db().queryFirst(QStringLiteral(
            "SELECT FirstValue, SecondZone, FirstClasificator FROM GroupableEvents WHERE "
            "ObjectID = 7001"));
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.value(0, 0).toString(), QStringLiteral("1A_"));
        QCOMPARE(rs.value(0, 1).toString(), QStringLiteral("7__"));
        // Trimmed so that blanks a fixed-width column may add don't matter.
        QCOMPARE(rs.value(0, 2).toString().trimmed(), QStringLiteral("E"));
    }

    // The same two codes are refused for the same owner only; a rule saved unchanged is no
    // duplicate of itself; a quote in a code is an ordinary character.
    void duplicates_data() {
        QTest::addColumn<qint64>("objectId");
        QTest::addColumn<qint64>("templateId");
        QTest::addColumn<bool>("editStored"); // the stored rule itself is edited
        QTest::addColumn<QString>("firstValue");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same object") << qint64(7001) << qint64(0) << false << "130" << false;
        QTest::newRow("another object") << qint64(7002) << qint64(0) << false << "130" << true;
        // The owner is part of the test: a template may hold the codes that an object already has.
        QTest::newRow("a template") << qint64(0) << qint64(55) << false << "130" << true;
        QTest::newRow("the rule itself") << qint64(7001) << qint64(0) << true << "130" << true;
        QTest::newRow("another code") << qint64(7001) << qint64(0) << false << "131" << true;
        // Typed into the code and accepted, so the quote has to survive both the duplicate search
        // and the insert.
        QTest::newRow("a quote") << qint64(7001) << qint64(0) << false << "1'0" << true;
    }
    void duplicates() {
        QFETCH(qint64, objectId);
        QFETCH(qint64, templateId);
        QFETCH(bool, editStored);
        QFETCH(QString, firstValue);
        QFETCH(bool, accepted);
        // The rule that the others are measured against: object 7001 with the codes of Pair.
        const qint64 stored = WriteGroupableRule(t.db(), StoredRule(7001, 0, Pair));
        rules.Play = [&](TNewGroupableEventFrm& d) {
            // When the stored rule is edited, the form already shows its codes and name, and they
            // are left as loaded.
            if (!editStored)
                FillRule(d.Form(), QStringLiteral("Second"), Pair);
            // Typed after FillRule and so replaces its first value: "131" makes a new pair, "130"
            // leaves the duplicate.
            TypeInto(d.Form()->FirstValueEdt, firstValue);
            // Gives each case a change to save; for the stored rule the name becomes "Stored
            // edited", which is checked at the end.
            TypeInto(d.Form()->NameEdt, d.Form()->NameEdt->text() + QStringLiteral(" edited"));
            d.OkBtnClick();
            if (d.result() != QDialog::Accepted) {
                t.answers.push_back(mrNo);
                d.reject();
            }
        };
        // A stored rule is opened by its id alone, with the object id left at 0; a new one gets
        // its owner and a rule id of 0.
        const bool ok = EditGroupableEvent(rules, t.db(), editStored ? 0 : objectId,
                                           editStored ? stored : 0, templateId, t.boxes());
        QCOMPARE(ok, accepted);
        // Refused, the dialog closes after the save question.
        QCOMPARE(t.messages, accepted
                                 ? QStringList()
                                 : QStringList({Tr(QStringLiteral("GroupableEventExists")),
                                                Tr(QStringLiteral("Ar išsaugoti pakeitimus?"))}));
        const int all = t.count(QStringLiteral("SELECT COUNT(*) FROM GroupableEvents"));
        // The whole table is counted, so this relies on the station starting without rules. An
        // accepted new rule makes 2; a refused one, or an edit of the stored rule, leaves 1.
        QCOMPARE(all, accepted && !editStored ? 2 : 1);
        if (editStored)
            QCOMPARE(ReadGroupableRule(t.db(), stored).Name, QStringLiteral("Stored edited"));
    }

    // Cancel after a change asks; No leaves nothing, Yes saves as OK would.
    void cancelAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no") << int(mrNo) << false;
        QTest::newRow("yes") << int(mrYes) << true;
    }
    void cancelAsks() {
        QFETCH(int, answer);
        QFETCH(bool, stored);
        bool cancelEnabled = false;
        // Queued before the editor opens, because the click on Cancel asks at once.
        t.answers.push_back(answer);
        const bool ok = editNewObjectRule(7001, [&](TNewGroupableEventFrm& d) {
            FillRule(d.Form(), QStringLiteral("Asked"), Pair);
            // Cancel is off in an untouched editor, and a click on a disabled button does nothing,
            // so this explains a failure of the checks that follow.
            cancelEnabled = d.Form()->CancelBtn->isEnabled();
            d.Form()->CancelBtn->click();
        });
        QVERIFY(cancelEnabled);
        // Exactly one question: saving through Yes must not ask again.
        QCOMPARE(t.questions, QStringList{Tr(QStringLiteral("Ar išsaugoti pakeitimus?"))});
        QCOMPARE(ok, stored);
        QCOMPARE(rulesOf(QStringLiteral("ObjectID"), 7001), stored ? 1 : 0);
    }

    // A new template with two rules is written whole at OK; the rules carry its id.
    void newTemplateIsWrittenAtOk() {
        const int before = t.count(QStringLiteral("SELECT COUNT(*) FROM groupableeventsexamples"));
        Codes second = Pair;
        // The two rules must differ in at least one code, or the second would be refused as a
        // duplicate of the first.
        second.sv = "131";
        int step = 0;
        rules.Play = [&](TNewGroupableEventFrm& d) {
            // The same script runs for both New clicks; step is 0 the first time and gives "One",
            // then 1 and gives "Two".
            const bool first = step++ == 0;
            FillRule(d.Form(), first ? QStringLiteral("One") : QStringLiteral("Two"),
                     first ? Pair : second);
            d.OkBtnClick();
        };
        qint64 id = 0;
        int storedWhileOpen = -1;
        QString current;
        templates.Play = [&](TGroupableEventsExampleFrm& d) {
            // A new template has nothing to save yet, so OK is off until the name and the rules
            // are entered.
            QVERIFY(!d.Form()->OkBtn->isEnabled());
            TypeInto(d.Form()->NameEdt, QStringLiteral("Shop pairs"));
            // Each New click below returns only after the nested rule editor has closed, so the
            // rules are in the dialog by the next line.
            d.NewBtnClick();
            d.NewBtnClick();
            current = d.CurrentRule().Name;
            // Listed in the order they were made until a column title is clicked.
            QStringList order;
            for (const TGroupableRule& r : d.Rules())
                order << r.Name;
            QCOMPARE(order, (QStringList{"One", "Two"}));
            if (const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
                !shots.isEmpty()) {
                d.show();
                QTest::qWait(100);
                d.grab().save(QDir(shots).filePath(QStringLiteral("groupable-template.png")));
            }
            // Both rules were confirmed in their own editor, yet the table must still be empty:
            // they live in the dialog until the template's OK.
            storedWhileOpen = t.count(QStringLiteral("SELECT COUNT(*) FROM GroupableEvents"));
            QVERIFY(d.Form()->OkBtn->isEnabled());
            d.OkBtnClick();
            // Opened with id 0 as a new template; the id is taken after OK, when the row exists.
            id = d.TemplateId();
        };
        QVERIFY(EditGroupableEventsExample(t.db(), 0, t.boxes(), true, templates, rules));
        QCOMPARE(storedWhileOpen, 0);
        QCOMPARE(current, QStringLiteral("Two")); // the rule just made is current
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM groupableeventsexamples")),
                 before + 1);
        QCOMPARE(ReadGroupableTemplateName(t.db(), id), QStringLiteral("Shop pairs"));
        QCOMPARE(rulesOf(QStringLiteral("ExampleID"), id), 2);
        // The unused owner is stored as NULL and not as 0.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM GroupableEvents WHERE ExampleID = "
                                        ":t AND ObjectID IS NULL"),
                         {{"t", id}}),
                 2);
    }

    // Closing a changed template: No leaves the station as it was (a new template leaves no
    // row); Yes stores it. A renamed template counts as changed.
    void closingAChangedTemplate_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("renameOnly");
        QTest::addColumn<int>("answer");
        QTest::newRow("new, no") << false << false << int(mrNo);
        QTest::newRow("new, yes") << false << false << int(mrYes);
        QTest::newRow("existing, no") << true << false << int(mrNo);
        QTest::newRow("existing renamed, no") << true << true << int(mrNo);
        QTest::newRow("existing renamed, yes") << true << true << int(mrYes);
    }
    void closingAChangedTemplate() {
        QFETCH(bool, existing);
        QFETCH(bool, renameOnly);
        QFETCH(int, answer);
        // Id 0 opens the dialog for a new template.
        const qint64 id = existing ? addTemplate(QStringLiteral("Kept")) : 0;
        if (existing)
            WriteGroupableRule(t.db(), StoredRule(0, id, Pair, QStringLiteral("Old")));
        // Counted after the seeding above, so an answer of No must bring back exactly these
        // numbers.
        const int templatesBefore =
            t.count(QStringLiteral("SELECT COUNT(*) FROM groupableeventsexamples"));
        const int rulesBefore = t.count(QStringLiteral("SELECT COUNT(*) FROM GroupableEvents"));
        Codes other = Pair;
        // Differs from the seeded rule in one code, so the new rule is accepted even if that one
        // is still in the dialog.
        other.fv = "999";
        rules.Play = [&](TNewGroupableEventFrm& d) {
            FillRule(d.Form(), QStringLiteral("Added"), other);
            d.OkBtnClick();
        };
        t.answers.push_back(answer);
        templates.Play = [&](TGroupableEventsExampleFrm& d) {
            TypeInto(d.Form()->NameEdt, QStringLiteral("Renamed"));
            if (!renameOnly) {
                if (existing) {
                    // The delete question comes before the save question, so its Yes goes to the
                    // front: a queue holding No becomes Yes, No.
                    t.answers.push_front(mrYes); // the delete question
                    d.DeleteBtnClick();
                }
                d.NewBtnClick();
            }
            // Closes the changed template without OK, which brings up the save question and takes
            // the answer still in the queue.
            d.reject();
        };
        const bool ok = EditGroupableEventsExample(t.db(), id, t.boxes(), true, templates, rules);
        // Saving through the question counts as success to the caller, just as OK does.
        QCOMPARE(ok, answer == mrYes);
        // The last question is compared because the delete question may have come first.
        QCOMPARE(t.questions.last(), Tr(QStringLiteral("Ar išsaugoti pakeitimus?")));
        if (answer == mrNo) {
            QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM groupableeventsexamples")),
                     templatesBefore);
            QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM GroupableEvents")), rulesBefore);
            // The new name was typed in each case, so the old one in the table shows that the
            // rename was dropped too.
            if (existing)
                QCOMPARE(ReadGroupableTemplateName(t.db(), id), QStringLiteral("Kept"));
            return;
        }
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM groupableeventsexamples WHERE "
                                        "name = 'Renamed'")),
                 1);
        if (!renameOnly)
            QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM GroupableEvents WHERE name = "
                                            "'Added'")),
                     1);
    }

    // The same two codes twice in one template are refused inside the dialog, before anything
    // is written.
    void duplicateWithinATemplate() {
        const qint64 id = addTemplate(QStringLiteral("Pairs"));
        WriteGroupableRule(t.db(), StoredRule(0, id, Pair));
        rules.Play = [&](TNewGroupableEventFrm& d) {
            FillRule(d.Form(), QStringLiteral("Again"), Pair);
            d.OkBtnClick();
            QCOMPARE(d.result(), int(QDialog::Rejected));
            // For the rule editor's own save question; without it the empty queue would answer Yes
            // and try the save again.
            t.answers.push_back(mrNo);
            d.reject();
        };
        templates.Play = [&](TGroupableEventsExampleFrm& d) {
            d.NewBtnClick();
            // The refused rule never reached the template, so it is not changed and the reject
            // below asks nothing.
            QVERIFY(!d.Changed());
            d.reject();
        };
        QVERIFY(!EditGroupableEventsExample(t.db(), id, t.boxes(), true, templates, rules));
        QCOMPARE(t.messages.value(0), Tr(QStringLiteral("GroupableEventExists")));
        QCOMPARE(rulesOf(QStringLiteral("ExampleID"), id), 1);
    }

    // A save the station refuses halfway leaves the tables as they were and the dialog open with
    // the station's own error; an empty name is refused before anything is written.
    void failedSaveLeavesTheTables_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("rule refused") << "Named"
                                      << "insert refused";
        QTest::newRow("no name") << "" << Tr(QStringLiteral("Iveskite pavadinimą"));
    }
    void failedSaveLeavesTheTables() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const qint64 id = addTemplate(QStringLiteral("Before"));
        const qint64 kept = WriteGroupableRule(t.db(), StoredRule(0, id, Pair));
        // Set after the seeded rule is stored, since the trigger would refuse that insert as well.
        t.refuseInserts(QStringLiteral("GroupableEvents"));
        Codes other = Pair;
        // A different second class keeps the new rule from being refused as a duplicate, so it
        // gets as far as the template's save.
        other.sc = "P";
        rules.Play = [&](TNewGroupableEventFrm& d) {
            FillRule(d.Form(), QStringLiteral("New"), other);
            // Passes despite the trigger, because inside a template the rule editor only hands the
            // rule back and inserts nothing.
            d.OkBtnClick();
        };
        int result = -1;
        templates.Play = [&](TGroupableEventsExampleFrm& d) {
            TypeInto(d.Form()->NameEdt, name);
            QVERIFY(SelectRow(d.Form()->RulesGrd, QStringLiteral("Stored")));
            // Answers the delete question asked by the next call.
            t.answers.push_back(mrYes);
            d.DeleteBtnClick();
            d.NewBtnClick();
            d.OkBtnClick();
            result = d.result();
            // The stored rule was deleted and "New" was added, so one rule is left in the dialog
            // although the save failed.
            QCOMPARE(d.Rules().size(), 1); // what the operator did is still there
            // The changes are still unsaved, so closing asks; No ends the test without a second
            // attempt to save.
            t.answers.push_back(mrNo);
            d.reject();
        };
        QVERIFY(!EditGroupableEventsExample(t.db(), id, t.boxes(), true, templates, rules));
        QCOMPARE(result, int(QDialog::Rejected));
        // After the delete question, before the save question.
        QVERIFY2(t.messages.size() == 3 && t.messages[1].contains(message),
                 qPrintable(t.messages.join('|')));
        QCOMPARE(ReadGroupableTemplateName(t.db(), id), QStringLiteral("Before"));
        const QList<TGroupableRule> stored = ReadGroupableRules(t.db(), 0, id);
        QCOMPARE(stored.size(), 1);
        // The same id as before means that the row itself is still there and was not deleted and
        // written again.
        QCOMPARE(stored.first().Id, kept);
        // A save that failed halfway must also have ended its transaction.
        QCOMPARE(t.db().transactionCount(), 0);
    }

    // Deleting a template that objects use is refused with up to 20 of them named (number and
    // name); an unused one goes with its rules after Yes, and stays after No.
    void deleteFromTheList_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("used by two") << 2 << int(mrYes) << false;
        // More users than are named, to show that the list stops at 20.
        QTest::newRow("used by 25") << 25 << int(mrYes) << false;
        QTest::newRow("unused, no") << 0 << int(mrNo) << false;
        QTest::newRow("unused, yes") << 0 << int(mrYes) << true;
    }
    void deleteFromTheList() {
        QFETCH(int, users);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        const qint64 id = addTemplate(QStringLiteral("Zz to delete"));
        WriteGroupableRule(t.db(), StoredRule(0, id, Pair));
        // Must survive along with its rule, whichever way the delete goes.
        const qint64 other = addTemplate(QStringLiteral("Zz other"));
        WriteGroupableRule(t.db(), StoredRule(0, other, Pair));
        for (int i = 0; i < users; ++i) {
            // Starting from 10 keeps the numbers at two digits, so they sort as text in the order
            // they are made: 09-9-10-0 first.
            t.addObject(7100 + i, QStringLiteral("09-9-%1-0").arg(i + 10),
                        QStringLiteral("Shop %1").arg(i));
            t.db().exec(QStringLiteral("UPDATE objects SET assignedgroupableeventexampleid = :t "
                                       "WHERE Id = :id"),
                        {{"t", id}, {"id", 7100 + i}});
        }
        // With users the delete is refused before any question, so this answer stays unused in
        // those rows.
        t.answers.push_back(answer);
        TGroupableEventsExamplesFrm list(t.db(), t.boxes(), true, {&templates, &rules});
        list.Reload();
        QVERIFY(SelectRow(list.Form()->TemplatesGrd, QStringLiteral("Zz to delete")));
        list.DeleteBtnClick();
        if (users > 0) {
            QVERIFY(t.questions.isEmpty());
            // Empty lines are skipped, so blank spacing in the message does not change the count.
            const QStringList lines = t.messages.value(0).split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.value(0), Tr(QStringLiteral("GroupableEventUsedIn")));
            // The heading and one line for each named object: 3 lines for 2 users, 21 for 25.
            QCOMPARE(lines.size(), 1 + qMin(users, 20));
            QCOMPARE(lines.value(1), QStringLiteral("09-9-10-0 Shop 0"));
        } else {
            QCOMPARE(t.questions, QStringList{Tr(QStringLiteral(
                                      "Ar tikrai norite ištrinti šį įvykių porų pavyzdį ?"))});
        }
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM groupableeventsexamples WHERE ID = "
                                        ":t"),
                         {{"t", id}}),
                 deleted ? 0 : 1);
        // The template's rule goes with it and stays when the template stays.
        QCOMPARE(rulesOf(QStringLiteral("ExampleID"), id), deleted ? 0 : 1);
        QCOMPARE(rulesOf(QStringLiteral("ExampleID"), other), 1);
        QCOMPARE(SelectRow(list.Form()->TemplatesGrd, QStringLiteral("Zz to delete")), !deleted);
    }

    // A wheel turn over the list moves its current row, as the arrow keys would.
    void theWheelMovesTheCurrentRow() {
        for (const char* name : {"Zz wheel 1", "Zz wheel 2", "Zz wheel 3"})
            addTemplate(QLatin1String(name));
        TGroupableEventsExamplesFrm list(t.db(), t.boxes(), true, {&templates, &rules});
        list.Reload();
        QTableView* grid = list.Form()->TemplatesGrd;
        QVERIFY(SelectRow(grid, QStringLiteral("Zz wheel 1")));
        // The event goes to the viewport, which is where a scroll area gets its wheel events.
        // sendEvent returns after it has been handled, so the current row can be read at once.
        const auto turn = [grid](int delta) {
            QWheelEvent wheel(QPointF(5, 5), grid->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(grid->viewport(), &wheel);
            return grid->currentIndex().data().toString();
        };
        // 120 is one notch of a usual wheel and a negative value turns it toward the user, so the
        // row moves down by one; the last turn goes back up.
        QCOMPARE(turn(-120), QStringLiteral("Zz wheel 2"));
        QCOMPARE(turn(-120), QStringLiteral("Zz wheel 3"));
        QCOMPARE(turn(120), QStringLiteral("Zz wheel 2"));
    }

    // Without code 3 the list and the template only show: nothing can be added, changed or
    // deleted, and the rule editor opens read-only.
    void withoutTheRightTheTemplatesOnlyShow() {
        const qint64 id = addTemplate(QStringLiteral("Shown"));
        WriteGroupableRule(t.db(), StoredRule(0, id, Pair));
        TGroupableEventsExamplesFrm list(t.db(), t.boxes(), false, {&templates, &rules});
        // Makes the template current as well as filling the list, so ChangeBtnClick below has a
        // row to open.
        list.Reload(id);
        QVERIFY(!list.Form()->NewBtn->isEnabled());
        QVERIFY(!list.Form()->DeleteBtn->isEnabled());
        QVERIFY(list.Form()->ChangeBtn->isEnabled());
        // The button stays usable without the right, but its caption says that it only shows.
        QCOMPARE(list.Form()->ChangeBtn->text(), Tr(QStringLiteral("Show")));
        // Each starts at the opposite of what is expected, so the checks fail if the script
        // doesn't run.
        bool nameEnabled = true, newEnabled = true, changeEnabled = true, ruleReadOnly = false;
        templates.Play = [&](TGroupableEventsExampleFrm& d) {
            nameEnabled = d.Form()->NameEdt->isEnabled();
            newEnabled = d.Form()->NewBtn->isEnabled() || d.Form()->DeleteBtn->isEnabled();
            changeEnabled = d.Form()->ChangeBtn->isEnabled();
            // Called as methods, past the disabled buttons, so that the handlers' own refusal is
            // tested; no rule editor and no question may follow.
            d.NewBtnClick();
            d.DeleteBtnClick();
            // Nothing was changed, so this closes without the save question.
            d.reject();
        };
        list.ChangeBtnClick();
        QCOMPARE(templates.Runs, 1);
        QVERIFY(!nameEnabled);
        QVERIFY(!newEnabled);
        QVERIFY(!changeEnabled);
        QCOMPARE(rules.Runs, 0);
        QVERIFY(t.questions.isEmpty());
        QCOMPARE(rulesOf(QStringLiteral("ExampleID"), id), 1);
        // The rule editor itself, opened read-only, stores nothing.
        TGroupableRule rule = ReadGroupableRules(t.db(), 0, id).first();
        // Works on the database directly, in place of the unsaved list a template dialog would
        // offer.
        TStoredGroupableRules stored(t.db());
        rules.Play = [&](TNewGroupableEventFrm& d) {
            // The fields are read-only and not disabled, so their text can still be selected and
            // read.
            ruleReadOnly = d.Form()->NameEdt->isReadOnly() && d.Form()->IntervalEdt->isReadOnly();
            QVERIFY(!d.Form()->OkBtn->isEnabled());
            d.reject();
        };
        // This form of the call takes a rule already in memory; the last argument opens the editor
        // read-only, and the result is false because nothing is saved.
        QVERIFY(!EditGroupableEvent(rules, rule, stored, t.boxes(), true));
        QVERIFY(ruleReadOnly);
    }
};

// Creates the QApplication and runs the private slots as tests; the moc include that follows is
// needed because the class is declared in this source file.
QTEST_MAIN(TestGroupableTemplates)
#include "tst_GroupableTemplates.moc"
