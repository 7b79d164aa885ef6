// The card's widgets: the read-only archive card, the reminder box's enabling (a ticked
// reminder forbids Repeat) and the action-taken list.
#include "EventCardFra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

TEventCardData Event(const QString& status) {
    TEventCardData data;
    data.Event = {
        {"id_", "42"},          {"status_", status},        {"objectnr", "1 - 1 - 2A - 0"},
        {"objectname", "Shop"}, {"eventcode", "E 130 001"}, {"eventname", "Burglary"},
        {"eventsource_", "2"},  {"Remind", "No"},           {"Reminder", "Yes"},
        {"action", 1}};
    data.Notes.columns = {"notetime", "UserName", "note"};
    data.Notes.rows = {{"2026-01-01 10:00:00.000", "operator", "Patrol sent"}};
    data.CurrentCount = 2;
    return data;
}

} // namespace

class TestEventCardFra : public QObject {
    Q_OBJECT
private slots:
    void liveCard();
    void archivedCardIsReadOnly();
    void reminderControls_data();
    void reminderControls();
    void actionTemplates();
};

void TestEventCardFra::liveCard() {
    TEventCardFra card;
    card.ShowEvent(Event("3"));
    QVERIFY(!card.isHidden());
    QCOMPARE(card.EventId(), QString("42"));
    QCOMPARE(card.AccountIDDBEdt->text(), QString("1 - 1 - 2A - 0"));
    QCOMPARE(card.EventCommentEdt->text(), QString("Objektas atidarytas ne laiku"));
    QCOMPARE(card.ReminderEdt->text(), QString("Reminder   OldEvents: 0      NewEvents: 2     "));
    QCOMPARE(card.EventNotesDbg->rowCount(), 1);
    QCOMPARE(card.EventNotesDbg->item(0, 2)->text(), QString("Patrol sent"));
    QCOMPARE(card.SelectedAction(), 1);
    QVERIFY(!card.RepeatBtn->isHidden());
    QVERIFY(card.RepeatBtn->isEnabled());
    QVERIFY(card.AccountIDDBEdt->isReadOnly());
    card.Clear();
    QVERIFY(card.isHidden());
    QVERIFY(card.EventId().isEmpty());
}

void TestEventCardFra::archivedCardIsReadOnly() {
    TEventCardFra card;
    card.ShowEvent(Event("2"));
    QVERIFY(card.RepeatBtn->isHidden());
    QVERIFY(!card.RemindChk->isEnabled());
    QVERIFY(!card.ActionTakenCmb->isEnabled());
    QVERIFY(!card.RemindHoursSpn->isEnabled());
    QVERIFY(!card.RemindAtEdt->isEnabled());
    QVERIFY(card.FinishBtn->isEnabled()); // Finish only closes it
}

void TestEventCardFra::reminderControls_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("hours");
    QTest::addColumn<bool>("date");
    QTest::newRow("ticked, after") << true << true << false << true << false;
    QTest::newRow("ticked, at time") << true << false << false << false << true;
    QTest::newRow("not ticked") << false << true << true << false << false;
}

void TestEventCardFra::reminderControls() {
    QFETCH(bool, ticked);
    QFETCH(bool, after);
    QFETCH(bool, repeat);
    QFETCH(bool, hours);
    QFETCH(bool, date);
    TEventCardFra card;
    card.ShowEvent(Event("3"));
    card.RemindChk->setChecked(ticked);
    (after ? card.AfterRgb : card.AtTimeRgb)->setChecked(true);
    QCOMPARE(card.RepeatBtn->isEnabled(), repeat);
    QCOMPARE(card.RemindHoursSpn->isEnabled(), hours);
    QCOMPARE(card.RemindMinutesSpn->isEnabled(), hours);
    QCOMPARE(card.RemindAtEdt->isEnabled(), date);
    QCOMPARE(card.AfterRgb->isEnabled(), ticked);
    QVERIFY(card.FinishBtn->isEnabled());
    card.RemindHoursSpn->setValue(72);
    card.RemindMinutesSpn->setValue(59);
    const TReminderChoice choice = card.ReminderChoice();
    QCOMPARE(choice.On, ticked);
    QCOMPARE(choice.After, after);
    QCOMPARE(choice.Hours * 3600 + choice.Minutes * 60, 262740);
}

void TestEventCardFra::actionTemplates() {
    TEventCardFra card;
    card.FillActionTakenList(
        true, {":3:Patrol came", "plain note", ":x:bad", ":-1:negative", ":0:Nothing done"});
    QCOMPARE(card.ActionTakenCmb->count(), 2);
    QCOMPARE(card.ActionTakenCmb->itemText(0), QString("Patrol came"));
    QCOMPARE(card.ActionTakenCmb->itemData(0).toInt(), 13);
    QCOMPARE(card.ActionTakenCmb->itemData(1).toInt(), 10);
    QCOMPARE(card.SelectedAction(), -1);
    card.FillActionTakenList(false);
    QCOMPARE(card.ActionTakenCmb->count(), 3);
    QCOMPARE(card.ActionTakenCmb->itemText(2), QString("driverSentAndRecalled"));
}

QTEST_MAIN(TestEventCardFra)
#include "tst_EventCardFra.moc"
