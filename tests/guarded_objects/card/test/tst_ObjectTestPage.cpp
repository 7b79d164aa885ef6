// The object card's test page on the embedded station: the test type's buttons and the groups
// they switch, the spin edits that put a number beyond their range to its nearest end, Apply
// with the information notice, Cancel, the save's checks, the states that leave the page off,
// the wheel, and a card that reads its object anew after another operator saved it.
#include "ObjectTestTab.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimeEdit>
#include <QWheelEvent>

namespace {

// The test settings of object 4 (a main subgroup).
struct TestSettings {
    // 0, 1 and 2 are synchronous, asynchronous and not tracked; testTypeButtons uses the number as
    // an index into its array of radio buttons in that order.
    int Type = 0;
    // A QVariant so that a test can store a raw value that is not a time, as applyAndCancel does
    // with "0".
    QVariant FirstTest = QStringLiteral("08:00:00");
    int TimesPerDay = 4;
    int Tolerance = 10;
    int Days = 2;
    QVariant TimeBetween = QStringLiteral("01:30:00");
    // The check box is kept as text: ticked and applied, it is stored as "Yes".
    QString OtherEvents = QStringLiteral("No");
};

// Writes all seven settings straight to the row, past the card, so a test does not depend on what
// the demo data holds. Call it before OpenTestPage, so that the card reads these values when it
// opens.
void Store(sql::Connection& db, qint64 id, const TestSettings& s) {
    db.exec(QStringLiteral("UPDATE objects SET testtype = :type, firsttest = :first, timesperday "
                           "= :times, tolerance = :tolerance, timebetweentestdays = :days, "
                           "timebetweentesttime = :between, otherevents = :other WHERE Id = :id"),
            {{"type", s.Type},
             {"first", s.FirstTest},
             {"times", s.TimesPerDay},
             {"tolerance", s.Tolerance},
             {"days", s.Days},
             {"between", s.TimeBetween},
             {"other", s.OtherEvents},
             {"id", id}});
}

// Gives the test settings of one object as a single string, so one comparison shows both what
// changed and that nothing else did. The order of the columns matters: testTypeButtons replaces
// cell 0, and applyAndCancel spells out the whole row.
QString Columns(ObjectsDesk& desk, qint64 id) {
    const sql::ResultSet rs = desk.db().queryFirst(
        QStringLiteral("SELECT testtype, firsttest, timesperday, tolerance, timebetweentestdays, "
                       "timebetweentesttime, otherevents FROM objects WHERE Id = :id"),
        {{"id", id}});
    QStringList cells;
    // The 7 must match the number of columns in the SELECT above.
    for (int column = 0; column < 7; ++column) {
        const QVariant v = rs.value(0, column);
        // NULL gets its own mark, so that it cannot pass for an empty text.
        cells << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
    }
    return cells.join(u'|');
}

// Returns null when the card has no such widget. Callers use the result directly, so the warning
// is what names the missing widget in the log.
template <typename T> T* Find(TObjectFra* card, const char* name) {
    T* widget = card->findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning("no %s", name);
    return widget;
}

// The card on object `id` with its test page open (the list shows the card once it lists
// objects).
bool OpenTestPage(ObjectsDesk& desk, const QString& id, bool readOnly = false) {
    // Must come first: the visibility check below fails while the card has no listed objects
    // behind it.
    desk.listAll();
    TObjectFra* card = desk.card();
    if (!card->ObjectPageControl()->isVisible() || !card->ShowObjectFrm(id, readOnly))
        return false;
    // Done after the object is loaded; tests that need another page switch to it themselves.
    card->ObjectPageControl()->setCurrentWidget(card->Form()->TestSht);
    return true;
}

// The operator clicks a button where its box or circle is.
void Click(QAbstractButton* button) {
    // A radio button or check box reacts only over its mark and text, and the widget may be much
    // wider than both. A click at its centre could miss, so the click goes 6 pixels from the left
    // edge at half height.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The operator types into a spin edit and leaves it with Enter.
void TypeInto(QSpinBox* spin, const QString& text, bool enter = true) {
    // The old number is selected and deleted first, so the keys form a new number instead of being
    // added to the old one. With `enter` false the text is left uncommitted and the focus stays in
    // the editor, for a test that leaves the field some other way.
    spin->setFocus();
    spin->findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, text);
    if (enter)
        QTest::keyClick(spin, Qt::Key_Enter);
}

// The three type buttons come first, then the controls of both groups.
// pageOffWhereTheCardMayNotChangeIt treats the type buttons apart, by name, because the others
// also depend on the chosen type.
const char* const Controls[] = {"sinchroninisRbt",     "asinchroninisRbt",   "nesektiRbt",
                                "FirstTestTimeEdt",    "TimesPerDaySpn",     "ToleranceSpn",
                                "DaysBetweenTestsSpn", "TimeBetweenTestEdt", "OtherEventsChk"};

} // namespace

// Qt Test runs a slot once for each row of the `_data` slot of the same name. Each run builds its
// own ObjectsDesk and opens the card itself, so no card or pending edit is carried from one row to
// the next.
class TestObjectTestPage : public QObject {
    Q_OBJECT
private slots:
    void testTypeButtons_data();
    void testTypeButtons();
    void spinEditsClampTypedNumbers_data();
    void spinEditsClampTypedNumbers();
    void applyAndCancel_data();
    void applyAndCancel();
    void saveChecks_data();
    void saveChecks();
    void pageOffWhereTheCardMayNotChangeIt_data();
    void pageOffWhereTheCardMayNotChangeIt();
    void wheelScrollsThePage();
    void readsTheObjectAnewAfterAnotherOperatorSavedIt_data();
    void readsTheObjectAnewAfterAnotherOperatorSavedIt();
};

// `edit` tells whether the click has to start an edit; the two "live" columns tell which group
// must be enabled after it. Clicking the type already stored changes nothing and must not start an
// edit.
void TestObjectTestPage::testTypeButtons_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("synchronousLive");
    QTest::addColumn<bool>("asynchronousLive");
    QTest::newRow("the stored type again: no edit")
        << 0 << "sinchroninisRbt" << false << true << false;
    QTest::newRow("stored asynchronous again") << 1 << "asinchroninisRbt" << false << false << true;
    QTest::newRow("synchronous to asynchronous")
        << 0 << "asinchroninisRbt" << true << false << true;
    QTest::newRow("asynchronous to synchronous") << 1 << "sinchroninisRbt" << true << true << false;
    // A type that is not tracked has no settings to fill in, so neither group stays enabled.
    QTest::newRow("not tracked: both off") << 0 << "nesektiRbt" << true << false << false;
    QTest::newRow("tracked again") << 2 << "sinchroninisRbt" << true << true << false;
}

void TestObjectTestPage::testTypeButtons() {
    QFETCH(int, stored);
    QFETCH(QString, clicked);
    QFETCH(bool, edit);
    QFETCH(bool, synchronousLive);
    QFETCH(bool, asynchronousLive);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TestSettings settings;
    settings.Type = stored;
    Store(desk.db(), 4, settings);
    // Taken before the card opens, so it also shows a write caused by merely opening or clicking.
    const QString before = Columns(desk, 4);
    QVERIFY(OpenTestPage(desk, QStringLiteral("4")));
    TObjectFra* card = desk.card();
    // Opening the page shows the stored type and its group, and starts nothing.
    const char* storedButton[] = {"sinchroninisRbt", "asinchroninisRbt", "nesektiRbt"};
    // Stored type 1, for example, must check asinchroninisRbt, enable AsinchTestGrp and leave
    // SinchrTestGrp disabled.
    QVERIFY(Find<QRadioButton>(card, storedButton[stored])->isChecked());
    QCOMPARE(Find<QGroupBox>(card, "SinchrTestGrp")->isEnabled(), stored == 0);
    QCOMPARE(Find<QGroupBox>(card, "AsinchTestGrp")->isEnabled(), stored == 1);
    QVERIFY(!card->EditMode());

    auto* button = card->findChild<QRadioButton*>(clicked);
    QVERIFY(button);
    Click(button);
    QVERIFY(button->isChecked());
    // EditMode and IsModified must agree: a click on the button already checked leaves both false.
    QCOMPARE(card->EditMode(), edit);
    QCOMPARE(card->IsModified(), edit);
    QCOMPARE(Find<QGroupBox>(card, "SinchrTestGrp")->isEnabled(), synchronousLive);
    QCOMPARE(Find<QGroupBox>(card, "AsinchTestGrp")->isEnabled(), asynchronousLive);
    // The button's "tag" property is the number stored for its type. The session's row takes it at
    // the click, before Apply writes anything to the database.
    QCOMPARE(card->Session().Row().Value("testtype").toInt(), button->property("tag").toInt());
    QCOMPARE(card->Session().Marked(TObjectPartMark::Information), edit);
    if (!edit)
        return;
    // Applied: the type is stored, every other setting of both kinds kept as it was.
    QVERIFY(card->ApplyBtnClick());
    // Going from synchronous to asynchronous, "0|08:00:00|4|10|2|01:30:00|No" must become
    // "1|08:00:00|4|10|2|01:30:00|No": settings of the group now disabled are not cleared.
    QStringList expected = before.split(u'|');
    expected[0] = QString::number(button->property("tag").toInt());
    QCOMPARE(Columns(desk, 4), expected.join(u'|'));
    QVERIFY(desk.allConfirmed());
}

// `type` has to be the test type whose group holds the spin edit, as the other group is disabled.
// `value` is the number expected after leaving the field: the typed one if in range, otherwise the
// nearest end.
void TestObjectTestPage::spinEditsClampTypedNumbers_data() {
    QTest::addColumn<QString>("spin");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leftByPageChange");
    QTest::addColumn<int>("value");
    // 6000 must end as 5400 and not as 600, so the editor has to accept all four digits and
    // correct the number only when it is left.
    QTest::newRow("times per day above") << "TimesPerDaySpn"
                                         << "timesperday" << 0 << "6000" << false << 5400;
    QTest::newRow("times per day in range") << "TimesPerDaySpn"
                                            << "timesperday" << 0 << "24" << false << 24;
    QTest::newRow("times per day below") << "TimesPerDaySpn"
                                         << "timesperday" << 0 << "0" << false << 1;
    // No Enter here: the change of page alone has to commit and correct the number.
    QTest::newRow("times per day above, left by a page change")
        << "TimesPerDaySpn"
        << "timesperday" << 0 << "9999" << true << 5400;
    QTest::newRow("tolerance below") << "ToleranceSpn"
                                     << "tolerance" << 0 << "0" << false << 1;
    QTest::newRow("tolerance above") << "ToleranceSpn"
                                     << "tolerance" << 0 << "75" << false << 59;
    QTest::newRow("days above") << "DaysBetweenTestsSpn"
                                << "timebetweentestdays" << 1 << "40" << false << 31;
    // Zero days is a valid value, so it stays 0, unlike zero times per day, which becomes 1.
    QTest::newRow("days none") << "DaysBetweenTestsSpn"
                               << "timebetweentestdays" << 1 << "0" << false << 0;
}

void TestObjectTestPage::spinEditsClampTypedNumbers() {
    QFETCH(QString, spin);
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(bool, leftByPageChange);
    QFETCH(int, value);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TestSettings settings;
    settings.Type = type;
    Store(desk.db(), 4, settings);
    QVERIFY(OpenTestPage(desk, QStringLiteral("4")));
    TObjectFra* card = desk.card();
    auto* editor = card->findChild<QSpinBox*>(spin);
    // Fails when the row's type does not match the group of the spin edit.
    QVERIFY(editor && editor->isEnabled());
    TypeInto(editor, typed, !leftByPageChange);
    // The edit starts with the first key, whatever the number becomes.
    QVERIFY(card->EditMode());
    QVERIFY(card->Session().Marked(TObjectPartMark::Information));
    // Moving to another page takes the focus from the editor, which must correct the number just
    // as Enter does, and before Apply.
    if (leftByPageChange)
        card->ObjectPageControl()->setCurrentWidget(card->Form()->MainDataSht);
    // Both are checked because an editor can hold a corrected value while still showing the typed
    // text. The same number must then be in the session's row and, after Apply, in the database.
    QCOMPARE(editor->value(), value);
    QCOMPARE(editor->text(), QString::number(value));
    QCOMPARE(card->Session().Row().Value(field).toInt(), value);
    QVERIFY(card->ApplyBtnClick());
    QCOMPARE(desk.scalar(QStringLiteral("SELECT %1 FROM objects WHERE Id = 4").arg(field)).toInt(),
             value);
    QVERIFY(desk.allConfirmed());
}

void TestObjectTestPage::applyAndCancel_data() {
    QTest::addColumn<bool>("apply");
    QTest::newRow("apply") << true;
    QTest::newRow("cancel") << false;
}

void TestObjectTestPage::applyAndCancel() {
    QFETCH(bool, apply);
    // The page's texts as the operator reads them (the picture of the page is taken here).
    ProgramLanguage language;
    // The English texts are loaded and the picture is saved only when this variable is set; the
    // checks are the same either way.
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QVERIFY(language.LoadEnglish());
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TestSettings settings;
    settings.FirstTest = QStringLiteral("0"); // never filled: written as midnight
    Store(desk.db(), 4, settings);
    // Cancel has to leave the row just as stored, with the first test still 0, while Apply turns
    // that same 0 into 00:00:00.
    const QString before = Columns(desk, 4);
    QVERIFY(OpenTestPage(desk, QStringLiteral("4")));
    TObjectFra* card = desk.card();
    QCOMPARE(Find<QTimeEdit>(card, "FirstTestTimeEdt")->time(), QTime(0, 0));
    QCOMPARE(Find<QSpinBox>(card, "TimesPerDaySpn")->value(), 4);
    QCOMPARE(Find<QSpinBox>(card, "ToleranceSpn")->value(), 10);
    QCOMPARE(Find<QSpinBox>(card, "DaysBetweenTestsSpn")->value(), 2);
    QCOMPARE(Find<QTimeEdit>(card, "TimeBetweenTestEdt")->time(), QTime(1, 30));
    QVERIFY(!Find<QCheckBox>(card, "OtherEventsChk")->isChecked());

    // Typed before the type is switched, because the switch disables this editor. The 15 must
    // still be saved with the asynchronous type.
    TypeInto(Find<QSpinBox>(card, "ToleranceSpn"), QStringLiteral("15"));
    // Then asynchronous tests, with their own settings.
    Click(Find<QRadioButton>(card, "asinchroninisRbt"));
    // A disabled editor shows that the switch took effect before the asynchronous settings are
    // changed.
    QVERIFY(!Find<QSpinBox>(card, "ToleranceSpn")->isEnabled());
    Find<QTimeEdit>(card, "TimeBetweenTestEdt")->setTime(QTime(2, 45));
    Click(Find<QCheckBox>(card, "OtherEventsChk"));
    QVERIFY(card->EditMode());
    // Nothing is in the database before Apply.
    QCOMPARE(Columns(desk, 4), before);
    if (!shots.isEmpty()) {
        // The card as wide as the list beside it leaves it on a wide window, its page names
        // translated.
        TranslateForm(card);
        desk.frame->resize(1300, 600);
        if (auto* splitter = desk.frame->findChild<QSplitter*>())
            splitter->setSizes({500, 800});
        QTest::qWait(200);
        card->grab().save(QDir(shots).filePath(QStringLiteral("object-card-test.png")));
    }
    // Marks the end of what the server has received so far, so that only notices caused by Apply
    // or Cancel are counted.
    const int from = desk.server->received().size();
    if (!apply) {
        // Set ahead, so that a question about dropping the edit is answered with yes.
        desk.answer = mrYes;
        card->CancelBtnClick();
        QVERIFY(!card->EditMode());
        QCOMPARE(Columns(desk, 4), before);
        // Cancel must refill the page as well as end the edit: 15 goes back to 10, 02:45 to 01:30,
        // and the synchronous group is enabled again in place of the asynchronous one.
        QCOMPARE(Find<QSpinBox>(card, "ToleranceSpn")->value(), 10);
        QCOMPARE(Find<QTimeEdit>(card, "TimeBetweenTestEdt")->time(), QTime(1, 30));
        QVERIFY(!Find<QCheckBox>(card, "OtherEventsChk")->isChecked());
        QVERIFY(Find<QRadioButton>(card, "sinchroninisRbt")->isChecked());
        QVERIFY(Find<QSpinBox>(card, "ToleranceSpn")->isEnabled());
        QVERIFY(!Find<QCheckBox>(card, "OtherEventsChk")->isEnabled());
        // That nothing was sent can only be judged after giving a notice time to arrive.
        QTest::qWait(100);
        QVERIFY(desk.objectNotices(from).isEmpty());
        return;
    }
    QVERIFY(card->ApplyBtnClick());
    // Type, first test, tolerance, time between tests and other events have changed; the 4 times
    // per day and the 2 days were not touched and stay.
    QCOMPARE(Columns(desk, 4), QStringLiteral("1|00:00:00|4|15|2|02:45:00|Yes"));
    // ObjectEdited_ is the last of the three notices, so once it has arrived the list below can be
    // compared in full and in order.
    QVERIFY(desk.waitSent(QStringLiteral("ObjectEdited_")));
    QCOMPARE(desk.objectNotices(from),
             (QStringList{"ReloadObjectData_", "ReloadObjectInformation_", "ObjectEdited_"}));
    // The page shows what was stored.
    QCOMPARE(Find<QSpinBox>(card, "ToleranceSpn")->value(), 15);
    QVERIFY(desk.allConfirmed());
}

// Days and time together make the interval between asynchronous tests, and the save refuses one of
// zero length. Either part is enough: 0 days with 00:30 is saved, and so is 1 day with 00:00.
void TestObjectTestPage::saveChecks_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QTime>("typed"); // an invalid time: nothing typed
    QTest::addColumn<bool>("saved");
    QTest::newRow("no days, no time")
        << 0 << QVariant(QStringLiteral("01:00:00")) << QTime(0, 0) << false;
    QTest::newRow("no days, thirty minutes")
        << 0 << QVariant(QStringLiteral("01:00:00")) << QTime(0, 30) << true;
    QTest::newRow("a day, no time")
        << 1 << QVariant(QStringLiteral("01:00:00")) << QTime(0, 0) << true;
}

void TestObjectTestPage::saveChecks() {
    QFETCH(int, days);
    QFETCH(QVariant, stored);
    QFETCH(QTime, typed);
    QFETCH(bool, saved);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    TestSettings settings;
    // Stored as not tracked, so that choosing asynchronous is a real change, and a refused save
    // can be told by the 2 still in the database.
    settings.Type = 2;
    settings.Days = days;
    settings.TimeBetween = stored;
    Store(desk.db(), 4, settings);
    QVERIFY(OpenTestPage(desk, QStringLiteral("4")));
    TObjectFra* card = desk.card();
    Click(Find<QRadioButton>(card, "asinchroninisRbt"));
    if (typed.isValid())
        Find<QTimeEdit>(card, "TimeBetweenTestEdt")->setTime(typed);
    // The operator looks at another page before he applies.
    card->ObjectPageControl()->setCurrentWidget(card->Form()->MainDataSht);
    // Only messages raised by Apply count.
    desk.messages.clear();
    QCOMPARE(card->ApplyBtnClick(), saved);
    if (saved) {
        QVERIFY(desk.messages.isEmpty());
        QCOMPARE(desk.scalar("SELECT testtype FROM objects WHERE Id = 4").toInt(), 1);
        QVERIFY(desk.allConfirmed());
        return;
    }
    QCOMPARE(desk.messages, QStringList{"IveskiteTestoLaika"});
    // Apply was pressed from the main data page, so the refused save itself must bring the
    // operator back to the page with the wrong value.
    QCOMPARE(card->ObjectPageControl()->currentWidget(), card->Form()->TestSht);
    QCOMPARE(desk.scalar("SELECT testtype FROM objects WHERE Id = 4").toInt(), 2);
    // The edit stays for the operator to finish.
    QVERIFY(card->EditMode());
    QVERIFY(Find<QRadioButton>(card, "asinchroninisRbt")->isChecked());
}

// `live` tells whether the page may be used. It must be off for a read-only card, for an operator
// without the right, and for a subgroup that takes its test settings from the main one.
void TestObjectTestPage::pageOffWhereTheCardMayNotChangeIt_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<quint32>("rights");
    QTest::addColumn<bool>("live");
    // The third row drops 3 from this set, which is the right to change objects.
    const quint32 full = Rights({3, 4, 7, 8});
    QTest::newRow("editable main subgroup") << "4" << false << full << true;
    QTest::newRow("read-only card") << "4" << true << full << false;
    QTest::newRow("without the right to change objects")
        << "4" << false << Rights({4, 7, 8}) << false;
    QTest::newRow("subgroup with its own settings") << "2" << false << full << true;
    QTest::newRow("subgroup using the main subgroup's") << "3" << false << full << false;
}

void TestObjectTestPage::pageOffWhereTheCardMayNotChangeIt() {
    QFETCH(QString, id);
    QFETCH(bool, readOnly);
    QFETCH(quint32, rights);
    QFETCH(bool, live);
    ObjectsDesk desk;
    QVERIFY(desk.start(rights));
    // Only the row for object 3 depends on this: MainSubTest = 'Yes' makes that subgroup use the
    // main subgroup's settings.
    desk.db().exec(QStringLiteral("UPDATE objects SET testtype = 0, MainSubTest = 'Yes' WHERE Id "
                                  "= 3"));
    QVERIFY(OpenTestPage(desk, id, readOnly));
    TObjectFra* card = desk.card();
    for (const char* name : Controls) {
        QWidget* control = card->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(control, name);
        // On a live page only the three type buttons are sure to be enabled. On a page that is
        // off, all nine controls must be disabled.
        if (live && QByteArray(name) != "sinchroninisRbt" &&
            QByteArray(name) != "asinchroninisRbt" && QByteArray(name) != "nesektiRbt")
            continue; // the groups follow the type
        QVERIFY2(control->isEnabled() == live, name);
    }
    // The page still scrolls.
    QVERIFY(card->findChild<QScrollArea*>("testTypeScr")->isVisible());
    // Nothing the operator does there starts an edit.
    Click(Find<QRadioButton>(card, "nesektiRbt"));
    // On a live page this click must start an edit, which needs an object not already stored as
    // not tracked. On a page that is off, the disabled button ignores the click.
    QCOMPARE(card->EditMode(), live);
}

void TestObjectTestPage::wheelScrollsThePage() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    // A low window makes the page taller than its scroll box; otherwise there would be nothing to
    // scroll.
    desk.frame->resize(1100, 260);
    QVERIFY(OpenTestPage(desk, QStringLiteral("4")));
    TObjectFra* card = desk.card();
    auto* scroll = card->findChild<QScrollArea*>("testTypeScr");
    // The range is known only once the layout has settled, hence the wait. It must exceed 10, or
    // the step checked below would be cut short at the end.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 10);
    // Hands the event straight to the card, with the position at the centre of `over`. The result
    // tells whether the card took the wheel for its page.
    const auto wheel = [&](QWidget* over, int delta) {
        const QPoint at = over->mapToGlobal(over->rect().center());
        QWheelEvent event(over->mapFromGlobal(at), at, {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        return card->OfferWheel(&event);
    };
    QVERIFY(wheel(scroll, -120)); // towards the operator: down
    // One notch of 120 moves the page by 10, and the notch back returns it to 0.
    QCOMPARE(scroll->verticalScrollBar()->value(), 10);
    QVERIFY(wheel(scroll, 120));
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    // Outside the page's scroll box the wheel is not the page's.
    QVERIFY(!wheel(card->Form()->ApplyBtn, -120));
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
}

// `shown` is the tolerance expected on the page after another operator stores 30. It is 30 if the
// card reads its object anew, 10 if the change was to another object, and 20 if the operator's own
// typed number must be kept.
void TestObjectTestPage::readsTheObjectAnewAfterAnotherOperatorSavedIt_data() {
    QTest::addColumn<qint64>("changed");
    QTest::addColumn<bool>("pendingEdit");
    QTest::addColumn<int>("shown");
    QTest::newRow("the object shown") << qint64(4) << false << 30;
    QTest::newRow("another object") << qint64(5) << false << 10;
    QTest::newRow("the object shown, with the operator's edit pending") << qint64(4) << true << 20;
}

void TestObjectTestPage::readsTheObjectAnewAfterAnotherOperatorSavedIt() {
    QFETCH(qint64, changed);
    QFETCH(bool, pendingEdit);
    QFETCH(int, shown);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    Store(desk.db(), 4, TestSettings{});
    QVERIFY(OpenTestPage(desk, QStringLiteral("4")));
    TObjectFra* card = desk.card();
    // Connected here by hand, so that the command processed below reaches the card.
    QObject::connect(desk.commands, &TClientCommandHandler::ObjectChangedElsewhere, card,
                     &TObjectFra::ObjectChangedElsewhere);
    auto* tolerance = Find<QSpinBox>(card, "ToleranceSpn");
    // The edit has to be pending before the other save is announced, as that is what must keep the
    // card from reading the object anew.
    if (pendingEdit)
        TypeInto(tolerance, QStringLiteral("20"));
    // Another operator's save, as the server passes it on.
    desk.db().exec(
        QStringLiteral("UPDATE objects SET tolerance = 30, name = 'Kita' WHERE Id = :id"),
        {{"id", changed}});
    // For object 4 this is "ObjectEdited_4_0_DeletedNo_3". The checks follow without a wait, so
    // the card has to react within this call.
    desk.commands->ProcessCommand(QStringLiteral("ObjectEdited_%1_0_DeletedNo_3").arg(changed));
    QCOMPARE(tolerance->value(), shown);
    // Reading anew must not throw the operator back to another page.
    QCOMPARE(card->ObjectPageControl()->currentWidget(), card->Form()->TestSht);
    QCOMPARE(card->EditMode(), pendingEdit);
    if (pendingEdit) {
        // The operator's edit is his to apply.
        QCOMPARE(card->Session().Row().Value("tolerance").toInt(), 20);
        // The later save wins: the operator's 20 replaces the 30 stored in the meantime.
        QVERIFY(card->ApplyBtnClick());
        QCOMPARE(desk.scalar("SELECT tolerance FROM objects WHERE Id = 4").toInt(), 20);
        QVERIFY(desk.allConfirmed());
    } else {
        // One comparison covers both rows: the new name must appear when object 4 was changed and
        // must not when it was object 5.
        QCOMPARE(card->Form()->NameEdt->text() == QLatin1String("Kita"), changed == 4);
    }
}

// Creates the QApplication that the widgets need and runs the slots. The .moc include below is
// needed because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestObjectTestPage)
#include "tst_ObjectTestPage.moc"
