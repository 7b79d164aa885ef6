// The object card's guard-state area on the embedded station: the schedule dialog's changes wait
// in the card's edit until Apply writes them and tells the server, Cancel (of the dialog or of
// the card) leaves the schedule as stored; picking a state opens the schedule with a change to
// it; the next-change label; the kinds the server keeps are listed but never written; a card
// that may not be changed leaves the area off. The temporary special state writes its two rows
// at once in a short transaction of its own, asks first, and writes nothing when it fails.
#include "GuardStateTab.h"
#include "ObjectStateFlowFrm.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "setSpecialStateFrm.h"
#include "ui_ObjectFra.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimeEdit>

namespace {

// Used both for the rows read from the table and for the texts on the form, so the two can be
// compared as strings. It has no milliseconds.
const QString TimeFormat = QStringLiteral("yyyy.MM.dd hh:mm:ss");

// The schedule of an object as stored: "type status time" by time.
QStringList Stored(sql::Connection& db, qint64 objectId) {
    // The state is stored as binary, so it is cast back to a number. Kinds below 3 are left out,
    // and rows of equal time come in order of their id, which keeps the list the same from run to
    // run.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT type, CAST(data AS INT) status, time FROM sheduler WHERE refId = "
                       ":id AND type >= 3 ORDER BY time, id"),
        {{QStringLiteral("id"), objectId}});
    QStringList rows;
    for (int row = 0; row < rs.rowCount(); ++row)
        rows << QStringLiteral("%1 %2 %3")
                    .arg(rs.value(row, 0).toInt())
                    .arg(rs.value(row, 1).toInt())
                    .arg(rs.value(row, 2).toDateTime().toString(TimeFormat));
    return rows;
}

// The tests take the present time from the database, not from the test's own clock, so that a
// difference between the two cannot turn a future change into a past one.
QDateTime DbNow(ObjectsDesk& desk) {
    return desk.scalar(QStringLiteral("SELECT GETDATE()")).toDateTime();
}

// A whole second `hours` from the database's present time.
QDateTime FromNow(ObjectsDesk& desk, int hours) {
    // The milliseconds are dropped by building the time anew from hour, minute and second: the
    // dialog's edits and the compared texts hold whole seconds, and a fraction would make equal
    // times differ.
    const QDateTime now = DbNow(desk).addSecs(qint64(hours) * 3600);
    return QDateTime(now.date(),
                     QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// Writes straight to the table, past the card, so it has to run before the card is shown if the
// card is to load the row. The state goes in as a 4-byte binary, the form Stored() reads.
void AddStored(ObjectsDesk& desk, qint64 objectId, int type, const QDateTime& time, int status) {
    desk.db().exec(QStringLiteral("INSERT INTO sheduler (time, type, refId, data) VALUES (:time, "
                                  ":type, :refId, CAST(:status AS VARBINARY(4)))"),
                   {{QStringLiteral("time"), time},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("refId"), objectId},
                    {QStringLiteral("status"), status}});
}

// The operator's changes in the schedule dialog.
void SetTime(TObjectStateFlowFrm& dialog, const QDateTime& time) {
    // The dialog holds the moment in two edits, so one QDateTime is split between them.
    dialog.DateEdit()->setDate(time.date());
    dialog.TimeEdit()->setTime(time.time());
}
void PickState(TObjectStateFlowFrm& dialog, int state) {
    QComboBox* combo = dialog.StateCombo();
    // The entry is looked up by the state it carries as data, not by its place in the list.
    combo->setCurrentIndex(combo->findData(state));
    // Qt emits activated() when a user picks an entry, not when the index is set by code, so it is
    // emitted here to make the dialog take the choice.
    emit combo->activated(combo->currentIndex());
}
void AddChange(TObjectStateFlowFrm& dialog, const QDateTime& time, int state) {
    // The new row becomes the current one, which is why the time and the state set next land in
    // it. The order of the three steps must stay.
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    SetTime(dialog, time);
    PickState(dialog, state);
}

// The guard-state area of a desk's card, its schedule dialog played by the test.
struct ScheduleCard {
    ObjectsDesk desk;
    TScriptedDialog<TObjectStateFlowFrm> dialogs;
    // Found among the card's children and owned there; it is null until start() has succeeded.
    TGuardStateTab* tab = nullptr;

    // Has to succeed before anything else here is used: it starts the desk, finds the area in its
    // card and connects the scripted dialog. The default rights let the card be changed.
    bool start(quint32 permissions = Rights({3, 4, 7, 8})) {
        if (!desk.start(permissions))
            return false;
        tab = desk.card()->findChild<TGuardStateTab*>();
        if (!tab)
            return false;
        // From here on the area opens its schedule through the test's script, so this must come
        // before the first click on the schedule button.
        tab->SetDialogs(&dialogs);
        return true;
    }
    Ui::TObjectFra* ui() const { return desk.card()->Form(); }
    // Shows the object on the page that holds the guard-state area, as the tests click its
    // buttons.
    bool show(const QString& id, bool readOnly = false) {
        return desk.showOnPage(id, ui()->EventsSht, readOnly);
    }
    // The schedule dialog played once: the play's changes, then OK or Cancel.
    void play(const std::function<void(TObjectStateFlowFrm&)>& changes, bool ok = true) {
        // The changes and the flag are captured by value because the play runs later, after play()
        // has returned. What the changes themselves refer to must still live at that time.
        dialogs.Play = [changes, ok](TObjectStateFlowFrm& dialog) {
            changes(dialog);
            // The closing click ends the dialog. A play without it would have to close the dialog
            // in its own way.
            QTest::mouseClick(ok ? dialog.OkButton() : dialog.CancelButton(), Qt::LeftButton);
        };
    }
    // The dialog is played within the click, so its results can be checked on the next line.
    void openSchedule() { QTest::mouseClick(ui()->EditStateFlowBtn, Qt::LeftButton); }
    // The text of the label that names the next change; empty when there is none.
    QString next() const { return ui()->NextStateConversionLab->text(); }
};

} // namespace

// Each test starts a desk of its own, so the rows and notices of one are not seen by another.
class TestGuardStateSchedule : public QObject {
    Q_OBJECT

private slots:
    void applyWritesTheSchedule();
    void cancelLeavesTheSchedule_data();
    void cancelLeavesTheSchedule();
    void pickingAStatePresetsAChange_data();
    void pickingAStatePresetsAChange();
    void nextChangeLabel_data();
    void nextChangeLabel();
    void serverKindsAreListedNotWritten();
    void areaFollowsTheCard_data();
    void areaFollowsTheCard();
    void stateIsStoredAsFourBytes();
    void specialStateDurations_data();
    void specialStateDurations();
    void specialStateNoKeepsTheDialogOpen();
    void specialStateFailureWritesNothing();
    void screenshots();
};

void TestGuardStateSchedule::applyWritesTheSchedule() {
    ScheduleCard s;
    QVERIFY(s.start());
    QVERIFY(s.show(QStringLiteral("1")));
    QCOMPARE(s.next(), QString());
    const QDateTime tomorrow = FromNow(s.desk, 24);
    // 24 and 50 hours ahead: both lie well in the future however slowly the test runs.
    const QDateTime later = FromNow(s.desk, 50);
    s.play([&](TObjectStateFlowFrm& dialog) {
        // The later change is added first, so that a list in order of adding would fail the check
        // below.
        AddChange(dialog, later, gsUnguarded);
        AddChange(dialog, tomorrow, gsSpecial);
        // Listed by time, whatever order they were added in.
        QCOMPARE(dialog.Grid()->model()->index(0, 0).data().toString(),
                 tomorrow.toString(TimeFormat));
    });
    s.openSchedule();
    QCOMPARE(s.dialogs.Runs, 1);
    // OK in the dialog just puts the card into edit.
    QVERIFY(s.desk.card()->EditMode());
    // Nothing is written before Apply.
    QCOMPARE(Stored(s.desk.db(), 1), QStringList());
    // The number of messages received so far marks the start, so that what the card sent while it
    // was loading is not counted as a notice of Apply.
    const int from = s.desk.server->received().size();
    QTest::mouseClick(s.ui()->ApplyBtn, Qt::LeftButton);
    QVERIFY2(s.desk.messages.isEmpty(), qPrintable(s.desk.messages.join(u'\n')));
    // "3 1" is a guard-state change to the special state and "3 2" one to the unguarded state, in
    // order of time and not of adding.
    QCOMPARE(Stored(s.desk.db(), 1),
             (QStringList{QStringLiteral("3 1 ") + tomorrow.toString(TimeFormat),
                          QStringLiteral("3 2 ") + later.toString(TimeFormat)}));
    // The notices arrive while the event loop runs, so the test waits for the last of the three;
    // after that the whole list and its order can be compared.
    QVERIFY(QTest::qWaitFor([&] { return s.desk.objectNotices(from).contains("ObjectEdited_"); }));
    QCOMPARE(s.desk.objectNotices(from), (QStringList{QStringLiteral("ReloadObjectData_"),
                                                      QStringLiteral("ReloadObjectStatusSchedule_"),
                                                      QStringLiteral("ObjectEdited_")}));
    QVERIFY(s.desk.allConfirmed());
    // The label names the next change as stored now.
    QCOMPARE(s.next(), tomorrow.toString(TimeFormat) + QStringLiteral(" > SpecialObjectState"));
    // A transaction left open would keep its locks and take in the next writes.
    QCOMPARE(s.desk.db().transactionCount(), 0);

    // The stored changes are changed and removed the same way.
    s.play([&](TObjectStateFlowFrm& dialog) {
        // Row 0 is tomorrow's change, as the grid is sorted by time. Rows are selected by key,
        // since an index shifts when rows are added or moved; 0 stands in when the grid is empty.
        dialog.Select(dialog.Grid()->model()->rowCount() > 0
                          ? static_cast<TObjectStateFlowPart*>(dialog.Grid()->model())->KeyAt(0)
                          : 0);
        QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
        QCOMPARE(dialog.Grid()->model()->rowCount(), 1);
        // After the removal the remaining row is the current one, so this changes the 50-hour row
        // from unguarded to normal. Apply then has one deletion and one update to write.
        PickState(dialog, gsNormal);
    });
    s.openSchedule();
    QTest::mouseClick(s.ui()->ApplyBtn, Qt::LeftButton);
    QVERIFY2(s.desk.messages.isEmpty(), qPrintable(s.desk.messages.join(u'\n')));
    // One row remains, with its time kept and its state now 0, so the change was written over the
    // old state and not beside it.
    QCOMPARE(Stored(s.desk.db(), 1),
             QStringList{QStringLiteral("3 0 ") + later.toString(TimeFormat)});
    QCOMPARE(s.next(), later.toString(TimeFormat) + QStringLiteral(" > NormalObjectState"));
}

void TestGuardStateSchedule::cancelLeavesTheSchedule_data() {
    QTest::addColumn<bool>("cardCancel");
    QTest::newRow("the dialog cancelled") << false;
    QTest::newRow("the card cancelled") << true;
}

void TestGuardStateSchedule::cancelLeavesTheSchedule() {
    QFETCH(bool, cardCancel);
    ScheduleCard s;
    QVERIFY(s.start());
    const QDateTime stored = FromNow(s.desk, 5);
    // Stored before the card is shown, so that the cancel has something to return to.
    AddStored(s.desk, 1, sitGuardStateChange, stored, gsUnguarded);
    QVERIFY(s.show(QStringLiteral("1")));
    const QStringList before = Stored(s.desk.db(), 1);
    const QString label = s.next();
    QCOMPARE(label, stored.toString(TimeFormat) + QStringLiteral(" > UnguardedObjectState"));
    // The table's flag serves as the play's OK: when the card is to be cancelled, the dialog has
    // to be confirmed first, or the card would have nothing to undo.
    s.play(
        [&](TObjectStateFlowFrm& dialog) {
            AddChange(dialog, FromNow(s.desk, 1), gsSpecial);
            AddChange(dialog, FromNow(s.desk, 2), gsNormal);
            QCOMPARE(dialog.Grid()->model()->rowCount(), 3);
        },
        cardCancel);
    s.openSchedule();
    TObjectStateFlowPart& part = s.tab->Part();
    if (cardCancel) {
        QVERIFY(s.desk.card()->EditMode());
        // One stored row and the two added ones, held by the card's part and not yet written.
        QCOMPARE(part.rowCount(), 3);
        // Cancelling a card in edit asks first, so the answer must be set before the click.
        s.desk.answer = mrYes;
        QTest::mouseClick(s.ui()->CancelBtn, Qt::LeftButton);
    }
    // The rows are back as stored, nothing waits for Apply and nothing was written.
    QCOMPARE(part.rowCount(), 1);
    // The row count alone would not show a leftover change to the stored row; this does.
    QVERIFY(!part.HasChanges());
    QVERIFY(!s.desk.card()->EditMode());
    QCOMPARE(Stored(s.desk.db(), 1), before);
    QCOMPARE(s.next(), label);
    QCOMPARE(s.desk.db().transactionCount(), 0);
}

void TestGuardStateSchedule::pickingAStatePresetsAChange_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("special") << int(gsSpecial);
    // The object is set to state 2 below, so this row picks the state already shown. It must open
    // the schedule all the same.
    QTest::newRow("unguarded") << int(gsUnguarded);
    QTest::newRow("normal") << int(gsNormal);
}

void TestGuardStateSchedule::pickingAStatePresetsAChange() {
    QFETCH(int, state);
    ScheduleCard s;
    QVERIFY(s.start());
    // The combo shows this column of the object's row, so it must be set before the card loads.
    s.desk.db().exec(QStringLiteral("UPDATE objects SET reacttoeachevent = 2 WHERE Id = 1"));
    QVERIFY(s.show(QStringLiteral("1")));
    QComboBox* combo = s.ui()->ObjectStateCmb;
    QCOMPARE(combo->currentIndex(), 2);
    // Cut to whole seconds because the dialog's time has no fraction: with 10:00:05.700 here, a
    // preset of 10:00:05 would seem to lie before the start.
    QDateTime before = DbNow(s.desk);
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    // These start with values that fail the checks further down: a QVERIFY inside the play leaves
    // just the play, and the test itself goes on.
    QDateTime shownTime;
    int shownState = -1;
    bool newRow = false;
    s.play([&](TObjectStateFlowFrm& dialog) {
        const TScheduleRow* row =
            static_cast<TObjectStateFlowPart*>(dialog.Grid()->model())->Row(dialog.CurrentKey());
        QVERIFY(row);
        // An Id of 0 marks a row that is not yet stored, so the preset is a new change and not an
        // edited old one.
        newRow = row->Id == 0;
        shownTime = QDateTime(dialog.DateEdit()->date(), dialog.TimeEdit()->time());
        shownState = dialog.StateCombo()->currentData().toInt();
    });
    // The states are numbered as they stand in the combo, so the state serves as the index. The
    // signal is emitted by hand, as in PickState.
    combo->setCurrentIndex(state);
    emit combo->activated(state);
    QCOMPARE(s.dialogs.Runs, 1);
    QVERIFY(newRow);
    QCOMPARE(shownState, state);
    // The preset time is the present, so it must lie between the two readings of the database's
    // clock around the dialog.
    QVERIFY2(shownTime >= before && shownTime <= DbNow(s.desk),
             qPrintable(shownTime.toString(TimeFormat)));
    // The combo keeps showing the row's state: the server changes it when the time comes.
    QCOMPARE(combo->currentIndex(), 2);
    QVERIFY(s.desk.card()->EditMode());
    QTest::mouseClick(s.ui()->ApplyBtn, Qt::LeftButton);
    QVERIFY2(s.desk.messages.isEmpty(), qPrintable(s.desk.messages.join(u'\n')));
    // The row is written just as the dialog proposed it, as the play changed nothing.
    QCOMPARE(Stored(s.desk.db(), 1),
             QStringList{QStringLiteral("3 %1 ").arg(state) + shownTime.toString(TimeFormat)});
    // Apply writes the schedule and leaves the object's own state alone.
    QCOMPARE(
        s.desk.scalar(QStringLiteral("SELECT reacttoeachevent FROM objects WHERE Id = 1")).toInt(),
        2);
}

void TestGuardStateSchedule::nextChangeLabel_data() {
    // Stored rows "type hours-from-now state"; the row the label names (-1: none).
    QTest::addColumn<QStringList>("rows");
    // The number is the row's place in the list as written here, not in order of time.
    QTest::addColumn<int>("named");
    QTest::newRow("no change") << QStringList{} << -1;
    // Changes 5 hours and 1 hour ago are over, so the label stays empty.
    QTest::newRow("only past changes") << QStringList{"3 -5 1", "3 -1 0"} << -1;
    QTest::newRow("a future disabled code is no change") << QStringList{"2 3 0"} << -1;
    // The rows lie 30 hours ahead, 2 hours back and 6 hours ahead. The label must name the last
    // one: neither the first stored nor the earliest overall.
    QTest::newRow("the earliest future change") << QStringList{"3 30 2", "3 -2 1", "3 6 1"} << 2;
    // The kind 4 row comes sooner, in 2 hours, but it is passed over for the kind 3 row in 8
    // hours.
    QTest::newRow("a server's kind is no guard-state change") << QStringList{"4 2 1", "3 8 0"} << 1;
}

void TestGuardStateSchedule::nextChangeLabel() {
    QFETCH(QStringList, rows);
    QFETCH(int, named);
    ScheduleCard s;
    QVERIFY(s.start());
    QList<QDateTime> times;
    for (const QString& row : rows) {
        const QStringList parts = row.split(u' ');
        // The time is kept as it was stored; computing it again for the expected text could land
        // on another second.
        times << FromNow(s.desk, parts[1].toInt());
        AddStored(s.desk, 1, parts[0].toInt(), times.last(), parts[2].toInt());
    }
    // Another object's change is not this one's.
    AddStored(s.desk, 4, sitGuardStateChange, FromNow(s.desk, 1), gsSpecial);
    QVERIFY(s.show(QStringLiteral("1")));
    // In order of the state numbers, so the third part of a row picks its name: "3 6 1" gives
    // SpecialObjectState.
    const QStringList states{"NormalObjectState", "SpecialObjectState", "UnguardedObjectState"};
    // With -1 nothing is looked up, as the list of times may be empty.
    const QString expected = named < 0 ? QString()
                                       : times[named].toString(TimeFormat) + QStringLiteral(" > ") +
                                             states[rows[named].split(u' ')[2].toInt()];
    QCOMPARE(s.next(), expected);
}

void TestGuardStateSchedule::serverKindsAreListedNotWritten() {
    ScheduleCard s;
    QVERIFY(s.start());
    const QDateTime kept = FromNow(s.desk, 3);
    // Kind 4 is one the server keeps; it is put in directly because the dialog adds kind 3 rows.
    AddStored(s.desk, 1, 4, kept, gsSpecial);
    QVERIFY(s.show(QStringLiteral("1")));
    s.play([&](TObjectStateFlowFrm& dialog) {
        QCOMPARE(dialog.Grid()->model()->rowCount(), 1);
        QCOMPARE(dialog.Grid()->model()->index(0, 1).data().toString(),
                 QStringLiteral("SpecialObjectState"));
        // Shown, but neither changed nor removed here.
        QVERIFY(!dialog.RemoveButton()->isEnabled());
        QVERIFY(!dialog.StateCombo()->isEnabled());
        QVERIFY(!dialog.DateEdit()->isEnabled());
        // The handler is called past the disabled button: it has to refuse by itself, not rely on
        // the button being off.
        dialog.RemoveBtnClick();
        QCOMPARE(dialog.Grid()->model()->rowCount(), 1);
        AddChange(dialog, FromNow(s.desk, 4), gsUnguarded);
        // The new row is current now, and it may be changed, so the buttons follow the selected
        // row and not the dialog as a whole.
        QVERIFY(dialog.RemoveButton()->isEnabled());
    });
    s.openSchedule();
    QTest::mouseClick(s.ui()->ApplyBtn, Qt::LeftButton);
    QVERIFY2(s.desk.messages.isEmpty(), qPrintable(s.desk.messages.join(u'\n')));
    const QStringList stored = Stored(s.desk.db(), 1);
    QCOMPARE(stored.size(), 2);
    // The server's row lies 3 hours ahead and the new one 4, so it comes first. Kind, state and
    // time are as they were put in.
    QCOMPARE(stored[0], QStringLiteral("4 1 ") + kept.toString(TimeFormat));
    QVERIFY(stored[1].startsWith(QLatin1String("3 2 ")));
}

void TestGuardStateSchedule::areaFollowsTheCard_data() {
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("usable");
    QTest::newRow("editable card") << QList<int>{3, 4} << "1" << false << false << true;
    QTest::newRow("read-only card") << QList<int>{3, 4} << "1" << true << false << false;
    // Object 2 takes its events from the main subgroup once the flag is set in the test, so its
    // own area is off although the rights would allow the change.
    QTest::newRow("subgroup using the main subgroup's events")
        << QList<int>{3, 4} << "2" << false << true << false;
    // Right 12 alone is enough for this area, while right 9 alone is not: the area has its own
    // right apart from those of the whole card.
    QTest::newRow("guard state right only") << QList<int>{12} << "1" << false << false << true;
    QTest::newRow("phone right only") << QList<int>{9} << "1" << false << false << false;
}

void TestGuardStateSchedule::areaFollowsTheCard() {
    QFETCH(QList<int>, rights);
    QFETCH(QString, row);
    QFETCH(bool, readOnly);
    QFETCH(bool, shared);
    QFETCH(bool, usable);
    ScheduleCard s;
    QVERIFY(s.start(Rights(rights)));
    s.desk.session.SetLoggedIn(true);
    // Set before the card is shown, as the card decides on loading whether the area can be used.
    if (shared)
        s.desk.db().exec(QStringLiteral("UPDATE objects SET MainSubEvents = 'Yes' WHERE Id = 2"));
    QVERIFY(s.show(row, readOnly));
    QCOMPARE(s.ui()->ObjectStateCmb->isEnabled(), usable);
    QCOMPARE(s.ui()->EditStateFlowBtn->isEnabled(), usable);
    // The script is ready in the read-only row too: if the dialog did open there, it would be
    // played and counted in Runs.
    s.play([&](TObjectStateFlowFrm& dialog) { AddChange(dialog, FromNow(s.desk, 2), gsSpecial); });
    // Even asked directly, a card that may not be changed takes no change.
    s.tab->EditStateFlowBtnClick();
    if (readOnly) {
        QCOMPARE(s.dialogs.Runs, 0);
        QVERIFY(!s.desk.card()->EditMode());
        return;
    }
    // The remaining unusable rows are judged by their disabled controls alone; what follows holds
    // for cards that may save.
    if (!usable)
        return;
    // What the rights open is saved.
    QVERIFY(s.desk.card()->EditMode());
    QVERIFY(s.desk.card()->ApplyBtnClick());
    QVERIFY2(s.desk.messages.isEmpty(), qPrintable(s.desk.messages.join(u'\n')));
    // Counts the rows of the object shown, so the change must have gone to that object.
    QCOMPARE(Stored(s.desk.db(), row.toLongLong()).size(), 1);
}

void TestGuardStateSchedule::stateIsStoredAsFourBytes() {
    // The state goes in as a 4-byte binary and comes back as the number it was.
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // 258 does not fit in one byte: it is 1 * 256 + 2. Storing a single byte would give back 2,
    // and a reversed byte order would give another number; the small states alone would not show
    // the first of these.
    for (int state : {0, 1, 2, 258}) {
        // The number also serves as the hours ahead, which gives each row a time of its own.
        AddStored(desk, 5, sitGuardStateChange, FromNow(desk, state), state);
        // Asks for the row just inserted, so no other insert on this connection may come between
        // the two.
        const sql::ResultSet rs = desk.db().queryFirst(
            QStringLiteral("SELECT data, CAST(data AS INT) status FROM sheduler WHERE id = "
                           "SCOPE_IDENTITY()"));
        QCOMPARE(rs.rowCount(), 1);
        // The length is checked apart from the value, since a shorter binary could be cast to the
        // same number.
        QCOMPARE(rs.value(0, 0).toByteArray().size(), 4);
        QCOMPARE(rs.value(0, 1).toInt(), state);
    }
}

void TestGuardStateSchedule::specialStateDurations_data() {
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("question");
    // Under a day the question speaks of hours; from 24 on the hours are divided by 24, as in 72 /
    // 24 = 3 days.
    QTest::newRow("12 hours") << 12 << "Set the special state for 12 hours?";
    QTest::newRow("1 day") << 24 << "Set the special state for 1 days?";
    QTest::newRow("3 days") << 72 << "Set the special state for 3 days?";
    QTest::newRow("5 days") << 120 << "Set the special state for 5 days?";
    QTest::newRow("7 days") << 168 << "Set the special state for 7 days?";
}

void TestGuardStateSchedule::specialStateDurations() {
    QFETCH(int, hours);
    QFETCH(QString, question);
    // Loaded before the dialog is made, as the question is compared in English.
    ProgramEnglish texts;
    QVERIFY(texts.Load());
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // Holds plain pointers into the desk, so the desk must outlive the dialog.
    const TSpecialStateServices services{&desk.db(), desk.objectServer.get(), &desk.session};
    TScriptedDialog<TsetSpecialStateFrm> dialogs;
    // One click is the whole play: the desk's boxes answer the question, and the dialog closes
    // itself once the state is set.
    dialogs.Play = [hours](TsetSpecialStateFrm& dialog) {
        QVERIFY(dialog.Button(hours));
        QTest::mouseClick(dialog.Button(hours), Qt::LeftButton);
    };
    QDateTime before = DbNow(desk);
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    const int from = desk.server->received().size();
    QVERIFY(ShowSetSpecialState(dialogs, services, 5, nullptr));
    const QDateTime after = DbNow(desk);
    QCOMPARE(desk.messages, QStringList{question});
    // Reads the whole table without naming the object, so a row too many or one for another object
    // would be noticed.
    const sql::ResultSet rs = desk.db().queryFirst(
        QStringLiteral("SELECT time, type, refid, CAST(data AS INT) FROM sheduler ORDER BY time"));
    QCOMPARE(rs.rowCount(), 2);
    const QDateTime now = rs.value(0, 0).toDateTime();
    QVERIFY2(now >= before && now <= after, qPrintable(now.toString(TimeFormat)));
    // The difference is exact, 43200 seconds for 12 hours, so both times must come from one
    // reading of the clock.
    QCOMPARE(rs.value(1, 0).toDateTime(), now.addSecs(qint64(hours) * 3600));
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(rs.value(row, 1).toInt(), 3);
        QCOMPARE(rs.value(row, 2).toInt(), 5);
        // The earlier row starts the special state (1), the later one returns the object to normal
        // (0).
        QCOMPARE(rs.value(row, 3).toInt(), row == 0 ? 1 : 0);
    }
    QVERIFY(desk.waitSent(QStringLiteral("ReloadObjectStatusSchedule_")));
    QVERIFY(desk.allConfirmed());
    // A single notice is sent for the two rows, and it tells of the schedule alone, since the
    // object's data was not edited.
    QCOMPARE(desk.objectNotices(from), QStringList{QStringLiteral("ReloadObjectStatusSchedule_")});
    // The lines end with the object's number, 5, so the server learns whose schedule to load
    // again.
    for (const QString& line : desk.sent(from))
        QVERIFY2(line.endsWith(QLatin1String("5")), qPrintable(line));
    QCOMPARE(desk.db().transactionCount(), 0);
}

void TestGuardStateSchedule::specialStateNoKeepsTheDialogOpen() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // The answer the desk gives to the question, set before the dialog opens.
    desk.answer = mrNo;
    const TSpecialStateServices services{&desk.db(), desk.objectServer.get(), &desk.session};
    TScriptedDialog<TsetSpecialStateFrm> dialogs;
    bool stillOpen = false;
    dialogs.Play = [&](TsetSpecialStateFrm& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.Button(72), Qt::LeftButton);
        // Visible alone would not do: the result must not be accepted either, as the caller goes
        // by it.
        stillOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        // A refused question leaves the dialog running, so the play has to end it.
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    };
    const int from = desk.server->received().size();
    QVERIFY(!ShowSetSpecialState(dialogs, services, 1, nullptr));
    QVERIFY(stillOpen);
    // Just the question was shown; saying No is not reported as a failure.
    QCOMPARE(desk.messages.size(), 1);
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM sheduler")).toInt(), 0);
    // The absence of a notice cannot be waited for, so one sent by mistake gets 200 ms to arrive
    // before the list is checked.
    QTest::qWait(200);
    QCOMPARE(desk.objectNotices(from), QStringList());
}

void TestGuardStateSchedule::specialStateFailureWritesNothing() {
    ProgramEnglish texts;
    QVERIFY(texts.Load());
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // The station refuses the second row: the first may not stay without it.
    desk.db().nativeQuery(
        QStringLiteral("CREATE TRIGGER refuse_normal BEFORE INSERT ON sheduler WHEN NEW.time > "
                       "datetime('now', '+1 hour') BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const TSpecialStateServices services{&desk.db(), desk.objectServer.get(), &desk.session};
    TScriptedDialog<TsetSpecialStateFrm> dialogs;
    bool stillOpen = false;
    dialogs.Play = [&](TsetSpecialStateFrm& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.Button(24), Qt::LeftButton);
        // After a failure the operator can try again or leave, so the dialog must still be there.
        stillOpen = dialog.isVisible();
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    };
    const int from = desk.server->received().size();
    QVERIFY(!ShowSetSpecialState(dialogs, services, 1, nullptr));
    QVERIFY(stillOpen);
    // The question came first, the failure second.
    QCOMPARE(desk.messages.size(), 2);
    QVERIFY2(desk.messages[1].startsWith(
                 QLatin1String("The special state could not be set; nothing was changed.")),
             qPrintable(desk.messages[1]));
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM sheduler")).toInt(), 0);
    QTest::qWait(200);
    QCOMPARE(desk.objectNotices(from), QStringList());
    // The rollback has to end the transaction too, not just undo the row.
    QCOMPARE(desk.db().transactionCount(), 0);
}

void TestGuardStateSchedule::screenshots() {
    ProgramEnglish texts;
    QVERIFY(texts.Load());
    ScheduleCard s;
    QVERIFY(s.start());
    // Done after the texts are loaded, so that the form's own captions are in English before they
    // are collected.
    TranslateForm(s.desk.frame.get());
    // Two stored changes 72 hours apart, 20 and 92 hours ahead, give the grid and the next-change
    // label something to show.
    AddStored(s.desk, 1, sitGuardStateChange, FromNow(s.desk, 20), gsSpecial);
    AddStored(s.desk, 1, sitGuardStateChange, FromNow(s.desk, 92), gsNormal);
    QVERIFY(s.show(QStringLiteral("1")));
    if (auto* splitter = s.desk.frame->findChild<QSplitter*>(QStringLiteral("Splitter1")))
        splitter->setSizes({400, 700});
    // Without this variable no pictures are saved, but the texts are checked all the same.
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    QStringList shown;
    // Gathers the captions of visible labels and buttons and the window title. It has to be called
    // while the form is on the screen, since the children of a hidden form are not visible and
    // would be passed over.
    const auto collect = [&shown](QWidget* form) {
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible())
                shown << label->text();
            if (auto* button = qobject_cast<QPushButton*>(w); button && button->isVisible())
                shown << button->text();
        }
        shown << form->windowTitle();
    };
    s.dialogs.Play = [&](TObjectStateFlowFrm& dialog) {
        // A third change is added before the dialog is shown, so the window appears with a current
        // row and its editors filled.
        AddChange(dialog, FromNow(s.desk, 44), gsUnguarded);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(50);
        collect(&dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Guard-state schedule"));
        QCOMPARE(dialog.RemoveButton()->text(), QStringLiteral("Remove"));
        // The grid's headers are neither labels nor buttons, so collect() does not find them and
        // they are added here.
        for (int column = 0; column < 2; ++column)
            shown << dialog.Grid()->model()->headerData(column, Qt::Horizontal).toString();
        if (!shots.isEmpty())
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("object-card-state-flow.png")));
        // OK and not Cancel, so that the card is then shown in edit.
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    };
    s.openSchedule();
    QVERIFY(s.desk.card()->EditMode());
    QTest::qWait(50);
    collect(s.ui()->EventsSht);
    // The area in the operator's language.
    QCOMPARE(s.ui()->ObjectStatusLab->text(), QStringLiteral("Guard state"));
    QCOMPARE(s.ui()->EditStateFlowBtn->text(), QStringLiteral("Schedule..."));
    QCOMPARE(s.ui()->ObjectStateCmb->currentText(), QStringLiteral("Normal"));
    if (!shots.isEmpty())
        s.desk.card()->grab().save(
            QDir(shots).filePath(QStringLiteral("object-card-guard-state.png")));

    const TSpecialStateServices services{&s.desk.db(), s.desk.objectServer.get(), &s.desk.session};
    TScriptedDialog<TsetSpecialStateFrm> special;
    special.Play = [&](TsetSpecialStateFrm& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(50);
        collect(&dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Temporary special state"));
        // Buttons are asked for by hours: 120 is the one for 5 days.
        QCOMPARE(dialog.Button(120)->text(), QStringLiteral("5 days"));
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
        // The explanation takes more than one line, so its line break must have come through the
        // translation.
        QVERIFY(dialog.DetailLabel()->text().contains(u'\n'));
        if (!shots.isEmpty())
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("special-state.png")));
        // Closed without choosing a duration, so nothing is written and ShowSetSpecialState
        // returns false.
        dialog.reject();
    };
    QVERIFY(!ShowSetSpecialState(special, services, 1, nullptr));
    shown.removeAll(QString());
    // Goes through what the schedule dialog, the card's page and the special-state dialog have
    // shown, so it has to come after the three calls of collect().
    for (const QString& text : std::as_const(shown))
        QVERIFY2(!text.startsWith(u'?'), qPrintable(text));
    // The missing keys are searched for parts of a name, in upper or lower case, so "State" also
    // finds longer keys that contain it. Missing texts of other areas do not fail this test.
    const QStringList missing = texts.Missing();
    for (const char* key : {"EditStateFlow", "ObjectStateFlow", "State", "Remove", "hours", "days",
                            "setSpecialState", "GuardState", "time", "status"})
        QVERIFY2(missing.filter(QLatin1String(key), Qt::CaseInsensitive).isEmpty(),
                 qPrintable(missing.join(u' ')));
}

QTEST_MAIN(TestGuardStateSchedule)
#include "tst_GuardStateSchedule.moc"
