// The object card's open/close schedule page on the embedded station: the operator checks days,
// types times, fills the checked days from the defaults and applies; the columns are written
// with the row and the server is told; Cancel leaves the database as it was; emptied editors
// take their defaults when left; a day's times are live only while its box is checked, and never
// on a card the operator may not change.
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

namespace {

// Column name prefixes, in the order of the page's numbered boxes: box 1 is Monday, SeekOpenCh3
// goes with wednesday and SeekCloseCh8 with celebrations. Reordering them would not break the SQL
// built here, but the numbering would no longer match.
const char* const Days[8] = {"monday", "tuesday",  "wednesday", "thursday",
                             "friday", "saturday", "sunday",    "celebrations"};

// Every column the page edits.
QStringList ScheduleColumns() {
    // Twelve columns belong to the whole page; the loop below adds seven for each of the eight
    // days, 68 in all. A new schedule column has to be added here, or
    // cancelLeavesTheDatabaseAsItWas will not notice a change to it.
    QStringList columns{"OpenCloseSeekState", "openhourdefault",   "openmindefault",
                        "closehourdefault",   "closemindefault",   "opendeviationneg",
                        "opendeviation",      "closedeviationneg", "closedeviation",
                        "seekopenworktime",   "seekcloseworktime", "mustopen"};
    // For monday the patterns give seekmondayopen, seekmondayclose, mondayopenhour, mondayopenmin,
    // mondayclosehour, mondayclosemin and specialmonday.
    for (const char* day : Days)
        for (const char* pattern : {"seek%1open", "seek%1close", "%1openhour", "%1openmin",
                                    "%1closehour", "%1closemin", "special%1"})
            columns << QString::fromLatin1(pattern).arg(QLatin1String(day));
    return columns;
}

// Reads the row's schedule straight from the database, past the card, so that two snapshots taken
// at different times can be compared as whole lists.
QVariantList StoredSchedule(ObjectsDesk& desk, int id) {
    const sql::ResultSet rs = desk.db().queryFirst(
        QStringLiteral("SELECT ") + ScheduleColumns().join(QStringLiteral(", ")) +
            QStringLiteral(" FROM objects WHERE Id = :id"),
        {{QStringLiteral("id"), id}});
    // The values keep the order of ScheduleColumns, so equal positions in two snapshots mean the
    // same column.
    QVariantList values;
    for (int c = 0; c < rs.columnCount(); ++c)
        values << rs.value(0, c);
    return values;
}

// Reads one column as text. The column name is pasted into the statement because a name cannot be
// bound as a parameter; only the id is bound. Trimming keeps padding around a stored value from
// upsetting a comparison with "Yes" or "No".
QString Text(ObjectsDesk& desk, const QString& column, int id = 1) {
    return desk
        .scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM objects WHERE Id = :id"),
                {{QStringLiteral("id"), id}})
        .toString()
        .trimmed();
}

// Reads one column as a number. A null or a text that is no number also comes back as 0, so a
// check for 0 means something only when another value was stored first, as
// emptiedEditorTakesItsDefault does with 15, 45 and 30.
int Number(ObjectsDesk& desk, const QString& column, int id = 1) {
    return desk
        .scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM objects WHERE Id = :id"),
                {{QStringLiteral("id"), id}})
        .toInt();
}

// Looks through the card's whole widget tree by object name and type. A missing widget ends the
// test program at once through qFatal, which is why callers use the result without a null check.
template <class T> T* Find(TObjectFra* card, const QString& name) {
    T* widget = card->findChild<T*>(name);
    if (!widget)
        qFatal("no %s on the card", qPrintable(name));
    return widget;
}

QSpinBox* SpinOf(TObjectFra* card, const QString& name) {
    return Find<QSpinBox>(card, name);
}

QCheckBox* CheckOf(TObjectFra* card, const QString& name) {
    return Find<QCheckBox>(card, name);
}

// The operator empties the editor and types the text (nothing typed: it stays empty).
void Retype(QSpinBox* spin, const QString& text) {
    // The editor must hold the focus here so that Leave can later take it away. A hidden or
    // disabled editor cannot get it, so a day's box has to be checked before its times are typed.
    // A failed QVERIFY returns only from this helper; the calling test is marked failed but runs
    // on.
    spin->setFocus();
    QVERIFY(spin->hasFocus());
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    for (const QChar c : text) {
        // The event carries only the character and no key code, so any text can be typed without
        // mapping it to keys. Each character is delivered before the next one is made, and the
        // editor accepts or refuses it on its own: with a limit of 120, "121" stops at 12.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(spin, &press);
    }
}

// The operator leaves the editor for another one.
void Leave(QWidget* editor, QWidget* next) {
    // Moving the focus is what makes the editor finish its input; the defaults for emptied editors
    // are taken at this moment. The next widget must be visible and enabled, or the focus stays
    // where it is.
    next->setFocus();
    QVERIFY(next->hasFocus());
    QVERIFY(!editor->hasFocus());
}

// The card alone in a window of the size given, put back beside the object list afterwards.
struct CardAlone {
    TObjectFra* Card;
    QWidget* Holder;
    // The holder is remembered in the initializer list, before the body detaches the card;
    // afterwards parentWidget() would be null. Without a parent the card becomes a window of its
    // own, and processing the events lets its layout settle at the new size.
    CardAlone(TObjectFra* card, QSize size) : Card(card), Holder(card->parentWidget()) {
        Card->setParent(nullptr);
        Card->resize(size);
        Card->show();
        QApplication::processEvents();
    }
    // Puts the card back as the first item of the holder's layout with stretch 1, and shows it
    // again because setParent hides a widget. The holder must still exist and have a box layout,
    // so an instance has to be declared after the desk, which makes it go first.
    ~CardAlone() {
        Card->setParent(Holder);
        qobject_cast<QBoxLayout*>(Holder->layout())->insertWidget(0, Card, 1);
        Card->show();
    }
    // A copy would put the card back a second time when it is destroyed.
    CardAlone(const CardAlone&) = delete;
    CardAlone& operator=(const CardAlone&) = delete;
};

// The fixture's desk with the object card opened on the schedule page. Both pointers are null
// until show() has been called, and tests reach the page's widgets through them.
struct OpenCloseDesk : ObjectsDesk {
    TObjectFra* card = nullptr;
    Ui::TObjectFra* ui = nullptr;
    // Shows the row with the schedule page active.
    bool show(const QString& id, bool readOnly = false) {
        // The member named card hides the base class function of the same name, so the call has to
        // be qualified.
        card = this->ObjectsDesk::card();
        ui = card->Form();
        // A refused row is reported to the caller, which wraps the call in QVERIFY; the page is
        // then left as it was.
        if (!card->ShowObjectFrm(id, readOnly))
            return false;
        // The page has to be the current one for its editors to be visible, since a hidden editor
        // takes neither focus nor typing.
        ui->ObjectPageControl->setCurrentWidget(ui->OpenCloseSht);
        // The card on show, as the object list shows it with a row.
        card->ObjectPageControl()->show();
        card->ObjectCardButtonsPnl()->show();
        card->parentWidget()->show();
        // hasFocus() is true only inside an active window, so the result depends on the window
        // really becoming active; otherwise Retype and Leave would fail later with a less telling
        // message.
        card->window()->activateWindow();
        return QTest::qWaitForWindowActive(card->window());
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Each test builds its own desk and seeds the row before
// showing it, because the card takes its values when the row is shown.
class TestObjectOpenClose : public QObject {
    Q_OBJECT
private slots:
    void editedScheduleIsWrittenByApply();
    void cancelLeavesTheDatabaseAsItWas();
    void emptiedEditorTakesItsDefault_data();
    void emptiedEditorTakesItsDefault();
    void setCheckedDays_data();
    void setCheckedDays();
    void uncheckedDayKeepsItsTimes();
    void deviationLimit_data();
    void deviationLimit();
    void pageOffWhereTheCardMayNotChange_data();
    void pageOffWhereTheCardMayNotChange();
    void wheelScrollsThePage();
};

void TestObjectOpenClose::editedScheduleIsWrittenByApply() {
    // The texts are needed by TranslateComponent for the picture and by the tooltip check at the
    // end, which compares with Tr.
    ProgramLanguage language;
    QVERIFY(language.LoadEnglish());
    OpenCloseDesk desk;
    QVERIFY(desk.start());
    desk.db().exec(QStringLiteral(
        "UPDATE objects SET openhourdefault = 8, closehourdefault = 17, seekmondayopen = 'Yes', "
        "mondayopenhour = 6, mondayopenmin = 30, seekfridayclose = 'Yes', fridayclosehour = 20 "
        "WHERE Id = 1"));
    QVERIFY(desk.show(QStringLiteral("1")));
    TObjectFra* card = desk.card;
    // The stored schedule, with only the checked days' times live.
    QCOMPARE(SpinOf(card, "MondayOpenHourSpn")->text(), QStringLiteral("06"));
    // The hour above is compared as text to cover the leading zero, the minute as a number.
    QCOMPARE(SpinOf(card, "MondayOpenMinSpn")->value(), 30);
    QVERIFY(SpinOf(card, "MondayOpenHourSpn")->isEnabled());
    // Opening and closing have separate boxes: Monday is checked for opening only, so its closing
    // times stay off.
    QVERIFY(!SpinOf(card, "MondayCloseHourSpn")->isEnabled());
    QVERIFY(SpinOf(card, "FridayCloseMinSpn")->isEnabled());
    QVERIFY(!SpinOf(card, "TuesdayOpenHourSpn")->isEnabled());
    QVERIFY(Find<QRadioButton>(card, "ObjectSeekedRbt")->isChecked());
    // Filling the page from the row must not count as an edit.
    QVERIFY(!card->EditMode());

    // The first change made by the operator is enough to put the card into edit mode.
    QTest::mouseClick(Find<QRadioButton>(card, "ObjectSeekedBySchedualRbt"), Qt::LeftButton);
    QVERIFY(card->EditMode());
    // Checking the box turns on Wednesday's opening editors; without it the typing below would
    // have no editor to go to.
    CheckOf(card, "SeekOpenCh3")->click();
    QVERIFY(SpinOf(card, "WednesdayOpenHourSpn")->isEnabled());
    Retype(SpinOf(card, "WednesdayOpenHourSpn"), QStringLiteral("7"));
    Retype(SpinOf(card, "WednesdayOpenMinSpn"), QStringLiteral("45"));
    CheckOf(card, "SeekCloseCh8")->click();
    Retype(SpinOf(card, "CelebrationsCloseHourSpn"), QStringLiteral("14"));
    CheckOf(card, "SpecialCh7")->click();
    Retype(SpinOf(card, "DefaultCloseMinSpn"), QStringLiteral("15"));
    Retype(SpinOf(card, "OpenDeviationNegSpn"), QStringLiteral("10"));
    Retype(SpinOf(card, "CloseDeviationSpn"), QStringLiteral("120"));
    CheckOf(card, "SeekOpenWorkTimeChk")->click();
    CheckOf(card, "MustOpenChk")->click();
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    // The picture is made only when the variable names a directory. The block also limits the life
    // of the detached card: it is back in its place before Apply is clicked.
    if (!shots.isEmpty()) {
        // At the size an operator gives the card beside the object list.
        const CardAlone alone(card, QSize(860, 640));
        TranslateComponent(card);
        QTest::qWait(100);
        card->grab().save(QDir(shots).filePath(QStringLiteral("object-card-open-close.png")));
    }
    // Nothing is written before Apply.
    QCOMPARE(Number(desk, "OpenCloseSeekState"), 1);

    // Marks how much the server has received so far, so that only notices sent after this point
    // are counted.
    const int from = desk.server->received().size();
    QTest::mouseClick(desk.ui->ApplyBtn, Qt::LeftButton);
    QVERIFY2(desk.messages.isEmpty(), qPrintable(desk.messages.join(u'\n')));
    QVERIFY(!card->EditMode());
    // The radio buttons share one column: it held 1 with ObjectSeekedRbt checked, and choosing the
    // schedule button stores 2.
    QCOMPARE(Number(desk, "OpenCloseSeekState"), 2);
    QCOMPARE(Text(desk, "seekwednesdayopen"), QStringLiteral("Yes"));
    QCOMPARE(Number(desk, "wednesdayopenhour"), 7);
    QCOMPARE(Number(desk, "wednesdayopenmin"), 45);
    QCOMPARE(Text(desk, "seekcelebrationsclose"), QStringLiteral("Yes"));
    QCOMPARE(Number(desk, "celebrationsclosehour"), 14);
    QCOMPARE(Text(desk, "specialsunday"), QStringLiteral("Yes"));
    QCOMPARE(Number(desk, "closemindefault"), 15);
    QCOMPARE(Number(desk, "opendeviationneg"), 10);
    QCOMPARE(Number(desk, "closedeviation"), 120);
    QCOMPARE(Text(desk, "seekopenworktime"), QStringLiteral("Yes"));
    // This box was never touched; an unchecked box reads "No" in the row.
    QCOMPARE(Text(desk, "seekcloseworktime"), QStringLiteral("No"));
    QCOMPARE(Text(desk, "mustopen"), QStringLiteral("Yes"));
    // What was there stays.
    QCOMPARE(Number(desk, "mondayopenhour"), 6);
    QCOMPARE(Number(desk, "fridayclosehour"), 20);
    QCOMPARE(Text(desk, "name"), QStringLiteral("Parduotuvė Šilas"));
    // The schedule is part of the object's data: the data notice covers it.
    QVERIFY(QTest::qWaitFor([&] { return desk.objectNotices(from).contains("ObjectEdited_"); }));
    // The list is compared whole, so a missing, additional or reordered notice fails. The wait
    // above ends with the later of the two, because the notices reach the server some time after
    // the click.
    QCOMPARE(desk.objectNotices(from),
             (QStringList{QStringLiteral("ReloadObjectData_"), QStringLiteral("ObjectEdited_")}));

    // Shown again: as applied.
    QVERIFY(desk.show(QStringLiteral("4")));
    // Another row is shown in between so that the editors are really refilled. Its Wednesday hour
    // is 0, which proves that the 7 typed earlier is gone before row 1 is read back.
    QCOMPARE(SpinOf(card, "WednesdayOpenHourSpn")->value(), 0);
    QVERIFY(desk.show(QStringLiteral("1")));
    QCOMPARE(SpinOf(card, "WednesdayOpenMinSpn")->text(), QStringLiteral("45"));
    QVERIFY(SpinOf(card, "WednesdayOpenMinSpn")->isEnabled());
    QVERIFY(CheckOf(card, "MustOpenChk")->isChecked());
    QVERIFY(Find<QRadioButton>(card, "ObjectSeekedBySchedualRbt")->isChecked());
    QCOMPARE(CheckOf(card, "SeekCloseWorkTimeChk")->toolTip(),
             Tr(QStringLiteral("SeekCloseWorkTime")));
}

void TestObjectOpenClose::cancelLeavesTheDatabaseAsItWas() {
    OpenCloseDesk desk;
    QVERIFY(desk.start());
    desk.db().exec(QStringLiteral("UPDATE objects SET seekmondayopen = 'Yes', mondayopenhour = 9, "
                                  "openhourdefault = 7, opendeviation = 5 WHERE Id = 1"));
    // Taken before the card is shown, so a write made by merely opening the row would be noticed
    // too.
    const QVariantList before = StoredSchedule(desk, 1);
    QVERIFY(desk.show(QStringLiteral("1")));
    TObjectFra* card = desk.card;
    // The hour is typed before Monday's box is unchecked two steps below; after that its editor is
    // off and could not take the focus.
    Retype(SpinOf(card, "MondayOpenHourSpn"), QStringLiteral("11"));
    CheckOf(card, "SeekCloseCh2")->click();
    CheckOf(card, "SeekOpenCh1")->click();
    Retype(SpinOf(card, "DefaultOpenHourSpn"), QStringLiteral("6"));
    Retype(SpinOf(card, "OpenDeviationSpn"), QStringLiteral("50"));
    Find<QRadioButton>(card, "ObjectNotSeekedRbt")->click();
    CheckOf(card, "MustOpenChk")->click();
    // Proves that there is something to discard, otherwise the comparison after Cancel would pass
    // without meaning.
    QVERIFY(card->Session().HasChanges());
    const int from = desk.server->received().size();
    card->CancelBtnClick();
    QVERIFY(!card->EditMode());
    QCOMPARE(StoredSchedule(desk, 1), before);
    QCOMPARE(desk.objectNotices(from), QStringList());
    // The page shows the stored schedule again.
    QCOMPARE(SpinOf(card, "MondayOpenHourSpn")->value(), 9);
    QVERIFY(SpinOf(card, "MondayOpenHourSpn")->isEnabled());
    QVERIFY(!CheckOf(card, "SeekCloseCh2")->isChecked());
    QVERIFY(!SpinOf(card, "TuesdayCloseHourSpn")->isEnabled());
    QCOMPARE(SpinOf(card, "DefaultOpenHourSpn")->value(), 7);
    QCOMPARE(SpinOf(card, "OpenDeviationSpn")->value(), 5);
    QVERIFY(Find<QRadioButton>(card, "ObjectSeekedRbt")->isChecked());
    QVERIFY(!CheckOf(card, "MustOpenChk")->isChecked());
}

void TestObjectOpenClose::emptiedEditorTakesItsDefault_data() {
    // Each expected value differs from the stored one, so an editor that just kept its old value
    // would fail: Monday's opening hour is stored as 6 and has to become 9.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("value");
    // Stored: defaults 9:15 and 18:45, deviations 30, every day 6:10 and 22:50.
    QTest::newRow("Monday's opening hour: the default opening hour") << "MondayOpenHourSpn"
                                                                     << "mondayopenhour" << 9;
    QTest::newRow("Tuesday's opening minute: the default opening minute") << "TuesdayOpenMinSpn"
                                                                          << "tuesdayopenmin" << 15;
    QTest::newRow("Friday's closing hour: the default closing hour") << "FridayCloseHourSpn"
                                                                     << "fridayclosehour" << 18;
    QTest::newRow("the holidays' closing minute: the default closing minute")
        << "CelebrationsCloseMinSpn"
        << "celebrationsclosemin" << 45;
    // The page's own defaults do not fall back on the row: the stored 9 becomes a fixed 8, and
    // below 18 becomes 17 while the minutes and deviations become 0.
    QTest::newRow("the default opening hour: 8") << "DefaultOpenHourSpn"
                                                 << "openhourdefault" << 8;
    QTest::newRow("the default closing hour: 17") << "DefaultCloseHourSpn"
                                                  << "closehourdefault" << 17;
    QTest::newRow("the default opening minute: 0") << "DefaultOpenMinSpn"
                                                   << "openmindefault" << 0;
    QTest::newRow("the default closing minute: 0") << "DefaultCloseMinSpn"
                                                   << "closemindefault" << 0;
    QTest::newRow("a deviation: 0") << "OpenDeviationNegSpn"
                                    << "opendeviationneg" << 0;
    QTest::newRow("another deviation: 0") << "CloseDeviationSpn"
                                          << "closedeviation" << 0;
}

void TestObjectOpenClose::emptiedEditorTakesItsDefault() {
    QFETCH(QString, editor);
    QFETCH(QString, column);
    QFETCH(int, value);
    OpenCloseDesk desk;
    QVERIFY(desk.start());
    QString days;
    // Every day is checked on both sides, so whichever day's editor a data row names is live. A
    // single arg() call replaces all the %1 marks in the text.
    for (const char* day : Days)
        days += QStringLiteral("seek%1open = 'Yes', seek%1close = 'Yes', %1openhour = 6, "
                               "%1openmin = 10, %1closehour = 22, %1closemin = 50, ")
                    .arg(QLatin1String(day));
    desk.db().exec(
        QStringLiteral("UPDATE objects SET ") + days +
        QStringLiteral("openhourdefault = 9, openmindefault = 15, closehourdefault = "
                       "18, closemindefault = 45, opendeviationneg = 30, opendeviation "
                       "= 30, closedeviationneg = 30, closedeviation = 30 WHERE Id = 1"));
    QVERIFY(desk.show(QStringLiteral("1")));
    TObjectFra* card = desk.card;
    QSpinBox* spin = SpinOf(card, editor);
    QVERIFY(spin->isEnabled());
    Retype(spin, QString());
    QVERIFY(spin->text().isEmpty() || spin->cleanText().isEmpty());
    // Emptied but not yet left: nothing taken.
    QVERIFY(!card->Session().Row().Changed(column));
    // The button only receives the focus here and is not clicked, so the value comes from leaving
    // the editor and not from filling the checked days.
    Leave(spin, Find<QPushButton>(card, "SetCheckedDaysBtn"));
    QCOMPARE(spin->value(), value);
    QVERIFY(!spin->cleanText().isEmpty());
    // The default reaches the session's row as soon as the editor is left; the database gets it
    // only with Apply, checked below.
    QCOMPARE(card->Session().Row().Value(column).toInt(), value);
    QVERIFY(card->ApplyBtnClick());
    QCOMPARE(Number(desk, column), value);
}

void TestObjectOpenClose::setCheckedDays_data() {
    // The second column lists the expected changed fields in lower case and sorted, the form the
    // test brings the real list into.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("changed");
    QTest::newRow("yes: only Tuesday's closing")
        << int(mrYes) << QStringList{"tuesdayclosehour", "tuesdayclosemin"};
    QTest::newRow("no: nothing") << int(mrNo) << QStringList{};
}

void TestObjectOpenClose::setCheckedDays() {
    QFETCH(int, answer);
    QFETCH(QStringList, changed);
    // Gives the question a known text, which the recorded messages are compared with below.
    const TestTexts texts({{QStringLiteral("Ar tikrai norite nustatyti pazymetas dienas?"),
                            QStringLiteral("set the days?")}});
    OpenCloseDesk desk;
    QVERIFY(desk.start());
    QString days;
    // Every day gets 6:10 and 22:50, which differ from the defaults 7:30 and 19:05 in hour and
    // minute alike. A day filled by mistake would therefore show up among the changed fields.
    for (const char* day : Days)
        days += QStringLiteral("%1openhour = 6, %1openmin = 10, %1closehour = 22, "
                               "%1closemin = 50, ")
                    .arg(QLatin1String(day));
    desk.db().exec(QStringLiteral("UPDATE objects SET ") + days +
                   QStringLiteral("seektuesdayclose = 'Yes', openhourdefault = 7, openmindefault "
                                  "= 30, closehourdefault = 19, closemindefault = 5 WHERE Id = 1"));
    QVERIFY(desk.show(QStringLiteral("1")));
    TObjectFra* card = desk.card;
    // Must be set before the click, because the question is asked and answered while the click is
    // handled.
    desk.answer = answer;
    QTest::mouseClick(Find<QPushButton>(card, "SetCheckedDaysBtn"), Qt::LeftButton);
    QCOMPARE(desk.messages, QStringList{QStringLiteral("set the days?")});
    // The session's list covers the whole row, so it also shows fields changed beyond the ones
    // expected. Lower case and sorting make the comparison independent of how the names are
    // written and in which order they come.
    QStringList fields = card->Session().Row().ChangedFields();
    for (QString& field : fields)
        field = field.toLower();
    fields.sort();
    QCOMPARE(fields, changed);
    if (answer != mrYes)
        return;
    // Tuesday's closing goes from 22:50 to 19:05. Its opening keeps 6:10 because only the closing
    // box is checked, and Monday has no box checked at all.
    QCOMPARE(SpinOf(card, "TuesdayCloseHourSpn")->value(), 19);
    QCOMPARE(SpinOf(card, "TuesdayCloseMinSpn")->text(), QStringLiteral("05"));
    QCOMPARE(SpinOf(card, "TuesdayOpenHourSpn")->value(), 6);
    QCOMPARE(SpinOf(card, "MondayCloseHourSpn")->value(), 22);
    QVERIFY(card->ApplyBtnClick());
    QCOMPARE(Number(desk, "tuesdayclosehour"), 19);
    QCOMPARE(Number(desk, "tuesdayclosemin"), 5);
    QCOMPARE(Number(desk, "tuesdayopenhour"), 6);
    QCOMPARE(Number(desk, "wednesdayclosehour"), 22);
}

void TestObjectOpenClose::uncheckedDayKeepsItsTimes() {
    OpenCloseDesk desk;
    QVERIFY(desk.start());
    desk.db().exec(QStringLiteral(
        "UPDATE objects SET seekmondayopen = 'Yes', seekmondayclose = 'Yes', mondayopenhour = 7, "
        "mondayopenmin = 15, mondayclosehour = 21, mondayclosemin = 40 WHERE Id = 1"));
    QVERIFY(desk.show(QStringLiteral("1")));
    TObjectFra* card = desk.card;
    QCheckBox* box = CheckOf(card, "SeekOpenCh1");
    // The box starts checked, so this click unchecks it. Only the opening editors go off; the
    // closing side follows its own box.
    box->click();
    QVERIFY(card->EditMode());
    QVERIFY(!SpinOf(card, "MondayOpenHourSpn")->isEnabled());
    QVERIFY(!SpinOf(card, "MondayOpenMinSpn")->isEnabled());
    QVERIFY(SpinOf(card, "MondayCloseHourSpn")->isEnabled());
    QVERIFY(SpinOf(card, "MondayCloseMinSpn")->isEnabled());
    QCOMPARE(SpinOf(card, "MondayOpenHourSpn")->value(), 7);
    QCOMPARE(SpinOf(card, "MondayOpenMinSpn")->value(), 15);
    QVERIFY(card->ApplyBtnClick());
    // Only the flag changes in the database; 7:15 stays stored, so checking the day again brings
    // the old times back.
    QCOMPARE(Text(desk, "seekmondayopen"), QStringLiteral("No"));
    QCOMPARE(Number(desk, "mondayopenhour"), 7);
    QCOMPARE(Number(desk, "mondayopenmin"), 15);
    // Checked again: live, with the same times.
    box->click();
    QVERIFY(SpinOf(card, "MondayOpenHourSpn")->isEnabled());
    QVERIFY(SpinOf(card, "MondayOpenMinSpn")->isEnabled());
    QCOMPARE(SpinOf(card, "MondayOpenHourSpn")->value(), 7);
}

void TestObjectOpenClose::deviationLimit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("120") << "120" << 120;
    // 12 is within the limit and 121 is not, so the third key is refused and 12 remains.
    QTest::newRow("121: the last digit refused") << "121" << 12;
    QTest::newRow("999: the last digit refused") << "999" << 99;
    // The minus sign is refused by itself and the 5 typed after it is accepted.
    QTest::newRow("a sign refused") << "-5" << 5;
}

void TestObjectOpenClose::deviationLimit() {
    QFETCH(QString, typed);
    QFETCH(int, value);
    OpenCloseDesk desk;
    QVERIFY(desk.start());
    QVERIFY(desk.show(QStringLiteral("1")));
    TObjectFra* card = desk.card;
    // All four deviation editors have the same limit. They are edited one after another on one
    // card and written by a single Apply, so a value ending up in the wrong column is not told
    // apart here: the four values are equal.
    for (const char* name :
         {"OpenDeviationNegSpn", "OpenDeviationSpn", "CloseDeviationNegSpn", "CloseDeviationSpn"}) {
        QSpinBox* spin = SpinOf(card, name);
        Retype(spin, typed);
        Leave(spin, Find<QPushButton>(card, "SetCheckedDaysBtn"));
        // Read after the editor is left, so this is the finished value and not half-typed text.
        QCOMPARE(spin->value(), value);
    }
    QVERIFY(card->ApplyBtnClick());
    for (const char* column :
         {"opendeviationneg", "opendeviation", "closedeviationneg", "closedeviation"})
        QCOMPARE(Number(desk, column), value);
}

void TestObjectOpenClose::pageOffWhereTheCardMayNotChange_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("readOnly");
    // The rights are handed to the desk at its start, so they are in force before the card is
    // opened.
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("sharing"); // the subgroup uses the main subgroup's schedule
    QTest::newRow("a read-only card") << "1" << true << QList<int>{3} << false;
    QTest::newRow("a subgroup using the main subgroup's schedule")
        << "2" << false << QList<int>{3} << true;
    QTest::newRow("an operator who may change only the phone")
        << "1" << false << QList<int>{9} << false;
}

void TestObjectOpenClose::pageOffWhereTheCardMayNotChange() {
    QFETCH(QString, id);
    QFETCH(bool, readOnly);
    QFETCH(QList<int>, rights);
    QFETCH(bool, sharing);
    OpenCloseDesk desk;
    QVERIFY(desk.start(Rights(rights)));
    // Monday is checked on both sides, so its times would be live if the card could be changed;
    // without that they would be off anyway and the check below would prove nothing.
    desk.db().exec(
        QStringLiteral("UPDATE objects SET seekmondayopen = 'Yes', seekmondayclose = "
                       "'Yes', MainSubOpenClose = :shared WHERE Id = :id"),
        {{QStringLiteral("shared"), sharing ? QStringLiteral("Yes") : QStringLiteral("No")},
         {QStringLiteral("id"), id.toInt()}});
    QVERIFY(desk.show(id, readOnly));
    TObjectFra* card = desk.card;
    // A checked day does not make its times live on such a card.
    for (const char* name :
         {"MondayOpenHourSpn", "MondayCloseMinSpn", "SeekOpenCh1", "SeekCloseCh8", "SpecialCh4",
          "DefaultOpenHourSpn", "OpenDeviationSpn", "SetCheckedDaysBtn", "MustOpenChk",
          "SeekCloseWorkTimeChk", "ObjectSeekedRbt"})
        QVERIFY2(!Find<QWidget>(card, name)->isEnabled(), name);
    // The page still scrolls.
    for (const char* name : {"opencloseContentScr", "openCloseScr"})
        QVERIFY2(Find<QWidget>(card, name)->isEnabled(), name);
    // Only the sharing box of a subgroup whose operator may change it.
    QCOMPARE(desk.ui->UseMainSubgroupCh5->isEnabled(), sharing);
    // The other two cards have nothing more to try: their sharing box is off as well.
    if (!sharing)
        return;
    // Unchecked, the page is live again, the days as their boxes say.
    desk.ui->UseMainSubgroupCh5->click();
    // Monday was stored as checked and Tuesday was not, so turning the page on again must not
    // simply enable everything.
    QVERIFY(SpinOf(card, "MondayOpenHourSpn")->isEnabled());
    QVERIFY(!SpinOf(card, "TuesdayOpenHourSpn")->isEnabled());
    QVERIFY(CheckOf(card, "SeekOpenCh2")->isEnabled());
}

// A wheel turned over the page at a point of a widget; True when the card took it.
bool Wheel(TObjectFra* card, QWidget* over, int delta) {
    // The centre of the widget is given both in its own and in screen coordinates, since the event
    // carries the two.
    const QPointF local = QRectF(over->rect()).center();
    // The turn is passed as an angle and the pixel distance is left empty, as with an ordinary
    // mouse wheel; 120 is one notch, and a negative value turns towards the operator.
    QWheelEvent wheel(local, QPointF(over->mapToGlobal(local.toPoint())), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is offered to the card directly instead of being sent to the widget under the
    // pointer, so the result is the card's own decision.
    return card->OfferWheel(&wheel);
}

void TestObjectOpenClose::wheelScrollsThePage() {
    OpenCloseDesk desk;
    QVERIFY(desk.start());
    QVERIFY(desk.show(QStringLiteral("1")));
    TObjectFra* card = desk.card;
    // A card narrower and lower than the page.
    const CardAlone alone(card, QSize(480, 360));
    // Two scroll areas share the work: openCloseScr moves sideways, opencloseContentScr up and
    // down.
    QScrollBar* across = Find<QScrollArea>(card, "openCloseScr")->horizontalScrollBar();
    QScrollBar* down = Find<QScrollArea>(card, "opencloseContentScr")->verticalScrollBar();
    // Both bars need room to move; on a card large enough for the page their values would stay at
    // 0 whatever the wheel did.
    QVERIFY(across->maximum() > 0);
    QVERIFY(down->maximum() > 0);
    // Over the week: sideways, towards the operator to the right.
    QVERIFY(Wheel(card, SpinOf(card, "MondayOpenHourSpn"), -120));
    // One notch moves the bar by 10, and the opposite notch below brings it back to 0. The other
    // bar must not move with it.
    QCOMPARE(across->value(), 10);
    QCOMPARE(down->value(), 0);
    QVERIFY(Wheel(card, CheckOf(card, "SeekCloseCh1"), 120));
    QCOMPARE(across->value(), 0);
    // Elsewhere on the page: down and up, the spin edits' values untouched.
    QVERIFY(Wheel(card, Find<QRadioButton>(card, "ObjectSeekedRbt"), -120));
    QCOMPARE(down->value(), 10);
    QCOMPARE(across->value(), 0);
    // Scrolling must not alter a time or start an edit, even though the first turn was made right
    // over this spin edit.
    QCOMPARE(SpinOf(card, "MondayOpenHourSpn")->value(), 0);
    QVERIFY(!card->EditMode());
    // Outside the page the wheel is left to others.
    QVERIFY(!Wheel(card, desk.ui->ApplyBtn, -120));
    // Still 10 from the earlier turn: a refused wheel has no effect on the page.
    QCOMPARE(down->value(), 10);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestObjectOpenClose)
#include "tst_ObjectOpenClose.moc"
