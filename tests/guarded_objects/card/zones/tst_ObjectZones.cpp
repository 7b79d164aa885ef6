// The object card's zones page on the embedded station: the operator adds, changes and deletes
// zones, Apply writes them in the card's one transaction and tells the server, Cancel forgets
// them; the zone dialog's checks see the zones not yet applied; a zone another operator wrote
// meanwhile is not doubled; a card that may not be changed leaves the page's buttons off.
#include "KeyTyping.h"
#include "ObjectZonesTab.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "editObjectZoneFrm.h"
#include "ui_ObjectFra.h"
#include "ui_editObjectZoneFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

namespace {

// Zones of object 1 on every station of these tests.
void AddZones(sql::Connection& db) {
    // The zone of object 4 is a control: an Apply on object 1 must leave it alone, and its name
    // Rūsys is still free for object 1, because numbers and names are unique within one object and
    // not across the station.
    db.exec(QString::fromUtf8("INSERT INTO object_zones (name, number, object_db_id) VALUES "
                              "('Durys', '001', 1), ('Langas', '002', 1), ('Rūsys', '003', 4)"));
}

// The zones of a row as stored, "number name" by number.
QStringList Stored(sql::Connection& db, qint64 objectId) {
    // The order by number, then name, makes the list comparable as a whole: a test that compares
    // it also notices a doubled or an extra zone.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT number, name FROM object_zones WHERE object_db_id = :id ORDER BY "
                       "number, name"),
        {{QStringLiteral("id"), objectId}});
    QStringList rows;
    for (int row = 0; row < rs.rowCount(); ++row)
        rows << rs.value(row, 0).toString() + u' ' + rs.value(row, 1).toString();
    return rows;
}

// The zones as a grid shows them, "number name" by row.
QStringList Shown(const QTableView* grid) {
    QStringList rows;
    // Reads the model in its own row order without sorting, so a comparison with the result checks
    // the order of the grid as well as its contents. Column 0 holds the number, column 1 the name.
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + u' ' +
                    model->index(row, 1).data().toString();
    return rows;
}

// The operator in the zone dialog: what he types over the fields (nothing: the field as
// given), then OK. What the dialog showed afterwards is kept.
struct TZoneAnswer {
    // No value and an empty string differ: without a value the field is left as the dialog was
    // given it, while an empty string clears it and types nothing, as the row "no number" needs.
    std::optional<QString> Number;
    std::optional<QString> Name;
    bool Accepted = false;
    // Taken before the script closes a refused dialog, so it tells whether the OK click itself
    // left the dialog open.
    bool StillOpen = false;
    QString NumberShown;
    QString Focus;
    QString GivenNumber; // what the dialog was opened with
    QString GivenName;
};

// Clears the field by key presses and not by setText, which would go past a validator of the
// field. On an empty field Backspace does nothing, so the same steps serve a new zone and an
// edited one.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, text);
}

// Stores a script that the dialog runs when it is next opened; nothing happens in this call
// itself. The script keeps a reference to answer, so answer must live until the dialog has run,
// and Play has to be reset before a local answer goes out of scope.
void Play(TScriptedDialog<TeditObjectZoneFrm>& dialogs, TZoneAnswer& answer) {
    dialogs.Play = [&answer](TeditObjectZoneFrm& dialog) {
        Ui::TeditObjectZoneFrm* ui = dialog.Form();
        // Read before anything is typed, so these two hold what the caller passed in.
        answer.GivenNumber = ui->zoneNumberEdt->text();
        answer.GivenName = ui->zoneNameEdt->text();
        dialog.show();
        dialog.activateWindow();
        // Focus and key presses count in the active window, and the focus is asked for below. A
        // failed QVERIFY here leaves the lambda and not the test function; the test is marked as
        // failed and runs on with the defaults in answer.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (answer.Number)
            Retype(ui->zoneNumberEdt, *answer.Number);
        if (answer.Name)
            Retype(ui->zoneNameEdt, *answer.Name);
        QTest::mouseClick(ui->okBtn, Qt::LeftButton);
        answer.Accepted = dialog.result() == QDialog::Accepted;
        answer.StillOpen = dialog.isVisible();
        // Read after the click, when the number has been brought to its stored form: typed "a" is
        // read back as "00A".
        answer.NumberShown = ui->zoneNumberEdt->text();
        // No widget of the program may have the focus once the dialog has closed, hence the test
        // for null. The object name is compared with the field name in the test table.
        answer.Focus =
            QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // A refused dialog is still open at this point and would wait for an operator. Rejecting
        // it ends the run, and the caller then sees the dialog as cancelled.
        if (!answer.Accepted)
            dialog.reject();
    };
}

// The zones page of a desk's card, its dialog played by the test.
struct ZonesCard {
    ObjectsDesk desk;
    TScriptedDialog<TeditObjectZoneFrm> dialogs;
    // These widgets belong to the card in desk and are looked up by start(). They are null until
    // then, so a test must check that start() returned true before it uses any helper below.
    TObjectZonesTab* tab = nullptr;
    QTableView* grid = nullptr;
    QPushButton* addBtn = nullptr;
    QPushButton* editBtn = nullptr;
    QPushButton* removeBtn = nullptr;

    // Right 3 is the one the page's buttons depend on, as the table of buttonsFollowTheCard shows.
    // The result is false as soon as the desk, the page, the grid or one of the buttons is not
    // there.
    bool start(quint32 permissions = Rights({3, 4, 7, 8})) {
        if (!desk.start(permissions))
            return false;
        // Written before a test shows an object, so the page finds these zones when it first
        // loads.
        AddZones(desk.db());
        tab = desk.card()->findChild<TObjectZonesTab*>();
        if (!tab)
            return false;
        // From here on the page opens its zone dialog through the scripted one, which runs Play in
        // place of an operator.
        tab->SetDialogs(&dialogs);
        grid = tab->findChild<QTableView*>(QStringLiteral("objectZonesGrd"));
        addBtn = tab->findChild<QPushButton*>(QStringLiteral("addZoneBtn"));
        editBtn = tab->findChild<QPushButton*>(QStringLiteral("editZoneBtn"));
        removeBtn = tab->findChild<QPushButton*>(QStringLiteral("removeZoneBtn"));
        return grid && addBtn && editBtn && removeBtn;
    }
    Ui::TObjectFra* ui() const { return desk.card()->Form(); }
    bool show(const QString& id, bool readOnly = false) {
        return desk.showOnPage(id, ui()->zoneListSht, readOnly);
    }
    // Finds the row by the text of column 0 and makes its name cell current. Without a match the
    // current cell stays as it was, so an edit or remove after it would start from the wrong row;
    // the tests pass the padded number, "002" and not "2".
    void select(const QString& number) {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == number)
                grid->setCurrentIndex(grid->model()->index(row, 1));
    }
    // A new zone, or the change of the one with the number, answered in the dialog.
    bool add(const QString& number, const QString& name) {
        TZoneAnswer answer{number, name};
        Play(dialogs, answer);
        QTest::mouseClick(addBtn, Qt::LeftButton);
        // The script refers to the local answer, which ends with this method; left in place, it
        // would write to a dead object at the next opening.
        dialogs.Play = nullptr;
        return answer.Accepted;
    }
    // The first number finds the zone and must be in stored form; the second is typed into the
    // dialog and may be short, as in edit("002", "2", ...), which keeps the number 002.
    bool edit(const QString& number, const QString& newNumber, const QString& newName) {
        select(number);
        TZoneAnswer answer{newNumber, newName};
        Play(dialogs, answer);
        QTest::mouseClick(editBtn, Qt::LeftButton);
        dialogs.Play = nullptr;
        return answer.Accepted;
    }
    // No zone dialog opens here. The question whether to delete is answered with desk.answer, so a
    // test sets that to mrNo beforehand to keep the zone.
    void remove(const QString& number) {
        select(number);
        QTest::mouseClick(removeBtn, Qt::LeftButton);
    }
    // Apply, and the notices it sent.
    QStringList apply() {
        // Counted before the click, so that notices from earlier steps of the same test are not
        // taken for those of this Apply.
        const int from = desk.server->received().size();
        QTest::mouseClick(ui()->ApplyBtn, Qt::LeftButton);
        // Notices reach the server some time after the click. ObjectEdited_ comes last in the
        // lists the tests expect, so once it is there the list is complete. If it does not come in
        // time the result is empty and the caller's comparison fails; an Apply that is to be
        // refused must therefore not go through this helper, as it would wait in vain.
        if (!QTest::qWaitFor([&] { return desk.objectNotices(from).contains("ObjectEdited_"); }))
            return {};
        return desk.objectNotices(from);
    }
    QStringList stored(qint64 objectId = 1) { return Stored(desk.db(), objectId); }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own station, so none relies on what another has
// written.
class TestObjectZones : public QObject {
    Q_OBJECT
private slots:
    void zoneDialogChecks_data();
    void zoneDialogChecks();
    void enterAndEscape();
    void editsWaitForApply();
    void cancelLeavesTheDatabase();
    void zonesOfANewRow();
    void anotherOperatorsZoneMeanwhile_data();
    void anotherOperatorsZoneMeanwhile();
    void buttonsFollowTheCard_data();
    void buttonsFollowTheCard();
    void pageInEditMode();
};

// Each row is one pass through the dialog against the same three unapplied changes. Number and
// name are what is typed, shown is the number field after OK: upper case and filled with zeros to
// three places, also when the zone is then refused for another reason.
void TestObjectZones::zoneDialogChecks_data() {
    QTest::addColumn<QString>("zone"); // the zone edited (empty: a new one)
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refused"); // the message key (empty: accepted)
    QTest::addColumn<QString>("shown");   // the number field afterwards
    QTest::addColumn<QString>("focus");   // the field with the focus after a refusal
    // Stored: 001 Durys (deleted, not applied), 002 Langas (renamed Koridorius, not applied);
    // added, not applied: 0FF Sandėlis.
    QTest::newRow("a is padded") << ""
                                 << "a"
                                 << "Rūsys"
                                 << ""
                                 << "00A"
                                 << "";
    QTest::newRow("1f3 in upper case") << ""
                                       << "1f3"
                                       << "Rūsys"
                                       << ""
                                       << "1F3"
                                       << "";
    // The letter g does not get into the field, so 1g2 leaves 12, which is padded to 012; the
    // operator gets no message about it.
    QTest::newRow("no letter beyond F") << ""
                                        << "1g2"
                                        << "Rūsys"
                                        << ""
                                        << "012"
                                        << "";
    // An empty number is not padded: it stays empty and is refused, and does not become 000.
    QTest::newRow("no number") << ""
                               << ""
                               << "Rūsys"
                               << "objectZNumberEmpty"
                               << ""
                               << "zoneNumberEdt";
    // The number is complete before the name is looked at: 5 is already 005 in the field when the
    // missing name is reported, and the focus goes to the name.
    QTest::newRow("no name, the number padded first") << ""
                                                      << "5"
                                                      << ""
                                                      << "objectZNameEmpty"
                                                      << "005"
                                                      << "zoneNameEdt";
    QTest::newRow("blanks are no name") << ""
                                        << "5"
                                        << "   "
                                        << "objectZNameEmpty"
                                        << "005"
                                        << "zoneNameEdt";
    // The comparison uses the padded number: 2 becomes 002 and then meets the stored zone, whereas
    // a comparison of the typed text would have missed it.
    QTest::newRow("number of a stored zone") << ""
                                             << "2"
                                             << "Rūsys"
                                             << "objectZNumberDup"
                                             << "002"
                                             << "zoneNumberEdt";
    QTest::newRow("number of a zone added, not applied") << ""
                                                         << "ff"
                                                         << "Rūsys"
                                                         << "objectZNumberDup"
                                                         << "0FF"
                                                         << "zoneNumberEdt";
    // Zone 001 is still in the database, but the check goes by the list as edited, where it is
    // gone.
    QTest::newRow("number of a zone deleted, not applied") << ""
                                                           << "1"
                                                           << "Rūsys"
                                                           << ""
                                                           << "001"
                                                           << "";
    QTest::newRow("name of a stored zone as renamed, not applied") << ""
                                                                   << "7"
                                                                   << "Koridorius"
                                                                   << "objectZNameDup"
                                                                   << "007"
                                                                   << "zoneNameEdt";
    QTest::newRow("name a zone gave up, not applied") << ""
                                                      << "7"
                                                      << "Langas"
                                                      << ""
                                                      << "007"
                                                      << "";
    // Durys in the database differs from the typed name in case alone, so this would be refused if
    // deleted zones still counted.
    QTest::newRow("name of a zone deleted, not applied") << ""
                                                         << "7"
                                                         << "durys"
                                                         << ""
                                                         << "007"
                                                         << "";
    // Case is ignored for letters beyond ASCII too: Ė has to match ė here.
    QTest::newRow("name of a zone added, in other case") << ""
                                                         << "7"
                                                         << "SANDĖLIS"
                                                         << "objectZNameDup"
                                                         << "007"
                                                         << "zoneNameEdt";
    // The edited zone is left out of the comparison by its key; otherwise pressing OK without a
    // change would be refused as a duplicate of itself.
    QTest::newRow("a zone keeps its own number and name") << "002"
                                                          << "002"
                                                          << "Koridorius"
                                                          << ""
                                                          << "002"
                                                          << "";
    QTest::newRow("a zone takes another's name") << "002"
                                                 << "002"
                                                 << "Sandėlis"
                                                 << "objectZNameDup"
                                                 << "002"
                                                 << "zoneNameEdt";
    QTest::newRow("a zone takes another's number") << "002"
                                                   << "ff"
                                                   << "Koridorius"
                                                   << "objectZNumberDup"
                                                   << "0FF"
                                                   << "zoneNumberEdt";
    // The zone edited is the one added but not applied, so it has to be found by its key before it
    // is in the database. It moves from 0FF to 003 and keeps its name.
    QTest::newRow("a new zone at the added one's number") << "0FF"
                                                          << "3"
                                                          << "Sandėlis"
                                                          << ""
                                                          << "003"
                                                          << "";
}

// Runs the dialog directly on a list of zones, without a card, so that each refusal comes from the
// dialog's own checks and not from Apply.
void TestObjectZones::zoneDialogChecks() {
    QFETCH(QString, zone);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, refused);
    QFETCH(QString, shown);
    QFETCH(QString, focus);
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddZones(db);
    TObjectZonesPart zones;
    zones.Load(db, 1);
    // Gives 0 when no zone has the number. That is also the key passed for a new zone, so an empty
    // zone column in the table needs no case of its own.
    const auto keyOf = [&zones](const QString& number) {
        for (const TObjectZone& z : zones.Zones())
            if (z.Number == number)
                return z.Key;
        return qint64(0);
    };
    // After these three steps the list holds 002 Koridorius and 0FF Sandėlis, while the database
    // still has 001 Durys and 002 Langas. Each row of the table depends on this difference.
    zones.Remove(keyOf(QStringLiteral("001")));
    zones.Change(keyOf(QStringLiteral("002")), QStringLiteral("002"), QStringLiteral("Koridorius"));
    zones.Add(QStringLiteral("0FF"), QString::fromUtf8("Sandėlis"));
    // Looked up after the changes, since 0FF has no key before it is added.
    const int key = keyOf(zone);

    TAnsweredBoxes boxes;
    TScriptedDialog<TeditObjectZoneFrm> dialogs;
    TZoneAnswer answer{number, name};
    Play(dialogs, answer);
    // Null for a new zone, which then starts with empty fields. Number and name are copied out
    // because the dialog call takes them as its input and hands the result back in the same two
    // variables.
    const TObjectZone* edited = zones.Zone(key);
    QString numberOut = edited ? edited->Number : QString();
    QString nameOut = edited ? edited->Name : QString();
    const bool ok = ShowEditObjectZone(dialogs, numberOut, nameOut, key, zones, &boxes);
    // Without this check a dialog that never opened would leave the defaults in answer, and some
    // comparisons below would hold by chance.
    QCOMPARE(dialogs.Runs, 1);
    // The dialog opens with the zone edited.
    QCOMPARE(answer.GivenNumber, edited ? edited->Number : QString());
    QCOMPARE(answer.NumberShown, shown);
    if (refused.isEmpty()) {
        QVERIFY2(boxes.Shown.isEmpty(), qPrintable(boxes.Texts().join(u'\n')));
        QVERIFY(ok);
        QCOMPARE(numberOut, shown);
        // The name comes back exactly as typed: durys stays in lower case, although the duplicate
        // check ignores case.
        QCOMPARE(nameOut, name);
        return;
    }
    QVERIFY(!ok);
    QVERIFY2(answer.StillOpen, "a refused zone leaves the dialog open");
    QCOMPARE(boxes.Shown.size(), 1);
    // No texts are loaded in this test, so the box carries the message key itself.
    QCOMPARE(boxes.Shown[0].Text, refused);
    QCOMPARE(boxes.Shown[0].Caption, QStringLiteral("error"));
    QCOMPARE(boxes.Shown[0].Icon, int(miError));
    QCOMPARE(boxes.Shown[0].Buttons, int(mbOk));
    QCOMPARE(answer.Focus, focus);
    // Nothing the operator typed is lost.
    QCOMPARE(numberOut, edited ? edited->Number : QString());
}

// Covers both Enter keys and Escape, pressed from within a field. Return and Enter must go through
// the same path as the OK button, which the padded number proves: b comes back as 00B.
void TestObjectZones::enterAndEscape() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    TObjectZonesPart zones;
    zones.Load(db, 1);
    TAnsweredBoxes boxes;
    TScriptedDialog<TeditObjectZoneFrm> dialogs;
    QString pressed;
    for (const auto& [field, key] :
         {std::pair{"zoneNumberEdt", Qt::Key_Return}, std::pair{"zoneNameEdt", Qt::Key_Enter},
          std::pair{"zoneNameEdt", Qt::Key_Escape}}) {
        // The init captures give the lambda its own field and key, because C++17 does not let a
        // lambda capture structured bindings by name.
        dialogs.Play = [&, field = field, key = key](TeditObjectZoneFrm& dialog) {
            dialog.show();
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            Type(dialog.Form()->zoneNumberEdt, QStringLiteral("b"));
            Type(dialog.Form()->zoneNameEdt, QStringLiteral("Kiemas"));
            auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(field));
            edit->setFocus();
            QTest::keyClick(edit, key);
            // If the key did not close the dialog it is closed here as cancelled, so the test
            // fails on the comparison of ok and does not hang.
            if (dialog.isVisible())
                dialog.reject();
        };
        QString number;
        QString name;
        const bool ok = ShowEditObjectZone(dialogs, number, name, 0, zones, &boxes);
        QCOMPARE(ok, key != Qt::Key_Escape);
        if (ok)
            QCOMPARE(number + u' ' + name, QStringLiteral("00B Kiemas"));
    }
    QVERIFY(boxes.Shown.isEmpty());
}

// Follows one edit from the page to the database: add, change and delete stay in the page's list,
// Apply writes them together, and the page then carries on from what was stored.
void TestObjectZones::editsWaitForApply() {
    ZonesCard z;
    QVERIFY(z.start());
    QVERIFY(z.show(QStringLiteral("1")));
    QCOMPARE(Shown(z.grid), (QStringList{"001 Durys", "002 Langas"}));
    QVERIFY(z.editBtn->isEnabled() && z.removeBtn->isEnabled() && z.addBtn->isEnabled());

    QVERIFY(z.add(QStringLiteral("a"), QString::fromUtf8("Katilinė")));
    QVERIFY(z.desk.card()->EditMode());
    // Typing 2 for zone 002 gives its own number back, so the dialog accepts it and the name alone
    // changes.
    QVERIFY(z.edit(QStringLiteral("002"), QStringLiteral("2"), QStringLiteral("Koridorius")));
    z.remove(QStringLiteral("001"));
    QCOMPARE(z.desk.boxes.Shown.last().Text, QStringLiteral("deleteObjectZ"));
    QCOMPARE(z.desk.boxes.Shown.last().Caption, QStringLiteral("delete"));
    QCOMPARE(z.desk.boxes.Shown.last().Buttons, int(mbYes | mbNo));
    // The page shows the zones as the operator left them, by number; nothing is written yet.
    QCOMPARE(Shown(z.grid), (QStringList{"002 Koridorius", QString::fromUtf8("00A Katilinė")}));
    QCOMPARE(z.stored(), (QStringList{"001 Durys", "002 Langas"}));
    // A deleted zone's number is free again for a new one.
    QVERIFY(z.add(QStringLiteral("1"), QStringLiteral("Durys")));
    // A delete the operator says No to keeps the zone.
    z.desk.answer = mrNo;
    z.remove(QStringLiteral("001"));
    // Set back to Yes so that later questions in this test are not refused by accident.
    z.desk.answer = mrYes;
    QCOMPARE(Shown(z.grid).size(), 3);

    // Emptied so that the check after Apply sees messages of this Apply and no earlier ones.
    z.desk.messages.clear();
    QCOMPARE(z.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QVERIFY2(z.desk.messages.isEmpty(), qPrintable(z.desk.messages.join(u'\n')));
    QVERIFY(!z.desk.card()->EditMode());
    // One list serves for the table and the grid, since both go by number as text: digits come
    // before letters, so 00A follows 002.
    const QStringList stored{"001 Durys", "002 Koridorius", QString::fromUtf8("00A Katilinė")};
    QCOMPARE(z.stored(), stored);
    // Another object's zones are untouched.
    QCOMPARE(z.stored(4), (QStringList{QString::fromUtf8("003 Rūsys")}));
    // The page shows the zones as stored, with their ids: a zone added is changed by the next
    // edit, not added twice.
    QCOMPARE(Shown(z.grid), stored);
    QVERIFY(z.edit(QStringLiteral("00A"), QStringLiteral("00B"), QString::fromUtf8("Katilinė")));
    QCOMPARE(z.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QCOMPARE(z.stored(),
             (QStringList{"001 Durys", "002 Koridorius", QString::fromUtf8("00B Katilinė")}));
}

void TestObjectZones::cancelLeavesTheDatabase() {
    ZonesCard z;
    QVERIFY(z.start());
    QVERIFY(z.show(QStringLiteral("1")));
    // One zone is added, one changed and one deleted, so Cancel has to undo each kind of change.
    QVERIFY(z.add(QStringLiteral("3"), QStringLiteral("Kiemas")));
    QVERIFY(z.edit(QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("Vartai")));
    z.remove(QStringLiteral("002"));
    QCOMPARE(Shown(z.grid), (QStringList{"001 Vartai", "003 Kiemas"}));
    const int from = z.desk.server->received().size();
    QTest::mouseClick(z.ui()->CancelBtn, Qt::LeftButton);
    QVERIFY(!z.desk.card()->EditMode());
    QCOMPARE(z.stored(), (QStringList{"001 Durys", "002 Langas"}));
    QCOMPARE(Shown(z.grid), (QStringList{"001 Durys", "002 Langas"}));
    QVERIFY(z.desk.objectNotices(from).isEmpty());
    // The next edit starts from the stored zones: nothing of the cancelled one comes back.
    QVERIFY(z.add(QStringLiteral("3"), QStringLiteral("Kiemas")));
    QCOMPARE(z.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QCOMPARE(z.stored(), (QStringList{"001 Durys", "002 Langas", "003 Kiemas"}));
}

void TestObjectZones::zonesOfANewRow() {
    ZonesCard z;
    QVERIFY(z.start());
    // Object 1 is shown first so that its zones would be seen if they were carried over to the new
    // row.
    QVERIFY(z.show(QStringLiteral("1")));
    // A new main subgroup 07-7-77: its zones wait for the row's id.
    QVERIFY(z.desk.card()->ShowObjectFrm(QString(), false, QStringLiteral("07"),
                                         QStringLiteral("7"), QStringLiteral("119")));
    z.ui()->ObjectPageControl->setCurrentWidget(z.ui()->zoneListSht);
    QVERIFY(Shown(z.grid).isEmpty());
    // With no zone in the list there is nothing to change or delete; the first zone added turns
    // both buttons on.
    QVERIFY(!z.editBtn->isEnabled() && !z.removeBtn->isEnabled());
    // The numbers of the object shown before belong to it alone.
    QVERIFY(z.add(QStringLiteral("1"), QStringLiteral("Durys")));
    QVERIFY(z.add(QStringLiteral("2"), QStringLiteral("Langas")));
    QVERIFY(z.editBtn->isEnabled() && z.removeBtn->isEnabled());
    QCOMPARE(z.apply(),
             (QStringList{"ReloadObjectInformation_", "ReloadObject_", "ObjectEdited_"}));
    // Asked for after Apply, as the row has its id from then on and its zones are stored under it.
    const qint64 id = z.desk.card()->Session().Row().Id();
    QVERIFY(id > 5);
    QCOMPARE(z.stored(id), (QStringList{"001 Durys", "002 Langas"}));
    // Object 1 has zones with the same numbers and names. Still two here means that the new ones
    // were not written to it.
    QCOMPARE(z.stored(), (QStringList{"001 Durys", "002 Langas"}));
}

void TestObjectZones::anotherOperatorsZoneMeanwhile_data() {
    QTest::addColumn<QString>("number"); // the other operator's zone
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refused");
    // The name differs, so the number alone can be the cause of the refusal; the next row turns
    // this round and also differs in case.
    QTest::newRow("same number") << "003"
                                 << "Sandėlis"
                                 << "objectZNumberDup";
    QTest::newRow("same name") << "004"
                               << "kiemas"
                               << "objectZNameDup";
    QTest::newRow("neither") << "004"
                             << "Sandėlis"
                             << "";
}

// The dialog accepted the zone while it was still unique, so the clash can come to light at Apply
// alone, which has to compare with the database as it is by then.
void TestObjectZones::anotherOperatorsZoneMeanwhile() {
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, refused);
    ZonesCard z;
    QVERIFY(z.start());
    QVERIFY(z.show(QStringLiteral("1")));
    QVERIFY(z.add(QStringLiteral("3"), QStringLiteral("Kiemas")));
    // Another desk writes a zone of the same object while this edit waits.
    sql::Connection other = ObjectsStation::Open(z.desk.dir, QStringLiteral("other"));
    other.exec(QStringLiteral("INSERT INTO object_zones (name, number, object_db_id) VALUES "
                              "(:name, :number, 1)"),
               {{QStringLiteral("name"), name}, {QStringLiteral("number"), number}});
    // Kept before Apply, as the state the database must still have after a refusal: the two first
    // zones and the other operator's.
    const QStringList theirs = Stored(other, 1);
    z.desk.messages.clear();
    const int from = z.desk.server->received().size();
    // Another page is brought to the front first, otherwise the later check that the refusal leads
    // to the zones page would prove nothing.
    z.ui()->ObjectPageControl->setCurrentWidget(z.ui()->MainDataSht);
    // Clicked directly because apply() waits for a notice that a refused Apply does not send.
    QTest::mouseClick(z.ui()->ApplyBtn, Qt::LeftButton);
    if (refused.isEmpty()) {
        QVERIFY(
            QTest::qWaitFor([&] { return z.desk.objectNotices(from).contains("ObjectEdited_"); }));
        QVERIFY2(z.desk.messages.isEmpty(), qPrintable(z.desk.messages.join(u'\n')));
        // The other zone is 004 in this case and sorts behind 003, so it can simply be appended.
        QCOMPARE(z.stored(), (QStringList{"001 Durys", "002 Langas", "003 Kiemas"} +
                              QStringList{number + u' ' + name}));
        return;
    }
    // Nothing is written, nothing announced; the operator is told why on the zones page and
    // his edit waits for him.
    QCOMPARE(z.desk.messages, QStringList{refused});
    QCOMPARE(z.ui()->ObjectPageControl->currentWidget(), z.ui()->zoneListSht);
    QCOMPARE(z.stored(), theirs);
    QVERIFY(z.desk.card()->EditMode());
    QVERIFY(z.desk.objectNotices(from).isEmpty());
    // The list is the operator's own, with his 003 Kiemas and without the other desk's zone; it
    // was not loaded again over his edit.
    QCOMPARE(Shown(z.grid), (QStringList{"001 Durys", "002 Langas", "003 Kiemas"}));
    // He gives the zone another number and name, and it is written.
    QVERIFY(z.edit(QStringLiteral("003"), QStringLiteral("5"), QStringLiteral("Kiemo vartai")));
    QCOMPARE(z.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QVERIFY(z.stored().contains(QStringLiteral("005 Kiemo vartai")));
    // Two first zones, the other operator's and this one: the refused attempt left no copy behind.
    QCOMPARE(z.stored().size(), 4);
}

// Each row that is not usable differs from a usable one in a single condition: read-only, right 3
// missing, or the subgroup sharing the main subgroup's zones.
void TestObjectZones::buttonsFollowTheCard_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QString>("shared"); // MainSubZones of the row
    QTest::addColumn<bool>("usable");
    QTest::newRow("main subgroup") << "1" << false << QList<int>{3} << "No" << true;
    QTest::newRow("read-only card") << "1" << true << QList<int>{3} << "No" << false;
    QTest::newRow("without right 3") << "1" << false << QList<int>{4, 9, 13} << "No" << false;
    QTest::newRow("subgroup with its own zones") << "2" << false << QList<int>{3} << "No" << true;
    QTest::newRow("subgroup using the main subgroup's zones")
        << "2" << false << QList<int>{3} << "Yes" << false;
}

void TestObjectZones::buttonsFollowTheCard() {
    QFETCH(QString, id);
    QFETCH(bool, readOnly);
    QFETCH(QList<int>, rights);
    QFETCH(QString, shared);
    QFETCH(bool, usable);
    ZonesCard z;
    QVERIFY(z.start(Rights(rights)));
    // Sets each object in the table, so the value holds for whichever id the row shows. It has to
    // come before show(), when the card reads the row.
    z.desk.db().exec(QStringLiteral("UPDATE objects SET MainSubZones = :shared"),
                     {{QStringLiteral("shared"), shared}});
    // Gives subgroup 2 a single zone, so the double click below has a row to hit and the count
    // tells its zones from the two of object 1. It is shown even where the subgroup uses the main
    // subgroup's zones.
    z.desk.db().exec(QStringLiteral("INSERT INTO object_zones (name, number, object_db_id) "
                                    "VALUES ('Durys', '001', 2)"));
    QVERIFY(z.show(id, readOnly));
    QCOMPARE(Shown(z.grid).size(), id == QLatin1String("1") ? 2 : 1);
    QCOMPARE(z.addBtn->isEnabled(), usable);
    QCOMPARE(z.editBtn->isEnabled(), usable);
    QCOMPARE(z.removeBtn->isEnabled(), usable);
    // The list can be read in any case; a double click changes nothing on a card that may not
    // be changed.
    QVERIFY(z.grid->isEnabled());
    // The grid stays enabled for reading, so its enabled state says nothing about whether it may
    // change zones; the inert mark does.
    QCOMPARE(TControlStateGroup::IsInert(z.grid), !usable);
    TZoneAnswer answer{QStringLiteral("9"), QStringLiteral("Kita")};
    // The script is set in the forbidden cases as well: a dialog opened by mistake would then be
    // counted in Runs and not wait for input.
    Play(z.dialogs, answer);
    z.grid->setCurrentIndex(z.grid->model()->index(0, 1));
    // Lets pending layout events run before the position of the cell is asked for.
    QApplication::processEvents();
    const QPoint cell = z.grid->visualRect(z.grid->model()->index(0, 1)).center();
    // An item view takes mouse events on its viewport, and visualRect gives coordinates in it. The
    // single click comes first because the view accepts a double click on the cell that was
    // pressed before.
    QTest::mouseClick(z.grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(z.grid->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(z.dialogs.Runs, usable ? 1 : 0);
    QCOMPARE(z.desk.card()->EditMode(), usable);
    if (usable)
        QVERIFY(Shown(z.grid).contains(QStringLiteral("009 Kita")));
    // The page's sharing box on a subgroup that may be changed switches the buttons.
    if (usable && id == QLatin1String("2")) {
        // One row of the table gets here, the subgroup with its own zones. The click turns sharing
        // on, and the buttons must follow at once, without Apply.
        z.ui()->useMainSubgroupC12->click();
        QVERIFY(!z.addBtn->isEnabled() && !z.editBtn->isEnabled());
    }
}

// Looks at the page and the dialog with the real texts loaded: a key without a text shows up with
// a question mark, and the pictures are saved on request.
void TestObjectZones::pageInEditMode() {
    ProgramEnglish texts;
    QVERIFY(texts.Load());
    ZonesCard z;
    QVERIFY(z.start());
    // The texts must be loaded before this, as it puts them on the widgets of the frame.
    TranslateForm(z.desk.frame.get());
    z.desk.db().exec(QString::fromUtf8(
        "INSERT INTO object_zones (name, number, object_db_id) VALUES ('Kasa', '010', 1), "
        "('Sandėlio vartai', '01A', 1), ('Biuras, II aukštas', '0B2', 1)"));
    QVERIFY(z.show(QStringLiteral("1")));
    // The card wide, as an operator drags it.
    if (auto* splitter = z.desk.frame->findChild<QSplitter*>(QStringLiteral("Splitter1")))
        splitter->setSizes({400, 700});
    QVERIFY(z.add(QStringLiteral("c"), QString::fromUtf8("Katilinė")));
    // Makes 002 current again after the add, because the dialog opened below is expected to show
    // that zone.
    z.select(QStringLiteral("002"));
    QVERIFY(z.desk.card()->EditMode());
    // Every text the page and the dialog show has one in the table.
    for (QWidget* w : {static_cast<QWidget*>(z.addBtn), static_cast<QWidget*>(z.editBtn),
                       static_cast<QWidget*>(z.removeBtn)})
        QVERIFY2(!qobject_cast<QPushButton*>(w)->text().contains(u'?'),
                 qPrintable(w->objectName()));
    for (int column = 0; column < 2; ++column)
        QVERIFY(!z.grid->model()->headerData(column, Qt::Horizontal).toString().contains(u'?'));
    // Pictures are written when this variable names a directory; without it the checks run just
    // the same.
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    QTest::qWait(100);
    if (!shots.isEmpty())
        z.desk.card()->grab().save(QDir(shots).filePath(QStringLiteral("object-card-zones.png")));

    QStringList dialogTexts;
    // Collects the texts while the dialog is open and leaves judging them to the test function,
    // where a failed check ends the test.
    z.dialogs.Play = [&](TeditObjectZoneFrm& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Ui::TeditObjectZoneFrm* ui = dialog.Form();
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(w))
                dialogTexts << label->text();
            if (auto* button = qobject_cast<QPushButton*>(w))
                dialogTexts << button->text();
        }
        dialogTexts << dialog.windowTitle();
        QTest::qWait(50);
        if (!shots.isEmpty())
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("zone-dialog.png")));
        QCOMPARE(ui->zoneNumberEdt->text(), QStringLiteral("002"));
        dialog.reject();
    };
    // add() has already opened the dialog once, so the count is compared with this value and not
    // with 1.
    const int runs = z.dialogs.Runs;
    QTest::mouseClick(z.editBtn, Qt::LeftButton);
    QCOMPARE(z.dialogs.Runs, runs + 1);
    // Guards the loop below, which would pass without checking anything if the script had stopped
    // early and left the list empty.
    QVERIFY(!dialogTexts.isEmpty());
    for (const QString& text : std::as_const(dialogTexts))
        QVERIFY2(!text.startsWith(u'?') && !text.isEmpty(), qPrintable(text));
    // No key of the page or the dialog is without a text.
    const QStringList missing = texts.Missing();
    for (const char* key : {"objectZ", "addZone", "editZone", "removeZone", "editObjectZone",
                            "infoEventCodeFormat", "zoneList", "delete", "error"})
        QVERIFY2(missing.filter(QLatin1String(key), Qt::CaseInsensitive).isEmpty(),
                 qPrintable(missing.join(u' ')));
}

// Creates the application object and runs the slots. The moc file has to be included because the
// class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestObjectZones)
#include "tst_ObjectZones.moc"
