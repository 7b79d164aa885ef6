// How the event grids paint: rules N (new), A (active) and R (archive) cell by cell over rows
// with known values, and the delegate drawing them in a real grid.
#include "EventGrid.h"
#include "EventListModel.h"
#include "EventRowDelegate.h"

#include <QtTest>

// Lets a TGridKind travel in the test table, since addColumn and QFETCH handle values by their
// meta type. It specialises a Qt template, so it has to stay outside the unnamed namespace below.
Q_DECLARE_METATYPE(TGridKind)

namespace {

// The column order of the test rows. Rows() looks its values up by these names, so a field must be
// listed here to reach the list; an override for any other name is dropped without a message.
const QStringList Fields = {"id_",          "status_",     "objectnr",         "objectnr_no_sub_",
                            "objectname",   "color_",      "backgroundcolor_", "locked_",
                            "objectstatus", "relationid_", "AlarmState",       "driverStatus"};

// The station's colour numbers: red in the low byte.
const int Red = 0x0000FF, Green = 0x00FF00;

// Row 0 of a list: the base row with "field=value;..." laid over it.
sql::ResultSet Rows(const QString& overrides) {
    // The cases depend on these values: notices are keyed by "1 - 2 - 3" or "10", alarms by
    // relation 7 and driver marks by id 10. Changing one here means changing the expectations in
    // rules_data() too.
    QVariantMap row{{"id_", 10},
                    {"status_", 0},
                    {"objectnr", "1 - 2 - 3 - 4"},
                    {"objectnr_no_sub_", "1 - 2 - 3"},
                    {"objectname", "Bank"},
                    {"color_", Red},
                    {"backgroundcolor_", Green},
                    {"locked_", 0},
                    {"objectstatus", 1},
                    {"relationid_", 7},
                    {"AlarmState", 0},
                    {"driverStatus", QVariant()}};
    // Skipping empty parts makes "" mean the plain base row. Overrides replace numbers by strings,
    // so "locked_=1" stores the text "1", and "objectstatus=" stores an empty text rather than
    // removing the field.
    for (const QString& o : overrides.split(u';', Qt::SkipEmptyParts))
        row.insert(o.section(u'=', 0, 0), o.section(u'=', 1));
    sql::ResultSet rs;
    rs.columns = Fields;
    QVariantList values;
    // Values are taken in the order of Fields, because a row is matched to rs.columns by position.
    // The map itself is sorted by key and would give another order.
    for (const QString& f : Fields)
        values << row.value(f);
    rs << values;
    return rs;
}

// A context of known colours and pictures; notices, counts and marks as the test says.
struct Context : IGridPaintFacts {
    // Handed to CellLook() by the rules test and by address to the delegate in the grid tests, so
    // the Context must live as long as that delegate.
    TGridPaintContext c;
    QStringList notices;
    QMap<qint64, int> alarms; // relation id -> count
    QMap<QString, int> marks; // event id -> icon
    // Decides which key a notice is looked up by: the event's id when true, the object number
    // without its subgroup when false.
    bool single = false;
    QString archiveSelected;
    QString cardEvent;
    // Counts the calls of CardEventAlarmPainted(), the one fact that reports back from the
    // painting instead of feeding it.
    int cardAlarmPainted = 0;

    bool NoticeExists(const QString& key) const override { return notices.contains(key); }
    // Derived from the same list as NoticeExists(), so the two answers cannot contradict each
    // other.
    bool NoticesPending() const override { return !notices.isEmpty(); }
    bool SingleEventLocking() const override { return single; }
    // The return value says whether the object is in alarm state, and count is written only in
    // that case. A relation with a count of 0 would still be in alarm state; one missing from the
    // map is not.
    bool AlarmState(qint64 relation, int& count) const override {
        if (!alarms.contains(relation))
            return false;
        count = alarms.value(relation);
        return true;
    }
    // Same contract as AlarmState(): false leaves icon untouched, so a caller must not read it
    // then.
    bool DriverMark(const QString& id, int& icon) const override {
        if (!marks.contains(id))
            return false;
        icon = marks.value(id);
        return true;
    }
    QString SelectedArchiveEventId() const override { return archiveSelected; }
    QString CardEventId() const override { return cardEvent; }
    void CardEventAlarmPainted() override { ++cardAlarmPainted; }

    Context() {
        // The context points back at this very object. A copied Context would still ask the
        // original for its facts, so the tests create one in place and never copy it.
        c.Facts = this;
        // Indexed by objectstatus: 0 unknown, 1 open, 2 closed. The dark green differs from the
        // rows' bright green background, so a test can tell the state's colour from the
        // reaction's.
        c.StateColors[0] = QColor(128, 128, 128);
        c.StateColors[1] = QColor(0, 128, 0);
        c.StateColors[2] = QColor(255, 0, 0);
        // The closed state's picture is missing.
        for (int i = 0; i < 2; ++i) {
            // Solid yellow is used for no background here, so a yellow pixel in the grid can only
            // come from a state picture.
            c.StatePictures[i] = QImage(16, 16, QImage::Format_ARGB32);
            c.StatePictures[i].fill(Qt::yellow);
        }
        c.AlarmBackground = QColor(255, 0, 255);
        c.AlarmText = QColor(0, 0, 255);
        for (int i = 0; i < 9; ++i) {
            // A QPixmap needs a running GUI application, so a Context can be built inside a test
            // function but not as a static object.
            QPixmap icon(16, 16);
            icon.fill(Qt::darkCyan);
            // Nine icons give the indices 0 to 8; the cases use number 4.
            c.DriverIcons << icon;
        }
    }
};

} // namespace

// Qt Test calls the private slots in the order of declaration and runs a slot once for each row of
// its _data partner. The rules and the object numbers are checked as plain function results; the
// last two slots paint a real TEventGrid and look at the pixels or count the callbacks.
class TestEventRowDelegate : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void objectNumberWithoutSubgroup_data();
    void objectNumberWithoutSubgroup();
    void drawnInTheGrid();
    void openEventsAlarmCellBringsTheBanner();
};

// A case streams its values in exactly the order of the addColumn calls. The first seven describe
// the situation, the last five the expected look, so a new column has to be added to every case
// and fetched in rules().
void TestEventRowDelegate::rules_data() {
    QTest::addColumn<TGridKind>("kind");
    QTest::addColumn<QString>("row");    // values over the base row
    QTest::addColumn<QString>("column"); // the cell's field
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("single"); // single-event locking
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("situation"); // "alarm7=3", "mark10=4", "archive=10"
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("special"); // TCellLook::TSpecial; -1: a cell the grid draws
    // Index of the state picture or driver icon, -1 when the cell has none.
    QTest::addColumn<int>("picture");
    QTest::addColumn<QString>("text");

    const auto N = TGridKind::New, A = TGridKind::Active, R = TGridKind::Archive;
    // Written as QColor::name() returns them, in lower case and without alpha, since rules()
    // compares strings.
    const QString red = "#ff0000", green = "#00ff00", silver = "#c0c0c0", sky = "#a6caf0",
                  white = "#ffffff", magenta = "#ff00ff", blue = "#0000ff";
    // None is not the same as grid: with None the look is still marked Drawn but has neither
    // picture, count nor icon, while grid means Drawn is false.
    const int grid = -1, none = TCellLook::None, state = TCellLook::StatePicture,
              count = TCellLook::AlarmCount, icon = TCellLook::DriverIcon;
    const QStringList noNotice;
    // These match objectnr_no_sub_ and id_ of the base row, so each hits under one locking mode
    // and misses under the other.
    const QStringList objectNotice{"1 - 2 - 3"}, eventNotice{"10"};

    // Rules N.
    QTest::newRow("N: the reaction's colours")
        << N << ""
        << "objectname" << false << false << noNotice << "" << green << red << grid << -1 << "";
    QTest::newRow("N: held by another operator is silver")
        << N << "locked_=1"
        << "objectname" << false << false << noNotice << "" << silver << red << grid << -1 << "";
    // Fixes the precedence: the lock is checked against a selected row, and silver wins over
    // sky-blue.
    QTest::newRow("N: held and selected stays silver")
        << N << "locked_=1"
        << "objectname" << true << false << noNotice << "" << silver << red << grid << -1 << "";
    QTest::newRow("N: a notice for the object is silver")
        << N << ""
        << "objectname" << false << false << objectNotice << "" << silver << red << grid << -1
        << "";
    QTest::newRow("N: single locking looks for the event's notice")
        << N << ""
        << "objectname" << false << true << eventNotice << "" << silver << red << grid << -1 << "";
    // The key that made the row silver two cases above no longer counts, because under single
    // locking the lookup is by "10".
    QTest::newRow("N: single locking ignores the object's notice")
        << N << ""
        << "objectname" << false << true << objectNotice << "" << green << red << grid << -1 << "";
    // The font stays the reaction's colour when selected. color_ 0x0000FF has red in its low byte
    // and must come out as "#ff0000"; read the usual way round it would be blue.
    QTest::newRow("N: selected is sky-blue")
        << N << ""
        << "objectname" << true << false << noNotice << "" << sky << red << grid << -1 << "";
    QTest::newRow("N: open object, its colour and picture")
        << N << ""
        << "objectstatus" << false << false << noNotice << ""
        << "#008000" << red << state << 1 << "";
    // An empty objectstatus falls back to index 0, so it gets StateColors[0], which is "#808080",
    // and picture 0.
    QTest::newRow("N: an empty state is unknown")
        << N << "objectstatus="
        << "objectstatus" << false << false << noNotice << ""
        << "#808080" << red << state << 0 << "";
    // Index 2 has a colour but its picture was left out of the context, so the look falls back to
    // None instead of pointing at an empty image.
    QTest::newRow("N: closed without a picture, the colour alone")
        << N << "objectstatus=2"
        << "objectstatus" << false << false << noNotice << ""
        << "#ff0000" << red << none << -1 << "";
    // 5 is outside the three known states. The row is selected so that the expected sky-blue
    // proves the row's background is used, not a fixed colour.
    QTest::newRow("N: another state keeps the row's background")
        << N << "objectstatus=5"
        << "objectstatus" << true << false << noNotice << "" << sky << red << none << -1 << "";
    // Relation 7 is the base row's, so AlarmState() returns true with 3, which becomes the text
    // "3".
    QTest::newRow("N: in alarm state, the count in the alarm colours")
        << N << ""
        << "AlarmState" << false << false << noNotice << "alarm7=3" << magenta << blue << count
        << -1 << "3";
    // The row is selected, yet the cell stays white: this column does not take over the row's
    // background.
    QTest::newRow("N: not in alarm state, white and empty")
        << N << ""
        << "AlarmState" << true << false << noNotice << "" << white << red << none << -1 << "";
    // The alarm for relation 7 exists, but the row's relation id is empty and so finds nothing.
    QTest::newRow("N: no relation id is no object")
        << N << "relationid_="
        << "AlarmState" << false << false << noNotice << "alarm7=3" << white << red << none << -1
        << "";
    // The same status_=3 turns a row silver in the active list, as the first case of rules A
    // shows.
    QTest::newRow("N: taken rows are not the new list's business")
        << N << "status_=3"
        << "objectname" << false << false << noNotice << "" << green << red << grid << -1 << "";

    // Rules A.
    QTest::newRow("A: taken is silver, even selected")
        << A << "status_=3"
        << "objectname" << true << false << noNotice << "" << silver << red << grid << -1 << "";
    // From here on status_=1 keeps the taken rule out, so any silver below comes from the lock or
    // the notice alone.
    QTest::newRow("A: repeated, the reaction's colours")
        << A << "status_=1"
        << "objectname" << false << false << noNotice << "" << green << red << grid << -1 << "";
    QTest::newRow("A: held by another operator is silver")
        << A << "status_=1;locked_=1"
        << "objectname" << false << false << noNotice << "" << silver << red << grid << -1 << "";
    QTest::newRow("A: a notice for the object is silver")
        << A << "status_=1"
        << "objectname" << false << false << objectNotice << "" << silver << red << grid << -1
        << "";
    QTest::newRow("A: a notice for the event under single locking")
        << A << "status_=1"
        << "objectname" << false << true << eventNotice << "" << silver << red << grid << -1 << "";
    QTest::newRow("A: selected is sky-blue")
        << A << "status_=1"
        << "objectname" << true << false << noNotice << "" << sky << red << grid << -1 << "";
    QTest::newRow("A: a driver's mark, its icon on the row's colour")
        << A << "status_=1"
        << "driverStatus" << false << false << noNotice << "mark10=4" << green << red << icon << 4
        << "";
    QTest::newRow("A: a driver's mark on the selected row")
        << A << "status_=1"
        << "driverStatus" << true << false << noNotice << "mark10=4" << sky << red << icon << 4
        << "";
    // The mark belongs to event 11 and the row is event 10, so DriverMark() returns false and the
    // cell is left to the grid.
    QTest::newRow("A: no mark, the grid's own cell")
        << A << "status_=1"
        << "driverStatus" << false << false << noNotice << "mark11=4" << green << red << grid << -1
        << "";
    // The row is taken and would be silver; the alarm colours win in their own column.
    QTest::newRow("A: the alarm-state cell") << A << "status_=3"
                                             << "AlarmState" << false << false << noNotice
                                             << "alarm7=5" << magenta << blue << count << -1 << "5";
    // Here too the state's colour wins over the silver of a taken row.
    QTest::newRow("A: the state cell") << A << "status_=3;objectstatus=0"
                                       << "objectstatus" << false << false << noNotice << ""
                                       << "#808080" << red << state << 0 << "";

    // Rules R.
    QTest::newRow("R: the reaction's colours")
        << R << "status_=2"
        << "objectname" << true << false << noNotice << "" << green << red << grid << -1 << "";
    // The grid's own selection is false. The highlight comes from SelectedArchiveEventId() being
    // equal to the row's id, 10; the case above shows that selection alone does nothing.
    QTest::newRow("R: the row clicked last is sky-blue")
        << R << "status_=2"
        << "objectname" << false << false << noNotice << "archive=10" << sky << red << grid << -1
        << "";
    QTest::newRow("R: another row clicked") << R << "status_=2"
                                            << "objectname" << false << false << noNotice
                                            << "archive=11" << green << red << grid << -1 << "";
    QTest::newRow("R: locks and notices do not colour the archive")
        << R << "status_=2;locked_=1"
        << "objectname" << false << false << objectNotice << "" << green << red << grid << -1 << "";
}

void TestEventRowDelegate::rules() {
    QFETCH(TGridKind, kind);
    QFETCH(QString, row);
    QFETCH(QString, column);
    QFETCH(bool, selected);
    QFETCH(bool, single);
    QFETCH(QStringList, notices);
    QFETCH(QString, situation);
    QFETCH(QString, background);
    QFETCH(QString, font);
    QFETCH(int, special);
    QFETCH(int, picture);
    QFETCH(QString, text);

    // A fresh context for each case, so no alarm, mark or notice leaks into the next one.
    Context ctx;
    ctx.single = single;
    ctx.notices = notices;
    // Takes the shorthand apart: "alarm7=3" without its first five letters is "7=3", giving
    // relation 7 and count 3. "mark10=4" loses four letters and gives event 10, icon 4. An empty
    // situation matches no branch and leaves the defaults.
    if (situation.startsWith(QLatin1String("alarm")))
        ctx.alarms.insert(situation.mid(5).section(u'=', 0, 0).toLongLong(),
                          situation.section(u'=', 1).toInt());
    else if (situation.startsWith(QLatin1String("mark")))
        ctx.marks.insert(situation.mid(4).section(u'=', 0, 0), situation.section(u'=', 1).toInt());
    else if (situation.startsWith(QLatin1String("archive=")))
        ctx.archiveSelected = situation.section(u'=', 1);

    TEventListModel list;
    list.ReplaceRows(Rows(row));
    // Built after ReplaceRows(), so that the column lookup describes the rows just loaded.
    const TGridColumns columns(list.Fields());
    const TCellLook look =
        CellLook(kind, list, columns, 0, list.FieldIndex(column), selected, ctx.c);
    QCOMPARE(look.Background.name(), background);
    QCOMPARE(look.Font.name(), font);
    // Special counts only when the look is Drawn; otherwise the result is folded to -1, whatever
    // Special holds.
    QCOMPARE(look.Drawn ? int(look.Special) : -1, special);
    QCOMPARE(look.Picture, picture);
    QCOMPARE(look.Text, text);
}

void TestEventRowDelegate::objectNumberWithoutSubgroup_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("without");
    // Only the fourth part is cut off: "A - 1 - 3F - 2" becomes "A - 1 - 3F". Three parts and an
    // empty number come back unchanged.
    QTest::newRow("four parts") << "A - 1 - 3F - 2"
                                << "A - 1 - 3F";
    QTest::newRow("three parts") << "A - 1 - 3F"
                                 << "A - 1 - 3F";
    QTest::newRow("empty") << ""
                           << "";
}

void TestEventRowDelegate::objectNumberWithoutSubgroup() {
    QFETCH(QString, number);
    QFETCH(QString, without);
    QCOMPARE(ObjectNumberWithoutSubgroup(number), without);
}

// Checks that the looks tested above reach the screen. Row 0 is open and in alarm state, row 1 is
// closed, selected and without alarm, so each column read shows two different colours.
void TestEventRowDelegate::drawnInTheGrid() {
    Context ctx;
    ctx.alarms.insert(7, 4);
    TEventListModel list;
    sql::ResultSet rs = Rows("");
    // Builds a second one-row set and appends its values. This fits because Rows() always uses the
    // same column order.
    rs << Rows("id_=11;relationid_=8;objectstatus=2").row(0).toList();
    list.ReplaceRows(rs);
    TEventGrid grid;
    grid.resize(900, 120);
    grid.SetEventModel(&list);
    // setItemDelegate() does not take ownership, so the grid is passed as parent to delete the
    // delegate. The context and list are declared before the grid and therefore outlive it.
    grid.setItemDelegate(new TEventRowDelegate(TGridKind::New, &ctx.c, &grid));
    list.SetCurrentRow(1);
    grid.show();
    // Grabbing waits until the window is exposed, so that the columns and rows have been laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QImage shot = grid.viewport()->grab().toImage();
    // Reads a pixel two steps inside the cell's top left corner, which shows the background rather
    // than centred content such as the picture.
    const auto at = [&](int row, const char* field) {
        const QRect r = grid.visualRect(list.index(row, list.FieldIndex(QLatin1String(field))));
        return shot.pixelColor(r.left() + 2, r.top() + 2).name();
    };
    QCOMPARE(at(0, "objectname"), QStringLiteral("#00ff00"));   // the reaction's background
    QCOMPARE(at(1, "objectname"), QStringLiteral("#a6caf0"));   // the selected row
    QCOMPARE(at(0, "AlarmState"), QStringLiteral("#ff00ff"));   // in alarm state
    QCOMPARE(at(1, "AlarmState"), QStringLiteral("#ffffff"));   // not
    QCOMPARE(at(0, "objectstatus"), QStringLiteral("#008000")); // open
    QCOMPARE(at(1, "objectstatus"), QStringLiteral("#ff0000")); // closed
    // The open state's picture sits in the middle of its cell.
    const QRect state = grid.visualRect(list.index(0, list.FieldIndex("objectstatus")));
    QCOMPARE(shot.pixelColor(state.center()).name(), QStringLiteral("#ffff00"));
}

void TestEventRowDelegate::openEventsAlarmCellBringsTheBanner() {
    Context ctx;
    // The card's event is row 1; row 0 has the same status, so a count of 2 would mean the id is
    // not compared.
    ctx.cardEvent = QStringLiteral("11");
    TEventListModel list;
    sql::ResultSet rs = Rows("status_=3");
    rs << Rows("id_=11;status_=3").row(0).toList();
    list.ReplaceRows(rs);
    TEventGrid grid;
    grid.resize(900, 120);
    grid.SetEventModel(&list);
    grid.setItemDelegate(new TEventRowDelegate(TGridKind::Active, &ctx.c, &grid));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Only the open event's alarm-state cell asks for the banner, once per painting.
    ctx.cardAlarmPainted = 0;
    // Showing the window may already have painted the cells, hence the reset just before. This
    // grab forces exactly one painting to count.
    grid.viewport()->grab();
    QCOMPARE(ctx.cardAlarmPainted, 1);
    // Without an open event the next painting must not report, so the count stays at 1.
    ctx.cardEvent.clear();
    grid.viewport()->grab();
    QCOMPARE(ctx.cardAlarmPainted, 1);
}

// Supplies main() with the application object that the widgets and pixmaps need. The .moc include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestEventRowDelegate)
#include "tst_EventRowDelegate.moc"
