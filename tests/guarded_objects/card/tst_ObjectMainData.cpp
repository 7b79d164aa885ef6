// The object card's main data page on the embedded station: the operator edits the number,
// the customer's data, lookups, types and coordinates and a sharing box, applies, and finds
// them again; a changed city clears the street; a coordinate that is no coordinate is refused;
// an operator without "Change objects settings" gets the areas his rights allow.
#include "KeyTyping.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>

namespace {

// Replaces the text by key events instead of setText, so that the editor's input checks and its
// textEdited signal take part. An empty text leaves the editor emptied. No focus is moved, so
// editingFinished is not sent; a test that needs it emits it.
void Retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, text);
}

// The operator picks an item of a lookup by its text.
bool Choose(QComboBox* combo, const QString& text) {
    // Matches the whole text, case included. An empty string finds the blank entry, which is how a
    // test clears a lookup.
    const int index = combo->findText(text);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not send activated, which Qt keeps for a choice by the user. Emitting
    // it makes the choice count as the operator's.
    emit combo->activated(index);
    return true;
}

// The entries in the order offered, blank one included, so a comparison also catches a list that
// was filtered wrongly or reordered.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Fills the lookup tables with fixed ids that the tests later compare. Streets 1 and 2 belong to
// city 1 and street 3 to city 2, and each company has one installer, so a list that ignores the
// chosen city or company is noticed. It is called before the card is fetched.
void AddDictionaries(sql::Connection& db) {
    for (const char* statement :
         {"INSERT INTO cities (id, name) VALUES (1, 'Vilnius'), (2, 'Kaunas')",
          "INSERT INTO streets (id, cityid, name) VALUES (1, 1, 'Gedimino pr.'), "
          "(2, 1, 'Pylimo g.'), (3, 2, 'Laisvės al.')",
          "INSERT INTO regions (id, name) VALUES (1, 'Centras'), (2, 'Žirmūnai')",
          "INSERT INTO destinations (id, name) VALUES (1, 'Policija'), (2, 'Greitoji')",
          "INSERT INTO installerCompany (id, name) VALUES (1, 'Apsauga'), (2, 'Signalas')",
          "INSERT INTO installers (id, installer, installedby, phone) VALUES "
          "(1, 1, 'Jonas', '+370600'), (2, 2, 'Petras', '+370611')",
          "INSERT INTO objecttypenames (id, name) VALUES (1, 'Parduotuvė'), (2, 'Sandėlis'), "
          "(3, 'Vaistinė')",
          "INSERT INTO Subdivisions (id, name) VALUES (1, 'Šiaurė')"})
        db.exec(QString::fromUtf8(statement));
}

} // namespace

// Each test starts its own ObjectsDesk and drives the real card through its form, then reads the
// result from the database. The rows used are 1, a main subgroup, its subgroups 2 and 3, and 4,
// another object.
class TestObjectMainData : public QObject {
    Q_OBJECT
private slots:
    void editedMainDataSurvivesApply();
    void changedCityClearsTheStreet();
    void sharedDataOnASubgroup();
    void invalidCoordinatesAreRefused();
    void decimalDegrees();
    void partialRights_data();
    void partialRights();
    void stateBoxes();
    void changedStateNamesReachTheShownCard();
    void changedDictionariesReachTheShownCard();
    void objectIdLimit_data();
    void objectIdLimit();
};

// The dictionaries' windows changed a destination and a type name: after the menu refreshes
// the lists, the card on screen offers the new entries and keeps showing its row's, an
// unapplied choice included.
void TestObjectMainData::changedDictionariesReachTheShownCard() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    AddDictionaries(desk.db());
    // The row needs a stored destination and type before it is shown: both lists are rebuilt
    // later, and these are the entries that must survive it.
    desk.db().exec(QStringLiteral("UPDATE objects SET destination = 1 WHERE Id = 1"));
    desk.db().exec(QStringLiteral("INSERT INTO objecttypes (objectid, typeid) VALUES (1, 2)"));
    TObjectFra* card = desk.card();
    Ui::TObjectFra* ui = card->Form();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    QCOMPARE(ui->DestinationCmb->currentText(), QStringLiteral("Policija"));
    QVERIFY(Choose(ui->RegionCmb, QStringLiteral("Centras"))); // an edit under way

    // Written straight to the database, behind the card's back, so the lists on screen stay old
    // until RefreshDataLists.
    desk.db().exec(QStringLiteral("INSERT INTO destinations (id, name) VALUES (3, 'Gaisrinė')"));
    desk.db().exec(QStringLiteral("UPDATE destinations SET name = 'Policija 2' WHERE id = 1"));
    desk.db().exec(
        QStringLiteral("INSERT INTO objecttypenames (id, name) VALUES (4, 'Biuras')"));
    desk.frame->RefreshDataLists();

    QVERIFY(Items(ui->DestinationCmb).contains(QStringLiteral("Gaisrinė")));
    // The entry with id 1 is still selected but under its new name, so the selection must follow
    // the id; looking for the old text would find nothing.
    QCOMPARE(ui->DestinationCmb->currentText(), QStringLiteral("Policija 2"));
    // This choice is not in the database yet. Had the refresh reloaded the row, it would be lost
    // and the card would have left its edit mode.
    QCOMPARE(ui->RegionCmb->currentText(), QStringLiteral("Centras"));
    QVERIFY(card->EditMode());
    QStringList types;
    for (int i = 0; i < ui->TypesCmb->ItemCount(); ++i)
        types << ui->TypesCmb->itemText(i);
    QVERIFY(types.contains(QStringLiteral("Biuras")));
    // Type 2 is still ticked after the list has grown to four entries, and the new one has not
    // been ticked along with it.
    QCOMPARE(ui->TypesCmb->CheckedText(), QStringLiteral("Sandėlis"));
}

void TestObjectMainData::objectIdLimit_data() {
    QTest::addColumn<QString>("typed"); // "paste:" puts the rest in through the clipboard
    QTest::addColumn<QString>("shown");
    // How many times the out-of-range message is expected: one for each refused key, or one for a
    // whole refused paste.
    QTest::addColumn<int>("told");
    QTest::addColumn<qint64>("saved");
    // The greatest number that fits, 16777215; the small letters are shown as capitals.
    QTest::newRow("six digits") << "ffffff"
                                << "FFFFFF" << 0 << qint64(0xFFFFFF);
    QTest::newRow("eight digits: the two beyond refused, each told")
        << "FFFFFFFF"
        << "FFFFFF" << 2 << qint64(0xFFFFFF);
    // Nine digits: 7FFFFF fills the six places and the last three keys are refused, giving three
    // messages. The number saved comes from the six digits kept, not from a cut of the whole
    // value.
    QTest::newRow("beyond a 32-bit number") << "7FFFFFFFF"
                                            << "7FFFFF" << 3 << qint64(0x7FFFFF);
    // A paste is taken or refused as a whole. Nothing of it is cut to fit, so the 1A typed before
    // remains and is saved.
    QTest::newRow("eight digits pasted: the number before stays") << "paste:FFFFFFFF"
                                                                  << "1A" << 1 << qint64(0x1A);
}

void TestObjectMainData::objectIdLimit() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, told);
    QFETCH(qint64, saved);
    // With the limits filled in, this short text reads "6 digits, FFFFFF", which the test expects
    // word for word.
    const TestTexts texts(
        {{QStringLiteral("ObjectIdOutOfRange"), QStringLiteral("%1 digits, %2")}});
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    Ui::TObjectFra* ui = card->Form();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("4"), false));
    QCOMPARE(ui->ObjectIDMed->text(), QStringLiteral("2B"));
    // Another number of the object first, so that a refused one shows what the editor held.
    Retype(ui->ObjectIDMed, QStringLiteral("1A"));
    if (typed.startsWith(QLatin1String("paste:"))) {
        // Skips the six characters of "paste:" and puts the digits on the clipboard.
        QGuiApplication::clipboard()->setText(typed.mid(6));
        // With everything selected, an accepted paste would replace 1A; finding 1A afterwards
        // proves the refusal.
        ui->ObjectIDMed->selectAll();
        QTest::keyClick(ui->ObjectIDMed, Qt::Key_V, Qt::ControlModifier);
    } else {
        Retype(ui->ObjectIDMed, typed);
    }
    QCOMPARE(ui->ObjectIDMed->text(), shown);
    // A list of told equal messages; with told at 0 it is empty, so the check also proves that
    // nothing was said.
    QCOMPARE(desk.messages, QStringList(told, QStringLiteral("6 digits, FFFFFF")));
    // Emptied so that the check after the click sees only what Apply itself reports.
    desk.messages.clear();
    QTest::mouseClick(ui->ApplyBtn, Qt::LeftButton);
    QVERIFY2(desk.messages.isEmpty(), qPrintable(desk.messages.join(u'\n')));
    // The editor shows hexadecimal digits while the column holds the number, so it is compared as
    // an integer.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT objectid FROM objects WHERE Id = 4")).toLongLong(),
             saved);
    QCOMPARE(ui->ObjectIDMed->text(), shown);
}

void TestObjectMainData::editedMainDataSurvivesApply() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    AddDictionaries(desk.db());
    TObjectFra* card = desk.card();
    Ui::TObjectFra* ui = card->Form();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    QCOMPARE(ui->ObjectIDMed->text(), QStringLiteral("1A"));
    // Disabled while the receiver number is a plain one; the wildcard typed below opens it.
    QVERIFY(!ui->InternalReceiverNrSpn->isEnabled());

    // A receiver with a wildcard: typed as "?", kept as "_".
    Retype(ui->ReceiverNrMed, QStringLiteral("a?"));
    QCOMPARE(ui->ReceiverNrMed->text(), QStringLiteral("A?"));
    QCOMPARE(card->Session().Row().Text(QStringLiteral("receivernr")), QStringLiteral("A_"));
    QVERIFY(ui->InternalReceiverNrSpn->isEnabled());
    // An emptied object id keeps the stored one.
    Retype(ui->ObjectIDMed, QString());
    // Typing does not leave the editor, so the signal is sent by hand. The empty text has to give
    // way to the stored 1A at this point, in the editor and in the row alike.
    emit ui->ObjectIDMed->editingFinished();
    QCOMPARE(ui->ObjectIDMed->text(), QStringLiteral("1A"));
    QCOMPARE(card->Session().Row().Value(QStringLiteral("objectid")).toInt(), 0x1A);

    Retype(ui->NameEdt, QStringLiteral("Parduotuvė Ąžuolas"));
    Retype(ui->contract2Edt, QStringLiteral("S-2"));
    Retype(ui->freeEventsEdt, QStringLiteral("7"));
    QVERIFY(Choose(ui->CityCmb, QStringLiteral("Vilnius")));
    // Only the city's streets.
    QCOMPARE(Items(ui->StreetCmb),
             (QStringList{QString(), QStringLiteral("Gedimino pr."), QStringLiteral("Pylimo g.")}));
    QVERIFY(Choose(ui->StreetCmb, QStringLiteral("Pylimo g.")));
    QVERIFY(Choose(ui->RegionCmb, QStringLiteral("Žirmūnai")));
    QVERIFY(Choose(ui->DestinationCmb, QStringLiteral("Greitoji")));
    QVERIFY(Choose(ui->subdivisionCmb, QStringLiteral("Šiaurė")));
    // Only the company's installers, with the installer's phone.
    QVERIFY(Choose(ui->instCompanyCmb, QStringLiteral("Signalas")));
    QCOMPARE(Items(ui->InstalledCmb), (QStringList{QString(), QStringLiteral("Petras")}));
    QVERIFY(Choose(ui->InstalledCmb, QStringLiteral("Petras")));
    QCOMPARE(ui->InstPhoneEdt->text(), QStringLiteral("+370611"));
    // The positions follow the list: 0 is Parduotuvė with id 1, 1 is Sandėlis with id 2.
    ui->TypesCmb->SetChecked(0, true);
    ui->TypesCmb->SetChecked(1, true);
    ui->dynamicRbt->click();
    // Typed with spaces alone; on leaving the editor it is rewritten with the degree, minute and
    // second signs.
    Retype(ui->LatitudeEdt, QStringLiteral("54 41 13.8 N"));
    emit ui->LatitudeEdt->editingFinished();
    QCOMPARE(ui->LatitudeEdt->text(), QStringLiteral("54\u00B0 41' 13.8\" N"));
    // The ticked types are kept in the table objecttypes and not in the object's row, and the card
    // has a flag of its own for them.
    QVERIFY(card->TypesChanged);
    QVERIFY(card->EditMode());

    QVERIFY(card->ApplyBtnClick());
    QVERIFY2(desk.messages.isEmpty(), qPrintable(desk.messages.join(u'\n')));
    const sql::ResultSet row = desk.db().queryFirst(QStringLiteral(
        "SELECT receivernr, name, contract2, freeEvents, city, street, region, destination, "
        "subdivision, installerCompany, installer, dynamic, latitude FROM objects WHERE Id = 1"));
    QCOMPARE(row.value(0, 0).toString(), QStringLiteral("A_"));
    QCOMPARE(row.value(0, 1).toString(), QStringLiteral("Parduotuvė Ąžuolas"));
    QCOMPARE(row.value(0, 2).toString(), QStringLiteral("S-2"));
    QCOMPARE(row.value(0, 3).toInt(), 7);
    // In the order of the SELECT from its fifth column: city 1, street 2, region 2, destination 2,
    // subdivision 1, company 2, installer 2, dynamic 1. A change to the column list must be
    // repeated here.
    const QList<int> ids{1, 2, 2, 2, 1, 2, 2, 1};
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(row.value(0, 4 + i).toInt(), ids[i]);
    // 54 degrees, 41 minutes and 13.8 seconds are 54 + 0.68333 + 0.00383, about 54.68717. The
    // tolerance allows for rounding in the conversion.
    QVERIFY(qAbs(row.value(0, 12).toDouble() - (54 + 41 / 60.0 + 13.8 / 3600)) < 1e-9);
    QCOMPARE(
        desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objecttypes WHERE objectid = 1")).toInt(),
        2);
    // The subgroups carry the number, wildcard and all.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT obdindx FROM objects WHERE Id = 3")).toString(),
             QStringLiteral("A_-1-26-255"));

    // Another object, then this one again: everything as applied.
    QVERIFY(card->ShowObjectFrm(QStringLiteral("4"), false));
    // The other object has no types, so the ticks of the first one must not linger in the list.
    QCOMPARE(ui->TypesCmb->currentText(), QString());
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    QCOMPARE(ui->ReceiverNrMed->text(), QStringLiteral("A?"));
    QVERIFY(ui->InternalReceiverNrSpn->isEnabled());
    QCOMPARE(ui->NameEdt->text(), QStringLiteral("Parduotuvė Ąžuolas"));
    QCOMPARE(ui->CityCmb->currentText(), QStringLiteral("Vilnius"));
    QCOMPARE(ui->StreetCmb->currentText(), QStringLiteral("Pylimo g."));
    QCOMPARE(ui->DestinationCmb->currentText(), QStringLiteral("Greitoji"));
    QCOMPARE(ui->InstalledCmb->currentText(), QStringLiteral("Petras"));
    QCOMPARE(ui->InstPhoneEdt->text(), QStringLiteral("+370611"));
    QCOMPARE(ui->TypesCmb->currentText(), QStringLiteral("Parduotuvė; Sandėlis"));
    QVERIFY(ui->dynamicRbt->isChecked());
    QCOMPARE(ui->freeEventsEdt->text(), QStringLiteral("7"));
    QCOMPARE(ui->LatitudeEdt->text(), QStringLiteral("54\u00B0 41' 13.8\" N"));
    // Filling the editors on loading must not be taken for an edit.
    QVERIFY(!card->EditMode());

    // The types are written again as ticked: one left.
    ui->TypesCmb->SetChecked(0, false);
    QVERIFY(card->ApplyBtnClick());
    // With the first type unticked, Sandėlis with id 2 is the one left.
    QCOMPARE(
        desk.scalar(QStringLiteral("SELECT typeid FROM objecttypes WHERE objectid = 1")).toInt(),
        2);
    // Counts the whole table: one row means that the former two were replaced and not added to.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objecttypes")).toInt(), 1);
}

void TestObjectMainData::changedCityClearsTheStreet() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    AddDictionaries(desk.db());
    desk.db().exec(QStringLiteral("UPDATE objects SET city = 1, street = 1, destination = 1 "
                                  "WHERE Id = 4"));
    TObjectFra* card = desk.card();
    Ui::TObjectFra* ui = card->Form();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("4"), false));
    QCOMPARE(ui->StreetCmb->currentText(), QStringLiteral("Gedimino pr."));
    QVERIFY(Choose(ui->CityCmb, QStringLiteral("Kaunas")));
    // Street 1 belongs to Vilnius, so it can't stay chosen once the city is Kaunas; the list below
    // holds that city's one street and the blank entry.
    QCOMPARE(ui->StreetCmb->currentText(), QString());
    QCOMPARE(Items(ui->StreetCmb), (QStringList{QString(), QStringLiteral("Laisvės al.")}));
    // No destination is kept as -1.
    QVERIFY(Choose(ui->DestinationCmb, QString()));
    QVERIFY(card->ApplyBtnClick());
    const sql::ResultSet row = desk.db().queryFirst(
        QStringLiteral("SELECT city, street, destination FROM objects WHERE Id = 4"));
    QCOMPARE(row.value(0, 0).toInt(), 2);
    // The cleared street is stored as NULL, unlike the destination in the next check, so a query
    // for missing values must treat the two columns differently.
    QVERIFY(row.value(0, 1).isNull());
    QCOMPARE(row.value(0, 2).toInt(), -1);
}

void TestObjectMainData::sharedDataOnASubgroup() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    Ui::TObjectFra* ui = card->Form();
    // A main subgroup shares nothing and owns the number; a subgroup the reverse.
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    QVERIFY(ui->ReceiverNrMed->isEnabled());
    QVERIFY(!ui->UseMainSubgroupCh6->isEnabled());
    QVERIFY(!ui->UseMainSubgroupCh2->isEnabled());
    QVERIFY(card->ShowObjectFrm(QStringLiteral("2"), false));
    QVERIFY(!ui->ReceiverNrMed->isEnabled());
    QVERIFY(ui->UseMainSubgroupCh6->isEnabled());
    QVERIFY(ui->NameEdt->isEnabled());

    // A real click here, unlike the state tests' direct calls: it has to start the edit and switch
    // the page in one go.
    ui->UseMainSubgroupCh6->click();
    QVERIFY(card->EditMode());
    QVERIFY(!ui->NameEdt->isEnabled());
    // Must stay enabled while the fields it governs are off, or the choice could not be undone.
    QVERIFY(ui->UseMainSubgroupCh6->isEnabled());
    ui->ObjectPageControl->setCurrentWidget(ui->CorrespPersonsSht);
    ui->UseMainSubgroupCh2->click();
    QVERIFY(card->ApplyBtnClick());
    const sql::ResultSet row = desk.db().queryFirst(QStringLiteral(
        "SELECT MainSubInfo, MainSubPersons, MainSubTest FROM objects WHERE Id = 2"));
    // The boxes are stored as the words "Yes" and "No". They are trimmed first, so padding in the
    // column does not matter. MainSubTest was not touched and must still be "No".
    QCOMPARE(row.value(0, 0).toString().trimmed(), QStringLiteral("Yes"));
    QCOMPARE(row.value(0, 1).toString().trimmed(), QStringLiteral("Yes"));
    QCOMPARE(row.value(0, 2).toString().trimmed(), QStringLiteral("No"));

    // A subgroup that shares nothing is shown in between, so the closed fields found on row 2
    // afterwards come from its stored boxes and not from the clicks above.
    QVERIFY(card->ShowObjectFrm(QStringLiteral("3"), false));
    QVERIFY(ui->NameEdt->isEnabled());
    QVERIFY(card->ShowObjectFrm(QStringLiteral("2"), false));
    QVERIFY(ui->UseMainSubgroupCh6->isChecked());
    QVERIFY(ui->UseMainSubgroupCh2->isChecked());
    QVERIFY(!ui->NameEdt->isEnabled());
    QVERIFY(!ui->LatitudeEdt->isEnabled());
    // The page still scrolls, and its plain notes stay the subgroup's own.
    QVERIFY(ui->ClientScr->isEnabled());
    QVERIFY(ui->NotesMemo->isEnabled() && !ui->NotesMemo->isReadOnly());

    // Unchecked and cancelled: the box and what it switches are back as stored.
    ui->UseMainSubgroupCh6->click();
    QVERIFY(ui->NameEdt->isEnabled());
    // Cancel must restore more than the tick: NameEdt, opened by the click, has to close again
    // too.
    card->CancelBtnClick();
    QVERIFY(!card->EditMode());
    QVERIFY(ui->UseMainSubgroupCh6->isChecked());
    QVERIFY(!ui->NameEdt->isEnabled());
}

void TestObjectMainData::invalidCoordinatesAreRefused() {
    // The %s is filled with the coordinate the row holds, as the expected message below shows.
    const TestTexts texts(
        {{QStringLiteral("InvalidLatitude"), QStringLiteral("bad latitude, type like %s")}});
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    Ui::TObjectFra* ui = card->Form();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    // 54.5 degrees as degrees and minutes; the longitude of 25.2 reads 25 degrees 12 minutes in
    // the same way.
    const QString stored = QStringLiteral("54\u00B0 30' 0.0\" N");
    QCOMPARE(ui->LatitudeEdt->text(), stored);
    QCOMPARE(ui->LongitudeEdt->text(), QStringLiteral("25\u00B0 12' 0.0\" E"));

    // Well formed but outside the range of a latitude, which ends at 90 degrees.
    Retype(ui->LatitudeEdt, QStringLiteral("95 0 0.0 N"));
    emit ui->LatitudeEdt->editingFinished();
    QCOMPARE(desk.messages, QStringList{QStringLiteral("bad latitude, type like ") + stored});
    QCOMPARE(ui->LatitudeEdt->text(), stored);
    // A refused value must not reach the edited row, or a later Apply would write it.
    QVERIFY(!card->Session().Row().Changed(QStringLiteral("latitude")));

    // Junk still in the editor stops Apply, with the same message; the edit stays.
    desk.messages.clear();
    Retype(ui->NameEdt, QStringLiteral("Su koordinatėmis"));
    Retype(ui->LatitudeEdt, QStringLiteral("Vilnius"));
    QVERIFY(!card->ApplyBtnClick());
    QCOMPARE(desk.messages.size(), 1);
    QVERIFY(card->EditMode());
    // The name was valid, yet it is not saved either: one bad coordinate holds back the whole
    // Apply.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT name FROM objects WHERE Id = 1")).toString(),
             QStringLiteral("Parduotuvė Šilas"));
    // A good one typed and applied without leaving the editor is stored.
    Retype(ui->LatitudeEdt, QStringLiteral("55 0 0.0 s"));
    QVERIFY(card->ApplyBtnClick());
    QCOMPARE(desk.scalar(QStringLiteral("SELECT latitude FROM objects WHERE Id = 1")).toDouble(),
             -55.0);
    // The longitude was never typed, so it must come through as 25.2 and not as something read
    // back from its rounded text.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT longitude FROM objects WHERE Id = 1")).toDouble(),
             25.2);
    // Minutes take two places, so a single digit has a further space before it; compare 54 degrees
    // 30 minutes above.
    QCOMPARE(ui->LatitudeEdt->text(), QStringLiteral("55\u00B0  0' 0.0\" S"));
}

void TestObjectMainData::decimalDegrees() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // Set before the card is fetched and the object shown, so that the coordinates are already
    // formatted as decimal degrees.
    desk.db().exec(QStringLiteral("UPDATE variables SET [text] = '2' WHERE title = 'gpsformat'"));
    // A missing longitude is shown as 0.000000 in this format.
    desk.db().exec(QStringLiteral("UPDATE objects SET longitude = NULL WHERE Id = 4"));
    TObjectFra* card = desk.card();
    Ui::TObjectFra* ui = card->Form();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("4"), false));
    QCOMPARE(ui->LatitudeEdt->text(), QStringLiteral("54.500000"));
    QCOMPARE(ui->LongitudeEdt->text(), QStringLiteral("0.000000"));
    // The sign takes the place of the letter in this format, so a western longitude is typed with
    // a minus.
    Retype(ui->LongitudeEdt, QStringLiteral("-3.703790"));
    QVERIFY(card->ApplyBtnClick());
    QCOMPARE(desk.scalar(QStringLiteral("SELECT longitude FROM objects WHERE Id = 4")).toDouble(),
             -3.70379);
}

void TestObjectMainData::partialRights_data() {
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<int>("row");
    // Listed in the order in which partialRights goes through the controls, because the two lists
    // are compared as they stand.
    QTest::addColumn<QStringList>("usable");
    QTest::newRow("9 phone") << QList<int>{9} << 1 << QStringList{"PhoneEdt"};
    // Row 2 takes its main data from the main subgroup, which closes the phone to an operator who
    // would otherwise have it.
    QTest::newRow("9 phone, main data shared") << QList<int>{9} << 2 << QStringList{};
    QTest::newRow("10 GPS") << QList<int>{10} << 1 << QStringList{"LatitudeEdt", "LongitudeEdt"};
    QTest::newRow("11 notes") << QList<int>{11} << 1 << QStringList{"NotesMemo"};
    QTest::newRow("12 guard state") << QList<int>{12} << 1 << QStringList{"ObjectStateCmb"};
    // The operator does hold a right, 4, but it opens none of the controls looked at.
    QTest::newRow("none") << QList<int>{4} << 1 << QStringList{};
    QTest::newRow("3 everything") << QList<int>{3} << 1
                                  << QStringList{"PhoneEdt",  "LatitudeEdt",    "LongitudeEdt",
                                                 "NotesMemo", "ObjectStateCmb", "NameEdt",
                                                 "CityCmb",   "ReceiverNrMed"};
}

void TestObjectMainData::partialRights() {
    QFETCH(QList<int>, rights);
    QFETCH(int, row);
    QFETCH(QStringList, usable);
    ObjectsDesk desk;
    QVERIFY(desk.start(Rights(rights)));
    desk.session.SetLoggedIn(true);
    // Makes row 2 a shared one before it is loaded. The other data rows show row 1, where this has
    // no effect.
    desk.db().exec(QStringLiteral("UPDATE objects SET MainSubInfo = 'Yes' WHERE Id = 2"));
    TObjectFra* card = desk.card();
    QVERIFY(card->ShowObjectFrm(QString::number(row), false));
    QStringList live;
    for (const char* name : {"PhoneEdt", "LatitudeEdt", "LongitudeEdt", "NotesMemo",
                             "ObjectStateCmb", "NameEdt", "CityCmb", "ReceiverNrMed"}) {
        QWidget* w = card->findChild<QWidget*>(QLatin1String(name));
        bool on = w->isEnabled();
        // Read-only notes stay enabled so that they can be read, so being enabled does not mean
        // they can be edited.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            on = on && !memo->isReadOnly();
        if (on)
            live << QLatin1String(name);
    }
    QCOMPARE(live, usable);
    // What the rights open is saved.
    if (usable.contains(QStringLiteral("PhoneEdt"))) {
        // Typed without clearing, so the 9 is added to the end of the stored number. The data rows
        // that allow the phone both show row 1, which is why the query can name that Id.
        Type(card->Form()->PhoneEdt, QStringLiteral("9"));
        QVERIFY(card->ApplyBtnClick());
        QCOMPARE(desk.scalar(QStringLiteral("SELECT phone FROM objects WHERE Id = 1")).toString(),
                 QStringLiteral("+370611111119"));
    }
}

void TestObjectMainData::stateBoxes() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    Ui::TObjectFra* ui = card->Form();
    // Row 1: open and tracked for opening and closing only; guard state normal.
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    QCOMPARE(ui->objectStateEdt->text(), QStringLiteral("Open"));
    // Read from the Disabled colours, the ones a disabled editor is painted with; the active ones
    // would not show what the operator sees.
    QCOMPARE(ui->objectStateEdt->palette().color(QPalette::Disabled, QPalette::Base),
             QColor(0, 255, 0));
    QCOMPARE(ui->objectStatusEdt->text(), QStringLiteral("Unknown"));
    QCOMPARE(ui->objectSeekEdt->text(), QStringLiteral("Normal"));
    // A subgroup that takes its main subgroup's schedule, the main one not tracked.
    desk.db().exec(QStringLiteral("UPDATE objects SET OpenCloseSeekState = 0 WHERE Id = 1"));
    // The subgroup gets values of its own that differ from the main one's. Both boxes must still
    // say Unknown, because with a shared schedule the main subgroup's tracking, now 0, decides.
    desk.db().exec(QStringLiteral("UPDATE objects SET MainSubOpenClose = 'Yes', "
                                  "OpenCloseSeekState = 2, objectstatus = 1 WHERE Id = 2"));
    QVERIFY(card->ShowObjectFrm(QStringLiteral("2"), false));
    QCOMPARE(ui->objectStateEdt->text(), QStringLiteral("Unknown"));
    QCOMPARE(ui->objectStatusEdt->text(), QStringLiteral("Unknown"));
    // Side by side across their group, the guard state first.
    card->LayoutStateBoxes();
    QVERIFY(ui->objectSeekEdt->x() < ui->objectStateEdt->x());
    QVERIFY(ui->objectStateEdt->x() < ui->objectStatusEdt->x());
    // Three equal boxes share the group's width less 20 pixels, in whole pixels: a group 320 wide
    // gives each one 100.
    QCOMPARE(ui->objectSeekEdt->width(), (ui->StateBoxesGrp->width() - 20) / 3);
}

void TestObjectMainData::changedStateNamesReachTheShownCard() {
    // The station renames and recolours the open state while a card is on screen.
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    Ui::TObjectFra* ui = card->Form();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    QCOMPARE(ui->objectStateEdt->text(), QStringLiteral("Open"));
    desk.db().exec(QStringLiteral("UPDATE variables SET val1 = 'Disarmed' "
                                  "WHERE title = 'ObjectColorsNames'"));
    // The colour is a number with red in its lowest byte: 255 is 0x0000FF, expected below as
    // QColor(255, 0, 0).
    desk.db().exec(
        QStringLiteral("UPDATE variables SET val1 = '255' WHERE title = 'ObjectColors'"));
    // The object is not shown again, so the new name and colour have to reach the open card
    // through this call.
    card->ReloadStateTexts();
    QCOMPARE(ui->objectStateEdt->text(), QStringLiteral("Disarmed"));
    QCOMPARE(ui->objectStateEdt->palette().color(QPalette::Disabled, QPalette::Base),
             QColor(255, 0, 0));
}

// Supplies the QApplication that the card's widgets and the clipboard of objectIdLimit need.
QTEST_MAIN(TestObjectMainData)
#include "tst_ObjectMainData.moc"
