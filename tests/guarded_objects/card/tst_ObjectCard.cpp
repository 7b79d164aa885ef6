// The object card's edit session on the embedded station, with the client's own link to the
// monitoring-server stand-in: Apply writes the row and tells the server in order, Cancel leaves
// the station as it was, rights and validation refuse in the card's order, a lost link keeps
// the edit, and nothing of an edit is in the database before Apply.
#include "GuardStateTab.h"
#include "KeyTyping.h"
#include "ObjectsFixture.h"
#include "RichText.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// A tab's rows changed by the edit: one row of groupsnames, written at Apply.
struct GroupNamePart : IObjectEditPart {
    // The tests raise this by hand in place of a real tab edit. Both Discard and Written lower it,
    // so a cleared flag shows that the session has ended the part's edit one way or the other.
    bool Changed = false;
    // The default -1 goes with a part that needs no right of its own:
    // nothingIsInTheDatabaseBeforeApply leaves it so, and the changed part is still written.
    int Code = -1;
    bool HasChanges() const override { return Changed; }
    // Writes on the connection it is handed and takes the row's id as an argument, so it also
    // suits a row that has just been inserted. It inserts without looking for an earlier row, so a
    // second call would add another one. The tests find the row by its group number 7.
    void Write(sql::Connection& db, qint64 objectId) override {
        db.exec(QStringLiteral("INSERT INTO groupsnames (groupname, groupnr, objectid) VALUES "
                               "('Nauja', 7, :id)"),
                {{QStringLiteral("id"), objectId}});
    }
    void Discard() override { Changed = false; }
    void Written() override { Changed = false; }
    int RightsCode() const override { return Code; }
    // The key of the refusal text. It is the same key that the "disabled events without 14" row of
    // rightsRefusals_data expects in the message.
    QString RefusedChange() const override { return QStringLiteral("RefusedDisabledEvents"); }
};

// Turns three tables into text, so that a comparison before and after an action shows whether
// anything was written. With objects_log included, a change that was written and then put back
// would still show through its log rows.
QString Dump(sql::Connection& db) {
    QString text;
    for (const char* table : {"objects", "groupsnames", "objects_log"}) {
        // Sorting by the first column makes the text independent of the order in which the station
        // returns the rows. Without it, two equal states could give different dumps.
        const sql::ResultSet rs =
            db.queryFirst(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        for (const sql::ResultSet::Row row : rs.rows()) {
            QStringList cells;
            // NULL gets a mark of its own, because toString() would give the same empty cell for
            // NULL and for an empty string, and a change between the two would be missed.
            for (const QVariant& v : row.toList())
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            text += cells.join(u'|') + u'\n';
        }
    }
    return text;
}

} // namespace

// Each test starts its own ObjectsDesk, so a test may write to the station without disturbing the
// next. A slot ending in _data feeds its rows to the slot of the same name without that ending,
// once per row.
class TestObjectCard : public QObject {
    Q_OBJECT
private slots:
    void applyWritesTheRowAndTheNotices_data();
    void applyWritesTheRowAndTheNotices();
    void editNoticesByChange_data();
    void editNoticesByChange();
    void cancelLeavesTheDatabaseUntouched();
    void nothingIsInTheDatabaseBeforeApply();
    void rightsRefusals_data();
    void rightsRefusals();
    void validationKeys_data();
    void validationKeys();
    void duplicateMainSubgroupNumber();
    void linkLostDuringEdit();
    void newRowDefaults();
    void longNotesKeptInTheirStoredForm();
    void reconnectionAndRestartKeepTheEdit();
    void switchingObjectsAsksFirst();
};

// "marks" is a set of bits: bit n stands for TObjectPartMark(n). "kind" is the word expected near
// the end of the "ObjectEdited_" line. "notices" is compared as a whole list, so its order
// matters.
void TestObjectCard::applyWritesTheRowAndTheNotices_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<unsigned>("marks");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("kind");
    const QString edited = QStringLiteral("ObjectEdited_");
    QTest::newRow("unchanged number")
        << "name" << 0u << QStringList{"ReloadObjectData_", edited} << "DeletedNo";
    QTest::newRow("information mark")
        << "name" << 1u << QStringList{"ReloadObjectData_", "ReloadObjectInformation_", edited}
        << "DeletedNo";
    // 15 is 1 + 2 + 4 + 8, so all four marks are set. Their four notices come between the data
    // notice and "ObjectEdited_", in the order of the marks.
    QTest::newRow("every mark") << "name" << 15u << QStringList{"ReloadObjectData_",
                                                                "ReloadObjectInformation_",
                                                                "ReloadObjectDesc_",
                                                                "ReloadObjectDisabledEvents_",
                                                                "ReloadObjectStatusSchedule_",
                                                                edited}
                                << "DeletedNo";
    // A new number replaces the plain data notice with a pair that first removes the object with
    // its subgroups and then loads them again. The information mark's notice follows that pair.
    QTest::newRow("number changed")
        << "number" << 1u
        << QStringList{"RemoveObjectAndSubgroups_", "ReloadObjectAndSubgroups_",
                       "ReloadObjectInformation_", edited}
        << "DeletedNo";
    // No mark is set here, yet the information notice is expected, and ahead of the notice for the
    // object itself. A new row is also reported as "FullRefresh" instead of "DeletedNo".
    QTest::newRow("new row") << "new" << 0u
                             << QStringList{"ReloadObjectInformation_", "ReloadObject_", edited}
                             << "FullRefresh";
}

void TestObjectCard::applyWritesTheRowAndTheNotices() {
    QFETCH(QString, action);
    QFETCH(unsigned, marks);
    QFETCH(QStringList, notices);
    QFETCH(QString, kind);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    // The spy is set up before the card is opened, so that it also catches the signal sent when
    // editing begins. The card asks for the desk to be disabled during the edit and enabled again
    // after the save.
    QSignalSpy desks(card, &TObjectFra::DeskEnableRequested);
    if (action == QLatin1String("new")) {
        // An empty id asks for a new row. The number is given here as decimal text: "99" is saved
        // as 99 in "09-9-99-0". The edit box on the form takes hexadecimal instead.
        QVERIFY(card->ShowObjectFrm(QString(), false, QStringLiteral("09"), QStringLiteral("9"),
                                    QStringLiteral("99")));
    } else {
        QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
        QCOMPARE(card->Form()->NameEdt->text(), QStringLiteral("Parduotuvė Šilas"));
        if (action == QLatin1String("name")) {
            card->Form()->NameEdt->selectAll();
            Type(card->Form()->NameEdt, QStringLiteral("Parduotuvė Ąžuolas"));
        } else {
            card->Form()->ObjectIDMed->selectAll();
            // The box is read as hexadecimal in either case: "1f" is 1 * 16 + 15 = 31 in the
            // database and "1F" in the session's number text.
            Type(card->Form()->ObjectIDMed, QStringLiteral("1f"));
        }
    }
    // With marks = 1 only 1u << 0 matches, so only TObjectPartMark(0) is set. With 15 the loop
    // sets marks 0 to 3. The marks are set straight on the session, without the tabs that would
    // normally do it.
    for (int mark = 0; mark < 4; ++mark)
        if (marks & (1u << mark))
            card->Session().SetMark(TObjectPartMark(mark));
    QVERIFY(card->EditMode());
    QCOMPARE(desks.value(0).value(0).toBool(), false);
    // Lines received so far are counted before the click, so that the traffic of connecting and
    // opening the card stays out of the comparison.
    const int from = desk.server->received().size();
    QVERIFY(card->Form()->ApplyBtn->isEnabled());
    QTest::mouseClick(card->Form()->ApplyBtn, Qt::LeftButton);
    QVERIFY2(desk.messages.isEmpty(), qPrintable(desk.messages.join(u'\n')));
    QVERIFY(!card->EditMode());
    QCOMPARE(desks.last().value(0).toBool(), true);
    // The lines reach the server through the event loop, after the click has returned.
    // "ObjectEdited_" is the last notice of each expected list, so once it has arrived the ones
    // before it have too.
    QVERIFY(desk.waitSent(QStringLiteral("ObjectEdited_")));
    QCOMPARE(desk.sentNames(from), notices);

    // Read after the save, because a new row has its database id only then.
    const qint64 id = card->Session().Row().Id();
    // "ObjectEdited_" with the row's id, its group, the kind and the operator.
    const QString editedLine = desk.sent(from).last();
    const qint64 group = card->Session().Row().Value(QStringLiteral("groupid")).toLongLong();
    // For object 1 with a changed name the line has to end with "1_", the group, and
    // "_DeletedNo_2". The last 2 is the operator, the same number that the log query below looks
    // for as userid.
    QVERIFY2(editedLine.endsWith(QStringLiteral("%1_%2_%3_2").arg(id).arg(group).arg(kind)),
             qPrintable(editedLine));
    if (action == QLatin1String("name")) {
        QCOMPARE(desk.scalar(QStringLiteral("SELECT name FROM objects WHERE Id = 1")).toString(),
                 QStringLiteral("Parduotuvė Ąžuolas"));
        // The audit trigger knows who changed it.
        QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects_log WHERE userid = 2"))
                         .toInt() > 0,
                 true);
    } else if (action == QLatin1String("number")) {
        // The new number goes to the whole relation, not just to the edited row: three rows share
        // relationid 1, and each must now hold 31, which is 1F in hexadecimal.
        QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE relationid = 1 "
                                            "AND objectid = 31"))
                     .toInt(),
                 3);
        // Row 3 was not opened in the card, yet its index text has to follow. The index uses the
        // decimal number, 31, and ends with the row's own subgroup, 255.
        QCOMPARE(desk.scalar(QStringLiteral("SELECT obdindx FROM objects WHERE Id = 3")).toString(),
                 QStringLiteral("01-1-31-255"));
        // After the save the session must treat the new number as the loaded one. Otherwise the
        // next Apply would compare with the old number and see a change again.
        QCOMPARE(card->Session().LoadedNumberText(), QStringLiteral("01-1-1F"));
    } else {
        // The station starts with five objects, so an inserted row gets an id above 5.
        QVERIFY(id > 5);
        const sql::ResultSet row = desk.db().queryFirst(
            QStringLiteral("SELECT relationid, obdindx, mainsubgroup, testtype FROM objects WHERE "
                           "Id = :id"),
            {{QStringLiteral("id"), id}});
        // A main subgroup is its own relation: relationid equals the row's id, which is known only
        // once the row has been inserted.
        QCOMPARE(row.value(0, 0).toLongLong(), id);
        QCOMPARE(row.value(0, 1).toString(), QStringLiteral("09-9-99-0"));
        QCOMPARE(row.value(0, 2).toString(), QStringLiteral("Yes"));
        QCOMPARE(row.value(0, 3).toInt(), 2);
    }
    // Nothing of the edit stays open on the connection.
    QCOMPARE(desk.db().transactionCount(), 0);
}

// "changes" is a small script. "name" types a new name, "guard N" picks entry N of the guard state
// combo, "guard back" removes that change in the schedule, and other words are object names of
// check boxes to click.
void TestObjectCard::editNoticesByChange_data() {
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("notices");
    const QString data = QStringLiteral("ReloadObjectData_");
    const QString edited = QStringLiteral("ObjectEdited_");
    QTest::newRow("name") << QStringList{"name"} << QStringList{data, edited};
    QTest::newRow("guard state") << QStringList{"guard 1"}
                                 << QStringList{data, "ReloadObjectStatusSchedule_", edited};
    // Taking the change back also takes back its mark: the schedule notice is gone. The data
    // notice is still sent, since the save itself takes place.
    QTest::newRow("guard state picked back")
        << QStringList{"guard 1", "guard back"} << QStringList{data, edited};
    QTest::newRow("test settings shared") << QStringList{"UseMainSubgroupCh1"}
                                          << QStringList{data, "ReloadObjectInformation_", edited};
    QTest::newRow("event descriptions shared")
        << QStringList{"UseMainSubgroupCh3"} << QStringList{data, "ReloadObjectDesc_", edited};
    QTest::newRow("disabled events shared")
        << QStringList{"UseMainSubgroupCh9"}
        << QStringList{data, "ReloadObjectDisabledEvents_", edited};
    QTest::newRow("main data shared")
        << QStringList{"UseMainSubgroupCh6"} << QStringList{data, edited};
    // The changes are made in an order unlike that of the notices, here 9, guard, 3, 1 and name.
    // The expected list therefore shows that the order comes from the save and not from the
    // operator's clicks.
    QTest::newRow("all four, in the server's order")
        << QStringList{"UseMainSubgroupCh9", "guard 2", "UseMainSubgroupCh3", "UseMainSubgroupCh1",
                       "name"}
        << QStringList{data,
                       "ReloadObjectInformation_",
                       "ReloadObjectDesc_",
                       "ReloadObjectDisabledEvents_",
                       "ReloadObjectStatusSchedule_",
                       edited};
}

void TestObjectCard::editNoticesByChange() {
    QFETCH(QStringList, changes);
    QFETCH(QStringList, notices);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    // A subgroup: its sharing boxes can be used.
    QVERIFY(card->ShowObjectFrm(QStringLiteral("2"), false));
    // The guard state is picked in its combo and the schedule's change to it is kept (OK);
    // "back" removes that change again.
    TScriptedDialog<TObjectStateFlowFrm> schedule;
    auto* guardArea = card->findChild<TGuardStateTab*>();
    QVERIFY(guardArea);
    // The tab gets the scripted dialog in place of its own, so the schedule is answered by the
    // function in Play and the test doesn't stop at an open window.
    guardArea->SetDialogs(&schedule);
    const int from = desk.server->received().size();
    for (const QString& change : changes) {
        if (change == QLatin1String("name")) {
            // "guard back" has to be tested before the "guard " prefix below, which it would match
            // too. There mid(6) would give "back", and toInt() would turn that into entry 0.
            card->Form()->NameEdt->selectAll();
            Type(card->Form()->NameEdt, QStringLiteral("Sandėlis 2"));
        } else if (change == QLatin1String("guard back")) {
            schedule.Play = [](TObjectStateFlowFrm& dialog) {
                dialog.RemoveBtnClick();
                dialog.accept();
            };
            QTest::mouseClick(card->Form()->EditStateFlowBtn, Qt::LeftButton);
        } else if (change.startsWith(QLatin1String("guard "))) {
            QComboBox* guard = card->Form()->ObjectStateCmb;
            card->Form()->ObjectPageControl->setCurrentWidget(card->Form()->EventsSht);
            QVERIFY(guard->isEnabled());
            // The answer has to be in place before activated is emitted, because the schedule is
            // opened in response to that signal.
            schedule.Play = [](TObjectStateFlowFrm& dialog) { dialog.accept(); };
            // The text after "guard " is the entry's index, so "guard 2" selects index 2. Setting
            // the index from code does not emit activated, which Qt keeps for the user's own
            // choice, so the test emits it itself.
            guard->setCurrentIndex(change.mid(6).toInt());
            emit guard->activated(guard->currentIndex());
        } else {
            auto* box = card->findChild<QCheckBox*>(change);
            QVERIFY(box);
            QTabWidget* pages = card->Form()->ObjectPageControl;
            // Brings forward the page that holds the box, as an operator would have to before
            // clicking it. The box is found by its name, so the data rows needn't name the page.
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(box))
                    pages->setCurrentIndex(i);
            // click() does nothing on a disabled box. Without this check the failure would show up
            // later as a missing notice, with no hint of which box was to blame.
            QVERIFY2(box->isEnabled(), qPrintable(change));
            box->click();
        }
    }
    QVERIFY(card->EditMode());
    // A link renewed meanwhile applies the edit by itself; either way the notices follow it.
    if (card->Form()->ApplyBtn->isEnabled())
        QTest::mouseClick(card->Form()->ApplyBtn, Qt::LeftButton);
    QVERIFY2(desk.messages.isEmpty(), qPrintable(desk.messages.join(u'\n')));
    // Waits for the closing notice and then compares the list as a whole. The check reads the
    // notices again on each try, while the waiting lets the event loop deliver them.
    QVERIFY(QTest::qWaitFor([&] { return desk.objectNotices(from).contains("ObjectEdited_"); }));
    QVERIFY2(desk.objectNotices(from) == notices, qPrintable(desk.sent(from).join(u' ')));
    // Each notice names the row (its id ends the number after the command's name).
    for (const QString& line : desk.sent(from))
        if (desk.objectNotices(from).contains(line.left(line.indexOf(u'_') + 1)))
            QVERIFY2(line.section(u'_', 1, 1).endsWith(u'2'), qPrintable(line));
    // The marks went with this save: the next one (the main data's sharing box, which marks
    // nothing) sends the data notice only.
    QVERIFY(desk.allConfirmed());
    // Counted only once the first save's lines are confirmed, so that a late one isn't taken for a
    // notice of the second save.
    const int next = desk.server->received().size();
    // A click turns the box over from whatever state the first save left it in, so this is a real
    // change in every data row, including the one that clicked the same box before.
    card->Form()->UseMainSubgroupCh6->click();
    if (card->Form()->ApplyBtn->isEnabled())
        QTest::mouseClick(card->Form()->ApplyBtn, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return desk.objectNotices(next).contains("ObjectEdited_"); }));
    QCOMPARE(desk.objectNotices(next),
             (QStringList{QStringLiteral("ReloadObjectData_"), QStringLiteral("ObjectEdited_")}));
}

void TestObjectCard::cancelLeavesTheDatabaseUntouched() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    GroupNamePart part;
    card->Session().AddPart(&part);
    // Taken before the card is opened, so the comparison at the end also covers opening and
    // typing, not just Cancel.
    const QString before = Dump(desk.db());
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    // The typed text is added to the stored phone. Cancel therefore has to bring back the loaded
    // value, and emptying the box would not do.
    Type(card->Form()->PhoneEdt, QStringLiteral("99"));
    Type(card->Form()->NotesMemo, QStringLiteral(" ir pas savininką"));
    // The edit now has two sides, the object's row and a tab's part. Cancel has to end both: the
    // form shows the old values again and Discard lowers this flag.
    part.Changed = true;
    QVERIFY(card->IsModified());
    // No keeps the edit.
    desk.answer = mrNo;
    QTest::mouseClick(card->Form()->CancelBtn, Qt::LeftButton);
    QVERIFY(card->EditMode());
    QVERIFY(part.Changed);
    desk.answer = mrYes;
    const int from = desk.server->received().size();
    QTest::mouseClick(card->Form()->CancelBtn, Qt::LeftButton);
    QVERIFY(!card->EditMode());
    QVERIFY(!part.Changed);
    QCOMPARE(card->Form()->PhoneEdt->text(), QStringLiteral("+37061111111"));
    QCOMPARE(card->Form()->NotesMemo->toPlainText(), QStringLiteral("Raktas pas sargą"));
    QVERIFY(!card->Form()->ApplyBtn->isEnabled());
    QCOMPARE(Dump(desk.db()), before);
    QVERIFY(desk.sent(from).isEmpty());
    // The session was given the address of a local object, so the part is taken out before it goes
    // out of scope.
    card->Session().RemovePart(&part);
    // Cancel with nothing changed asks nothing.
    const int asked = desk.messages.size();
    // The count of messages is compared, not their text, because the questions of the two earlier
    // presses are still in the list.
    card->CancelBtnClick();
    QCOMPARE(desk.messages.size(), asked);
}

void TestObjectCard::nothingIsInTheDatabaseBeforeApply() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    GroupNamePart part;
    card->Session().AddPart(&part);
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    card->Form()->NameEdt->selectAll();
    Type(card->Form()->NameEdt, QStringLiteral("Kita"));
    part.Changed = true;
    // Another session reads and writes the station while the operator works on the card.
    sql::Connection other = ObjectsStation::Open(desk.dir, QStringLiteral("other"));
    // The second connection still sees the old name although the new one is already typed: the
    // edit is held in the session and not in the station.
    QCOMPARE(ObjectsStation::Scalar(other, QStringLiteral("SELECT name FROM objects WHERE Id = 1"))
                 .toString(),
             QStringLiteral("Parduotuvė Šilas"));
    // This write to another row has to get through while the card is being edited. It would not if
    // the edit held a transaction with a lock on the table.
    other.exec(QStringLiteral("UPDATE objects SET name = 'Kavinė 2' WHERE Id = 5"));
    QCOMPARE(desk.db().transactionCount(), 0);
    QTest::mouseClick(card->Form()->ApplyBtn, Qt::LeftButton);
    QCOMPARE(ObjectsStation::Scalar(other, QStringLiteral("SELECT name FROM objects WHERE Id = 1"))
                 .toString(),
             QStringLiteral("Kita"));
    // One group name of object 1 was there before and the part's Write added the other. The second
    // connection sees both the row and the part's row after one Apply.
    QCOMPARE(ObjectsStation::Scalar(
                 other, QStringLiteral("SELECT COUNT(*) FROM groupsnames WHERE objectid = 1"))
                 .toInt(),
             2);
    card->Session().RemovePart(&part);
}

// Each row gives the operator a set of rights and makes some changes. The refused change is taken
// back, so "stillEditing" is true just where another, permitted change is left to save.
void TestObjectCard::rightsRefusals_data() {
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QStringList>("changes"); // field=value
    QTest::addColumn<int>("partCode");        // -1: the tab's rows are not changed
    QTest::addColumn<QString>("refused");     // empty: saved
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("stillEditing");
    QTest::newRow("no right at all")
        << QList<int>{} << QStringList{"name=X"} << -1 << "RefusedObjectChanges"
        << "** Vartotojas neturi jokiu teisiu redaguoti objekto "
           "duomenu, taciau kazkas buvo pakeista."
        << false;
    QTest::newRow("notes without 11")
        << QList<int>{9} << QStringList{"notes=X"} << -1 << "RefusedObjectNotes"
        << "** Pakeistos objekto pastabos." << false;
    // Right 11 covers the notes but not the phone. The phone is refused and undone, the notes stay
    // changed, so the edit goes on and a second Apply saves them.
    QTest::newRow("only 11: notes and phone")
        << QList<int>{11} << QStringList{"notes=Naujos", "phone=123"} << -1 << "RefusedObjectPhone"
        << "** Pakeistas objekto telefonas." << true;
    QTest::newRow("coordinates without 10")
        << QList<int>{11} << QStringList{"latitude=55.1"} << -1 << "RefusedObjectCoordinates"
        << "** Pakeistos objekto koordinates." << false;
    QTest::newRow("guard state without 12")
        << QList<int>{9} << QStringList{"reacttoeachevent=2"} << -1 << "RefusedObjectGuardState"
        << "** Pakeista objekto saugojimo busena." << false;
    // The phone is allowed by right 9, while the part asks for right 14. The part alone is refused
    // and the phone change is what keeps the edit open.
    QTest::newRow("disabled events without 14")
        << QList<int>{9} << QStringList{"phone=123"} << 14 << "RefusedDisabledEvents"
        << "** Vartotojas neturejo teises redaguoti neveiksniu ivykiu, taciau kazkas buvo "
           "pakeista."
        << true;
    QTest::newRow("phone with 9") << QList<int>{9} << QStringList{"phone=123"} << -1 << ""
                                  << "" << false;
    // Right 3 stands in for the separate ones: notes, phone, coordinates, guard state and the part
    // with code 14 are all saved in one go.
    QTest::newRow("everything with 3")
        << QList<int>{3} << QStringList{"notes=N", "phone=1", "latitude=1", "reacttoeachevent=1"}
        << 14 << ""
        << "" << false;
}

void TestObjectCard::rightsRefusals() {
    QFETCH(QList<int>, rights);
    QFETCH(QStringList, changes);
    QFETCH(int, partCode);
    QFETCH(QString, refused);
    QFETCH(QString, logLine);
    QFETCH(bool, stillEditing);
    const TestTexts texts({{QStringLiteral("ObjectChangeRefused"), QStringLiteral("refused: %s")}});
    ObjectsDesk desk;
    QVERIFY(desk.start(Rights(rights)));
    TObjectFra* card = desk.card();
    GroupNamePart part;
    part.Code = partCode;
    card->Session().AddPart(&part);
    // The rights are the operator's; the card is opened editable to reach the save.
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    card->ReadOnlyCard = false;
    QVERIFY(card->BeginEdit());
    // "notes=X" is split at the first equals sign into the field "notes" and the value "X".
    // Setting values on the session goes past the form, whose boxes could themselves be closed by
    // the missing rights.
    for (const QString& change : changes)
        card->Session().SetValue(change.section(u'=', 0, 0), change.section(u'=', 1));
    part.Changed = partCode >= 0;
    const QString before = Dump(desk.db());
    const bool saved = card->ApplyBtnClick();
    QCOMPARE(saved, refused.isEmpty());
    if (refused.isEmpty()) {
        QVERIFY(Dump(desk.db()) != before);
        return card->Session().RemovePart(&part);
    }
    QVERIFY(desk.log.contains(logLine));
    // The refusal's own text isn't among the texts given to TestTexts, so it shows as its key
    // between question marks, for example "refused: ?RefusedObjectPhone?".
    QCOMPARE(desk.messages.value(0), QStringLiteral("refused: ?%1?").arg(refused));
    QCOMPARE(Dump(desk.db()), before);
    // The refused change is undone; the edit goes on only when something else is left, and
    // never ends without its buttons.
    QCOMPARE(card->EditMode(), stillEditing);
    QCOMPARE(card->Form()->ApplyBtn->isEnabled(), stillEditing);
    QCOMPARE(card->Form()->CancelBtn->isEnabled(), stillEditing);
    if (stillEditing) {
        // The messages are cleared so that the second Apply can be seen to raise none. It must
        // pass without a refusal, which shows that the refused change was really undone.
        desk.messages.clear();
        QVERIFY(card->ApplyBtnClick());
        QVERIFY(desk.messages.isEmpty());
        if (changes.contains(QStringLiteral("notes=Naujos")))
            QCOMPARE(
                desk.scalar(QStringLiteral("SELECT notes FROM objects WHERE Id = 1")).toString(),
                QStringLiteral("Naujos"));
        // For the row with part code 14 this shows that the refusal discarded the part: had it
        // stayed changed, the second Apply would have inserted group number 7.
        QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM groupsnames WHERE groupnr = 7"))
                     .toInt(),
                 0);
    }
    card->Session().RemovePart(&part);
}

// "field=value" sets text, "field=" an empty string, and a field without the sign sets a null
// value. "@9000" stands for 9000 bytes. "page" and "focus" are object names; an empty focus is not
// checked.
void TestObjectCard::validationKeys_data() {
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("focus");
    // All three changes are needed to reach this refusal: the test type is set to 1, and both the
    // days and the time between tests are zero.
    QTest::newRow("asynchronous test without time")
        << QStringList{"testtype=1", "timebetweentestdays=0", "timebetweentesttime=00:00:00"}
        << "IveskiteTestoLaika"
        << "TestSht"
        << "";
    QTest::newRow("no receiver") << QStringList{"receivernr="} << "Įveskite imtuvo numerį"
                                 << "MainDataSht"
                                 << "ReceiverNrMed";
    QTest::newRow("no line") << QStringList{"linenr"} << "Įveskite linijos numerį"
                             << "MainDataSht"
                             << "LineNrMed";
    QTest::newRow("no object id") << QStringList{"objectid"} << "Įveskite objekto ID"
                                  << "MainDataSht"
                                  << "ObjectIDMed";
    QTest::newRow("template not chosen") << QStringList{"useeventexample=Yes"} << "ExampleNotChosen"
                                         << "EventsSht"
                                         << "";
    QTest::newRow("long notes too long") << QStringList{"NotesText=@9000"} << "NotesTextTooLong"
                                         << "MoreNotesSht"
                                         << "NotesRichEdit";
}

void TestObjectCard::validationKeys() {
    QFETCH(QStringList, changes);
    QFETCH(QString, key);
    QFETCH(QString, page);
    QFETCH(QString, focus);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    QVERIFY(card->BeginEdit());
    for (const QString& change : changes) {
        const QString field = change.section(u'=', 0, 0);
        QVariant value = change.contains(u'=') ? QVariant(change.section(u'=', 1)) : QVariant();
        // The long notes are bytes in the database, so the value is made as a byte array: "@9000"
        // becomes 9000 times the letter x.
        if (value.toString().startsWith(u'@'))
            value = QByteArray(value.toString().mid(1).toInt(), 'x');
        card->Session().SetValue(field, value);
    }
    const QString before = Dump(desk.db());
    QVERIFY(!card->ApplyBtnClick());
    // The whole list is compared, so the card has to stop after one message and not report further
    // problems.
    QCOMPARE(desk.messages, QStringList{key});
    QCOMPARE(card->ObjectPageControl()->currentWidget()->objectName(), page);
    // Asks the window for its focus widget and not the application, so the check doesn't depend on
    // the test window being the active one on the desktop.
    if (!focus.isEmpty())
        QCOMPARE(card->window()->focusWidget()->objectName(), focus);
    QCOMPARE(Dump(desk.db()), before);
    QVERIFY(card->EditMode());
    QVERIFY(card->Form()->ApplyBtn->isEnabled());
}

void TestObjectCard::duplicateMainSubgroupNumber() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("4"), false));
    const QString before = Dump(desk.db());
    // Gives object 4 the number 01-1-1A, which another main subgroup already has. All three boxes
    // are changed, because the number is taken only as a combination of receiver, line and object.
    for (auto [edit, text] : {std::pair{card->Form()->ReceiverNrMed, QStringLiteral("01")},
                              std::pair{card->Form()->LineNrMed, QStringLiteral("1")},
                              std::pair{card->Form()->ObjectIDMed, QStringLiteral("1A")}}) {
        edit->selectAll();
        Type(edit, text);
    }
    QVERIFY(!card->ApplyBtnClick());
    QCOMPARE(desk.messages, QStringList{QStringLiteral("Toks objekto numeris jau ivestas")});
    QVERIFY(card->EditMode());
    QCOMPARE(Dump(desk.db()), before);
    // A subgroup row carries its main subgroup's number and is not checked.
    TObjectEditSession session(&desk.db());
    session.Load(2);
    QVERIFY(!session.NumberTaken());
    // The same check on the session alone, without the form. The object number is an integer here,
    // 0x1A or 26, while receiver and line are text, so the zero in "01" counts.
    session.Load(4);
    session.SetValue(QStringLiteral("objectid"), 0x1A);
    session.SetValue(QStringLiteral("receivernr"), QStringLiteral("01"));
    session.SetValue(QStringLiteral("linenr"), QStringLiteral("1"));
    QVERIFY(session.NumberTaken());
}

void TestObjectCard::linkLostDuringEdit() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    card->Form()->NameEdt->selectAll();
    Type(card->Form()->NameEdt, QStringLiteral("Be ryšio"));
    // Only the link to the server goes. The database connection stays usable, as the dump on the
    // next line needs it, so a refusal to save has to come from the missing link.
    desk.module->DisconnectServerLink();
    const QString before = Dump(desk.db());
    // The automatic press after a loss tells nothing and keeps the edit.
    card->ApplyPending();
    QVERIFY(desk.messages.isEmpty());
    // A press by the operator is told why nothing was saved, unlike the automatic one above. The
    // row must stay unwritten, since the server could not be notified of the change.
    QTest::mouseClick(card->Form()->ApplyBtn, Qt::LeftButton);
    QCOMPARE(desk.messages, QStringList{QStringLiteral("ObjectApplyNoServerLink")});
    QCOMPARE(Dump(desk.db()), before);
    QVERIFY(card->EditMode());
    QVERIFY(card->Form()->ApplyBtn->isEnabled());
    QCOMPARE(card->Form()->NameEdt->text(), QStringLiteral("Be ryšio"));
    QVERIFY(desk.connectLink());
    // Counted after the link is back, so that the lines of connecting again are left out.
    const int from = desk.server->received().size();
    QTest::mouseClick(card->Form()->ApplyBtn, Qt::LeftButton);
    QVERIFY(!card->EditMode());
    QCOMPARE(desk.scalar(QStringLiteral("SELECT name FROM objects WHERE Id = 1")).toString(),
             QStringLiteral("Be ryšio"));
    QVERIFY(desk.waitSent(QStringLiteral("ObjectEdited_")));
    // One set of notices is expected although Apply was tried three times: the two tries without a
    // link must leave nothing behind to be sent later.
    QCOMPARE(desk.sentNames(from),
             (QStringList{QStringLiteral("ReloadObjectData_"), QStringLiteral("ObjectEdited_")}));
}

void TestObjectCard::newRowDefaults() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    QVERIFY(card->ShowObjectFrm(QString(), false));
    const TObjectRow& row = card->Session().Row();
    QCOMPARE(row.Text(QStringLiteral("receivernr")), QStringLiteral("1"));
    QCOMPARE(row.Text(QStringLiteral("linenr")), QStringLiteral("1"));
    QCOMPARE(row.Value(QStringLiteral("objectid")).toInt(), 1);
    QCOMPARE(row.Value(QStringLiteral("subgroup")).toInt(), 0);
    QCOMPARE(row.Text(QStringLiteral("mainsubgroup")), QStringLiteral("Yes"));
    QCOMPARE(row.Value(QStringLiteral("testtype")).toInt(), 2);
    QCOMPARE(card->Form()->ObjectIDMed->text(), QStringLiteral("1"));
    QVERIFY(card->EditMode());
    QCOMPARE(card->ObjectPageControl()->currentWidget(), card->Form()->MainDataSht);
    // Nothing is written (nor locked) until Apply.
    QCOMPARE(desk.db().transactionCount(), 0);
    // Still the five objects the station starts with: the new row exists in the session alone.
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects")).toInt(), 5);
    QVERIFY(card->ApplyBtnClick());

    // A subgroup of object 4 takes its main subgroup's relation and group.
    desk.db().exec(QStringLiteral("UPDATE objects SET groupid = 2 WHERE Id = 4"));
    // The arguments after the flag are receiver, line, object number, subgroup and the id of the
    // main subgroup. With that id given, the row starts as "No" in mainsubgroup and not as "Yes".
    QVERIFY(card->ShowObjectFrm(QString(), false, QStringLiteral("02"), QStringLiteral("2"),
                                QStringLiteral("43"), QStringLiteral("3"), QStringLiteral("4")));
    QCOMPARE(card->Session().Row().Text(QStringLiteral("mainsubgroup")), QStringLiteral("No"));
    QCOMPARE(card->Session().Row().Value(QStringLiteral("MainSubId")).toInt(), 4);
    QVERIFY(card->ApplyBtnClick());
    const sql::ResultSet saved = desk.db().queryFirst(
        QStringLiteral("SELECT relationid, groupid, obdindx FROM objects WHERE Id = :id"),
        {{QStringLiteral("id"), card->Session().Row().Id()}});
    // Relation 4 and group 2 come from object 4, whose group was changed just above to tell it
    // from a default. The index joins receiver, line, object and subgroup: 02-2-43-3.
    QCOMPARE(saved.value(0, 0).toInt(), 4);
    QCOMPARE(saved.value(0, 1).toInt(), 2);
    QCOMPARE(saved.value(0, 2).toString(), QStringLiteral("02-2-43-3"));
    // Cancel of a new row writes nothing.
    QVERIFY(card->ShowObjectFrm(QString(), false, QStringLiteral("07")));
    card->CancelBtnClick();
    QCOMPARE(
        desk.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE receivernr = '07'")).toInt(),
        0);
}

void TestObjectCard::longNotesKeptInTheirStoredForm() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // The document has bold text, a colour and a letter written as \'eb in code page 1257. Writing
    // it anew from the editor would hardly give the same bytes, which is what makes the comparison
    // below tell.
    const QByteArray stored = "{\\rtf1\\ansi\\ansicpg1257{\\fonttbl{\\f0 Arial;}}"
                              "{\\colortbl ;\\red255\\green0\\blue0;}\\f0 Pirma {\\b eilut\\'eb}"
                              "\\par \\cf1 Antra\\par}";
    desk.db().exec(QStringLiteral("UPDATE objects SET NotesText = :t WHERE Id = 1"),
                   {{QStringLiteral("t"), stored}});
    TObjectFra* card = desk.card();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    QCOMPARE(card->Form()->NotesRichEdit->toPlainText(), QStringLiteral("Pirma eilutė\nAntra"));
    // Another change leaves the stored document as it is, formatting and all.
    Type(card->Form()->PhoneEdt, QStringLiteral("0"));
    QVERIFY(card->ApplyBtnClick());
    // Bytes are compared, not the visible text: a save of the phone must not touch the notes, even
    // by storing an equal document in another form.
    QCOMPARE(
        desk.scalar(QStringLiteral("SELECT NotesText FROM objects WHERE Id = 1")).toByteArray(),
        stored);
    // Edited notes are stored as a rich-text document again.
    card->Form()->NotesRichEdit->moveCursor(QTextCursor::End);
    // Braces and the backslash control the rich-text format itself, and the letters lie outside
    // ASCII. Both need escaping on the way in, or the stored document would read back differently.
    Type(card->Form()->NotesRichEdit, QStringLiteral(" – ąčęėįšųūž {x}\\"));
    QVERIFY(card->EditMode());
    QVERIFY(card->ApplyBtnClick());
    const QByteArray now =
        desk.scalar(QStringLiteral("SELECT NotesText FROM objects WHERE Id = 1")).toByteArray();
    QVERIFY(now.startsWith("{\\rtf1"));
    // Reads the stored bytes back with the converter, and then checks the editor too, so a mistake
    // in saving can't hide behind a form that still shows the typed text.
    QCOMPARE(RichTextToPlainText(now), QStringLiteral("Pirma eilutė\nAntra – ąčęėįšųūž {x}\\"));
    QCOMPARE(card->Form()->NotesRichEdit->toPlainText(),
             QStringLiteral("Pirma eilutė\nAntra – ąčęėįšųūž {x}\\"));
}

void TestObjectCard::reconnectionAndRestartKeepTheEdit() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    // The card as the list shows it, with its buttons.
    desk.listAll();
    desk.filter()->LocateObject(5);
    QVERIFY(card->Form()->ApplyBtn->isVisible());
    card->Form()->NameEdt->selectAll();
    Type(card->Form()->NameEdt, QStringLiteral("Kavinė po ryšio"));
    // A restart of the edit is noted in the log but must leave the typed name in the session and
    // the card in edit mode.
    card->RestartEdit();
    QVERIFY(desk.log.contains(QStringLiteral("Object frame transaction was in progress")));
    QVERIFY(card->EditMode());
    QCOMPARE(card->Session().Row().Text(QStringLiteral("name")), QStringLiteral("Kavinė po ryšio"));
    // "Restart_" for this computer presses the live Apply (as the program connects it).
    QObject::connect(desk.commands, &TClientCommandHandler::PendingObjectApplyRequested, card,
                     &TObjectFra::ApplyPending);
    // The handler and the card live in the same thread, so the signal calls ApplyPending directly.
    // The save is finished when this call returns, and the checks below need no waiting.
    desk.commands->HandleRestart(ComputerName());
    QVERIFY(desk.log.contains(QStringLiteral("*** Objects APPLY button was found enabled.")));
    QVERIFY(!card->EditMode());
    QCOMPARE(desk.scalar(QStringLiteral("SELECT name FROM objects WHERE Id = 5")).toString(),
             QStringLiteral("Kavinė po ryšio"));
    QCOMPARE(desk.db().transactionCount(), 0);
}

void TestObjectCard::switchingObjectsAsksFirst() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TObjectFra* card = desk.card();
    QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
    card->Form()->NameEdt->selectAll();
    Type(card->Form()->NameEdt, QStringLiteral("Neišsaugota"));
    // No means staying: the other object isn't opened, the call returns false and the unsaved name
    // remains in the card.
    desk.answer = mrNo;
    QVERIFY(!card->ShowObjectFrm(QStringLiteral("4"), false));
    QCOMPARE(desk.messages, QStringList{QStringLiteral("AskSaveObjectChanges")});
    QCOMPARE(card->Form()->NameEdt->text(), QStringLiteral("Neišsaugota"));
    QVERIFY(card->EditMode());
    // Yes means saving here, while at Cancel it means dropping the edit. The change to object 1
    // has to be in the database by the time object 4 is shown.
    desk.answer = mrYes;
    QVERIFY(card->ShowObjectFrm(QStringLiteral("4"), false));
    QCOMPARE(desk.scalar(QStringLiteral("SELECT name FROM objects WHERE Id = 1")).toString(),
             QStringLiteral("Neišsaugota"));
    QCOMPARE(card->Form()->NameEdt->text(), QStringLiteral("Vaistinė"));
}

// Makes the QApplication that the card's widgets need and runs the test slots. The moc output is
// included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestObjectCard)
#include "tst_ObjectCard.moc"
