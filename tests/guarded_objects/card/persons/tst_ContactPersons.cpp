// The object card's contact persons on the embedded station: the operator adds, changes,
// deletes and moves persons; nothing is written until Apply, which writes them with the card's
// row and tells the server; Cancel leaves the station as it was. The person's dialog refuses a
// person without phone and name and asks before dropping changes. Another operator takes and
// finishes events meanwhile without waiting.
#include "ContactPersonsTab.h"
#include "EventStatus.h"
#include "ObjectsFixture.h"
#include "OtherDesk.h"
#include "TestTexts.h"
#include "ui_CorrespPersonFrm.h"
#include "ui_ObjectFra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>

namespace {

using TPlay = std::function<void(TCorrespPersonFrm&)>;

// Object 1's persons: Jonas, Petras and Ona, in that order.
void AddPersons(sql::Connection& db) {
    // Only Jonas has a personid, and Ona has no phone, so NULL columns are read too. The positions
    // run from 1 without gaps, which the expected lists below build on.
    db.exec(QStringLiteral(
        "INSERT INTO corresppersons (objectid, phone, name, position, personid, SendSMS, "
        "SendMail, ShowAtWorkTimeOnly) VALUES (1, '+37060000001', 'Jonas', 1, 31, 'Yes', 'No', "
        "'No'), (1, '+37060000002', 'Petras', 2, NULL, 'No', 'No', 'No'), (1, NULL, 'Ona', 3, "
        "NULL, 'No', 'Yes', 'Yes')"));
    db.exec(QStringLiteral("INSERT INTO personcategories (id, name) VALUES (1, 'Savininkas'), "
                           "(2, 'Apsauga')"));
}

// The object's persons as stored: "name position" in their order.
QStringList Stored(sql::Connection& db, qint64 objectId = 1) {
    // The position is part of each text, so a gap or a wrong number shows as well as a wrong
    // order: "Ona 3" is not "Ona 2". Equal positions would fall back to the id, which keeps the
    // result stable.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT name, position FROM corresppersons WHERE objectid = :id ORDER BY "
                       "position, id"),
        {{QStringLiteral("id"), objectId}});
    QStringList rows;
    for (int row = 0; row < rs.rowCount(); ++row)
        rows << rs.value(row, 0).toString() + u' ' + rs.value(row, 1).toString();
    return rows;
}

// The persons as the page lists them: "name position".
QStringList Listed(TContactPersonsTab& tab) {
    QStringList rows;
    // Reads the page's part in memory, not the table. Comparing this list with Stored tells a
    // pending change from a written one.
    for (const TContactPerson& person : tab.Part().Persons())
        rows << person.Value("name").toString() + u' ' + QString::number(person.Position);
    return rows;
}

// Takes the display text of each cell in one column, so a NULL comes out as an empty string and
// the list still has one entry per row.
QStringList GridColumn(QTableView* grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

// The card on object 1 with its persons page open, the person's dialog played by the test.
struct PersonsDesk {
    ObjectsDesk desk;
    TScriptedDialog<TCorrespPersonFrm> dialogs;
    // Belongs to the card's object tree and is only looked up here, so it is valid no longer than
    // desk.
    TContactPersonsTab* tab = nullptr;

    // Failure goes back as false because QVERIFY contains a bare return and cannot stand in a bool
    // function. The tests wrap the call in QVERIFY instead.
    bool start(const QString& id = QStringLiteral("1"), bool readOnly = false) {
        if (!desk.start())
            return false;
        // The rows go in before the card opens, so that its first reading of object 1 finds them.
        AddPersons(desk.db());
        tab = desk.card()->findChild<TContactPersonsTab*>();
        if (!tab)
            return false;
        // Set before any button is clicked, so that the person's dialog runs through Play. Each
        // test fills in Play later, before the click that needs it.
        tab->SetDialogRunner(&dialogs);
        if (!desk.card()->ShowObjectFrm(id, readOnly))
            return false;
        ui()->ObjectPageControl->setCurrentWidget(ui()->CorrespPersonsSht);
        return true;
    }
    Ui::TObjectFra* ui() const { return desk.card()->Form(); }
    // Finds a control by its object name and type. A name that does not match gives null, and the
    // callers use the result without a check, so a renamed control has to be renamed here too.
    template <class W> W* control(const char* name) const {
        return desk.card()->findChild<W*>(QLatin1String(name));
    }
    QTableView* grid() const { return control<QTableView>("CorrespPersonsGrid"); }
};

// The dialog's play: the name typed and OK.
TPlay Named(const QString& name) {
    // The name is captured by value, since the play is stored and runs later, inside a button's
    // click, when the argument may be gone.
    return [name](TCorrespPersonFrm& d) {
        d.Form()->NameEdt->setText(name);
        d.OkBtnClick();
    };
}

} // namespace

class TestContactPersons : public QObject {
    Q_OBJECT
private slots:
    void applyWritesThePersons_data();
    void applyWritesThePersons();
    void cancelLeavesTheStation();
    void newObjectGetsItsPersons();
    void personNumberInHexadecimal();
    void chosenPersonAfterRefresh();
    void controlsFollowTheCard_data();
    void controlsFollowTheCard();
    void dialogChecks_data();
    void dialogChecks();
    void dialogCancel_data();
    void dialogCancel();
    void otherDeskWorksWhilePersonsAreEdited();
    void screenshots();
};

// The row is an index from 0, while positions count from 1: row 1 is "Petras 2". The expected list
// is used twice, for the page before Apply and for the table after it.
void TestContactPersons::applyWritesThePersons_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    const QStringList stored = {"Jonas 1", "Petras 2", "Ona 3"};
    QTest::newRow("new person last")
        << QStringLiteral("new") << 0 << QStringList{"Jonas 1", "Petras 2", "Ona 3", "Rasa 4"};
    QTest::newRow("second changed")
        << QStringLiteral("change") << 1 << QStringList{"Jonas 1", "Rasa 2", "Ona 3"};
    // Deleting closes the gap: without Petras, Ona moves from position 3 to 2.
    QTest::newRow("second deleted: dense")
        << QStringLiteral("delete") << 1 << QStringList{"Jonas 1", "Ona 2"};
    QTest::newRow("first deleted")
        << QStringLiteral("delete") << 0 << QStringList{"Petras 1", "Ona 2"};
    QTest::newRow("second up") << QStringLiteral("up") << 1
                               << QStringList{"Petras 1", "Jonas 2", "Ona 3"};
    QTest::newRow("second down") << QStringLiteral("down") << 1
                                 << QStringList{"Jonas 1", "Ona 2", "Petras 3"};
    // A person at either end has nobody to change places with, so the order stays. The test still
    // asks for edit mode, a successful Apply and both messages to the server in these two rows.
    QTest::newRow("first up: nothing") << QStringLiteral("up") << 0 << stored;
    QTest::newRow("last down: nothing") << QStringLiteral("down") << 2 << stored;
}

void TestContactPersons::applyWritesThePersons() {
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    PersonsDesk d;
    QVERIFY(d.start());
    const QStringList before = Stored(d.desk.db());
    QCOMPARE(Listed(*d.tab), before);
    // Both are set for every action, though the play matters just to "new" and "change" and the
    // Yes just to "delete".
    d.dialogs.Play = Named(QStringLiteral("Rasa"));
    d.desk.answer = mrYes;
    d.tab->ChooseRow(row);
    if (action == QLatin1String("new"))
        d.control<QPushButton>("NewBtn")->click();
    else if (action == QLatin1String("change"))
        d.control<QPushButton>("ChangeBtn")->click();
    else if (action == QLatin1String("delete"))
        d.control<QPushButton>("DeleteBtn")->click();
    else if (action == QLatin1String("up"))
        d.control<QToolButton>("PersonUpSBt")->click();
    else
        d.control<QToolButton>("PersonDnSBt")->click();
    if (action == QLatin1String("delete"))
        QCOMPARE(d.desk.messages,
                 QStringList{Tr(QStringLiteral("Ar tikrai norite ištrinti šį kontaktą?"))});
    // The page shows the change; the station has nothing of it yet.
    QCOMPARE(Listed(*d.tab), expected);
    QVERIFY(d.desk.card()->EditMode());
    QCOMPARE(Stored(d.desk.db()), before);

    // Counted before Apply, so that messages sent while the card was opened and edited are not
    // taken for those of the save.
    const int from = d.desk.server->received().size();
    QVERIFY(d.desk.card()->ApplyBtnClick());
    QCOMPARE(Stored(d.desk.db()), expected);
    QVERIFY(d.desk.allConfirmed());
    const QStringList sent = d.desk.sentNames(from);
    QVERIFY2(sent.contains(QStringLiteral("ReloadObjectData_")), qPrintable(sent.join(u' ')));
    QVERIFY2(sent.contains(QStringLiteral("ObjectEdited_")), qPrintable(sent.join(u' ')));
    // Another Apply writes nothing twice.
    QVERIFY(!d.tab->Part().HasChanges());
    // Counts the whole table, not just object 1, so a deleted person left behind or a copy written
    // under another object is noticed too. After a deletion the 3 rows must be 2.
    QCOMPARE(d.desk.scalar(QStringLiteral("SELECT COUNT(*) FROM corresppersons")).toInt(),
             expected.size());
}

void TestContactPersons::cancelLeavesTheStation() {
    PersonsDesk d;
    QVERIFY(d.start());
    const QStringList before = Stored(d.desk.db());
    d.dialogs.Play = Named(QStringLiteral("Rasa"));
    d.desk.answer = mrYes;
    d.control<QPushButton>("NewBtn")->click();
    d.tab->ChooseRow(0);
    d.control<QToolButton>("PersonDnSBt")->click();
    d.tab->ChooseRow(2);
    d.control<QPushButton>("DeleteBtn")->click();
    // The steps build on each other. Rasa is added as 4, Jonas moves down behind Petras, and row 2
    // is then Ona; with her deleted, Rasa moves up from 4 to 3.
    QCOMPARE(Listed(*d.tab), (QStringList{"Petras 1", "Jonas 2", "Rasa 3"}));
    d.desk.card()->CancelBtnClick();
    QVERIFY(!d.desk.card()->EditMode());
    QCOMPARE(Stored(d.desk.db()), before);
    // The table, the part's list and the grid are checked one by one, because each could keep the
    // dropped changes without the others.
    QCOMPARE(Listed(*d.tab), before);
    QCOMPARE(d.grid()->model()->rowCount(), 3);
}

void TestContactPersons::newObjectGetsItsPersons() {
    PersonsDesk d;
    QVERIFY(d.start());
    // An empty id opens the card for a new object. The persons of object 1, shown just before,
    // must not stay on the page, hence the check for an empty grid.
    QVERIFY(d.desk.card()->ShowObjectFrm(QString(), false, QStringLiteral("09"),
                                         QStringLiteral("9"), QStringLiteral("99")));
    d.ui()->ObjectPageControl->setCurrentWidget(d.ui()->CorrespPersonsSht);
    QCOMPARE(d.grid()->model()->rowCount(), 0);
    d.dialogs.Play = Named(QStringLiteral("Naujas"));
    // Two persons are added before the object has a row of its own, so they wait in the card
    // without an object id that could be stored.
    d.control<QPushButton>("NewBtn")->click();
    d.dialogs.Play = Named(QStringLiteral("Antras"));
    d.control<QPushButton>("NewBtn")->click();
    QVERIFY(d.desk.card()->ApplyBtnClick());
    // Read after Apply, which gives the new object its id. Reading the persons by this id proves
    // that they were written under the new object.
    const qint64 id = d.desk.card()->Session().Row().Id();
    QVERIFY(id > 5);
    QCOMPARE(Stored(d.desk.db(), id), (QStringList{"Naujas 1", "Antras 2"}));
    // The page goes on with the written persons: a change of one is an update, not a copy.
    d.tab->LoadPage(false);
    // Row 1 is Antras, now a stored person. If the page had lost track of his row, the change
    // would leave him beside Antrasis and the list would have three entries.
    d.tab->ChooseRow(1);
    d.dialogs.Play = Named(QStringLiteral("Antrasis"));
    d.control<QPushButton>("ChangeBtn")->click();
    QVERIFY(d.desk.card()->ApplyBtnClick());
    QCOMPARE(Stored(d.desk.db(), id), (QStringList{"Naujas 1", "Antrasis 2"}));
}

void TestContactPersons::personNumberInHexadecimal() {
    PersonsDesk d;
    QVERIFY(d.start());
    // Jonas's 31 is listed as 1F.
    QCOMPARE(GridColumn(d.grid(), 6), (QStringList{"1F", "", ""}));
    QString shown;
    // The play captures shown by reference, which works because it runs inside the click below,
    // while the variable is still there.
    d.dialogs.Play = [&shown](TCorrespPersonFrm& dialog) {
        shown = dialog.Form()->PersonIdSpn->text().trimmed();
        // Cleared: no number.
        dialog.Form()->PersonIdSpn->findChild<QLineEdit*>()->clear();
        // Makes the spin box interpret the text just put into its inner line edit, so that OK
        // reads the new content and not the former number.
        dialog.Form()->PersonIdSpn->interpretText();
        dialog.OkBtnClick();
    };
    d.tab->ChooseRow(0);
    d.control<QPushButton>("ChangeBtn")->click();
    QCOMPARE(shown, QStringLiteral("1F"));
    d.dialogs.Play = [](TCorrespPersonFrm& dialog) {
        // Typed in lower case on purpose: 1 * 16 + 15 is 31, and the grid must list it in upper
        // case as 1F.
        dialog.Form()->PersonIdSpn->findChild<QLineEdit*>()->setText(QStringLiteral("1f"));
        dialog.Form()->PersonIdSpn->interpretText();
        dialog.OkBtnClick();
    };
    d.tab->ChooseRow(1);
    d.control<QPushButton>("ChangeBtn")->click();
    // The number has gone from Jonas to Petras, and the grid shows it before anything is written.
    QCOMPARE(GridColumn(d.grid(), 6), (QStringList{"", "1F", ""}));
    QVERIFY(d.desk.card()->ApplyBtnClick());
    const sql::ResultSet rs = d.desk.db().queryFirst(
        QStringLiteral("SELECT personid FROM corresppersons WHERE objectid = 1 ORDER BY position"));
    // Tested for NULL itself, since toInt would turn both a NULL and a stored 0 into 0.
    QVERIFY(rs.value(0, 0).isNull());
    QCOMPARE(rs.value(1, 0).toInt(), 31);
    // The rule itself: hexadecimal both ways, empty is NULL, outside 1 to 1000 is refused.
    QCOMPARE(PersonIdGetText(31), QStringLiteral("1F"));
    QCOMPARE(PersonIdGetText(QVariant()), QString());
    QCOMPARE(PersonIdSetText(5, QStringLiteral("1F")).toInt(), 31);
    QVERIFY(PersonIdSetText(5, QString()).isNull());
    // The first argument is the value so far, which comes back when the text is refused. 3E9 is
    // 1001, one above the limit, so 5 stays; 3E8 is exactly 1000 and is taken. Empty text is no
    // refusal: it clears the value.
    QCOMPARE(PersonIdSetText(5, QStringLiteral("3E9")).toInt(), 5);
    QCOMPARE(PersonIdSetText(5, QStringLiteral("3E8")).toInt(), 1000);
}

void TestContactPersons::chosenPersonAfterRefresh() {
    PersonsDesk d;
    QVERIFY(d.start());
    QCOMPARE(d.tab->CurrentRow(), 0);
    // Row 2 is Ona. A new person goes to the end as row 3, so her index stays the same.
    d.tab->ChooseRow(2);
    // A new person and the page read again keep Ona chosen.
    d.dialogs.Play = Named(QStringLiteral("Rasa"));
    d.control<QPushButton>("NewBtn")->click();
    QCOMPARE(d.tab->CurrentRow(), 2);
    // The page is read again while Rasa is still unsaved. She is in the lists at the end of the
    // test, so this reading must keep pending persons.
    d.tab->LoadPage(true);
    QCOMPARE(d.tab->CurrentRow(), 2);
    QVERIFY(d.desk.card()->ApplyBtnClick());
    d.tab->LoadPage(false);
    // Compared by name, because after the save the list is read from the station and an index
    // alone would not show who is chosen.
    QCOMPARE(d.tab->Part().Persons().at(d.tab->CurrentRow()).Value("name").toString(),
             QStringLiteral("Ona"));
    // Ona deleted: the first person is chosen.
    d.desk.answer = mrYes;
    d.control<QPushButton>("DeleteBtn")->click();
    QCOMPARE(d.tab->CurrentRow(), 0);
    QCOMPARE(Listed(*d.tab), (QStringList{"Jonas 1", "Petras 2", "Rasa 3"}));
    // The question answered No deletes nothing.
    d.desk.answer = mrNo;
    d.control<QPushButton>("DeleteBtn")->click();
    QCOMPARE(Listed(*d.tab), (QStringList{"Jonas 1", "Petras 2", "Rasa 3"}));
}

// The column sharesMain goes into MainSubPersons of object 2, and live says whether the persons
// may be edited. Either a read-only card or shared persons is enough to block editing.
void TestContactPersons::controlsFollowTheCard_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("sharesMain");
    QTest::addColumn<bool>("live");
    QTest::newRow("main subgroup") << QStringLiteral("1") << false << false << true;
    QTest::newRow("read-only card") << QStringLiteral("1") << true << false << false;
    QTest::newRow("subgroup with its own persons") << QStringLiteral("2") << false << false << true;
    QTest::newRow("subgroup using the main subgroup's")
        << QStringLiteral("2") << false << true << false;
}

void TestContactPersons::controlsFollowTheCard() {
    QFETCH(QString, id);
    QFETCH(bool, readOnly);
    QFETCH(bool, sharesMain);
    QFETCH(bool, live);
    PersonsDesk d;
    // Starts the inner desk instead of calling d.start(), since that would open the card before
    // the rows for object 2 and its flag are in place.
    QVERIFY(d.desk.start());
    AddPersons(d.desk.db());
    // Object 2 gets a person of its own, so that its list is not empty when it does not use the
    // main subgroup's.
    d.desk.db().exec(QStringLiteral("INSERT INTO corresppersons (objectid, name, position) "
                                    "VALUES (2, 'Sandėlininkas', 1)"));
    d.desk.db().exec(QStringLiteral("UPDATE objects SET MainSubPersons = :yes WHERE Id = 2"),
                     {{QStringLiteral("yes"), sharesMain ? "Yes" : "No"}});
    d.tab = d.desk.card()->findChild<TContactPersonsTab*>();
    d.tab->SetDialogRunner(&d.dialogs);
    QVERIFY(d.desk.card()->ShowObjectFrm(id, readOnly));
    d.ui()->ObjectPageControl->setCurrentWidget(d.ui()->CorrespPersonsSht);
    QCOMPARE(d.ui()->UseMainSubgroupCh2->isChecked(), sharesMain);
    QVERIFY(d.grid()->model()->rowCount() > 0);
    // The list scrolls in any case.
    QVERIFY(d.grid()->isEnabled());
    for (const char* name : {"NewBtn", "ChangeBtn", "DeleteBtn"})
        QVERIFY2(d.control<QPushButton>(name)->isEnabled() == live, name);
    for (const char* name : {"PersonUpSBt", "PersonDnSBt"})
        QVERIFY2(d.control<QToolButton>(name)->isEnabled() == live, name);
    // A click that gets through anyway changes nothing.
    d.dialogs.Play = Named(QStringLiteral("Rasa"));
    // Calls the handler directly, because click() on a disabled button does nothing and would not
    // reach the handler's own check. Runs staying at 0 shows that the dialog was not even opened.
    d.tab->NewBtnClick();
    QCOMPARE(d.tab->Part().HasChanges(), live);
    QCOMPARE(d.dialogs.Runs, live ? 1 : 0);
}

// A phone or a name is enough; a person with neither is refused. Blanks count as empty, so "  "
// with " " is refused like two empty fields.
void TestContactPersons::dialogChecks_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("phone and name")
        << QStringLiteral("+37060000009") << QStringLiteral("Rasa") << true;
    QTest::newRow("name alone") << QStringLiteral("") << QStringLiteral("Rasa") << true;
    QTest::newRow("phone alone") << QStringLiteral("+37060000009") << QStringLiteral("") << true;
    QTest::newRow("neither") << QStringLiteral("") << QStringLiteral("") << false;
    QTest::newRow("blanks only") << QStringLiteral("  ") << QStringLiteral(" ") << false;
}

void TestContactPersons::dialogChecks() {
    QFETCH(QString, phone);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    TAnsweredBoxes boxes;
    TCorrespPersonFrm dialog(&boxes);
    dialog.Prepare(NewPersonValues(), {{1, QStringLiteral("Savininkas")}});
    // Filling the fields in Prepare must not count as a change, and OK stays disabled until the
    // operator changes something.
    QVERIFY(!dialog.Form()->OkBtn->isEnabled());
    QVERIFY(!dialog.Changed);
    dialog.Form()->PhoneEdt->setText(phone);
    dialog.Form()->NameEdt->setText(name);
    // Index 1 is the single category passed in, as the list has another entry ahead of it. This
    // change and the next two also matter to the row "neither": setting empty text in empty fields
    // changes nothing, yet OK has to be enabled for its refusal to be tested.
    dialog.Form()->CategoryCmb->setCurrentIndex(1);
    dialog.Form()->DoSendSMSChk->setChecked(true);
    dialog.Form()->cxDBDateEdit1->setDate(QDate(2026, 7, 1));
    QVERIFY(dialog.Changed);
    QVERIFY(dialog.Form()->OkBtn->isEnabled());
    dialog.OkBtnClick();
    // A refused OK does not finish the dialog, so result() keeps its initial value, which is not
    // Accepted.
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(boxes.Texts(), accepted
                                ? QStringList()
                                : QStringList{Tr(QStringLiteral("Įveskite telefono numerį."))});
    if (!accepted)
        return;
    const QVariantMap values = dialog.Values();
    QCOMPARE(values.value(QStringLiteral("category")).toLongLong(), 1);
    // The check boxes come back as the words "Yes" and "No", the form in which the table holds
    // them.
    QCOMPARE(values.value(QStringLiteral("SendSMS")).toString(), QStringLiteral("Yes"));
    QCOMPARE(values.value(QStringLiteral("SendMail")).toString(), QStringLiteral("No"));
    QCOMPARE(values.value(QStringLiteral("onvacationfrom")).toDateTime().date(), QDate(2026, 7, 1));
    QVERIFY(values.value(QStringLiteral("onvacationto")).isNull());
    // An empty phone must come back as NULL and not as an empty string, which the row "name alone"
    // shows.
    QCOMPARE(values.value(QStringLiteral("phone")).isNull(), phone.isEmpty());
    // The columns' lengths hold what is typed.
    QCOMPARE(dialog.Form()->PhoneEdt->maxLength(), 16);
    QCOMPARE(dialog.Form()->NameEdt->maxLength(), 41);
    QCOMPARE(dialog.Form()->NotesMem->maxLength(), 255);
    QCOMPARE(dialog.Form()->KeyEdt->maxLength(), 21);
}

// The column asked counts all message boxes, not just the question about saving. In the last row
// there are two: the question, then the refusal from OK.
void TestContactPersons::dialogCancel_data() {
    QTest::addColumn<bool>("change");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("result"); // 1 OK, 0 cancelled, -1 still open
    // With nothing changed there is no question, so the answer in this row goes unused.
    QTest::newRow("nothing changed") << false << QStringLiteral("") << int(mrYes) << 0 << 0;
    QTest::newRow("changed, kept") << true << QStringLiteral("Rasa") << int(mrYes) << 1 << 1;
    QTest::newRow("changed, dropped") << true << QStringLiteral("Rasa") << int(mrNo) << 1 << 0;
    // Closing the question is neither Yes nor No: the dialog stays open and nothing is lost.
    QTest::newRow("changed, question closed")
        << true << QStringLiteral("Rasa") << int(mrClosed) << 1 << -1;
    // Kept, but OK refuses it: the dialog stays open with the changes.
    QTest::newRow("kept without a name") << true << QStringLiteral("") << int(mrYes) << 2 << -1;
}

void TestContactPersons::dialogCancel() {
    QFETCH(bool, change);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(int, asked);
    QFETCH(int, result);
    TAnsweredBoxes boxes;
    boxes.Answer = [answer](const TShownMessage&) { return answer; };
    TCorrespPersonFrm dialog(&boxes);
    QVariantMap values = NewPersonValues();
    // The phone starts filled, so clearing it is a real change even in the row where the name
    // stays empty. That row then has neither phone nor name, which is what OK refuses.
    values.insert(QStringLiteral("phone"), QStringLiteral("+37060000001"));
    dialog.Prepare(values, {});
    // Shown so that isVisible can later tell a dialog that stayed open from one that finished.
    dialog.show();
    if (change) {
        dialog.Form()->PhoneEdt->clear();
        dialog.Form()->NameEdt->setText(name);
    }
    // The window's close box asks as Cancel does.
    dialog.close();
    QCOMPARE(boxes.Shown.size(), asked);
    if (asked)
        QCOMPARE(boxes.Texts().first(), Tr(QStringLiteral("Ar išsaugoti pakeitimus?")));
    QCOMPARE(dialog.isVisible(), result == -1);
    // While the dialog is still open its result is undecided, so it is checked just for the rows
    // where it has finished.
    if (result >= 0)
        QCOMPARE(dialog.result() == QDialog::Accepted, result == 1);
    if (result == -1) {
        QVERIFY(dialog.Changed);
        QCOMPARE(dialog.Form()->NameEdt->text(), name);
    }
    if (result == 1)
        QCOMPARE(dialog.Values().value(QStringLiteral("name")).toString(), name);
}

void TestContactPersons::otherDeskWorksWhilePersonsAreEdited() {
    PersonsDesk d;
    QVERIFY(d.start());
    // The second operator has a connection of his own to the same station. Declared after d, it is
    // destroyed first, before the desk whose directory it uses.
    OtherDesk other(d.desk.dir);
    int finished = 0;
    // While the person's dialog is open, the other operator takes and finishes events and saves
    // the persons of another object.
    d.dialogs.Play = [&](TCorrespPersonFrm& dialog) {
        dialog.Form()->NameEdt->setText(QStringLiteral("Rasa"));
        for (int i = 0; i < 5; ++i) {
            QVERIFY2(other.TakeAndFinish(), qPrintable(other.Changer.LastError));
            // QVERIFY2 inside the play leaves the play, not the test. The count is therefore
            // checked again after the click, where fewer than 5 stops the test.
            ++finished;
        }
        // The order matters: the part joins the session, the session and the part load object 5,
        // Begin starts the edit, and the person is added before Write stores it. Object 5 is used
        // so that the two operators do not edit the same object.
        TObjectEditSession otherCard(&other.Db);
        TContactPersonsPart otherPersons;
        otherCard.AddPart(&otherPersons);
        otherCard.Load(5);
        otherPersons.Load(other.Db, 5);
        otherCard.Begin();
        QVariantMap person = NewPersonValues();
        person.insert(QStringLiteral("name"), QStringLiteral("Kavinės vedėjas"));
        otherPersons.Add(person);
        otherCard.Write(QStringLiteral("3"));
        dialog.OkBtnClick();
    };
    // The click returns after the play has run, so all the other operator's work above happens
    // while the dialog is open.
    d.control<QPushButton>("NewBtn")->click();
    QCOMPARE(finished, 5);
    d.tab->ChooseRow(0);
    d.control<QToolButton>("PersonDnSBt")->click();
    // The change waits in the card; the other operator goes on.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(other.TakeAndFinish(), qPrintable(other.Changer.LastError));
    QVERIFY(d.desk.card()->ApplyBtnClick());
    // Rasa was added as 4 and Jonas then moved down from 1 to 2, so Petras comes first. The other
    // operator's writes have not disturbed these changes.
    QCOMPARE(Stored(d.desk.db()), (QStringList{"Petras 1", "Jonas 2", "Ona 3", "Rasa 4"}));
    QCOMPARE(Stored(d.desk.db(), 5), QStringList{"Kavinės vedėjas 1"});
    // Five events finished during the dialog and five while the change waited make 10. The count
    // is taken before the last one below, which would make it 11.
    QCOMPARE(d.desk.scalar(QStringLiteral("SELECT COUNT(*) FROM nedu_archive.dbo.events")).toInt(),
             10);
    // And after the save the other operator is not held up either.
    QVERIFY2(other.TakeAndFinish(), qPrintable(other.Changer.LastError));
}

void TestContactPersons::screenshots() {
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    // Without the folder in the environment the test reports itself as skipped, so ordinary runs
    // write no pictures.
    if (shots.isEmpty())
        QSKIP("no screenshot asked for");
    ProgramLanguage language;
    QVERIFY(language.LoadEnglish());
    PersonsDesk d;
    QVERIFY(d.desk.start());
    AddPersons(d.desk.db());
    // Jonas gets his further fields before the card opens, so that both the list and the dialog's
    // picture show filled columns.
    d.desk.db().exec(QStringLiteral(
        "UPDATE corresppersons SET office = 'Direktorius', address = 'Gedimino pr. 1', email = "
        "'jonas@example.com', category = 1, onvacationfrom = '2026-07-01', onvacationto = "
        "'2026-07-14' WHERE name = 'Jonas'"));
    d.tab = d.desk.card()->findChild<TContactPersonsTab*>();
    d.tab->SetDialogRunner(&d.dialogs);
    TranslateComponent(d.desk.card());
    // The card as the list shows it with an object chosen.
    d.desk.card()->ObjectPageControl()->setVisible(true);
    d.desk.card()->ObjectCardButtonsPnl()->setVisible(true);
    d.desk.card()->setMinimumWidth(1000);
    d.desk.frame->resize(1400, 600);
    // The splitter is optional here: if it is not found, the picture is still taken with the sizes
    // as they are.
    if (auto* splitter = d.desk.frame->findChild<QSplitter*>(QStringLiteral("Splitter1")))
        splitter->setSizes({300, 1100});
    QVERIFY(d.desk.card()->ShowObjectFrm(QStringLiteral("1"), false));
    d.ui()->ObjectPageControl->setCurrentWidget(d.ui()->CorrespPersonsSht);
    d.dialogs.Play = Named(QStringLiteral("Rasa Petrauskienė"));
    d.control<QPushButton>("NewBtn")->click();
    d.tab->ChooseRow(1);
    QVERIFY(d.desk.card()->EditMode());
    // Lets the event loop run for a moment, so that layout and painting are done before the
    // picture is taken.
    QTest::qWait(100);
    QVERIFY(d.desk.card()->grab().save(
        QDir(shots).filePath(QStringLiteral("object-card-contact-persons.png"))));

    TAnsweredBoxes boxes;
    TCorrespPersonFrm dialog(&boxes);
    TranslateForm(&dialog);
    // The dialog is filled from the page's first person and categories but not run through the
    // page, so it stays open without a play and can be grabbed.
    dialog.Prepare(d.tab->Part().Persons().first().Values, d.tab->Part().Categories());
    dialog.Form()->NotesMem->setText(QStringLiteral("Skambinti tik darbo dienomis"));
    dialog.show();
    QTest::qWait(100);
    QVERIFY(dialog.grab().save(QDir(shots).filePath(QStringLiteral("contact-person-dialog.png"))));
}

// Creates the application object that the widgets need and runs the slots. The moc include after
// it is needed because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestContactPersons)
#include "tst_ContactPersons.moc"
