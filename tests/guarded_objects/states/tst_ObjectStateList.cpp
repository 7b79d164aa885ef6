// The object state list and the object status refresh: the arming state aggregated over the
// tracked subgroups by the station's preference, the work-control and guard states, the rights
// that choose the objects, quick locate with its wrap and its not-found sound, sorting, the
// double click to the objects tab; and the 5 s refresh of the card's state boxes and tab
// pictures.
#include "ObjectStateFra.h"
#include "ObjectStates.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"
#include "ui_ObjectStateFra.h"

#include "sound/Player.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>

namespace {
// Remembers what it was asked to play.
struct RecordingPlayer : sound::Player {
    // Borrowed, not owned: the list belongs to the test's StateList, which compares it after each
    // search.
    QStringList* Played;
    explicit RecordingPlayer(QStringList* played) : Played(played) {}
    bool isPlaying() const override { return false; }
    // Only the file name is kept, because the sounds lie in a temporary directory whose path
    // differs on each run. A test can then compare with plain "ObjectNotFound.wav".
    void play(const QString& path) override { *Played << QFileInfo(path).fileName(); }
    void beep() override { *Played << QStringLiteral("beep"); }
};

// The index into each array is a place in the table, not the code held in the database. An
// objectstate of 2 is closed and takes index 1, while an objectstatus of 1 is good and takes index
// 0. All nine colours differ, so a cell that picks from the wrong array or the wrong index fails
// its comparison.
TObjectColors Colors() {
    TObjectColors c;
    c.Read = true;
    // open, closed, unknown; good, bad, unknown; normal, special, unguarded
    const QColor state[3] = {Qt::green, Qt::red, Qt::gray};
    const QColor status[3] = {Qt::darkGreen, Qt::darkRed, Qt::lightGray};
    const QColor guard[3] = {Qt::white, Qt::yellow, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        c.ObjectStateColor[i] = state[i];
        c.ObjectStatusColor[i] = status[i];
        c.ReacToEachEventColor[i] = guard[i];
    }
    return c;
}

// The names stand in the same order as the colours. "Unknown" occurs under both the state and the
// status, so that text alone doesn't tell which array it came from; the colour checked beside it
// does.
TObjectStateNames Names() {
    TObjectStateNames n;
    n.Read = true;
    const char* const state[3] = {"Open", "Closed", "Unknown"};
    const char* const status[3] = {"Good", "Bad", "Unknown"};
    const char* const guard[3] = {"Normal", "Special", "Unguarded"};
    for (int i = 0; i < 3; ++i) {
        n.ObjectStateColorName[i] = QString::fromLatin1(state[i]);
        n.ObjectStatusColorName[i] = QString::fromLatin1(status[i]);
        n.ReacToEachEventColorNames[i] = QString::fromLatin1(guard[i]);
    }
    return n;
}

// The list of the desk's operator, read once the object list's permission query is.
struct StateList {
    TObjectStateFra Frame;
    QStringList Played;
    QTemporaryDir Sounds;
    // The desk has to be started first and has to outlive the list, since the frame is given a
    // bare pointer to the desk's object frame. The sound directory and the player are set before
    // PrepareForUse, so the frame is complete when it is put to use.
    explicit StateList(ObjectsDesk& desk) {
        Frame.SetObjectsFra(desk.frame.get());
        Frame.SoundsDir = Sounds.path();
        // The recording player never opens the file, so four bytes are enough. What counts is that
        // the file exists: quickLocate removes it later and expects misses to become silent.
        QFile wav(QDir(Sounds.path()).filePath(QStringLiteral("ObjectNotFound.wav")));
        wav.open(QIODevice::WriteOnly);
        wav.write("RIFF");
        Frame.SoundPlayer = std::make_unique<RecordingPlayer>(&Played);
        Frame.resize(800, 400);
        Frame.PrepareForUse();
    }
    // Rows are looked up by id because their positions change with sorting and with added objects.
    // The result is -1 when the object isn't listed, which the rights test uses to prove that an
    // object was left out.
    int Row(int id) const {
        for (int r = 0; r < Frame.RowCount(); ++r)
            if (Frame.RowValue(r, QStringLiteral("id")).toInt() == id)
                return r;
        return -1;
    }
    // The columns by index are 0 the number, 1 the name, 2 the arming, 3 the work control and 4
    // the guard state.
    QString Arming(int id) const { return Frame.CellText(Row(id), 2); }
    // The current row is identified by its id, so a test can tell whether the same object stayed
    // current after its row moved.
    int CurrentId() const {
        return Frame.RowValue(Frame.CurrentRow(), QStringLiteral("id")).toInt();
    }
};

// Object 1's three rows all tracked: the main row and subgroup 1 closed by their own schedule,
// subgroup FF open under the main row's schedule; object 4 not tracked; object 5 checked
// against its schedule, state unknown, work control bad, guard state special.
void SetStates(sql::Connection& c) {
    // These rows give object 1 the counts behind the expected texts. Rows 1 and 2 are closed
    // (objectstate 2) and row 3 is open (1). Row 3 has a seek state of 0 itself, yet it counts as
    // tracked because MainSubOpenClose is 'Yes' and the main row is tracked. That makes three
    // tracked, two closed and one open, hence "Open (1/3)" or "Closed (2/3)" depending on the
    // preference.
    const char* const script[] = {
        "UPDATE objects SET OpenCloseSeekState = 1, objectstate = 2, MainSubOpenClose = 'No' "
        "WHERE Id IN (1, 2)",
        "UPDATE objects SET OpenCloseSeekState = 0, objectstate = 1, MainSubOpenClose = 'Yes' "
        "WHERE Id = 3",
        "UPDATE objects SET OpenCloseSeekState = 0, objectstate = 2, objectstatus = 1 WHERE Id = 4",
        "UPDATE objects SET OpenCloseSeekState = 2, objectstate = 0, objectstatus = 0, "
        "reacttoeachevent = 1 WHERE Id = 5",
    };
    for (const char* statement : script)
        c.exec(QString::fromLatin1(statement));
}

// The new object is a single main row, subgroup 0, with its own id as relationid, and it isn't
// tracked. The object number is passed as an integer but is shown and searched in hexadecimal:
// 0x1B is found by typing "1b*". Call this before the StateList is made, so that the list's first
// read includes the object.
void AddObject(sql::Connection& c, int id, const char* receiver, const char* line, int objectId,
               int group, const char* name) {
    c.exec(QStringLiteral("INSERT INTO objects (Id, receivernr, linenr, objectid, subgroup, "
                          "mainsubgroup, relationid, groupid, name, OpenCloseSeekState) VALUES "
                          "(:id, :r, :l, :o, 0, 'Yes', :id, :g, :n, 0)"),
           {{QStringLiteral("id"), id},
            {QStringLiteral("r"), QString::fromLatin1(receiver)},
            {QStringLiteral("l"), QString::fromLatin1(line)},
            {QStringLiteral("o"), objectId},
            {QStringLiteral("g"), group},
            {QStringLiteral("n"), QString::fromUtf8(name)}});
}
} // namespace

// The two table tests of the cell functions need no station. The others start their own
// ObjectsDesk, so rows they update or insert don't reach the next test or the next data row.
class TestObjectStateList : public QObject {
    Q_OBJECT
private slots:
    void armingAggregate_data();
    void armingAggregate();
    void workControlCell_data();
    void workControlCell();
    void listOnTheStation_data();
    void listOnTheStation();
    void rightsChooseTheObjects();
    void quickLocate_data();
    void quickLocate();
    void sorting();
    void doubleClickShowsTheObject();
    void statusRefreshOfTheCard();
};

// The rows fix an order of decisions. A main seek state of 0 gives no text and the unknown colour,
// whatever the counts. Next, if the undefined subgroups are as many as the tracked ones, the
// result is unknown. Only then does the preference decide: "0" needs all tracked subgroups closed
// to show closed, "1" needs just one.
void TestObjectStateList::armingAggregate_data() {
    QTest::addColumn<int>("seek"); // the main subgroup's
    QTest::addColumn<int>("subcount");
    QTest::addColumn<int>("closes");
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("undef");
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("color"); // "" the grid's own
    // The counts would give "Closed (3/3)" if they were looked at, so this row shows that the seek
    // state is decided first.
    QTest::newRow("not tracked") << 0 << 3 << 3 << 0 << 0 << "0"
                                 << ""
                                 << "unknown";
    QTest::newRow("all unknown") << 1 << 2 << 0 << 0 << 2 << "0"
                                 << "Unknown"
                                 << "unknown";
    // With no tracked subgroup both counts are 0, so this ends as unknown and no "0/0" is shown.
    QTest::newRow("none tracked") << 1 << 0 << 0 << 0 << 0 << "1"
                                  << "Unknown"
                                  << "unknown";
    QTest::newRow("0: one open of three") << 1 << 3 << 2 << 1 << 0 << "0"
                                          << "Open (1/3)"
                                          << "open";
    QTest::newRow("1: two closed of three") << 1 << 3 << 2 << 1 << 0 << "1"
                                            << "Closed (2/3)"
                                            << "closed";
    QTest::newRow("0: all closed") << 2 << 3 << 3 << 0 << 0 << "0"
                                   << "Closed (3/3)"
                                   << "closed";
    // Under "1" a single closed subgroup would be enough, but there is none, so the state is open.
    // The unknown subgroup still counts in the total: one open of two gives "Open (1/2)".
    QTest::newRow("1: none closed") << 2 << 2 << 0 << 1 << 1 << "1"
                                    << "Open (1/2)"
                                    << "open";
    // Two closed of three isn't all, so "0" shows open. The first figure is the count of subgroups
    // known to be open, here 0, and not the 3 - 2 = 1 that aren't closed.
    QTest::newRow("0: one unknown, rest closed") << 1 << 3 << 2 << 0 << 1 << "0"
                                                 << "Open (0/3)"
                                                 << "open";
    // A preference other than "0" or "1" leaves the cell with neither text nor colour of its own.
    QTest::newRow("another preference") << 1 << 3 << 2 << 1 << 0 << "2"
                                        << ""
                                        << "";
}

void TestObjectStateList::armingAggregate() {
    QFETCH(int, seek);
    QFETCH(int, subcount);
    QFETCH(int, closes);
    QFETCH(int, opens);
    QFETCH(int, undef);
    QFETCH(QString, preference);
    QFETCH(QString, text);
    QFETCH(QString, color);
    const TObjectColors colors = Colors();
    const TStateListArming arming =
        StateListArming(seek, subcount, closes, opens, undef, preference, colors, Names());
    QCOMPARE(arming.Shown.Text, text);
    const QHash<QString, QColor> named{
        {"open", Qt::green}, {"closed", Qt::red}, {"unknown", Qt::gray}};
    // Colored tells whether the cell has a colour of its own. It is false only in the row with
    // another preference, and there the colour value isn't compared with a named one.
    QCOMPARE(arming.Colored, !color.isEmpty());
    if (!color.isEmpty())
        QCOMPARE(arming.Shown.Color, named.value(color));
    // A name that is not set leaves the text empty and the colour as it is.
    TObjectStateNames unnamed = Names();
    // The names are variants, so a name that is missing in the database can be told from an
    // ordinary text. Clearing them all covers whichever of the three the row would have shown.
    for (QVariant& name : unnamed.ObjectStateColorName)
        name = QVariant();
    const TStateListArming bare =
        StateListArming(seek, subcount, closes, opens, undef, preference, colors, unnamed);
    QCOMPARE(bare.Shown.Text, QString());
    QCOMPARE(bare.Shown.Color, arming.Shown.Color);
}

// The work control shows only from seek state 2 up; below that the cell is empty in the unknown
// colour. The codes don't match the array places: 0 is bad at index 1, 1 is good at index 0, and 2
// is unknown at index 2.
void TestObjectStateList::workControlCell_data() {
    QTest::addColumn<int>("seek");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    // Code 1 would read "Good" if it were used, and code 0 in the next row "Bad", so both rows
    // show that the seek state suppresses a real value.
    QTest::newRow("not tracked") << 0 << 1 << "" << QColor(Qt::lightGray);
    QTest::newRow("tracked only") << 1 << 0 << "" << QColor(Qt::lightGray);
    QTest::newRow("bad") << 2 << 0 << "Bad" << QColor(Qt::darkRed);
    QTest::newRow("good") << 2 << 1 << "Good" << QColor(Qt::darkGreen);
    QTest::newRow("unknown") << 3 << 2 << "Unknown" << QColor(Qt::lightGray);
    // A code outside 0 to 2 gives an invalid colour, which differs from the light gray of the
    // unknown state.
    QTest::newRow("out of range") << 2 << 7 << "" << QColor();
}

void TestObjectStateList::workControlCell() {
    QFETCH(int, seek);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const TStateShown shown = StateListWorkControl(seek, code, Colors(), Names());
    QCOMPARE(shown.Text, text);
    QCOMPARE(shown.Color, color);
}

void TestObjectStateList::listOnTheStation_data() {
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QStringList>("arming"); // objects 1, 4 and 5
    QTest::newRow("closed when all are") << "0" << QStringList{"Open (1/3)", "", "Unknown"};
    QTest::newRow("closed when any is") << "1" << QStringList{"Closed (2/3)", "", "Unknown"};
    // Object 5 keeps "Unknown" even here, since its only subgroup is undefined and that is settled
    // before the preference is looked at. Object 1 has known subgroups, so its text disappears.
    QTest::newRow("neither") << "x" << QStringList{"", "", "Unknown"};
}

void TestObjectStateList::listOnTheStation() {
    QFETCH(QString, preference);
    QFETCH(QStringList, arming);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    SetStates(desk.db());
    StateList list(desk);
    QVERIFY(list.Frame.IsOpen());
    // The station starts with preference "0". For the first data row the update below therefore
    // writes the same value, and the other two rows really change it.
    QCOMPARE(list.Frame.Preference(), QStringLiteral("0"));
    // A new preference runs the list again.
    desk.db().exec(QStringLiteral("UPDATE variables SET text = :p WHERE title = "
                                  "'objectstatepreference'"),
                   {{QStringLiteral("p"), preference}});
    // Only the object frame is told to reread. The list isn't called directly, so the checks that
    // follow also prove that it hears of the reopened query and runs again.
    desk.frame->ReopenPermissionQuery();
    QCOMPARE(list.Frame.Preference(), preference);
    // One row per object, in number order.
    QCOMPARE(list.Frame.RowCount(), 3);
    // The number is made of the receiver, the line and the object number, the last in hexadecimal.
    QCOMPARE(list.Frame.CellText(0, 0), QStringLiteral("01-1-1A"));
    QCOMPARE(list.Frame.CellText(0, 1), QStringLiteral("Parduotuvė Šilas"));
    QCOMPARE((QStringList{list.Arming(1), list.Arming(4), list.Arming(5)}), arming);
    // These are the colours the desk read from its station, not those of Colors() above, so the
    // cells are compared with what the program really loaded.
    const TObjectColors& colors = desk.frame->Colors;
    // Not tracked: no text, the unknown colour; likewise its work control.
    QCOMPARE(list.Frame.CellColor(list.Row(4), 2), colors.ObjectStateColor[2]);
    QCOMPARE(list.Frame.CellText(list.Row(4), 3), QString());
    QCOMPARE(list.Frame.CellColor(list.Row(4), 3), colors.ObjectStatusColor[2]);
    // Checked against its schedule: the work control shows; the guard state.
    QCOMPARE(list.Frame.CellText(list.Row(5), 3), QStringLiteral("Bad"));
    QCOMPARE(list.Frame.CellColor(list.Row(5), 3), colors.ObjectStatusColor[1]);
    QCOMPARE(list.Frame.CellText(list.Row(5), 4), QStringLiteral("Special"));
    QCOMPARE(list.Frame.CellText(list.Row(1), 4), QStringLiteral("Normal"));
    QCOMPARE(list.Frame.CellColor(list.Row(5), 4), colors.ReacToEachEventColor[1]);
    // The number and the name take the grid's colours.
    QVERIFY(!list.Frame.CellColor(0, 0).isValid());
}

void TestObjectStateList::rightsChooseTheObjects() {
    {
        // The inner block ends the first desk and its list before the second desk is started with
        // other rights.
        ObjectsDesk desk;
        QVERIFY(desk.start());
        desk.db().exec(
            QStringLiteral("INSERT INTO objectgroups (id, groupname) VALUES (3, 'East')"));
        AddObject(desk.db(), 20, "09", "1", 0x99, 3, "Rytai");
        StateList list(desk);
        // Groups 0, 1 and 2 only: the operator's group receives nothing from group 3.
        QCOMPARE(list.Frame.RowCount(), 3);
        QCOMPARE(list.Row(20), -1);
    }
    ObjectsDesk desk;
    // The mask sets bits 3 and 19 in place of the default rights. With it the permission condition
    // comes out empty, so the list isn't narrowed by group and the object of group 3 appears as
    // the fourth row.
    QVERIFY(desk.start((1u << 3) | (1u << 19)));
    desk.db().exec(QStringLiteral("INSERT INTO objectgroups (id, groupname) VALUES (3, 'East')"));
    AddObject(desk.db(), 20, "09", "1", 0x99, 3, "Rytai");
    StateList list(desk);
    QCOMPARE(list.Frame.PermissionsCondition(), QString());
    QCOMPARE(list.Frame.RowCount(), 4);
    QVERIFY(list.Row(20) >= 0);
}

// An object number without a star has to match as a whole; with a star it matches from the
// beginning, in either letter case. An empty receiver doesn't narrow the search. In number order
// the rows end with objects 20 (04-1-1B) and 21 (05-1-1C), which the wrapping row relies on.
void TestObjectStateList::quickLocate_data() {
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QList<int>>("found"); // ids after each Find; 0 not found (sound)
    QTest::newRow("beginning, wrapping") << ""
                                         << "1*" << QList<int>{1, 20, 21, 1, 20};
    // Only object 20 matches, so the second search wraps round and comes back to the same row
    // instead of reporting a miss.
    QTest::newRow("beginning, any case") << ""
                                         << "1b*" << QList<int>{20, 20};
    QTest::newRow("whole number") << ""
                                  << "2B" << QList<int>{4, 4};
    // Object 4 has the number 2B, and "2" without a star doesn't reach it.
    QTest::newRow("a part is no match") << ""
                                        << "2" << QList<int>{0, 0};
    QTest::newRow("receiver") << "0?"
                              << "" << QList<int>{0, 0};
    // A star alone accepts every object number, which leaves the receiver to choose.
    QTest::newRow("receiver and star") << "04"
                                       << "*" << QList<int>{20, 20};
    QTest::newRow("no match") << ""
                              << "9*" << QList<int>{0, 0};
}

void TestObjectStateList::quickLocate() {
    QFETCH(QString, receiver);
    QFETCH(QString, object);
    QFETCH(QList<int>, found);
    ObjectsDesk desk;
    QVERIFY(desk.start());
    AddObject(desk.db(), 20, "04", "1", 0x1B, 1, "Kioskas");
    AddObject(desk.db(), 21, "05", "1", 0x1C, 1, "Dirbtuvės");
    StateList list(desk);
    QCOMPARE(list.Frame.RowCount(), 5);
    // The search starts with the current row between the matches. For "1*" objects 20 and 21 lie
    // below it, yet the first result is object 1 in row 0, so a new search begins at the top and
    // only the repeated ones go on from the last match.
    list.Frame.SetCurrentRow(2);
    // The texts are typed as key presses, so they pass through the edits' own input handling. An
    // empty text types nothing.
    QTest::keyClicks(list.Frame.Form()->ReceiverEdt, receiver);
    QTest::keyClicks(list.Frame.Form()->ObjectEdt, object);
    int sounds = 0;
    for (int step = 0; step < found.size(); ++step) {
        const int before = list.CurrentId();
        // Enter in the number edit finds, as the Find button does.
        if (step % 2)
            QTest::keyClick(list.Frame.Form()->ObjectEdt, Qt::Key_Return);
        else
            list.Frame.Form()->FindBtn->click();
        if (found[step] == 0) {
            ++sounds;
            QCOMPARE(list.CurrentId(), before); // the list stays where it was
        } else {
            QCOMPARE(list.CurrentId(), found[step]);
        }
        // Each miss sounds once.
        QCOMPARE(list.Played.size(), sounds);
    }
    // In rows without a miss the list of played sounds is empty, and taking its first entry would
    // fail.
    if (sounds)
        QCOMPARE(list.Played.first(), QStringLiteral("ObjectNotFound.wav"));
    // Without the sound file a miss is silent.
    QDir(list.Sounds.path()).remove(QStringLiteral("ObjectNotFound.wav"));
    // No number in the list begins with FFF, so this is a certain miss, and the unchanged count
    // comes from the missing file alone.
    list.Frame.Form()->ObjectEdt->setText(QStringLiteral("FFF*"));
    list.Frame.Find();
    QCOMPARE(list.Played.size(), sounds);
}

void TestObjectStateList::sorting() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    StateList list(desk);
    list.Frame.SetCurrentRow(list.Row(4));
    const auto names = [&] {
        QStringList texts;
        for (int r = 0; r < list.Frame.RowCount(); ++r)
            texts << list.Frame.CellText(r, 1);
        return texts;
    };
    // The tests emit the header's signal themselves, which runs the connected sorting just as a
    // click on that section would, without needing the header's position on screen.
    QHeaderView* header = list.Frame.Grid()->horizontalHeader();
    // The name twice: descending, then ascending; the current row stays current.
    emit header->sectionClicked(1);
    QCOMPARE(names(), (QStringList{"Vaistinė", "Parduotuvė Šilas", "Kavinė"}));
    QCOMPARE(list.CurrentId(), 4);
    emit header->sectionClicked(1);
    QCOMPARE(names(), (QStringList{"Kavinė", "Parduotuvė Šilas", "Vaistinė"}));
    // The number: ascending first, then descending.
    emit header->sectionClicked(0);
    // The order is reset by the change of column: the number starts ascending although the name
    // was last sorted ascending too and starts descending on its own first click.
    QCOMPARE(list.Frame.CellText(0, 0), QStringLiteral("01-1-1A"));
    emit header->sectionClicked(0);
    QCOMPARE(list.Frame.CellText(0, 0), QStringLiteral("03-3-3C"));
    QCOMPARE(list.CurrentId(), 4);
}

void TestObjectStateList::doubleClickShowsTheObject() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    StateList list(desk);
    QSignalSpy pages(&list.Frame, &TObjectStateFra::ObjectsPageRequested);
    // The object list is closed: the object comes as its custom object, main subgroup chosen.
    list.Frame.SetCurrentRow(list.Row(1));
    // The slot is called directly, so the current row set just before stands for the row that was
    // double-clicked.
    list.Frame.ObjectStateDBGridDblClick();
    QCOMPARE(pages.size(), 1);
    QCOMPARE(desk.frame->CustomObjectRelationId(), 1);
    QVERIFY(!desk.frame->CustomObjectPnl->isHidden());
    QCOMPARE(desk.card()->Session().Row().Id(), 1);
    // Object 1 has three subgroup rows, ids 1 to 3, and each gets a tab.
    QCOMPARE(desk.frame->GroupsTabBar->count(), 3);
    QCOMPARE(desk.frame->GroupsTabBar->currentIndex(), desk.frame->MainTabIndex);
    QVERIFY(!desk.frame->GroupsTabControl->isHidden());
    QVERIFY(desk.frame->ObjectStatusTimer.isActive());
    QVERIFY(desk.log.contains(QStringLiteral(
        "Custom object will be opened by clicking on an object at the object state list.")));
    // The list holds the object: it moves there; the custom object is parked.
    desk.listAll();
    list.Frame.SetCurrentRow(list.Row(5));
    list.Frame.ObjectStateDBGridDblClick();
    // The spy keeps counting over both halves of the test, so 2 means one request per double
    // click.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(desk.filter()->SelectedObject->Id, 5);
    QCOMPARE(desk.card()->Session().Row().Id(), 5);
    QVERIFY(!desk.frame->CustomObjectLab->text().contains(u'>'));
}

void TestObjectStateList::statusRefreshOfTheCard() {
    ObjectsDesk desk;
    QVERIFY(desk.start());
    QVERIFY(!desk.frame->ObjectStatusTimer.isActive());
    desk.listAll();
    // The timer runs while an object's tabs are shown.
    QVERIFY(desk.frame->ObjectStatusTimer.isActive());
    QCOMPARE(desk.frame->ObjectStatusTimer.interval(), 5000);
    Ui::TObjectFra* form = desk.card()->Form();
    desk.db().exec(QStringLiteral("UPDATE objects SET OpenCloseSeekState = 2, objectstate = 2, "
                                  "objectstatus = 1, reacttoeachevent = 1 WHERE Id = 1"));
    // The timer's slot is called by hand instead of waiting 5 s. The update above went straight to
    // the database, so only this refresh can bring the new values into the boxes.
    desk.frame->ObjectStatusTimerTimer();
    const TObjectColors& colors = desk.frame->Colors;
    QCOMPARE(form->objectStateEdt->text(), QStringLiteral("Closed"));
    QCOMPARE(form->objectStateEdt->palette().color(QPalette::Base), colors.ObjectStateColor[1]);
    QCOMPARE(form->objectStatusEdt->text(), QStringLiteral("Good"));
    QCOMPARE(form->objectStatusEdt->palette().color(QPalette::Base), colors.ObjectStatusColor[0]);
    QCOMPARE(form->objectSeekEdt->text(), QStringLiteral("Special"));
    QCOMPARE(form->objectSeekEdt->palette().color(QPalette::Base), colors.ReacToEachEventColor[1]);
    // The main tab's picture: work control on top, arming in the middle, guard at the bottom.
    const QImage picture = desk.frame->GroupsTabBar->tabIcon(0).pixmap(6, 18).toImage();
    QCOMPARE(picture.pixelColor(2, 2), colors.ObjectStatusColor[0]);
    QCOMPARE(picture.pixelColor(2, 8), colors.ObjectStateColor[1]);
    QCOMPARE(picture.pixelColor(2, 14), colors.ReacToEachEventColor[1]);
    QCOMPARE(desk.frame->GroupsTabBar->tabText(0), QStringLiteral("00"));

    // A name that is not set leaves the box empty; the colour still shows.
    desk.db().exec(QStringLiteral("UPDATE variables SET val2 = NULL WHERE title = "
                                  "'ObjectColorsNames'"));
    // The card has to read the names again before the refresh, which fills the boxes from them.
    desk.card()->ReloadStateTexts();
    desk.frame->ObjectStatusTimerTimer();
    QCOMPARE(form->objectStateEdt->text(), QString());
    QCOMPARE(form->objectStateEdt->palette().color(QPalette::Base), colors.ObjectStateColor[1]);

    // While the card is edited the boxes keep their values.
    desk.db().exec(QStringLiteral("UPDATE objects SET reacttoeachevent = 2 WHERE Id = 1"));
    form->NameEdt->setText(QStringLiteral("x"));
    // In Qt setText doesn't emit textEdited, so the signal is sent by hand to put the card into
    // edit mode as typing would.
    emit form->NameEdt->textEdited(QStringLiteral("x"));
    QVERIFY(desk.card()->EditMode());
    desk.frame->ObjectStatusTimerTimer();
    // The row now holds guard code 2, so a refresh that ignored edit mode would have replaced
    // "Special", the text for code 1.
    QCOMPARE(form->objectSeekEdt->text(), QStringLiteral("Special"));

    // An empty list hides the tabs and stops the timer.
    desk.card()->Session().Discard();
    desk.filter()
        ->findChild<QLineEdit*>(QStringLiteral("ObjectNameEdt"))
        ->setText(QStringLiteral("nėra tokio"));
    desk.filter()->PerformSearch();
    QVERIFY(!desk.frame->ObjectStatusTimer.isActive());
}

QTEST_MAIN(TestObjectStateList)
#include "tst_ObjectStateList.moc"
