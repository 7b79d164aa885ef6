// The event card's history grid: the order picked by the header, the rows' colours, bold rows
// of events with notes and the notes hint.
#include "HistoryGrid.h"
#include "StationFixture.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolTip>
#include <QtTest>

namespace {

// The rows are in no sorted order on purpose. Events 3 and 2 share a code to show whether sorting
// is stable, status 10 against 2 tells numeric from text order, and events 1 and 4 have notes.
sql::ResultSet History() {
    sql::ResultSet rs;
    rs.columns = {"ID", "receivedtime", "eventcode", "status", "hasnotes"};
    rs.setRows({{3, "2026-12-17 10:05:00.000", "E 130 001", 0, 0},
               {1, "2026-12-17 09:00:00.000", "E 120 001", 2, 2},
               {2, "2026-12-17 10:00:00.000", "E 130 001", 2, 0},
               {4, "2026-12-16 23:59:59.000", "R 401 002", 10, 1}});
    return rs;
}

// Reduces a result set to its first column, so that a row order can be compared as a short list.
QList<qint64> Ids(const sql::ResultSet& rs) {
    QList<qint64> ids;
    for (const sql::ResultSet::Row row : rs.rows())
        ids << row.value(0).toLongLong();
    return ids;
}

// The time must have the form "yyyy-MM-dd HH:mm:ss"; anything else, such as the milliseconds used
// in History(), would give an invalid QDateTime.
THistoryNote Note(qint64 event, const char* time, const char* text, const char* user) {
    return {event,
            QDateTime::fromString(QLatin1String(time), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QLatin1String(text), QLatin1String(user)};
}

} // namespace

// Sorting, row colours and hint text are tested as free functions first, then THistoryGrid is
// attached to a real QTableWidget, and the last test reads notes from the fixture's databases.
class TestHistoryGrid : public QObject {
    Q_OBJECT
private slots:
    void headerClicks_data();
    void headerClicks();
    void sorting_data();
    void sorting();
    void rowLook_data();
    void rowLook();
    void hint();
    void hintOfAllEventsWithShift();
    void gridFollowsTheOperator();
    void notesFromTheThreeDatabases();
};

void TestHistoryGrid::headerClicks_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("orders");
    // The list is already sorted by this column, descending, so the first click turns it round
    // instead of starting a new order.
    QTest::newRow("the opening order's column: ascending, then back")
        << "receivedtime desc" << QStringList{"receivedtime", "receivedtime", "receivedtime"}
        << QStringList{"receivedtime", "receivedtime desc", "receivedtime"};
    QTest::newRow("another column: ascending, descending, ascending")
        << "receivedtime desc" << QStringList{"eventcode", "eventcode", "eventcode"}
        << QStringList{"eventcode", "eventcode desc", "eventcode"};
    // The grid does not remember a column's earlier direction: coming back to eventcode gives
    // ascending again.
    QTest::newRow("changing columns starts ascending")
        << "eventcode" << QStringList{"status", "eventcode"} << QStringList{"status", "eventcode"};
}

void TestHistoryGrid::headerClicks() {
    QFETCH(QString, start);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, orders);
    QString order = start;
    QStringList seen;
    // The result of one click is the starting order of the next, as in the running grid.
    for (const QString& field : clicks)
        seen << (order = NextHistoryOrder(order, field));
    QCOMPARE(seen, orders);
}

void TestHistoryGrid::sorting_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("newest first") << "receivedtime desc" << QList<qint64>{3, 2, 1, 4};
    QTest::newRow("oldest first") << "receivedtime" << QList<qint64>{4, 1, 2, 3};
    // Event 1 has the lowest code, then 3 and 2 are equal and keep the order they have in
    // History(), then 4.
    QTest::newRow("by code, equal codes keep their order")
        << "eventcode" << QList<qint64>{1, 3, 2, 4};
    // As numbers 10 comes before 2, so event 4 leads; as text "2" would lead. Events 1 and 2 tie
    // and keep their order even when descending.
    QTest::newRow("states as numbers") << "status desc" << QList<qint64>{4, 1, 2, 3};
    QTest::newRow("an unknown field leaves the rows") << "nothing" << QList<qint64>{3, 1, 2, 4};
}

void TestHistoryGrid::sorting() {
    QFETCH(QString, order);
    QFETCH(QList<qint64>, ids);
    sql::ResultSet rs = History();
    // Sorts the set in place, so every case starts from a new History().
    SortHistoryRows(rs, order);
    QCOMPARE(Ids(rs), ids);
}

void TestHistoryGrid::rowLook_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("font");
    // The open event is 5, the row clicked last 6; the highlight is navy on yellow.
    QTest::newRow("the open event: silver, white text") << qint64(5) << 3 << "#c0c0c0"
                                                        << "#ffffff";
    // Id 5 is the open event and its status 0 would make it cream; being open takes precedence.
    QTest::newRow("the open event even when still new") << qint64(5) << 0 << "#c0c0c0"
                                                        << "#ffffff";
    // Being clicked also takes precedence over being new, as the status here is 0 as well.
    QTest::newRow("the row clicked: the highlight") << qint64(6) << 0 << "#000080"
                                                    << "#ffff00";
    QTest::newRow("still new: cream") << qint64(7) << 0 << "#fff7df"
                                      << "#000000";
    QTest::newRow("any other: white") << qint64(7) << 2 << "#ffffff"
                                      << "#000000";
}

void TestHistoryGrid::rowLook() {
    QFETCH(qint64, id);
    QFETCH(int, status);
    QFETCH(QString, background);
    QFETCH(QString, font);
    // 5 is the open event and 6 the clicked one; the two colours are the highlight's background
    // and text.
    const THistoryRowLook look =
        HistoryRowLook(id, status, 5, 6, QColor(0, 0, 128), QColor(255, 255, 0));
    QCOMPARE(look.Background.name(), background);
    QCOMPARE(look.Font.name(), font);
}

void TestHistoryGrid::hint() {
    // The dashes are measured in pixels, so the test must use the tooltip's font to arrive at the
    // same number.
    const QFontMetrics metrics(QToolTip::font());
    // The second note has no text and must be left out, which is why four lines are expected and
    // not five.
    const QList<THistoryNote> notes = {Note(1, "2026-12-17 09:01:00", "Called the owner", "anna"),
                                       Note(1, "2026-12-17 09:02:00", "", "anna"),
                                       Note(1, "2026-12-17 09:05:00", "Patrol sent", "jonas")};
    const QString hint = HistoryNotesHint(QStringLiteral("E 120 001"), notes, metrics);
    const QStringList lines = hint.split(u'\n');
    QCOMPARE(lines.size(), 4); // the cell, the dashes, two notes with a text
    QCOMPARE(lines[0], QStringLiteral("E 120 001"));
    QCOMPARE(lines[2], QStringLiteral("2026.12.17 09:01:00 Called the owner (anna)"));
    QCOMPARE(lines[3], QStringLiteral("2026.12.17 09:05:00 Patrol sent (jonas)"));
    const int widest =
        qMax(metrics.horizontalAdvance(lines[2]), metrics.horizontalAdvance(lines[3]));
    // The line of dashes is just wider than the widest note: with a note of 200 pixels and a dash
    // of 6 it has 200 / 6 + 1 = 34 dashes.
    QCOMPARE(lines[1], QString(widest / metrics.horizontalAdvance(u'-') + 1, u'-'));
    // An empty cell starts with the dashes; notes without a text make no hint.
    QVERIFY(HistoryNotesHint(QString(), notes, metrics).startsWith(u'-'));
    QVERIFY(HistoryNotesHint(QStringLiteral("x"), {notes[1]}, metrics).isEmpty());
}

void TestHistoryGrid::hintOfAllEventsWithShift() {
    QTableWidget table(4, 1);
    THistoryGrid grid(&table, {"eventcode"});
    int reads = 0;
    // The grid does not load notes itself but asks through this signal. Both objects live in one
    // thread, so the lambda runs during the emit and SetNotes() has filled the notes before
    // CellHint() goes on.
    connect(&grid, &THistoryGrid::NotesWanted, this, [&](const QList<qint64>& ids) {
        ++reads;
        QList<THistoryNote> notes;
        if (ids.contains(1))
            notes << Note(1, "2026-12-17 09:01:00", "First", "anna");
        if (ids.contains(4))
            notes << Note(4, "2026-12-17 00:01:00", "Fourth", "jonas");
        grid.SetNotes(notes);
    });
    sql::ResultSet rs = History();
    // Column 2 of the history is eventcode, the one column this grid shows.
    for (int r = 0; r < 4; ++r)
        table.setItem(r, 0, new QTableWidgetItem(rs.value(r, 2).toString()));
    // Tells the grid which event stands in which row; the hints below rely on it.
    grid.Mark(rs);
    // Row 1 is event 1; row 0 (event 3) has no notes: the grid's own hint.
    QVERIFY(grid.CellHint(0, 0, false).isEmpty());
    const QString one = grid.CellHint(1, 0, false);
    QVERIFY(one.contains(QStringLiteral("First (anna)")));
    QVERIFY(!one.contains(QStringLiteral("Fourth")));
    // With the last argument true the cell's own event does not matter: row 0 has no notes, yet
    // the hint lists those of events 1 and 4.
    const QString all = grid.CellHint(0, 0, true);
    QVERIFY(all.contains(QStringLiteral("First (anna)")));
    QVERIFY(all.contains(QStringLiteral("Fourth (jonas)")));
    QCOMPARE(reads, 1); // read once per filling of the grid
    // Marking again counts as a new filling and drops the notes read before, so the next hint has
    // to ask once more.
    grid.Mark(rs);
    grid.CellHint(1, 0, false);
    QCOMPARE(reads, 2);
}

void TestHistoryGrid::gridFollowsTheOperator() {
    QTableWidget table(0, 2);
    THistoryGrid grid(&table, {"receivedtime", "eventcode"});
    int orderChanges = 0;
    connect(&grid, &THistoryGrid::OrderChanged, this, [&] { ++orderChanges; });
    sql::ResultSet rs = History();
    // Sort() uses the grid's current order, which at the start is newest first.
    grid.Sort(rs);
    QCOMPARE(grid.Order, QStringLiteral("receivedtime desc"));
    QCOMPARE(Ids(rs), (QList<qint64>{3, 2, 1, 4}));
    // The rows must exist before setItem(), which ignores a position outside the table.
    table.setRowCount(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            table.setItem(r, c, new QTableWidgetItem(rs.value(r, c + 1).toString()));
    // Comes after the items are set, because the bold font is put on them. In the sorted order 3,
    // 2, 1, 4 the events with notes are the last two rows.
    grid.Mark(rs);
    // Events with notes (1 and 4) are bold.
    QList<bool> bold;
    for (int r = 0; r < rs.rowCount(); ++r)
        bold << table.item(r, 1)->font().bold();
    QCOMPARE(bold, (QList<bool>{false, false, true, true}));
    // The header orders the rows.
    emit table.horizontalHeader()->sectionClicked(1);
    // The click only changes Order and reports it. The rows stay as they are until the owner calls
    // Sort() again, as done below.
    QCOMPARE(orderChanges, 1);
    QCOMPARE(grid.Order, QStringLiteral("eventcode"));
    grid.Sort(rs);
    QCOMPARE(Ids(rs), (QList<qint64>{1, 3, 2, 4}));
    // A click marks the row.
    emit table.cellClicked(2, 0);
    QCOMPARE(grid.ClickedHistoryId, grid.RowId(2));
}

void TestHistoryGrid::notesFromTheThreeDatabases() {
    StationFixture stations;
    stations.create(false);
    sql::Connection db = StationFixture::open(stations.copy());
    // A database name cannot be a bound parameter, so it is put into the statement's text, while
    // the values are bound. The minute after nine sets a note's place in the time order.
    const auto note = [&](const char* database, int event, const char* text, int minute) {
        db.exec(QStringLiteral("INSERT INTO %1.dbo.eventsnotes (eventid, note, notetime, UserName) "
                               "VALUES (:e, :n, :t, 'anna')")
                    .arg(QLatin1String(database)),
                {{"e", event},
                 {"n", QLatin1String(text)},
                 {"t", QDateTime(QDate(2026, 12, 17), QTime(9, minute))}});
    };
    note("nedu_archive", 1, "archived", 1);
    note("nedu_archive", 1, "archived later", 3);
    // Event 2 has notes in two databases. The copy in the previous archive is the earliest of all,
    // at 9:00, so it would head the result if the databases were simply merged.
    note("nedu", 2, "live", 2);
    note("nedu_archive_prev", 2, "older copy", 0);
    note("nedu_archive_prev", 3, "last year", 4);
    note("nedu", 9, "not in the history", 5);
    // Event 9 has a note but is not asked for, so its text must not appear.
    const QList<THistoryNote> notes = LoadHistoryEventsNotes(db, {1, 2, 3});
    QStringList texts;
    for (const THistoryNote& n : notes)
        texts << QStringLiteral("%1:%2").arg(n.EventId).arg(n.Note);
    // Each event's notes from the first database that holds some, by time.
    QCOMPARE(texts, (QStringList{"1:archived", "2:live", "1:archived later", "3:last year"}));
    // An empty list of ids is allowed and gives no notes.
    QVERIFY(LoadHistoryEventsNotes(db, {}).isEmpty());
}

QTEST_MAIN(TestHistoryGrid)
#include "tst_HistoryGrid.moc"
