// The card's widgets: the read-only archive card, the reminder box's enabling (a ticked
// reminder forbids Repeat) and the action-taken list.
#include "CardWidgets.h"
#include "EventCardFra.h"
#include "Globals.h"
#include "Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the data of event 42 in memory, so the cards here need no database. The status is the one
// thing callers choose: "3" gives the live card and "2" the archived one. Tests that need other
// values insert them over these keys before showing the card.
TEventCardData Event(const QString& status) {
    TEventCardData data;
    // Several checks rest on these values: source "2" gives the comment of an object opened out of
    // time, and "action" 1 is what SelectedAction has to return.
    data.Event = {
        {"id_", "42"},          {"status_", status},        {"objectnr", "1 - 1 - 2A - 0"},
        {"objectname", "Shop"}, {"eventcode", "E 130 001"}, {"eventname", "Burglary"},
        {"eventsource_", "2"},  {"Remind", "No"},           {"Reminder", "Yes"},
        {"action", 1}};
    data.Notes.columns = {"notetime", "UserName", "note"};
    // The stored time has dashes and milliseconds. liveCard expects it on the card as "2026.01.01
    // 10:00:00", with dots and without the fraction.
    data.Notes.setRows({{"2026-01-01 10:00:00.000", "operator", "Patrol sent"}});
    // Shown in the reminder line as "NewEvents: 2". The old events are not set here, and liveCard
    // expects them to read 0.
    data.CurrentCount = 2;
    return data;
}

} // namespace

// Each test makes its own card, so nothing set in one test reaches the next. Qt Test pairs a slot
// with the slot of the same name ending in "_data" and runs it once for each row, so the two names
// must change together.
class TestEventCardFra : public QObject {
    Q_OBJECT
private slots:
    void liveCard();
    void archivedCardIsReadOnly();
    void reminderControls_data();
    void reminderControls();
    void actionTemplates();
    void buttonRules_data();
    void buttonRules();
    void messagePanels_data();
    void messagePanels();
    void objectStateColour();
    void commentColours_data();
    void commentColours();
    void nextEventStartsAtTheTop();
    void widthStaysFromEventToEvent();
};

// Follows one taken event through the card: the fields filled from the event, the buttons its
// status opens, and at the end the clearing.
void TestEventCardFra::liveCard() {
    TEventCardFra card(nullptr);
    card.ShowEvent(Event("3"));
    QVERIFY(!card.isHidden());
    QCOMPARE(card.EventId(), QString("42"));
    QCOMPARE(W<QLineEdit>(card, "AccountIDDBEdt")->text(), QString("1 - 1 - 2A - 0"));
    QCOMPARE(W<QLineEdit>(card, "EventCommentEdt")->text(),
             QString("Objektas atidarytas ne laiku"));
    QCOMPARE(W<QLineEdit>(card, "ReminderEdt")->text(),
             QString("Reminder   OldEvents: 0      NewEvents: 2     "));
    QCOMPARE(W<QTableWidget>(card, "EventNotesDbg")->rowCount(), 1);
    QCOMPARE(W<QTableWidget>(card, "EventNotesDbg")->item(0, 2)->text(), QString("Patrol sent"));
    QCOMPARE(W<QTableWidget>(card, "EventNotesDbg")->item(0, 0)->text(),
             QString("2026.01.01 10:00:00"));
    QCOMPARE(card.SelectedAction(), 1);
    // isHidden reads the button's own flag. isVisible would also depend on the page in front and
    // on the parents being shown, so it could not tell what the card decided for the button.
    QVERIFY(!W<QPushButton>(card, "RepeatBtn")->isHidden());
    QVERIFY(W<QPushButton>(card, "RepeatBtn")->isEnabled());
    QVERIFY(W<QLineEdit>(card, "AccountIDDBEdt")->isReadOnly());
    // A taken event has its Drivers page: calling waits for a driver, sending data does not.
    QVERIFY(W<QTabWidget>(card, "EventInformationPageControl")
                ->isTabVisible(W<QTabWidget>(card, "EventInformationPageControl")
                                   ->indexOf(W<QWidget>(card, "DriversSht"))));
    QVERIFY(!W<QPushButton>(card, "callDriverBtn")->isEnabled());
    QVERIFY(W<QPushButton>(card, "sendDataBtn")->isEnabled());
    // Without the drivers' push library its button is not shown.
    QVERIFY(W<QPushButton>(card, "sendDataBtn")->isHidden());
    // isVisibleTo counts hidden widgets between the image and the card, so an image left inside a
    // hidden panel would fail here.
    QVERIFY(W<QLabel>(card, "BackReminderImage")->isVisibleTo(&card));
    // Clearing hides the card and drops its event. An empty EventId is thus the sign that no event
    // is open.
    card.Clear();
    QVERIFY(card.isHidden());
    QVERIFY(card.EventId().isEmpty());
}

// The event differs from liveCard's by its status alone, so whatever changes on the card comes
// from "2" instead of "3". Repeat and the sending buttons disappear, while the reminder and action
// fields stay in sight but cannot be changed.
void TestEventCardFra::archivedCardIsReadOnly() {
    TEventCardFra card(nullptr);
    card.ShowEvent(Event("2"));
    QVERIFY(W<QPushButton>(card, "RepeatBtn")->isHidden());
    QVERIFY(!W<QCheckBox>(card, "RemindChk")->isEnabled());
    QVERIFY(!W<QComboBox>(card, "ActionTakenCmb")->isEnabled());
    QVERIFY(!W<QSpinBox>(card, "RemindHoursSpn")->isEnabled());
    QVERIFY(!W<QDateTimeEdit>(card, "RemindAtEdt")->isEnabled());
    QVERIFY(W<QPushButton>(card, "FinishBtn")->isEnabled()); // Finish only closes it
    QVERIFY(W<QPushButton>(card, "SendDriverBtn")->isHidden());
    QVERIFY(W<QPushButton>(card, "sendDataBtn")->isHidden());
    QVERIFY(W<QWidget>(card, "eMailPnl")->isHidden());
    // Tab visibility is asked by index. Looking the index up from the page keeps the check right
    // when pages are added or reordered.
    QVERIFY(!W<QTabWidget>(card, "EventInformationPageControl")
                 ->isTabVisible(W<QTabWidget>(card, "EventInformationPageControl")
                                    ->indexOf(W<QWidget>(card, "DriversSht"))));
}

// The first two columns are what the operator sets, the other three what must follow. Repeat is
// the opposite of the tick, the hours need the tick together with "after", and the date needs the
// tick together with "at time".
void TestEventCardFra::reminderControls_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("hours");
    QTest::addColumn<bool>("date");
    QTest::newRow("ticked, after") << true << true << false << true << false;
    QTest::newRow("ticked, at time") << true << false << false << false << true;
    // "After" is chosen here and the hours are still disabled: without the tick the choice between
    // the two kinds of reminder opens nothing.
    QTest::newRow("not ticked") << false << true << true << false << false;
}

// Sets the controls through their properties and reads what the card enables in answer. The radio
// button that should be on is checked, since Qt ignores unchecking the checked button of an
// exclusive group.
void TestEventCardFra::reminderControls() {
    QFETCH(bool, ticked);
    QFETCH(bool, after);
    QFETCH(bool, repeat);
    QFETCH(bool, hours);
    QFETCH(bool, date);
    TEventCardFra card(nullptr);
    card.ShowEvent(Event("3"));
    W<QCheckBox>(card, "RemindChk")->setChecked(ticked);
    (after ? W<QRadioButton>(card, "AfterRgb") : W<QRadioButton>(card, "AtTimeRgb"))
        ->setChecked(true);
    QCOMPARE(W<QPushButton>(card, "RepeatBtn")->isEnabled(), repeat);
    QCOMPARE(W<QSpinBox>(card, "RemindHoursSpn")->isEnabled(), hours);
    QCOMPARE(W<QSpinBox>(card, "RemindMinutesSpn")->isEnabled(), hours);
    QCOMPARE(W<QDateTimeEdit>(card, "RemindAtEdt")->isEnabled(), date);
    // The radio buttons follow the tick too, so the kind of reminder cannot be picked before the
    // reminder is on.
    QCOMPARE(W<QRadioButton>(card, "AfterRgb")->isEnabled(), ticked);
    QVERIFY(W<QPushButton>(card, "FinishBtn")->isEnabled());
    // A spin box cuts a value to its range, so these two lines also require that the boxes accept
    // 72 hours and 59 minutes. Setting a value works on a disabled box as well, which the rows
    // without hours rely on.
    W<QSpinBox>(card, "RemindHoursSpn")->setValue(72);
    W<QSpinBox>(card, "RemindMinutesSpn")->setValue(59);
    // The choice is read from the controls as they stand. Hours and minutes are returned in all
    // three rows, so a caller must look at On and After before using them.
    const TReminderChoice choice = card.ReminderChoice();
    QCOMPARE(choice.On, ticked);
    QCOMPARE(choice.After, after);
    // 72 * 3600 + 59 * 60 = 259200 + 3540 = 262740 seconds. A box that cut its value would give a
    // smaller sum.
    QCOMPARE(choice.Hours * 3600 + choice.Minutes * 60, 262740);
}

// Templates become actions only in the form ":number:text" with a number of zero or more. Of the
// five given, the plain note, the one with "x" and the negative one are left out.
void TestEventCardFra::actionTemplates() {
    TEventCardFra card(nullptr);
    card.FillActionTakenList(
        true, {":3:Patrol came", "plain note", ":x:bad", ":-1:negative", ":0:Nothing done"});
    QCOMPARE(W<QComboBox>(card, "ActionTakenCmb")->count(), 2);
    QCOMPARE(W<QComboBox>(card, "ActionTakenCmb")->itemText(0), QString("Patrol came"));
    // The item's data is the template's number plus 10: ":3:" gives 13, and ":0:" gives 10 in the
    // next check. The text loses its prefix.
    QCOMPARE(W<QComboBox>(card, "ActionTakenCmb")->itemData(0).toInt(), 13);
    QCOMPARE(W<QComboBox>(card, "ActionTakenCmb")->itemData(1).toInt(), 10);
    // Filling the list selects nothing, and -1 stands for no action chosen.
    QCOMPARE(card.SelectedAction(), -1);
    // Without templates the card offers its own three actions. The count of 3 also shows that the
    // two earlier items were removed and not added to.
    card.FillActionTakenList(false);
    QCOMPARE(W<QComboBox>(card, "ActionTakenCmb")->count(), 3);
    QCOMPARE(W<QComboBox>(card, "ActionTakenCmb")->itemText(2), QString("driverSentAndRecalled"));
}

// Each row starts from a set of permissions, an object, its protection, its latitude and the
// default map. Latitude is a QVariant so that a missing value can be told from 0.
void TestEventCardFra::buttonRules_data() {
    QTest::addColumn<QList<int>>("permissions");
    QTest::addColumn<bool>("object");
    QTest::addColumn<int>("protection");
    QTest::addColumn<QVariant>("latitude");
    QTest::addColumn<int>("defaultMap");
    // Expected: Object shown; D shown and allowed; S allowed by the permissions; S may be
    // pressed; Show on map allowed; Send driver shown. S and Show on map are not shown while
    // their work is not built, their rules still decide whether they may be pressed.
    QTest::addColumn<QList<bool>>("shown");
    // Codes the rows draw on. Taken alone, 12 is enough to allow S and 14 is enough to show D.
    const QList<int> all = {3, 8, 12, 14, 22};
    const QVariant lat(54.6);
    // Show on map stays without a single permission: it depends on the object's position and on
    // the default map.
    QTest::newRow("no permissions") << QList<int>() << true << 0 << lat << 0
                                    << QList<bool>{false, false, false, false, true, false};
    QTest::newRow("all permissions")
        << all << true << 0 << lat << 0 << QList<bool>{true, true, true, true, true, true};
    QTest::newRow("protection 1 keeps S disabled")
        << QList<int>{12} << true << 1 << lat << 0
        << QList<bool>{false, false, true, false, true, false};
    QTest::newRow("disabling codes only") << QList<int>{14} << true << 0 << lat << 1
                                          << QList<bool>{false, true, false, false, true, false};
    // The object comes first in all six rules. With every listed permission and a latitude
    // present, its absence still turns all of them off.
    QTest::newRow("no object") << all << false << 0 << lat << 0
                               << QList<bool>{false, false, false, false, false, false};
    // A latitude of exactly 0 is read as no position, with the same result as the missing one in
    // the next row.
    QTest::newRow("latitude 0") << all << true << 0 << QVariant(0.0) << 0
                                << QList<bool>{true, true, true, true, false, true};
    QTest::newRow("no latitude") << all << true << 0 << QVariant() << 0
                                 << QList<bool>{true, true, true, true, false, true};
    // Map 2 takes Show on map away, while the rows with 0, 1 and 3 keep it. The other buttons do
    // not depend on the map.
    QTest::newRow("default map 2")
        << all << true << 0 << lat << 2 << QList<bool>{true, true, true, true, false, true};
    QTest::newRow("default map 3")
        << all << true << 0 << lat << 3 << QList<bool>{true, true, true, true, true, true};
}

// Session and globals are handed to the card as pointers. They are declared before it, and since
// locals are destroyed in reverse order they outlive it.
void TestEventCardFra::buttonRules() {
    QFETCH(QList<int>, permissions);
    QFETCH(bool, object);
    QFETCH(int, protection);
    QFETCH(QVariant, latitude);
    QFETCH(int, defaultMap);
    QFETCH(QList<bool>, shown);
    // The operator's permissions and the station's default map, as the session holds them.
    TSession session;
    // Code n is bit n of the mask, so 12 sets 1 << 12 = 4096. Each code is joined to the
    // permissions already held, and a code must stay below 32 to fit the unsigned shift.
    for (int code : permissions)
        session.SetPermissions(session.Permissions() | (1u << code));
    // The globals get a directory of their own, which is removed with its contents when the test
    // ends.
    QTemporaryDir dir;
    TGlobals globals(QString(), dir.path());
    globals.DefaultMap = defaultMap;
    TEventCardFra card(nullptr, &session, nullptr, &globals);
    TEventCardData data = Event("3");
    // No object is given as a null value under the same key, not as a key left out.
    data.Event.insert("objectid_", object ? QVariant(7) : QVariant());
    data.Event.insert("protectionState", protection);
    data.Event.insert("latitude", latitude);
    data.Event.insert("longitude", 25.3);
    card.ShowEvent(data);
    QCOMPARE(!W<QPushButton>(card, "ObjectBtn")->isHidden(), shown[0]);
    QCOMPARE(!W<QPushButton>(card, "ShowOnMapBtn")->isHidden(), shown[4]);
    QCOMPARE(!W<QPushButton>(card, "DisableThisEventBtn")->isHidden(), shown[1]);
    // S is offered for every event of an object; its rules decide whether it may be pressed.
    QCOMPARE(!W<QPushButton>(card, "tempSpecialStateBtn")->isHidden(), object);
    // D is hidden and disabled by the same rule, so both checks use one expected value. S is
    // different: it stays in sight for any object and its rule only enables it.
    QCOMPARE(W<QPushButton>(card, "DisableThisEventBtn")->isEnabled(), shown[1]);
    QCOMPARE(W<QPushButton>(card, "tempSpecialStateBtn")->isEnabled(), shown[3]);
    QCOMPARE(W<QPushButton>(card, "ShowOnMapBtn")->isEnabled(), shown[4]);
    QCOMPARE(!W<QPushButton>(card, "SendDriverBtn")->isHidden(), shown[5]);
    // The object's pages, notes and memo go with the object.
    for (QWidget* page : {W<QWidget>(card, "ContactsSht"), W<QWidget>(card, "PicturesSht"),
                          W<QWidget>(card, "LongNotesSht")})
        QCOMPARE(
            W<QTabWidget>(card, "EventInformationPageControl")
                ->isTabVisible(W<QTabWidget>(card, "EventInformationPageControl")->indexOf(page)),
            object);
    QCOMPARE(!W<QPlainTextEdit>(card, "ObjectCommentMemo")->isHidden(), object);
    // The two Move buttons are there in each row, even with no object or no permissions.
    QVERIFY(!W<QPushButton>(card, "MoveObjectsBtn")->isHidden());
    QVERIFY(!W<QPushButton>(card, "MoveEventsBtn")->isHidden());
}

// The SMS panel needs "Yes" on the event and somebody to text, and its button also needs a usable
// sender and no automatic sending. The e-mail panel needs "Yes" on the event and a setting that is
// not empty.
void TestEventCardFra::messagePanels_data() {
    QTest::addColumn<QString>("sendSms");
    QTest::addColumn<bool>("recipient");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("autoSms");
    QTest::addColumn<QString>("sendMail");
    QTest::addColumn<QString>("emailEnabled");
    QTest::addColumn<bool>("smsShown");
    QTest::addColumn<bool>("smsEnabled");
    QTest::addColumn<bool>("mailShown");
    QTest::newRow("sms by modem") << "Yes" << true << "0"
                                  << ""
                                  << "No"
                                  << "" << true << true << false;
    QTest::newRow("sms sent automatically") << "Yes" << true << "1"
                                            << "Yes"
                                            << "No"
                                            << "" << true << false << false;
    QTest::newRow("sms by unknown sender") << "Yes" << true << "5"
                                           << ""
                                           << "No"
                                           << "" << true << false << false;
    // Without a recipient the whole panel goes, while an unknown sender in the row above only
    // disables the button.
    QTest::newRow("nobody to text") << "Yes" << false << "0"
                                    << ""
                                    << "No"
                                    << "" << false << false << false;
    QTest::newRow("e-mail") << "No" << true << "0"
                            << ""
                            << "Yes"
                            << "smtp" << false << false << true;
    QTest::newRow("e-mail switched off") << "No" << true << "0"
                                         << ""
                                         << "Yes"
                                         << "" << false << false << false;
}

void TestEventCardFra::messagePanels() {
    QFETCH(QString, sendSms);
    QFETCH(bool, recipient);
    QFETCH(QString, sender);
    QFETCH(QString, autoSms);
    QFETCH(QString, sendMail);
    QFETCH(QString, emailEnabled);
    QFETCH(bool, smsShown);
    QFETCH(bool, smsEnabled);
    QFETCH(bool, mailShown);
    TEventCardFra card(nullptr);
    TEventCardData data = Event("3");
    data.Event.insert("SendSMS_", sendSms);
    data.Event.insert("SMSsender", sender);
    data.Event.insert("autoSendSMS_", autoSms);
    data.Event.insert("SendMail_", sendMail);
    data.Event.insert("EmailEnabled", emailEnabled);
    data.HasSMSRecipient = recipient;
    card.ShowEvent(data);
    QCOMPARE(!W<QWidget>(card, "SMSMessagePnl")->isHidden(), smsShown);
    // The button is compared only while its panel is shown. In the other rows the expected value
    // is a filler.
    if (smsShown)
        QCOMPARE(W<QPushButton>(card, "SendSMSBtn")->isEnabled(), smsEnabled);
    QCOMPARE(!W<QWidget>(card, "eMailPnl")->isHidden(), mailShown);
}

// State 2 picks the name and colour of a closed object, and a null state falls back to the unknown
// name.
void TestEventCardFra::objectStateColour() {
    TEventCardFra card(nullptr);
    TEventCardData data = Event("3");
    data.ObjectState = 2;
    // Green reads the same in both byte orders, so the closing colour below is the one that proves
    // the order.
    data.ColorOpen = 0x00FF00;
    data.ColorClose = 0x0000FF; // red, as the stored colours are blue-green-red
    data.NameOpen = "Open";
    data.NameClose = "Closed";
    data.NameUnknown = "Unknown";
    card.ShowEvent(data);
    QCOMPARE(W<QLineEdit>(card, "ObjectStatusDBedt")->text(), QString("Closed"));
    QCOMPARE(W<QLineEdit>(card, "ObjectStatusDBedt")->palette().color(QPalette::Base),
             QColor(Qt::red));
    // The same card is used again, so "Closed" from the event before would be caught if it stayed.
    data.ObjectState = QVariant();
    card.ShowEvent(data);
    QCOMPARE(W<QLineEdit>(card, "ObjectStatusDBedt")->text(), QString("Unknown"));
}

void TestEventCardFra::commentColours_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("painted"); // in the reaction's colours
    QTest::newRow("opened out of time") << "2" << true;
    QTest::newRow("closed out of time") << "3" << true;
    QTest::newRow("no comment") << "0" << false;
}

void TestEventCardFra::commentColours() {
    QFETCH(QString, source);
    QFETCH(bool, painted);
    TEventCardFra card(nullptr);
    TEventCardData data = Event("3");
    data.Event.insert("color_", 0xFFFFFF);
    data.Event.insert("backgroundcolor_", 0x0000FF); // red, stored blue-green-red
    // The card comes from an event with a comment: its colours must not stay behind.
    card.ShowEvent(data);
    // The second event differs by its source alone. With "0" the comment empties and its
    // background has to return to the card's own.
    data.Event.insert("eventsource_", source);
    card.ShowEvent(data);
    auto* comment = W<QLineEdit>(card, "EventCommentEdt");
    QCOMPARE(comment->text().isEmpty(), !painted);
    // The event's name keeps the reaction's colours in all rows, so only the comment field is
    // reset.
    QCOMPARE(W<QLineEdit>(card, "EventNameDBEdt")->palette().color(QPalette::Base),
             QColor(Qt::red));
    QCOMPARE(comment->palette().color(QPalette::Base),
             painted ? QColor(Qt::red) : card.palette().color(QPalette::Base));
}

void TestEventCardFra::nextEventStartsAtTheTop() {
    TEventCardFra card(nullptr);
    // The height is kept small so that the data does not fit and there is something to scroll.
    card.resize(500, 420);
    card.ShowEvent(Event("3"));
    card.show();
    auto* data = W<QScrollArea>(card, "EventDataScrollBox");
    // The object's counts stay in sight whatever the data area is scrolled to.
    QVERIFY(!data->isAncestorOf(W(card, "ReminderEdt")));
    // The scroll range is known only after the layout has run. The macro retries while events are
    // processed, where a plain check could run too early.
    QTRY_VERIFY(data->verticalScrollBar()->maximum() > 0);
    data->verticalScrollBar()->setValue(data->verticalScrollBar()->maximum());
    TEventCardData next = Event("3");
    next.Event.insert("id_", "43");
    card.ShowEvent(next);
    QCOMPARE(data->verticalScrollBar()->value(), 0);
}

// The card's minimum width must not follow its texts, or a long name would push the surrounding
// window wider. The width of an ordinary event is measured first and compared after the long texts
// are in.
void TestEventCardFra::widthStaysFromEventToEvent() {
    TEventCardFra card(nullptr);
    card.ShowEvent(Event("3"));
    const int width = card.minimumSizeHint().width();
    // A long object name, long note templates and long action templates.
    TEventCardData wide = Event("3");
    wide.Event.insert("objectname", QString(200, u'W'));
    wide.NoteTemplates.columns = {"note"};
    wide.NoteTemplates.setRows({{QString(256, u'N')}});
    card.ShowEvent(wide);
    // A combo box can take its width from its longest item, so the action list is filled with a
    // 256-letter template as well.
    card.FillActionTakenList(true, {":1:" + QString(256, u'A')});
    QCOMPARE(card.minimumSizeHint().width(), width);
}

// Widgets need a QApplication, which this macro creates before running the slots. The moc include
// is needed because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestEventCardFra)
#include "tst_EventCardFra.moc"
