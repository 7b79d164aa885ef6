// Option loaders, per-operator settings and grid layouts, read and written through the settings
// store of the data module they are handed, here a fake one.
#include "ColumnLayout.h"
#include "ConnectionsModule.h"
#include "Globals.h"
#include "Options.h"
#include "Session.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The variables table: title -> (global row, operator row); each row is text, val1, val2.
struct Row {
    // Text, Val1 and Val2 stand for one row's columns; SetVariable changes Text alone, so a test
    // can check that a save leaves Val1 untouched.
    QString Text, Val1, Val2;
};

// In-memory settings store that a test fills before loading and inspects after saving. Variables
// are looked up by exact title in one of two maps, SQL statements by a fragment they contain. It
// does no fallback between the two maps: a reader that wants the station's value after missing the
// operator's has to ask twice.
struct FakeStore : ISettingsStore {
    QMap<QString, Row> Global, Operator;
    // The key must be a piece of text that occurs literally in the statement. Keys with quotes
    // around them, such as 'eventoccurtime', match only where the title stands as a complete SQL
    // literal.
    QMap<QString, QVariantMap> Sql; // statement part -> first row
    // Log of the writes in call order, so tests can check the order of the saves as well as their
    // content.
    QStringList Written;

    // Set to false to play a database that is not connected yet. The rows stay in the maps, so a
    // value that turns up in a test would show that the reader skipped the Ready check.
    bool Answers = true;

    // Hands over this object's own address, so the store has to stay in place and alive for as
    // long as g may use it.
    void Attach(TGlobals& g) { g.Settings.Connect(this); }

    bool Ready() const override { return Answers; }
    // False means there is no row, and text is then left as the caller had it. A row with empty
    // text still returns true, so treating empty as missing is up to the caller;
    // loadLayoutFallsBack depends on that difference.
    bool GetVariable(const QString& title, QString& text, bool global) override {
        const auto& rows = global ? Global : Operator;
        if (!rows.contains(title))
            return false;
        text = rows.value(title).Text;
        return true;
    }
    // Same contract as GetVariable, with val1 filled in too; neither output is touched when the
    // row is missing.
    bool GetVariableWithValue(const QString& title, QString& text, QString& val1,
                              bool global) override {
        const auto& rows = global ? Global : Operator;
        if (!rows.contains(title))
            return false;
        text = rows.value(title).Text;
        val1 = rows.value(title).Val1;
        return true;
    }
    // Creates the row if the title is new. For an existing row only Text is replaced, and Val1 and
    // Val2 keep what they held.
    void SetVariable(const QString& title, const QString& text, bool global) override {
        // The log entry reads title=text for an operator's row, with " (global)" added for the
        // station's row. An expected entry without that suffix therefore also proves that the
        // write went to the operator.
        Written << QStringLiteral("%1=%2%3").arg(title, text, global ? " (global)" : "");
        (global ? Global : Operator)[title].Text = text;
    }
    // Keys are tried in QMap order, which is sorted and not the order of insertion. If two keys
    // occur in the same statement the smaller one wins, so keys should not overlap. Without a
    // match row stays unchanged and the result is false, as for a query with no rows.
    bool OpenSQL(const QString& sql, QVariantMap& row) override {
        for (auto it = Sql.constBegin(); it != Sql.constEnd(); ++it)
            if (sql.contains(it.key())) {
                row = it.value();
                return true;
            }
        return false;
    }
};

// Builds a result row from column names and values; a name given twice keeps the last value.
// Columns left out are simply absent from the map, which is how tests play a partly filled row.
QVariantMap MakeRow(std::initializer_list<std::pair<const char*, QVariant>> values) {
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(QLatin1String(k), v);
    return m;
}

// The model has one empty row and one column per field, and belongs to parent. The tests pass the
// view as parent, so the model is deleted together with it.
QStandardItemModel* MakeModel(const QStringList& fields, QObject* parent) {
    auto* model = new QStandardItemModel(1, int(fields.size()), parent);
    // The field name goes under FieldNameRole and not the display role, since the layout functions
    // identify columns by field and not by the caption shown.
    for (int c = 0; c < fields.size(); ++c)
        model->setHeaderData(c, Qt::Horizontal, fields.at(c), FieldNameRole);
    return model;
}
} // namespace

// Each test works on a new TGlobals and an emptied store, both prepared in init, which Qt Test
// also runs before each row of a data-driven test. A test puts rows into Store, calls a loader,
// then checks the values read or the entries in Store.Written.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void alarmState();
    void alarmStateKeepsValuesWithoutRow();
    // Qt Test finds the table of a test by the _data suffix, so the two functions must be renamed
    // together.
    void objectListInitialState_data();
    void objectListInitialState();
    void defaultMap_data();
    void defaultMap();
    void cardOpenModeAndSave();
    void eventOptions();
    void soundOptionsDefaults();
    void soundOptions();
    void history();
    void clearScreen();
    void clearArchiveList();
    void eventLocking_data();
    void eventLocking();
    void changeNoticeOnlyForChanges();
    void parseLayout_data();
    void parseLayout();
    void parseLayoutBadWidth();
    void applyLayout();
    void applyLayoutUnknownFieldHidesAll();
    void applyEmptyLayoutShowsPlainFields();
    void layoutRoundTrip();
    void loadLayoutFallsBack();
    void nothingReadBeforeTheDatabase();
    void moduleGoneLeavesNoStore();
    void readersAskTheModuleTheyAreHanded_data();
    void readersAskTheModuleTheyAreHanded();
    void sessionCarriesTheViewSettings_data();
    void sessionCarriesTheViewSettings();

private:
    // One directory shared by all tests of the run; init passes its path to each new TGlobals.
    QTemporaryDir Dir;
    // Owned by the fixture: made in init, deleted in cleanup, and null in between.
    TGlobals* G = nullptr;
    // A member and not a local, so that its address stays the same while G is connected to it.
    FakeStore Store;
};

// Assigning a new FakeStore empties the maps and the log and sets Answers back to true, so nothing
// from the test before remains. The store must be attached after G is made, as the connection
// lives in G.
void TestSettings::init() {
    Store = FakeStore();
    G = new TGlobals(QString(), Dir.path());
    Store.Attach(*G);
}

void TestSettings::cleanup() {
    delete G;
    G = nullptr;
}

// The values arrive as text and have to come out as integers, the colours included: "16777215"
// becomes 16777215.
void TestSettings::alarmState() {
    Store.Sql.insert(QStringLiteral("alarmStateSettings"), MakeRow({{"Priority", "4"},
                                                                    {"Count", "2"},
                                                                    {"Time", "45"},
                                                                    {"BakColor", "255"},
                                                                    {"TextColor", "16777215"}}));
    G->LoadAlarmStateSettings();
    QCOMPARE(G->AlarmStatePriority, 4);
    QCOMPARE(G->AlarmStateCount, 2);
    QCOMPARE(G->AlarmStateTime, 45);
    QCOMPARE(G->AlarmStateBakColor, 255);
    QCOMPARE(G->AlarmStateTextColor, 16777215);
}

// With no row the three values stay at their initial 5, 3 and 20, which
// nothingReadBeforeTheDatabase also relies on for the priority.
void TestSettings::alarmStateKeepsValuesWithoutRow() {
    G->LoadAlarmStateSettings();
    QCOMPARE(G->AlarmStatePriority, 5);
    QCOMPARE(G->AlarmStateCount, 3);
    QCOMPARE(G->AlarmStateTime, 20);
    // A value that is no number keeps the one before.
    Store.Sql.insert(QStringLiteral("alarmStateSettings"),
                     MakeRow({{"Priority", "x"}, {"Count", QVariant()}, {"Time", "90"}}));
    // Each field is judged by itself: "x" and the null value leave 5 and 3 standing, while "90"
    // from the same row replaces 20.
    G->LoadAlarmStateSettings();
    QCOMPARE(G->AlarmStatePriority, 5);
    QCOMPARE(G->AlarmStateCount, 3);
    QCOMPARE(G->AlarmStateTime, 90);
}

// A dash in the first two columns means that no row is stored at all, which differs from a row
// with empty text.
void TestSettings::objectListInitialState_data() {
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("own");
    QTest::addColumn<bool>("emptyList");
    QTest::newRow("no row") << "-"
                            << "-" << true;
    QTest::newRow("0") << "-"
                       << "0" << true;
    QTest::newRow("1 lists all") << "-"
                                 << "1" << false;
    QTest::newRow("station row") << "1"
                                 << "-" << false;
    QTest::newRow("own beats station") << "1"
                                       << "0" << true;
}

void TestSettings::objectListInitialState() {
    QFETCH(QString, global);
    QFETCH(QString, own);
    QFETCH(bool, emptyList);
    if (global != QLatin1String("-"))
        Store.Global[QStringLiteral("ObjectListInitialState")].Text = global;
    if (own != QLatin1String("-"))
        Store.Operator[QStringLiteral("ObjectListInitialState")].Text = own;
    G->LoadUserSettings();
    // The flag is the reverse of the stored text: "1" gives false, while "0" or no row gives true.
    // With "1" for the station and "0" for the operator, the operator's row decides and the result
    // is true.
    QCOMPARE(G->ObjectListInitialState, emptyList);
}

void TestSettings::defaultMap_data() {
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("own");
    QTest::addColumn<int>("map");
    QTest::newRow("neither") << "-"
                             << "-" << 0;
    QTest::newRow("station's") << "2"
                               << "-" << 2;
    QTest::newRow("own") << "2"
                         << "3" << 3;
    QTest::newRow("not a number") << "-"
                                  << "x" << 0;
}

void TestSettings::defaultMap() {
    QFETCH(QString, global);
    QFETCH(QString, own);
    QFETCH(int, map);
    if (global != QLatin1String("-"))
        Store.Global[QStringLiteral("DefaultMap")].Text = global;
    if (own != QLatin1String("-"))
        Store.Operator[QStringLiteral("DefaultMap")].Text = own;
    // Starts from a value that no data row expects. The "neither" case can then reach 0 only if
    // the load resets the field, instead of leaving it alone as the alarm settings do.
    G->DefaultMap = 9;
    G->LoadUserSettings();
    QCOMPARE(G->DefaultMap, map);
}

void TestSettings::cardOpenModeAndSave() {
    // One row feeds two settings: its text sets ObjectCardInsteadOfList and its val1 sets
    // ToggleObjectView.
    Store.Operator[QStringLiteral("ObjectCardOpenMode")] = {QStringLiteral("1"),
                                                            QStringLiteral("1"), QString()};
    Store.Operator[QStringLiteral("ObjectFilterSorting")].Text = QStringLiteral("name");
    G->LoadUserSettings();
    QVERIFY(G->ObjectCardInsteadOfList);
    QVERIFY(G->ToggleObjectView);
    QCOMPARE(G->ObjectFilterSorting, QStringLiteral("name"));
    G->ObjectCardInsteadOfList = false;
    G->ObjectFilterSorting = QStringLiteral("objectnr");
    G->SaveUserSettings();
    // The whole list is compared, so a further write or another order of the two saves fails here.
    // The flag set to false is stored as "0".
    QCOMPARE(Store.Written, QStringList({"ObjectFilterSorting=objectnr", "ObjectCardOpenMode=0"}));
    // val1 is left as it was.
    QCOMPARE(Store.Operator.value(QStringLiteral("ObjectCardOpenMode")).Val1, QStringLiteral("1"));
}

// These options come from SQL rows, not from GetVariable. The row for eventoccurtime gives two of
// them: val1 "Yes" switches the automatic showing on and text "30" is its time.
void TestSettings::eventOptions() {
    TOptions options(G);
    Store.Sql.insert(QStringLiteral("'eventoccurtime'"),
                     MakeRow({{"text", "30"}, {"val1", "Yes"}}));
    Store.Sql.insert(QStringLiteral("'clearscreenonlogin'"), MakeRow({{"val1", "Yes"}}));
    Store.Sql.insert(QStringLiteral("'PlaySoundForNewArchiveEvent'"), MakeRow({{"text", "No"}}));
    options.LoadEventOptions();
    QVERIFY(options.ShowEventAfter());
    QCOMPARE(options.ShowEventAfterTime(), 30);
    QVERIFY(options.HideEventScreen());
    QVERIFY(!options.PlaySoundForNewArchiveEvents());
}

// Unlike the alarm settings, a missing row here resets the value: the 7 set beforehand has to
// become 0. Without rows the sound is on, with an interval of 15 and no file name.
void TestSettings::soundOptionsDefaults() {
    TOptions options(G);
    options.SetSoundStartAfter(7);
    options.LoadSoundOptions();
    QCOMPARE(options.SoundStartAfter(), 0);
    QCOMPARE(options.SoundDelayInterval(), 0);
    QVERIFY(options.PlaySoundForNewEvents());
    QCOMPARE(options.SoundPlayingInterval(), 15);
    QCOMPARE(options.SoundForNewEvents(), QString());
}

void TestSettings::soundOptions() {
    TOptions options(G);
    Store.Sql.insert(QStringLiteral("'SoundStartAfter'"), MakeRow({{"val1", "5"}}));
    Store.Sql.insert(QStringLiteral("'SoundDelayInterval'"), MakeRow({{"val1", "12"}}));
    // All three columns of this row are used: text is the sound file, val1 the playing interval
    // and val2 whether the sound is played.
    Store.Sql.insert(QStringLiteral("'NewEventsSounds'"),
                     MakeRow({{"text", "bell.wav"}, {"val1", "40"}, {"val2", "No"}}));
    options.LoadSoundOptions();
    QCOMPARE(options.SoundStartAfter(), 5);
    QCOMPARE(options.SoundDelayInterval(), 12);
    QVERIFY(!options.PlaySoundForNewEvents());
    QCOMPARE(options.SoundPlayingInterval(), 40);
    QCOMPARE(options.SoundForNewEvents(), QStringLiteral("bell.wav"));
}

// Without rows both options read "No". The operator's row for HistoryViewAll then beats the
// station's, so "Yes" for the station and "No" for the operator gives "No".
void TestSettings::history() {
    TOptions options(G);
    options.LoadHistoryRepeated();
    options.LoadHistoryViewAll();
    QCOMPARE(options.HistoryRepeated(), QStringLiteral("No"));
    QCOMPARE(options.HistoryViewAll(), QStringLiteral("No"));
    Store.Global[QStringLiteral("HistoryRepeated")].Text = QStringLiteral("Yes");
    Store.Global[QStringLiteral("HistoryViewAll")].Text = QStringLiteral("Yes");
    Store.Operator[QStringLiteral("HistoryViewAll")].Text = QStringLiteral("No");
    options.LoadHistoryRepeated();
    options.LoadHistoryViewAll();
    QCOMPARE(options.HistoryRepeated(), QStringLiteral("Yes"));
    QCOMPARE(options.HistoryViewAll(), QStringLiteral("No"));
}

// No load is called between the checks, so IsClearScreenOnLogin has to ask the store each time and
// not return a value it kept.
void TestSettings::clearScreen() {
    TOptions options(G);
    QVERIFY(!options.IsClearScreenOnLogin());
    Store.Operator[QStringLiteral("clearscreenonlogin")].Text = QStringLiteral("Yes");
    QVERIFY(!options.IsClearScreenOnLogin()); // only the station's row counts
    Store.Global[QStringLiteral("clearscreenonlogin")].Text = QStringLiteral("Yes");
    QVERIFY(options.IsClearScreenOnLogin());
}

void TestSettings::clearArchiveList() {
    TOptions options(G);
    options.SetArchiveStartTime(QStringLiteral("kept"));
    // Without the server's time the list is left as it was.
    QVERIFY(!options.ClearArchiveList());
    QCOMPARE(options.ArchiveStartTime(), QStringLiteral("kept"));
    Store.Sql.insert(QStringLiteral("GETDATE()"),
                     MakeRow({{"", QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9))}}));
    QVERIFY(options.ClearArchiveList());
    // The date and time are written from the largest unit to the smallest with leading zeros, so 1
    // March 2026, 14:05:09 gives 2026.03.01 14:05:09.
    QCOMPARE(options.ArchiveStartTime(), QStringLiteral("2026.03.01 14:05:09"));
}

void TestSettings::eventLocking_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("single");
    QTest::newRow("one") << "1" << true;
    // Blanks around the stored digit are ignored; any text in this table other than "1" means that
    // single-event locking is off.
    QTest::newRow("one with blanks") << " 1 " << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("other") << "yes" << false;
}

void TestSettings::eventLocking() {
    TOptions options(G);
    QFETCH(QString, stored);
    QFETCH(bool, single);
    // Starting from the opposite value makes sure the load really sets the option, even where the
    // expected value equals the initial one.
    options.SetLockSingleEvent(!single);
    Store.Global[QStringLiteral("lockSingleEvent")].Text = stored;
    options.LoadEventLocking();
    QCOMPARE(options.LockSingleEvent(), single);
    // An operator's own row does not change the station's mode.
    Store.Global.remove(QStringLiteral("lockSingleEvent"));
    // The operator's row now holds the opposite value and the station's row is gone. The option
    // must keep what the first load gave: with single true, the operator's "0" is ignored and the
    // result stays true.
    Store.Operator[QStringLiteral("lockSingleEvent")].Text = single ? "0" : "1";
    options.LoadEventLocking();
    QCOMPARE(options.LockSingleEvent(), single);
    Store.Operator.remove(QStringLiteral("lockSingleEvent"));
}

void TestSettings::changeNoticeOnlyForChanges() {
    // The desk follows the notice: a log-in that reads what is already held says nothing.
    TOptions options(G);
    // The spy is attached before the first load, so it counts a notice for each option that leaves
    // its initial value.
    QSignalSpy changed(&options, &TOptions::Changed);
    Store.Global[QStringLiteral("lockSingleEvent")].Text = QStringLiteral("1");
    Store.Sql.insert(QStringLiteral("'eventoccurtime'"),
                     MakeRow({{"text", "30"}, {"val1", "Yes"}}));
    options.LoadEventLocking();
    options.LoadEventOptions();
    QCOMPARE(changed.count(), 3); // single-event locking, auto-open and its time
    options.LoadEventLocking();
    options.LoadEventOptions();
    // Setting the value already held must be silent as well, so the count stays at 3; the
    // different text for HistoryViewAll below raises it to 4.
    options.SetLockSingleEvent(true);
    QCOMPARE(changed.count(), 3);
    options.SetHistoryViewAll(QStringLiteral("Yes"));
    QCOMPARE(changed.count(), 4);
}

// An entry is a field name, an underscore and a width, closed by a semicolon. In "a_1;b_2" the
// second entry lacks its semicolon and is dropped; in "a__1;b;c_3;" only c with width 3 remains.
void TestSettings::parseLayout_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("two") << "objectnr_95;name_240;" << QStringList{"objectnr", "name"}
                         << QList<int>{95, 240};
    QTest::newRow("tail ignored") << "a_1;b_2" << QStringList{"a"} << QList<int>{1};
    QTest::newRow("skipped entries") << "a__1;b;c_3;" << QStringList{"c"} << QList<int>{3};
    QTest::newRow("empty") << "" << QStringList{} << QList<int>{};
}

void TestSettings::parseLayout() {
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QFETCH(QList<int>, widths);
    const QList<TTmpObject> parsed = ParseColumnsLayout(text);
    QStringList gotFields;
    QList<int> gotWidths;
    for (const TTmpObject& o : parsed) {
        gotFields << o.Text;
        gotWidths << o.Value;
    }
    QCOMPARE(gotFields, fields);
    QCOMPARE(gotWidths, widths);
}

// A width that is no number throws instead of being skipped, so whoever parses stored text has to
// be ready for it. LoadTableLayout is: loadLayoutFallsBack gives it "a_x;" and still gets a usable
// grid.
void TestSettings::parseLayoutBadWidth() {
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ParseColumnsLayout(QStringLiteral("a_b_c;")));
}

void TestSettings::applyLayout() {
    QTableView view;
    view.setModel(MakeModel({"objectnr", "name", "address", "zone_id"}, &view));
    // The layout lists name first, although it is the model's second column, and includes a field
    // the model lacks. Columns not mentioned, address and zone_id, have to end up hidden.
    ApplyTableLayout(ParseColumnsLayout(QStringLiteral("name_240;missing_5;objectnr_95;")), &view);
    QHeaderView* h = view.horizontalHeader();
    QVERIFY(!h->isSectionHidden(1));
    QVERIFY(!h->isSectionHidden(0));
    QVERIFY(h->isSectionHidden(2));
    QVERIFY(h->isSectionHidden(3));
    QCOMPARE(h->visualIndex(1), 0);
    // The unknown field still uses up its place: name is at 0, missing_5 counts as 1, and objectnr
    // lands at 2. The text read back shows no gap, since hidden columns are left out.
    QCOMPARE(h->visualIndex(0), 2);
    QCOMPARE(h->sectionSize(1), 240);
    QCOMPARE(h->sectionSize(0), 95);
    QCOMPARE(GetTableLayout(&view), QStringLiteral("name_240;objectnr_95;"));
}

// A layout that names only unknown fields is not the same as an empty one: it hides every column,
// while an empty one shows the plain fields.
void TestSettings::applyLayoutUnknownFieldHidesAll() {
    QTableView view;
    view.setModel(MakeModel({"objectnr", "name"}, &view));
    ApplyTableLayout(ParseColumnsLayout(QStringLiteral("other_10;")), &view);
    QVERIFY(view.horizontalHeader()->isSectionHidden(0));
    QVERIFY(view.horizontalHeader()->isSectionHidden(1));
    QCOMPARE(GetTableLayout(&view), QString());
}

void TestSettings::applyEmptyLayoutShowsPlainFields() {
    QTableView view;
    view.setModel(MakeModel({"objectnr", "zone_id", "name"}, &view));
    // With nothing listed, fields without an underscore are shown at width 64 and zone_id is
    // hidden. The underscore separates name from width in the stored text, so such a field name
    // could not be read back.
    ApplyTableLayout({}, &view);
    QVERIFY(!view.horizontalHeader()->isSectionHidden(0));
    QVERIFY(view.horizontalHeader()->isSectionHidden(1));
    QVERIFY(!view.horizontalHeader()->isSectionHidden(2));
    QCOMPARE(view.horizontalHeader()->sectionSize(2), 64);
    // Fields with "_" are never listed.
    view.horizontalHeader()->setSectionHidden(1, false);
    QCOMPARE(GetTableLayout(&view), QStringLiteral("objectnr_64;name_64;"));
}

void TestSettings::layoutRoundTrip() {
    QTableView view;
    // The object name is the title under which the layout is stored, so the saving and the loading
    // view must carry the same one.
    view.setObjectName(QStringLiteral("ObjectsGrd"));
    view.setModel(MakeModel({"objectnr", "name"}, &view));
    view.setSortingEnabled(true);
    view.horizontalHeader()->resizeSection(0, 80);
    view.horizontalHeader()->resizeSection(1, 200);
    // Sections are resized by logical index but moved by visual index. After this move name stands
    // first, and the saved text must follow the visual order.
    view.horizontalHeader()->moveSection(1, 0);
    view.sortByColumn(1, Qt::AscendingOrder);
    SaveTableLayout(G, &view);
    // The sorting goes into a second variable, the object name with "Sorting" added, and holds the
    // field name of the sorted column and not its index.
    QCOMPARE(Store.Written,
             QStringList({"ObjectsGrd=name_200;objectnr_80;", "ObjectsGrdSorting=name"}));

    QTableView other;
    other.setObjectName(QStringLiteral("ObjectsGrd"));
    other.setModel(MakeModel({"objectnr", "name"}, &other));
    // The new view starts in model order, objectnr before name, so the moved order and the widths
    // can only have come from the store.
    LoadTableLayout(G, &other);
    QCOMPARE(GetTableLayout(&other), QStringLiteral("name_200;objectnr_80;"));
}

void TestSettings::loadLayoutFallsBack() {
    Store.Global[QStringLiteral("EventsGrd")].Text = QStringLiteral("a_1;");
    QCOMPARE(LoadGridLayout(G, QStringLiteral("EventsGrd")), QStringLiteral("a_1;"));
    Store.Operator[QStringLiteral("EventsGrd")].Text = QString(); // empty: station's row
    QCOMPARE(LoadGridLayout(G, QStringLiteral("EventsGrd")), QStringLiteral("a_1;"));
    Store.Operator[QStringLiteral("EventsGrd")].Text = QStringLiteral("b_2;");
    QCOMPARE(LoadGridLayout(G, QStringLiteral("EventsGrd")), QStringLiteral("b_2;"));
    // A damaged stored layout opens the grid with its plain columns.
    Store.Operator[QStringLiteral("EventsGrd")].Text = QStringLiteral("a_x;");
    // LoadTableLayout must catch the width error itself, as an exception would fail the test. Both
    // columns come out at the plain width of 64.
    QTableView view;
    view.setObjectName(QStringLiteral("EventsGrd"));
    view.setModel(MakeModel({"a", "b"}, &view));
    LoadTableLayout(G, &view);
    QCOMPARE(GetTableLayout(&view), QStringLiteral("a_64;b_64;"));
}

void TestSettings::nothingReadBeforeTheDatabase() {
    // Until the database has been connected the store is not asked, and nothing is written.
    Store.Answers = false;
    Store.Operator.insert(QStringLiteral("DefaultMap"), {QStringLiteral("5"), {}, {}});
    Store.Sql.insert(QStringLiteral("alarmStateSettings"), MakeRow({{"Priority", "4"}}));
    G->LoadUserSettings();
    G->LoadAlarmStateSettings();
    G->SaveUserSettings();
    QCOMPARE(G->DefaultMap, 0);
    QCOMPARE(G->AlarmStatePriority, 5);
    QVERIFY(Store.Written.isEmpty());
    // The store is still connected, as init attached it; SettingsStore holds it back as long as
    // Ready returns false.
    QVERIFY(!G->SettingsStore());
}

// The settings connection must not outlive the module that owns the store, or G would keep a
// pointer into a deleted object.
void TestSettings::moduleGoneLeavesNoStore() {
    auto* module = new TConnectionsModule;
    G->ConnectSettings(&module->SettingsStore, module);
    QVERIFY(G->Settings.IsConnected());
    delete module;
    QVERIFY(!G->Settings.IsConnected());
    // Another's store stays where it is.
    module = new TConnectionsModule;
    G->ConnectSettings(&module->SettingsStore, module);
    // Replaces the module's store while the module still lives. Its deletion may then clear the
    // connection only if it still points to the module's own store, which is no longer so.
    Store.Attach(*G);
    delete module;
    QVERIFY(G->Settings.IsConnected());
    QCOMPARE(G->Settings.Get(), static_cast<ISettingsStore*>(&Store));
}

void TestSettings::readersAskTheModuleTheyAreHanded_data() {
    QTest::addColumn<bool>("handed");
    QTest::newRow("the module handed in") << true;
    QTest::newRow("none handed: the defaults") << false;
}

void TestSettings::readersAskTheModuleTheyAreHanded() {
    // A second module with a store of its own: the readers must not find it by themselves.
    QFETCH(bool, handed);
    // Declared before second, so it is destroyed after it and the pointer held by second stays
    // valid to the end.
    FakeStore other;
    TGlobals second(QString(), Dir.path());
    other.Attach(second);
    other.Global[QStringLiteral("HistoryViewAll")].Text = QStringLiteral("Yes");
    other.Global[QStringLiteral("EventsGrd")].Text = QStringLiteral("c_3;");
    Store.Global[QStringLiteral("HistoryViewAll")].Text = QStringLiteral("Other");
    Store.Global[QStringLiteral("EventsGrd")].Text = QStringLiteral("d_4;");
    // A null pointer is a permitted argument: loading gives the defaults and saving does nothing.
    const TGlobals* settings = handed ? &second : nullptr;
    TOptions options(settings);
    options.LoadHistoryViewAll();
    QCOMPARE(options.HistoryViewAll(), handed ? QStringLiteral("Yes") : QStringLiteral("No"));
    QCOMPARE(LoadGridLayout(settings, QStringLiteral("EventsGrd")),
             handed ? QStringLiteral("c_3;") : QString());
    SaveGridLayout(settings, QStringLiteral("e_5;"), QStringLiteral("EventsGrd"));
    QCOMPARE(other.Written, handed ? QStringList{QStringLiteral("EventsGrd=e_5;")} : QStringList());
    // The store of G holds different values on purpose. It must see no write in either case, even
    // when no settings are handed over.
    QVERIFY(Store.Written.isEmpty());
}

void TestSettings::sessionCarriesTheViewSettings_data() {
    QTest::addColumn<bool>("handed");
    QTest::newRow("the module handed in") << true;
    QTest::newRow("none handed") << false;
}

void TestSettings::sessionCarriesTheViewSettings() {
    // The log-in reads the operator's view settings into the module the session was handed;
    // the log-off stores them from there.
    QFETCH(bool, handed);
    Store.Operator[QStringLiteral("DefaultMap")].Text = QStringLiteral("3");
    Store.Operator[QStringLiteral("ObjectFilterSorting")].Text = QStringLiteral("name");
    // The options get G in both cases; only the session's own pointer varies, so any difference
    // below comes from the session.
    TOptions options(G);
    TSession session(options, handed ? G : nullptr);
    session.CompleteLogin();
    QVERIFY(session.LoggedIn());
    QCOMPARE(G->DefaultMap, handed ? 3 : 0);
    QCOMPARE(G->ObjectFilterSorting, handed ? QStringLiteral("name") : QString());
    G->ObjectFilterSorting = QStringLiteral("objectnr desc");
    // Drops whatever was written up to here, so that the check below sees the writes of the
    // log-off alone.
    Store.Written.clear();
    session.PerformLogoff();
    // Looks for one entry and not the whole list, since SaveUserSettings writes the card mode too.
    QCOMPARE(Store.Written.contains(QStringLiteral("ObjectFilterSorting=objectnr desc")), handed);
}

// The table views need a QApplication, which QTEST_MAIN creates when the test is built with Qt
// Widgets.
QTEST_MAIN(TestSettings)
#include "tst_Settings.moc"
