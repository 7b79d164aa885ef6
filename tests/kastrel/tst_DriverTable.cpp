/*
 * Feeds small driver lists through the ranking code and compares the resulting order with lists
 * written out by hand. Each slot ending in _data supplies the rows for the slot of the same name,
 * which QTest runs once per row. In the order cases a list becomes a result set, Prioritize writes
 * a priority into it and returns the kind of order, and SortedRows turns that kind into row
 * indexes. The last test takes the longer way: it writes drivers to a station database, switches
 * the window's mode and reads the names back from the grid's model.
 */
#include "DriverTable.h"
#include "ManagerDatabase.h"
#include "Station.h"
#include "WindowMain.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/LoopbackTiles.h"
#include "sql/Connection.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The order of the driver table: the event's region first while a driver is picked (whole
// region ids only), then the state's priority, then the name in the station's collation; free
// work lists by name alone. As a table of cases, and once through the window's reload on an
// embedded station.
struct Driver {
    QString Name;
    QVariant StatePriority; // null: a state the table does not know
    QString Regions;        // ";3;5;"
};
// Lets a list of drivers travel in a QVariant, which addColumn and QFETCH rely on. The macro has
// to stand at global scope, after Driver is complete.
Q_DECLARE_METATYPE(QList<Driver>)

namespace {

// Ids count up from 1 in list order, so row 0 holds id 1. An empty region text is stored as null,
// and DriverPriority starts at 0.
sql::ResultSet Table(const QList<Driver>& drivers) {
    sql::ResultSet table;
    table.columns = {"id", "DriverName", "StatePriority", "DriverRegionID", "DriverPriority"};
    int id = 1;
    for (const Driver& d : drivers)
        table << QVariantList{id++, d.Name, d.StatePriority,
                                   d.Regions.isEmpty() ? QVariant() : QVariant(d.Regions), 0};
    return table;
}

// Takes row indexes, not ids, and reads column 1, DriverName. The result is as long as the index
// list, so a lost or doubled row also fails the comparison.
QStringList Names(const sql::ResultSet& table, const QList<int>& rows) {
    QStringList names;
    for (int row : rows)
        names << table.value(row, 1).toString();
    return names;
}

} // namespace

// QTest runs the private slots in the order they are declared. The temporary directory is declared
// before the manager, so it is removed only after the manager is gone.
class TestDriverTable : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // The result is 2 when the region is the driver's only one, 1 when it is one of several in
    // either position, and 0 otherwise. Ids must match between their semicolons: ";13;" contains
    // "3;" but not ";3;".
    void regionPriority_data() {
        QTest::addColumn<QString>("regions");
        QTest::addColumn<int>("region");
        QTest::addColumn<int>("priority");
        QTest::newRow("his only region") << ";3;" << 3 << 2;
        QTest::newRow("first of two") << ";3;5;" << 3 << 1;
        QTest::newRow("second of two") << ";5;3;" << 3 << 1;
        QTest::newRow("another region") << ";5;" << 3 << 0;
        QTest::newRow("3 is not 13") << ";13;" << 3 << 0;
        QTest::newRow("3 is not 31") << ";31;5;" << 3 << 0;
        QTest::newRow("13 is not 3") << ";3;" << 13 << 0;
        QTest::newRow("no region") << "" << 3 << 0;
    }
    void regionPriority() {
        QFETCH(QString, regions);
        QFETCH(int, region);
        QFETCH(int, priority);
        QCOMPARE(DriverTable::RegionPriority(regions, region), priority);
    }

    void order_data() {
        QTest::addColumn<QList<Driver>>("drivers");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("region");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("priorities"); // DriverPriority in the drivers' order

        // For region 3, Algis and Edvinas get 2, Bronius and Gintaras 1, the others 0. Feliksas
        // has region 13, to catch a match on part of an id.
        const QList<Driver> mixed = {{"Algis", 1, ";3;"},     {"Bronius", 5, ";3;5;"},
                                     {"Cezaris", 5, ";5;"},   {"Dainius", 1, ""},
                                     {"Edvinas", 5, ";3;"},   {"Feliksas", 5, ";13;"},
                                     {"Gintaras", 3, ";5;3;"}};
        // The mode column is a plain int; order() casts it back to ManagerMode.
        const int selection = int(ManagerMode::DriverSelection);
        // Edvinas and Algis both have 2, so state 5 goes before state 1. Among those with 0,
        // Cezaris and Feliksas tie on state 5 and the name decides.
        QTest::newRow("region 3: his region, then one of his, then the rest")
            << mixed << selection << 3 << "DriverPriority DESC, StatePriority DESC, DriverName"
            << QStringList{"Edvinas", "Algis",    "Bronius", "Gintaras",
                           "Cezaris", "Feliksas", "Dainius"}
            << QList<int>{2, 1, 0, 0, 2, 0, 1};
        QTest::newRow("no region: state, then name")
            << mixed << selection << -1 << "StatePriority DESC, DriverName"
            << QStringList{"Bronius",  "Cezaris", "Edvinas", "Feliksas",
                           "Gintaras", "Algis",   "Dainius"}
            << QList<int>{0, 0, 0, 0, 0, 0, 0};
        // A region is given, but no driver matches it, so the kind of order falls back to the one
        // without DriverPriority.
        QTest::newRow("a region no driver has: state, then name")
            << mixed << selection << 9 << "StatePriority DESC, DriverName"
            << QStringList{"Bronius",  "Cezaris", "Edvinas", "Feliksas",
                           "Gintaras", "Algis",   "Dainius"}
            << QList<int>{0, 0, 0, 0, 0, 0, 0};
        // Region 3 is passed here too, yet the priorities stay 0 because the mode is free work.
        QTest::newRow("free work: the name alone")
            << mixed << int(ManagerMode::Free) << 3 << "DriverName"
            << QStringList{"Algis",   "Bronius",  "Cezaris", "Dainius",
                           "Edvinas", "Feliksas", "Gintaras"}
            << QList<int>{0, 0, 0, 0, 0, 0, 0};
        // Comparing by code point would put Ugnius before antanas and Ūla before Ųla; the expected
        // list has both pairs the other way round.
        QTest::newRow("Lithuanian letters after their base letter, case aside")
            << QList<Driver>{{"Žilvinas", 1, ""}, {"zigmas", 1, ""},  {"Česlovas", 1, ""},
                             {"cezaris", 1, ""},  {"Ąžuolas", 1, ""}, {"antanas", 1, ""},
                             {"Agnė", 1, ""},     {"Ūla", 1, ""},     {"Ugnius", 1, ""},
                             {"Ųla", 1, ""}}
            << int(ManagerMode::Free) << -1 << "DriverName"
            << QStringList{"Agnė",   "antanas", "Ąžuolas", "cezaris", "Česlovas",
                           "Ugnius", "Ųla",     "Ūla",     "zigmas",  "Žilvinas"}
            << QList<int>(10, 0);
        // Algis would be first by name, but his null state ranks below priority 1.
        QTest::newRow("an unknown state comes last")
            << QList<Driver>{{"Algis", QVariant(), ""}, {"Bronius", 1, ""}, {"Cezaris", 2, ""}}
            << selection << -1 << "StatePriority DESC, DriverName"
            << QStringList{"Cezaris", "Bronius", "Algis"} << QList<int>{0, 0, 0};
    }
    void order() {
        QFETCH(QList<Driver>, drivers);
        QFETCH(int, mode);
        QFETCH(int, region);
        QFETCH(QString, order);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, priorities);
        sql::ResultSet table = Table(drivers);
        // Prioritize changes the table in place, so it has to run before the rows are sorted and
        // the priorities read.
        const DriverTable::Order kind = DriverTable::Prioritize(table, ManagerMode(mode), region);
        QCOMPARE(DriverTable::OrderText(kind), order);
        QCOMPARE(Names(table, DriverTable::SortedRows(table, kind)), names);
        QList<int> written;
        // Sorting yields indexes and leaves the rows where they are, so this reads the priorities
        // in the drivers' original order.
        for (int row = 0; row < table.rowCount(); ++row)
            written << table.value(row, QStringLiteral("DriverPriority")).toInt();
        QCOMPARE(written, priorities);
    }

    // The window's reload on a station: the drivers of the event's region first, Lithuanian
    // names in the station's order, and free work by name again.
    void windowReloadOrdersTheGrid() {
        kastrel_test::LoopbackTiles tiles(dir.path());
        kastrel_test::UseEnglish(manager);
        const QString station = dir.filePath(QStringLiteral("station"));
        stationdb::createStation(station, stationdb::CreateOptions{});
        ManagerConfig& c = kastrel_test::Settings(manager, dir.path());
        // The server must point at the new station before the connection string is built and the
        // database opened.
        c.SQLServer = QStringLiteral("file:") + station;
        manager.BuildConnectionString();
        const auto db = ManagerDatabase::Open(manager.DatabaseConnection());
        db->exec(
            QStringLiteral("INSERT INTO NavigatorStates (id, Name, Priority, Text, Time) VALUES "
                           "(1, 'idle', 1, '', 0), (3, 'movingToObject', 5, '', 0)"));
        db->exec(QStringLiteral("INSERT INTO cities (id, name) VALUES (3, 'Vilnius'), "
                                "(13, 'Kaunas')"));
        // Name, state id and region ids. State 3 has priority 5 and state 1 has priority 1; the
        // state ids are unrelated to the region ids.
        const QList<std::tuple<QString, int, QList<int>>> drivers = {
            {"Žilvinas", 1, {3}}, {"Česlovas", 1, {3, 13}}, {"cezaris", 3, {13}},
            {"Ąžuolas", 1, {}},   {"Agnė", 3, {3}},         {"Zigmas", 1, {13}}};
        int id = 1;
        for (const auto& [name, state, regions] : drivers) {
            db->exec(QStringLiteral("INSERT INTO NavigatorDrivers (id, Name, Password, Active, "
                                    "Object, State, GPS, GSM) VALUES (:id, :n, '', 1, '', :s, 0, "
                                    "0)"),
                     {{"id", id}, {"n", name}, {"s", state}});
            // Ąžuolas has no regions and so gets no relation row.
            for (int region : regions)
                db->exec(QStringLiteral("INSERT INTO NavigatorRegionRelations (DriverID, "
                                        "RegionID) VALUES (:d, :r)"),
                         {{"d", id}, {"r", region}});
            ++id;
        }
        WindowMain window(manager.Context());
        window.SetReady(true);
        // Asks for the model on each call, so it sees the rows as they are after the latest mode
        // change.
        const auto shown = [&window] {
            QStringList names;
            const QAbstractItemModel* model = window.DriverGrid()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                names << model->index(row, DriverListModel::DriverName).data().toString();
            return names;
        };
        window.SetManagerMode(ManagerMode::Free);
        QCOMPARE(shown(),
                 (QStringList{"Agnė", "Ąžuolas", "cezaris", "Česlovas", "Zigmas", "Žilvinas"}));
        // The region is set before the mode switch, because the grid is read straight after it.
        manager.SetEventAndRegion(-1, 3);
        window.SetManagerMode(ManagerMode::DriverSelection);
        // Agnė and Žilvinas have only region 3, and her state priority 5 beats his 1. Česlovas has
        // two regions. Of the rest, cezaris leads with 5, and Ąžuolas and Zigmas tie on 1.
        QCOMPARE(shown(),
                 (QStringList{"Agnė", "Žilvinas", "Česlovas", "cezaris", "Ąžuolas", "Zigmas"}));
        // Region 3 has not been cleared, so this also shows that free work ignores it.
        window.SetManagerMode(ManagerMode::Free);
        QCOMPARE(shown(),
                 (QStringList{"Agnė", "Ąžuolas", "cezaris", "Česlovas", "Zigmas", "Žilvinas"}));
        // The manager outlives this slot, so the mode is reset on it while the window still
        // exists.
        manager.SetCurrentManagerMode(ManagerMode::None);
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

// Supplies main() with the application object the window needs. The moc include below is required
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDriverTable)
#include "tst_DriverTable.moc"
