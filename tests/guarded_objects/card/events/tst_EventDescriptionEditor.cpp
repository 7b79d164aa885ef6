// The description editor opened from the object card: a new description starts as a pair of
// "?" codes; codes are padded as typed; every check refuses in its order and keeps the dialog
// open (duplicates also against rows not yet applied); the restore box's question decides
// whether a partner is deleted or set free; an unpaired description with the restore's code may
// become the restore; a forward that would come back around is refused, the card's unapplied
// rows counted; what OK takes waits for Apply, and another operator takes the object's events
// meanwhile.
#include "EventsFixture.h"
#include "OtherDesk.h"
#include "ui_EventDescriptionFrm.h"

#include <QApplication>
#include <QTimeEdit>

namespace {

// The operator in the editor: what the script does, then OK (unless the script closed it).
struct TEditorPlay {
    // Runs once the dialog is shown and active, before OK is clicked. An empty function is
    // skipped, which leaves just the OK click.
    std::function<void(Ui::TEventDescriptionFrm*, TEventDescriptionFrm&)> Script;
    // False leaves the form unsaved: Play then rejects the dialog after the script, for tests that
    // just look at it.
    bool Ok = true;
    // Read from the dialog's result after the OK click and before Play closes a refused dialog.
    bool Accepted = false;
    // True when the dialog is still visible after OK, which is how a refusing check shows itself.
    bool StillOpen = false;
    // Object name of the widget holding the focus after OK, empty if there is none. The checks put
    // the focus on the field they complain about.
    QString Focus;
};

// Opens nothing itself: it installs the handler that runs when the card opens the editor. The
// handler holds the given play by reference, so the play must outlive the dialog. Editor's run
// methods remove the handler again for that reason.
void Play(TScriptedDialog<TEventDescriptionFrm>& dialogs, TEditorPlay& play) {
    dialogs.Play = [&play](TEventDescriptionFrm& dialog) {
        dialog.show();
        dialog.activateWindow();
        // Focus and typed keys need an active window. A failing QVERIFY leaves just this lambda,
        // so the play's fields then keep the values they had.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (play.Script)
            play.Script(dialog.Form(), dialog);
        // A script may have closed the dialog, and OK may be disabled. In both cases no click is
        // made and the result stands as it is.
        if (play.Ok && dialog.isVisible() && dialog.Form()->OkBtn->isEnabled())
            QTest::mouseClick(dialog.Form()->OkBtn, Qt::LeftButton);
        // The three results are read before the reject below, because rejecting hides the dialog
        // and would make a refusal look like a closed editor.
        play.Accepted = dialog.result() == QDialog::Accepted;
        play.StillOpen = dialog.isVisible();
        play.Focus = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        // A refused dialog stays open, so it has to be closed here for the test to go on.
        if (!play.Accepted)
            dialog.reject();
    };
}

// Types over the edit and leaves it.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    // Left, as by Tab.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    // Sent straight to the edit, so its leaving handlers run although it keeps the real focus. The
    // Tab reason matters: QLineEdit does not report finished editing when the focus goes to a
    // popup or another window.
    QApplication::sendEvent(edit, &left);
}

// Picks an entry by its exact text. An unknown text fails the test but returns from this function
// alone, so the calling script still runs on.
void Choose(QComboBox* combo, const QString& text) {
    const int at = combo->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    combo->setCurrentIndex(at);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so it is sent by hand
    // for the handlers that wait for it.
    emit combo->activated(at);
}

// Fills the event side. An empty reaction leaves the combo untouched, for the missing-reaction
// check and for forwarded descriptions.
void FillMain(Ui::TEventDescriptionFrm* ui, const QString& c, const QString& v, const QString& z,
              const QString& name, const QString& reaction = QStringLiteral("Gaisras")) {
    Retype(ui->ClasificatorEdt, c);
    Retype(ui->ValueEdt, v);
    Retype(ui->ZoneNrEdt, z);
    Retype(ui->NameEdt, name);
    if (!reaction.isEmpty())
        Choose(ui->ReactionCmb, reaction);
    // The reaction's name leads the name: the test's name stays as given.
    Retype(ui->NameEdt, name);
}

// The same for the restore side, with a fixed reaction. It relies on the restore box being ticked,
// as it is for a new description.
void FillRestore(Ui::TEventDescriptionFrm* ui, const QString& c, const QString& v,
                 const QString& z, const QString& name) {
    Retype(ui->RClasificatorEdt, c);
    Retype(ui->RValueEdt, v);
    Retype(ui->RZoneNrEdt, z);
    Retype(ui->RNameEdt, name);
    Choose(ui->RReactionCmb, QStringLiteral("Apsauga"));
    // Typed again because choosing the reaction puts its name in front of the text.
    Retype(ui->RNameEdt, name);
}

// The card of object 1 on the events page.
struct Editor : EventsCard {
    // start() has to come first: it adds the descriptions and finds the widgets that the run
    // methods use.
    bool open(const QString& id = QStringLiteral("1")) { return start() && show(id); }
    // The click runs the whole dialog before it returns, so Accepted is final when it is read. The
    // handler is cleared because it refers to the caller's play.
    bool runNew(TEditorPlay& play) {
        Play(dialogs, play);
        QTest::mouseClick(newBtn, Qt::LeftButton);
        dialogs.Play = nullptr;
        return play.Accepted;
    }
    // The code is given as the list shows it, such as "E 130 001". A code that is not listed
    // leaves the current row unchanged, so a misspelt one would open another description or none.
    bool runChange(const QString& code, TEditorPlay& play) {
        select(code);
        Play(dialogs, play);
        QTest::mouseClick(changeBtn, Qt::LeftButton);
        dialogs.Play = nullptr;
        return play.Accepted;
    }
};

} // namespace

// The test methods build their own Editor, and with it their own desk and data, so they do not
// depend on each other's order. They share just the texts.
class TestEventDescriptionEditor : public QObject {
    Q_OBJECT
private slots:
    // Runs before the tests; if it fails, QtTest runs none of them.
    void initTestCase() { QVERIFY(FTexts.Load()); }
    // Runs after the last test, so texts found missing during any of them fail the run here,
    // listed in one message.
    void cleanupTestCase() {
        QVERIFY2(FTexts.Missing().isEmpty(), qPrintable(FTexts.Missing().join(u' ')));
    }
    void newPairStartsUnknown();
    // QtTest matches the functions by name: codePadded runs once for each row made here, and the
    // other _data functions work the same way.
    void codePadded_data();
    void codePadded();
    void checksInOrder_data();
    void checksInOrder();
    void restoreLeftAllQuestions();
    void autofill();
    void restoreBoxCleared_data();
    void restoreBoxCleared();
    void unpairedRowBecomesTheRestore_data();
    void unpairedRowBecomesTheRestore();
    void forwardCycleRefused();
    void otherDeskTakesEventsMeanwhile();

private:
    ProgramEnglish FTexts;
};

void TestEventDescriptionEditor::newPairStartsUnknown() {
    Editor e;
    QVERIFY(e.open());
    QStringList shown;
    // This and the next flag start as the opposite of what is expected, so a script that never ran
    // cannot pass.
    bool boxChecked = false;
    bool okEnabled = true;
    TEditorPlay play;
    // The script just copies what it sees; the comparisons follow outside, where a failure ends
    // the test itself.
    play.Ok = false;
    play.Script = [&](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) {
        for (QLineEdit* edit : {ui->ClasificatorEdt, ui->ValueEdt, ui->ZoneNrEdt,
                                ui->RClasificatorEdt, ui->RValueEdt, ui->RZoneNrEdt})
            shown << edit->text();
        boxChecked = ui->includeRestoreEventChk->isChecked();
        okEnabled = ui->OkBtn->isEnabled();
    };
    QVERIFY(!e.runNew(play));
    QCOMPARE(shown, (QStringList{"?", "???", "???", "?", "???", "???"}));
    QVERIFY(boxChecked);
    QVERIFY(!okEnabled);
    // A cancelled editor adds nothing.
    QVERIFY(!e.tab->Part().HasChanges());
}

void TestEventDescriptionEditor::codePadded_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("shownZone");
    QTest::addColumn<QString>("stored");
    QTest::newRow("one zone digit") << "300" << "1" << "1??" << "E 300 1__";
    // The value is filled up in the same way: "30" is stored as "30_".
    QTest::newRow("two value digits") << "30" << "001" << "001" << "E 30_ 001";
    // A typed "?" becomes "_" in its own place, so "3?0" is stored as "3_0".
    QTest::newRow("question marks") << "3?0" << "???" << "???" << "E 3_0 ___";
}

void TestEventDescriptionEditor::codePadded() {
    QFETCH(QString, value);
    QFETCH(QString, zone);
    QFETCH(QString, shownZone);
    QFETCH(QString, stored);
    Editor e;
    QVERIFY(e.open());
    QString zoneShown;
    TEditorPlay play;
    play.Script = [&](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) {
        FillMain(ui, QStringLiteral("E"), value, zone, QStringLiteral("Atidarymas"));
        // Read before OK, to see the filled-up zone in the edit itself and not just in the stored
        // row.
        zoneShown = ui->ZoneNrEdt->text();
        // Unticks the box, so one description is stored. A restore side left at question marks
        // would raise a question on OK.
        ui->includeRestoreEventChk->click();
    };
    QVERIFY(e.runNew(play));
    QCOMPARE(zoneShown, shownZone);
    e.apply();
    // The whole line has to match, so this also shows that the row was stored without a partner.
    QVERIFY(StoredPairs(e.desk.db(), 1).contains(stored + QStringLiteral(" Atidarymas")));
}

// The spoil words select the branches in checksInOrder, some by equality and some by containing a
// word. An empty focus means that the focus is not compared.
void TestEventDescriptionEditor::checksInOrder_data() {
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("focus");
    QTest::newRow("name") << "name" << "Iveskite pavadinima" << "NameEdt";
    QTest::newRow("forward without target")
        << "forward" << QString::fromUtf8("Išsirinkite objektą į kurį peradresuojama")
        << "ForwardObjectCmb";
    QTest::newRow("SMS without template") << "sms" << "ChooseSMSName" << "SMSNameCmb";
    QTest::newRow("e-mail without template") << "mail" << "ChooseMailName" << "MailNameCmb";
    QTest::newRow("no reaction") << "reaction" << QString::fromUtf8("Išsirinkite reakciją")
                                 << "ReactionCmb";
    QTest::newRow("no classifier") << "classifier"
                                   << QString::fromUtf8("Įveskite klasifikatoriu. Pvz")
                                   << "ClasificatorEdt";
    QTest::newRow("no zone") << "zone" << QString::fromUtf8("Įveskite zoną. Pvz") << "ZoneNrEdt";
    // Both fields are emptied, and the name's message is expected: this row fixes the order of the
    // two checks.
    QTest::newRow("name before zone") << "name zone" << "Iveskite pavadinima" << "NameEdt";
    QTest::newRow("a stored code") << "stored code" << "EventReactionIDExist" << "";
    QTest::newRow("a code taken by a row not yet applied")
        << "pending code" << "EventReactionIDExist" << "";
    QTest::newRow("a stored wildcard code, case aside")
        << "wildcard" << "EventReactionIDExist" << "";
    QTest::newRow("restore name") << "restore name" << "Iveskite pavadinima" << "RNameEdt";
    // The restore becomes E 500 001, the very code typed for the event.
    QTest::newRow("restore code as the event's") << "restore same" << "EventReactionIDExist"
                                                 << "RClasificatorEdt";
    // The restore becomes R 130 001, which the object already has as the restore of its fire
    // event.
    QTest::newRow("restore code stored") << "restore stored" << "EventReactionIDExist" << "";
}

// Fills in a pair that would pass, then spoils one thing, so that the refusal can come from the
// intended check alone. The "name zone" row spoils two on purpose.
void TestEventDescriptionEditor::checksInOrder() {
    QFETCH(QString, spoil);
    QFETCH(QString, key);
    QFETCH(QString, focus);
    Editor e;
    QVERIFY(e.open());
    // First puts E 400 001 into the card without applying it. The database does not know this
    // code, so just a look at the card's own rows can refuse it afterwards.
    if (spoil == QLatin1String("pending code")) {
        TEditorPlay first;
        first.Script = [](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) {
            FillMain(ui, QStringLiteral("E"), QStringLiteral("400"), QStringLiteral("001"),
                     QStringLiteral("Pirmas"));
            ui->includeRestoreEventChk->click();
        };
        QVERIFY(e.runNew(first));
    }
    // A copy taken after the first row went in, so the comparison at the end expects that row and
    // nothing more.
    const auto pending = e.tab->Part().Pending().Rows();
    const int messages = e.desk.boxes.Shown.size();
    TEditorPlay play;
    play.Script = [&](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) {
        // The default 500 matches none of the object's descriptions, wildcard included, so the
        // other rows do not trip over a duplicate.
        const QString value = spoil == QLatin1String("stored code")    ? QStringLiteral("012")
                              : spoil == QLatin1String("pending code") ? QStringLiteral("400")
                              : spoil == QLatin1String("wildcard")     ? QStringLiteral("1?3")
                                                                       : QStringLiteral("500");
        const QString zone = spoil == QLatin1String("wildcard") ? QStringLiteral("???")
                                                                : QStringLiteral("001");
        FillMain(ui, spoil == QLatin1String("wildcard") ? QStringLiteral("e") : QStringLiteral("E"),
                 value, zone, QStringLiteral("Signalas"),
                 spoil == QLatin1String("reaction") ? QString() : QStringLiteral("Gaisras"));
        FillRestore(ui, QStringLiteral("R"), QStringLiteral("500"), QStringLiteral("001"),
                    QStringLiteral("Atstatyta"));
        // "restore name" contains "name" too and has to be kept out here, or the event's name
        // would be emptied and refused first.
        if (spoil.contains(QLatin1String("name")) && !spoil.startsWith(QLatin1String("restore")))
            Retype(ui->NameEdt, QString());
        if (spoil.contains(QLatin1String("zone")))
            Retype(ui->ZoneNrEdt, QString());
        if (spoil == QLatin1String("classifier"))
            Retype(ui->ClasificatorEdt, QString());
        // Ticks the box and leaves the target unchosen; the SMS and e-mail cases below do the same
        // with their templates.
        if (spoil == QLatin1String("forward"))
            ui->ForwardToObjectChk->click();
        if (spoil == QLatin1String("sms"))
            ui->DoSendSMSChk->click();
        if (spoil == QLatin1String("mail"))
            ui->sendMailChk->click();
        if (spoil == QLatin1String("restore name"))
            Retype(ui->RNameEdt, QString());
        if (spoil == QLatin1String("restore same"))
            Retype(ui->RClasificatorEdt, QStringLiteral("E"));
        if (spoil == QLatin1String("restore stored")) {
            Retype(ui->RValueEdt, QStringLiteral("130"));
        }
    };
    QVERIFY(!e.runNew(play));
    QVERIFY(play.StillOpen);
    // Exactly one message more: the first refusing check ends the run, and later ones stay silent.
    QCOMPARE(e.desk.boxes.Shown.size(), messages + 1);
    // Just the start is compared, since a message may go on after the key's text, for example with
    // the code in question.
    QVERIFY2(e.desk.boxes.Shown.last().Text.startsWith(Tr(key)),
             qPrintable(e.desk.boxes.Shown.last().Text));
    if (!focus.isEmpty())
        QCOMPARE(play.Focus, focus);
    // Nothing was taken.
    QCOMPARE(e.tab->Part().Pending().Rows(), pending);
}

void TestEventDescriptionEditor::restoreLeftAllQuestions() {
    Editor e;
    QVERIFY(e.open());
    // The desk gives this answer to the question that OK raises, and No means back to the editor.
    e.desk.answer = mrNo;
    TEditorPlay play;
    play.Script = [](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) {
        FillMain(ui, QStringLiteral("E"), QStringLiteral("300"), QStringLiteral("001"),
                 QStringLiteral("Atidarymas"));
        Retype(ui->RNameEdt, QStringLiteral("Bet kas"));
        Choose(ui->RReactionCmb, QStringLiteral("Apsauga"));
    };
    QVERIFY(!e.runNew(play));
    QVERIFY(play.StillOpen);
    QCOMPARE(e.desk.boxes.Shown.last().Text, Tr(QStringLiteral("restoreEventAllQuestions")));
    QVERIFY(!e.tab->Part().HasChanges());
    // Yes saves the pair as it is.
    e.desk.answer = mrYes;
    // The same play serves twice: the script holds no state, and the results are overwritten by
    // the second run.
    QVERIFY(e.runNew(play));
    e.apply();
    QVERIFY(StoredPairs(e.desk.db(), 1).contains(
        QStringLiteral("_ ___ ___ Apsauga Bet kas -> E 300 001 (restore)")));
}

void TestEventDescriptionEditor::autofill() {
    Editor e;
    QVERIFY(e.open());
    QString code;
    QString name;
    TEditorPlay play;
    play.Script = [&](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) {
        // Typed in lower case on purpose; the restore's code still has to come out as R 302 004.
        Retype(ui->ClasificatorEdt, QStringLiteral("e"));
        Retype(ui->ValueEdt, QStringLiteral("302"));
        Retype(ui->ZoneNrEdt, QStringLiteral("004"));
        // This name becomes "Apsauga durys" with the first choice and "Gaisras durys" with the
        // second, not "Gaisras Apsauga durys".
        Retype(ui->NameEdt, QStringLiteral("durys"));
        // The reaction's name goes in front, and a reaction chosen again replaces it.
        Choose(ui->ReactionCmb, QStringLiteral("Apsauga"));
        Choose(ui->ReactionCmb, QStringLiteral("Gaisras"));
        ui->NoLangautofillRestoreBtn->click();
        Choose(ui->RReactionCmb, QStringLiteral("Apsauga"));
        // Nothing is typed into the restore's name, yet it has to read "Apsauga durys": its own
        // reaction's name followed by the event's plain name.
        ui->NoLangautofillNameBtn->click();
        code = ui->RClasificatorEdt->text() + u' ' + ui->RValueEdt->text() + u' ' +
               ui->RZoneNrEdt->text();
        name = ui->NameEdt->text() + QStringLiteral(" / ") + ui->RNameEdt->text();
        // The first row is the fixture's one TCP host, id 1. The check after OK looks at the
        // grid's current row, so it also needs the new description to be selected there.
        ui->TCPGrd->item(0, 0)->setCheckState(Qt::Checked);
        // A picture is saved just when this variable names a folder; the short wait lets the
        // dialog paint itself first.
        const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QTest::qWait(100);
            ui->eventGrp->window()->grab().save(
                QDir(shots).filePath(QStringLiteral("event-description-editor.png")));
        }
    };
    QVERIFY(e.runNew(play));
    QCOMPARE(code, QStringLiteral("R 302 004"));
    QCOMPARE(name, QStringLiteral("Gaisras durys / Apsauga durys"));
    // The forward ticked goes with the row.
    QCOMPARE(e.tab->Part().Find(e.tab->Part().KeyAt(e.grid->currentIndex().row()))->TcpHosts,
             QList<qint64>{1});
}

void TestEventDescriptionEditor::restoreBoxCleared_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("stored");
    // Both descriptions stay but lose the link: "-> R 130 001" goes from the event, "-> E 130 001
    // (restore)" from the other. Its TCP forward is kept.
    QTest::newRow("No: the restore stays on its own")
        << int(mrNo)
        << QStringList{"E 012 001 Dvylika", "E 014 001 Keturiolika", "E 130 001 Gaisras zonoje",
                       "E 1_3 ___ Bet kuri zona", "R 130 001 Gaisras atstatytas tcp"};
    // The restore's row is gone, and four of the five descriptions remain.
    QTest::newRow("Yes: the restore is deleted")
        << int(mrYes)
        << QStringList{"E 012 001 Dvylika", "E 014 001 Keturiolika", "E 130 001 Gaisras zonoje",
                       "E 1_3 ___ Bet kuri zona"};
}

void TestEventDescriptionEditor::restoreBoxCleared() {
    QFETCH(int, answer);
    QFETCH(QStringList, stored);
    Editor e;
    QVERIFY(e.open());
    e.desk.answer = answer;
    bool loadedChecked = false;
    TEditorPlay play;
    play.Script = [&](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) {
        // Has to be read before the click, which takes the tick off and so asks to part the pair.
        loadedChecked = ui->includeRestoreEventChk->isChecked();
        ui->includeRestoreEventChk->click();
    };
    QVERIFY(e.runChange(QStringLiteral("E 130 001"), play));
    QVERIFY(loadedChecked);
    // The question's text consists of three lines.
    QCOMPARE(e.desk.boxes.Shown.last().Text.split(u'\n').size(), 3);
    // OK has changed the card alone; the database still holds the original pair until Apply.
    QCOMPARE(StoredPairs(e.desk.db(), 1), StoredOne);
    // The notices are compared as a list, so their order counts and an extra one would fail.
    QCOMPARE(e.apply(), (QStringList{"ReloadObjectData_", "ReloadObjectDesc_", "ObjectEdited_"}));
    QCOMPARE(StoredPairs(e.desk.db(), 1), stored);
}

void TestEventDescriptionEditor::unpairedRowBecomesTheRestore_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("stored");
    // Both answers expect the same lines, because StoredPairs names partners by code and not by
    // id. What sets them apart is the row's id, checked at the end of the test.
    QTest::newRow("Yes: it is the restore now")
        << int(mrYes)
        << QStringList{"E 012 001 Dvylika -> E 1_3 ___", "E 014 001 Keturiolika",
                       StoredOne[2], "E 1_3 ___ Zona atstatyta -> E 012 001 (restore)",
                       StoredOne[4]};
    QTest::newRow("No: it goes, a new restore takes its code")
        << int(mrNo)
        << QStringList{"E 012 001 Dvylika -> E 1_3 ___", "E 014 001 Keturiolika",
                       StoredOne[2], "E 1_3 ___ Zona atstatyta -> E 012 001 (restore)",
                       StoredOne[4]};
}

void TestEventDescriptionEditor::unpairedRowBecomesTheRestore() {
    QFETCH(int, answer);
    QFETCH(QStringList, stored);
    Editor e;
    QVERIFY(e.open());
    e.desk.answer = answer;
    QString nameShown;
    TEditorPlay play;
    play.Script = [&](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) {
        // This description has no partner, so the editor opens with the box cleared and the click
        // below starts the restore side.
        QVERIFY(!ui->includeRestoreEventChk->isChecked());
        ui->includeRestoreEventChk->click();
        Retype(ui->RClasificatorEdt, QStringLiteral("E"));
        Retype(ui->RValueEdt, QStringLiteral("1?3"));
        Retype(ui->RZoneNrEdt, QStringLiteral("???"));
        // By now the code equals the unpaired E 1_3 ___ and the question has been answered: Yes
        // has loaded that description, No has left the name empty.
        nameShown = ui->RNameEdt->text();
        Retype(ui->RNameEdt, QStringLiteral("Zona atstatyta"));
        // After Yes the found description may have brought its reaction along; one is chosen just
        // if the combo stands at its first entry or at none.
        if (ui->RReactionCmb->currentIndex() <= 0)
            Choose(ui->RReactionCmb, QStringLiteral("Apsauga"));
        Retype(ui->RNameEdt, QStringLiteral("Zona atstatyta"));
    };
    QVERIFY(e.runChange(QStringLiteral("E 012 001"), play));
    // The first message is taken, since the question about the found description comes before
    // anything that OK might ask.
    QCOMPARE(e.desk.boxes.Shown.first().Text.split(u'\n').size(), 3);
    // Yes shows the found description on the restore side.
    QCOMPARE(nameShown, answer == mrYes ? QStringLiteral("Bet kuri zona") : QString());
    e.apply();
    QCOMPARE(StoredPairs(e.desk.db(), 1), stored);
    // The count stays at five either way: Yes turns row 3 into the restore, No deletes it and adds
    // a new one.
    const qint64 rows =
        e.desk.scalar(QStringLiteral("SELECT COUNT(*) FROM eventsdescription WHERE objectnr = 1"))
            .toLongLong();
    QCOMPARE(rows, 5);
    // Yes keeps the row's id; No gives the restore a new one.
    QCOMPARE(e.desk.scalar(QStringLiteral("SELECT COUNT(*) FROM eventsdescription WHERE Id = 3"))
                 .toInt(),
             answer == mrYes ? 1 : 0);
}

void TestEventDescriptionEditor::forwardCycleRefused() {
    Editor e;
    QVERIFY(e.open());
    // Object 4 forwards the code to object 1.
    e.desk.db().exec(QStringLiteral(
        "INSERT INTO eventsdescription (objectnr, exampleid, name, clasificator, value, zonenr, "
        "forward, forwardedobjectid, relationID, isRestoreEvent) VALUES (4, -1, 'Perduoti', "
        "'E', '700', '001', 'Yes', 1, -1, 0)"));
    // Makes a single forwarded description, with the restore box unticked. No reaction is chosen,
    // and the accepted code 701 below shows that a forward passes without one.
    const auto choose = [](Ui::TEventDescriptionFrm* ui, const QString& value) {
        FillMain(ui, QStringLiteral("E"), value, QStringLiteral("001"),
                 QStringLiteral("Perduota"), QString());
        ui->ForwardToObjectChk->click();
        ui->includeRestoreEventChk->click();
        Choose(ui->ForwardObjectCmb, QStringLiteral("02 - 2 - 2B - 0"));
    };
    // The new row, not yet applied, would send the code back to object 4.
    TEditorPlay play;
    // The round for E 700 001: object 1 would send it to object 4, whose stored description sends
    // it to object 1 again.
    play.Script = [&](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) { choose(ui, "700"); };
    QVERIFY(!e.runNew(play));
    QVERIFY(play.StillOpen);
    QCOMPARE(e.desk.boxes.Shown.last().Text, Tr(QStringLiteral("PossibleForwardCycle")));
    QVERIFY(!e.tab->Part().HasChanges());
    // Nothing of the check's own writes stays behind.
    QCOMPARE(StoredPairs(e.desk.db(), 1), StoredOne);
    // Another code goes round nowhere.
    TEditorPlay other;
    // Object 4 has no description matching E 701 001, so the forward ends there.
    other.Script = [&](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) { choose(ui, "701"); };
    QVERIFY(e.runNew(other));
    QCOMPARE(e.apply(), (QStringList{"ReloadObjectData_", "ReloadObjectDesc_", "ObjectEdited_"}));
    QVERIFY(StoredPairs(e.desk.db(), 1).contains(QStringLiteral("E 701 001 Perduota")));
}

void TestEventDescriptionEditor::otherDeskTakesEventsMeanwhile() {
    Editor e;
    QVERIFY(e.open());
    // A second operator with a connection of his own to the same station's data.
    OtherDesk other(e.desk.dir);
    // Counts through the other operator's connection, so it shows what has reached him and not
    // what the card still holds.
    const auto stored = [&] {
        return ObjectsStation::Scalar(other.Db, QStringLiteral("SELECT COUNT(*) FROM "
                                                               "eventsdescription WHERE objectnr "
                                                               "= 1"))
            .toInt();
    };
    // Counts the finished rounds, so that the check after the dialog also proves the script got
    // through its loop.
    int taken = 0;
    TEditorPlay play;
    play.Script = [&](Ui::TEventDescriptionFrm* ui, TEventDescriptionFrm&) {
        FillMain(ui, QStringLiteral("E"), QStringLiteral("701"), QStringLiteral("001"),
                 QStringLiteral("Perduota"), QString());
        ui->ForwardToObjectChk->click();
        Choose(ui->ForwardObjectCmb, QStringLiteral("03 - 3 - 3C - 0"));
        FillRestore(ui, QStringLiteral("R"), QStringLiteral("701"), QStringLiteral("001"),
                    QStringLiteral("Grazinta"));
        // The editor holds nothing the other operator waits for.
        for (int i = 0; i < 3; ++i) {
            // Runs while the editor is open with a filled form. A lock held by the editor would
            // make the other operator fail here, with his error as the message.
            QVERIFY2(other.TakeAndFinish(), qPrintable(other.Changer.LastError));
            ++taken;
        }
        QCOMPARE(stored(), 5);
    };
    // OK runs the cycle check in a short transaction of its own; the desk goes on after it.
    QVERIFY(e.runNew(play));
    QCOMPARE(taken, 3);
    // OK has closed just the editor; the card is still being edited and holds the pair unapplied.
    QVERIFY(e.desk.card()->EditMode());
    // Once more between OK and Apply: the cycle check has to have ended its transaction, or this
    // would be blocked.
    QVERIFY2(other.TakeAndFinish(), qPrintable(other.Changer.LastError));
    QCOMPARE(stored(), 5);
    QCOMPARE(e.apply(), (QStringList{"ReloadObjectData_", "ReloadObjectDesc_", "ObjectEdited_"}));
    // The five stored descriptions and the new pair, written together by Apply.
    QCOMPARE(stored(), 7);
    QVERIFY(StoredPairs(e.desk.db(), 1).contains(
        QStringLiteral("R 701 001 Grazinta -> E 701 001 (restore)")));
    // Apply, too, has to leave nothing behind that keeps the other operator waiting.
    QVERIFY2(other.TakeAndFinish(), qPrintable(other.Changer.LastError));
}

// Supplies main() with the QApplication that the widgets need. The .moc file is included after it
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestEventDescriptionEditor)
#include "tst_EventDescriptionEditor.moc"
