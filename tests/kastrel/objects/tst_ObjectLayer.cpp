#include "MapControl.h"
#include "ObjectLayer.h"
#include "Pictures.h"
#include "kastrel/map/MapTestServices.h"
#include "sql/ResultSet.h"

#include <QtTest>

// The map's guarded-object layer on its own: the recoloured state pictures, the load (markers
// shared by objects at one position, rows without id or coordinates), which markers show for
// the chosen states, and the tick (alarm check, state reads, a changed choice of states).
namespace {

// Answers the layer's reads from values the test sets, and counts them.
struct FakeObjectStates : ObjectStateSource {
    QList<int> Alarms;
    ObjectStateReadings All;    // the full read
    ObjectStateReadings States; // the queued read answers from these
    QList<int> Colours;
    QList<QList<int>> AskedIds;
    int FullReads = 0;

    QList<int> OnRequestObjectAlarms() override { return Alarms; }
    ObjectStateReadings OnRequestObjectStates(const QList<int>& ids) override {
        AskedIds << ids;
        ObjectStateReadings answer;
        for (int id : ids)
            if (States.contains(id))
                answer.insert(id, States.value(id));
        return answer;
    }
    ObjectStateReadings OnRequestSimplifiedObjectStates() override {
        ++FullReads;
        return All;
    }
    QList<int> OnRequestObjectStateColors() override { return Colours; }
};

using States = QList<TObjectState>;
constexpr auto Unknown = TObjectState::Unknown;
constexpr auto Open = TObjectState::Open;
constexpr auto Closed = TObjectState::Close;
constexpr auto Alarmed = TObjectState::Alarmed;
const States AllStates{Alarmed, Closed, Open, Unknown};

QVariantList Row(int id, QVariant latitude, QVariant longitude, int status, int alarms,
                 const QString& name = QString()) {
    return {id,     latitude,           longitude, name.isEmpty() ? QStringLiteral("O%1").arg(id) : name,
            "Addr", QStringLiteral("1a_b"), "0_", 255, status, alarms};
}

sql::ResultSet Table(const QList<QVariantList>& rows) {
    sql::ResultSet t;
    t.columns = {"id",         "latitude", "longitude", "name",   "address",
                 "receivernr", "linenr",   "objectid2", "status", "alarms"};
    for (const QVariantList& row : rows)
        t << row;
    return t;
}

QList<int> Ids(const QList<std::shared_ptr<ObjectMarker>>& markers) {
    QList<int> ids;
    for (const auto& marker : markers)
        ids << marker->ID;
    std::sort(ids.begin(), ids.end());
    return ids;
}

int CountPixels(const QImage& image, QRgb pixel) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == pixel;
    return count;
}

} // namespace

Q_DECLARE_METATYPE(TObjectState)

class TestObjectLayer : public QObject {
    Q_OBJECT
    kastrel_test::MapTestServices services;
    FakeObjectStates source;
    const QDateTime Start = QDateTime(QDate(2026, 12, 18), QTime(12, 0, 0));

    std::unique_ptr<MapControl> NewMap(const States& states = AllStates) {
        auto map = std::make_unique<MapControl>(services.Services());
        map->SetObjectStateSource(&source);
        map->SetObjectMarkerVisibility(states);
        map->RefresherTick(); // the choice of states settles while the layer is empty
        return map;
    }
    void Tick(MapControl& map, int seconds = 0) {
        services.Time = services.Time.addSecs(seconds);
        map.RefresherTick();
    }

private slots:
    void init() {
        services.Lines.clear();
        services.Time = Start;
        source = FakeObjectStates();
    }

    // ---- Pictures ----

    void recolouring_data() {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QRgb>("body");
        QTest::addColumn<QRgb>("light");
        QTest::newRow("green") << 0x00FF00 << qRgba(0, 255, 0, 255) << qRgba(127, 255, 127, 255);
        // Red in the lowest byte, blue in the third.
        QTest::newRow("bytes") << 0x123456 << qRgba(0x56, 0x34, 0x12, 255)
                               << qRgba(0x56 + (255 - 0x56) / 2, 0x34 + (255 - 0x34) / 2,
                                        0x12 + (255 - 0x12) / 2, 255);
        QTest::newRow("black") << 0 << qRgba(0, 0, 0, 255) << qRgba(127, 127, 127, 255);
        // The fourth byte is no part of the colour.
        QTest::newRow("high byte") << int(0x7F0000FF) << qRgba(255, 0, 0, 255)
                                   << qRgba(255, 127, 127, 255);
    }
    void recolouring() {
        QFETCH(int, colour);
        QFETCH(QRgb, body);
        QFETCH(QRgb, light);
        const QImage alarmed = Pictures::Image(QStringLiteral("object_alarmed"));
        const QImage image = ObjectPictures::Recoloured(alarmed, colour);
        QCOMPARE(image.size(), alarmed.size());
        const QRgb red = qRgba(255, 0, 0, 255), lightRed = qRgba(255, 130, 130, 255);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb before = alarmed.pixel(x, y);
                const QRgb expected = before == red ? body : before == lightRed ? light : before;
                QCOMPARE(image.pixel(x, y), expected);
            }
        QVERIFY(CountPixels(image, body) >= CountPixels(alarmed, red));
        // The library's picture is not written into.
        QVERIFY(CountPixels(Pictures::Image(QStringLiteral("object_alarmed")), red) > 0);
    }

    void picturesFromColours_data() {
        QTest::addColumn<QList<int>>("colours");
        QTest::addColumn<bool>("recoloured");
        QTest::newRow("none stored") << QList<int>{} << false;
        QTest::newRow("two") << QList<int>{0xFF, 0xFF00} << false;
        QTest::newRow("four") << QList<int>{1, 2, 3, 4} << false;
        QTest::newRow("three") << QList<int>{0x00FF00, 0xFF0000, 0x00FFFF} << true;
    }
    void picturesFromColours() {
        QFETCH(QList<int>, colours);
        QFETCH(bool, recoloured);
        const ObjectStateImages images = ObjectPictures::FromColours(colours);
        const QImage alarmed = Pictures::Image(QStringLiteral("object_alarmed"));
        QCOMPARE(images.Alarmed, alarmed);
        if (!recoloured) {
            QCOMPARE(images.Open, Pictures::Image(QStringLiteral("object_open")));
            QCOMPARE(images.Closed, Pictures::Image(QStringLiteral("object_closed")));
            QCOMPARE(images.Unknown, Pictures::Image(QStringLiteral("object_unknown")));
            return;
        }
        // Open from the first colour, closed from the second, unknown from the third.
        QCOMPARE(images.Open, ObjectPictures::Recoloured(alarmed, colours.at(0)));
        QCOMPARE(images.Closed, ObjectPictures::Recoloured(alarmed, colours.at(1)));
        QCOMPARE(images.Unknown, ObjectPictures::Recoloured(alarmed, colours.at(2)));
    }

    void loadUsesTheStoredColours() {
        source.Colours = {0x00FF00, 0xFF0000, 0x00FFFF};
        auto map = NewMap();
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 1, 0), Row(2, 54.2, 25.2, 2, 0),
                                          Row(3, 54.3, 25.3, 0, 0), Row(4, 54.4, 25.4, 2, 3)}));
        const QImage alarmed = Pictures::Image(QStringLiteral("object_alarmed"));
        QHash<int, QImage> pictures;
        for (const auto& marker : map->ShownObjectMarkers())
            pictures.insert(marker->ID, marker->MarkerImage());
        QCOMPARE(pictures.value(1), ObjectPictures::Recoloured(alarmed, 0x00FF00));
        QCOMPARE(pictures.value(2), ObjectPictures::Recoloured(alarmed, 0xFF0000));
        QCOMPARE(pictures.value(3), ObjectPictures::Recoloured(alarmed, 0x00FFFF));
        QCOMPARE(pictures.value(4), alarmed);
        // Without stored colours the next load takes the stock pictures again.
        source.Colours.clear();
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 1, 0)}));
        QCOMPARE(map->ShownObjectMarkers().at(0)->MarkerImage(),
                 Pictures::Image(QStringLiteral("object_open")));
    }

    // ---- Load ----

    void loadJoinsConsecutiveObjectsAtOnePosition() {
        auto map = NewMap();
        map->DrawBaseObjectMarkers(Table({
            Row(1, 54.5, 25.5, 2, 0, "Bank"),
            Row(2, 54.5, 25.5, 1, 1, "Shop"), // same place, next row: joins the bank
            Row(3, 54.6, 25.6, 1, 0),
            Row(4, 54.5, 25.5, 2, 0),          // the bank's place again, but not next to it
            Row(0, 54.7, 25.7, 1, 0),          // no id
            Row(5, QVariant(), 25.7, 1, 0),    // no latitude
            Row(6, 54.7, QString(), 1, 0),     // no longitude
        }));
        QCOMPARE(Ids(map->ShownObjectMarkers()), (QList<int>{1, 3, 4}));
        const auto bank = map->ShownObjectMarkers().at(0);
        QCOMPARE(bank->ID, 1);
        QVERIFY(bank->IsMultiPart());
        QCOMPARE(bank->GetSubIds(), QList<int>{2});
        // Its shop has an alarm: the shared marker shows the alarmed picture.
        QVERIFY(bank->Alarmed());
        QVERIFY(!bank->AlarmedSelf());
        QCOMPARE(bank->MarkerImage(), Pictures::Image(QStringLiteral("object_alarmed")));
        QCOMPARE(bank->Record().Number, QStringLiteral("1A?B-0?-FF"));
        QVERIFY(bank->TootipHidden);
        QVERIFY(services.Has(
            QStringLiteral("[OB_MARKERS] Bad ID: 1; Bad coords: 2; Total subs: 1; Total main: 3")));
        QVERIFY(map->Overlay(MapControl::BaseObjectsOverlay)->IsVisible());
        QVERIFY(map->ObjectLayerWanted());
    }

    void loadReplacesTheLayerAndAnEmptyTableClearsIt() {
        auto map = NewMap({Open});
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 1, 0), Row(2, 54.2, 25.2, 2, 0)}));
        QCOMPARE(Ids(map->ShownObjectMarkers()), QList<int>{1});
        QCOMPARE(Ids(map->HiddenObjectMarkers()), QList<int>{2});
        map->DrawBaseObjectMarkers(Table({}));
        QVERIFY(map->ShownObjectMarkers().isEmpty());
        QVERIFY(map->HiddenObjectMarkers().isEmpty());
        QVERIFY(services.Has(QStringLiteral("No objects to display. Exit function.")));
    }

    void tableLackingAColumnDrawsNothing() {
        auto map = NewMap();
        sql::ResultSet table;
        table.columns = {"id", "latitude", "longitude", "name"};
        table << QVariantList{1, 54.1, 25.1, "A"};
        map->DrawBaseObjectMarkers(table);
        QVERIFY(map->ShownObjectMarkers().isEmpty());
        QVERIFY(map->HiddenObjectMarkers().isEmpty());
        QVERIFY(services.Has(QStringLiteral("Error occured while trying to draw base object markers. ")));
    }

    void placeByStates_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("alarms");
        QTest::addColumn<States>("states");
        QTest::addColumn<bool>("shown");
        QTest::newRow("closed, closed chosen") << 2 << 0 << States{Closed} << true;
        QTest::newRow("open, closed chosen") << 1 << 0 << States{Closed} << false;
        QTest::newRow("unknown, unknown chosen") << 0 << 0 << States{Unknown} << true;
        // An alarm hides an object whose state is chosen unless alarms are chosen too.
        QTest::newRow("alarmed closed, closed chosen") << 2 << 1 << States{Closed} << false;
        QTest::newRow("alarmed closed, alarms chosen") << 2 << 4 << States{Alarmed} << true;
        QTest::newRow("alarmed open, all chosen") << 1 << 1 << AllStates << true;
        QTest::newRow("closed, alarms chosen") << 2 << 0 << States{Alarmed} << false;
        QTest::newRow("nothing chosen") << 1 << 0 << States{} << false;
        // An unknown arming state counts as unknown.
        QTest::newRow("state 7, unknown chosen") << 7 << 0 << States{Unknown} << true;
    }
    void placeByStates() {
        QFETCH(int, status);
        QFETCH(int, alarms);
        QFETCH(States, states);
        QFETCH(bool, shown);
        auto map = NewMap(states);
        map->DrawBaseObjectMarkers(Table({Row(9, 54.1, 25.1, status, alarms)}));
        QCOMPARE(map->ShownObjectMarkers().size(), shown ? 1 : 0);
        QCOMPARE(map->HiddenObjectMarkers().size(), shown ? 0 : 1);
    }

    // ---- The tick ----

    void alarmCheckQueuesWhatDiffers_data() {
        QTest::addColumn<QList<int>>("alarms");
        QTest::addColumn<QList<QList<int>>>("asked");
        // Markers: 1 (no alarm) with 2 (alarm) at one place; 3 alarmed; 4 hidden (open).
        // What differs is read in the same tick.
        QTest::newRow("as loaded") << QList<int>{2, 3} << QList<QList<int>>{};
        QTest::newRow("all quiet") << QList<int>{} << QList<QList<int>>{{2, 1, 3}};
        QTest::newRow("first of the group") << QList<int>{1, 2, 3} << QList<QList<int>>{{1}};
        QTest::newRow("hidden one too") << QList<int>{2, 3, 4} << QList<QList<int>>{{4}};
        QTest::newRow("unknown ids") << QList<int>{2, 3, 99} << QList<QList<int>>{};
    }
    void alarmCheckQueuesWhatDiffers() {
        QFETCH(QList<int>, alarms);
        QFETCH(QList<QList<int>>, asked);
        auto map = NewMap({Alarmed, Closed});
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 2, 0), Row(2, 54.1, 25.1, 2, 1),
                                          Row(3, 54.3, 25.3, 2, 1), Row(4, 54.4, 25.4, 1, 0)}));
        QCOMPARE(Ids(map->HiddenObjectMarkers()), QList<int>{4});
        source.Alarms = alarms;
        Tick(*map);
        QCOMPARE(source.AskedIds, asked);
        QVERIFY(map->ObjectUpdateQueue().isEmpty());
    }

    void alarmCheckWaitsForAVisibleLayer() {
        auto map = NewMap();
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 2, 0)}));
        map->ShowBaseObjectMarkers(false, {});
        source.Alarms = {1};
        Tick(*map);
        QVERIFY(source.AskedIds.isEmpty());
        QVERIFY(!map->Overlay(MapControl::BaseObjectsOverlay)->IsVisible());
    }

    void queuedObjectsAreReadAtTheNextTick() {
        auto map = NewMap({Closed});
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 2, 0), Row(2, 54.2, 25.2, 2, 0)}));
        Tick(*map); // the first full read
        QCOMPARE(source.FullReads, 1);
        source.AskedIds.clear();
        map->AddObjectToBeUpdated(2);
        map->AddObjectToBeUpdated(2);
        source.States.insert(2, {Open, false});
        source.Alarms.clear();
        Tick(*map, 1);
        QCOMPARE(source.AskedIds, QList<QList<int>>{{2}});
        QVERIFY(map->ObjectUpdateQueue().isEmpty());
        // Now open: hidden, its picture the open one.
        QCOMPARE(Ids(map->ShownObjectMarkers()), QList<int>{1});
        QCOMPARE(Ids(map->HiddenObjectMarkers()), QList<int>{2});
        QCOMPARE(map->HiddenObjectMarkers().at(0)->MarkerImage(),
                 Pictures::Image(QStringLiteral("object_open")));
        QCOMPARE(source.FullReads, 1);
    }

    void fullReadEveryFiveSecondsMovesAGroupByItsAlarm() {
        // The group's second object has an alarm: at load it is placed by the first one.
        auto map = NewMap({Closed});
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 2, 0), Row(2, 54.1, 25.1, 2, 1)}));
        QCOMPARE(Ids(map->ShownObjectMarkers()), QList<int>{1});
        source.Alarms = {2};
        source.All = {{1, {Closed, false}}, {2, {Closed, true}}};
        Tick(*map); // the full read
        QCOMPARE(source.FullReads, 1);
        QCOMPARE(Ids(map->HiddenObjectMarkers()), QList<int>{1});
        // Within five seconds no full read; at five seconds the next one.
        map->SetObjectMarkerVisibility({Alarmed});
        Tick(*map, 1); // the changed choice of states first
        QCOMPARE(Ids(map->ShownObjectMarkers()), QList<int>{1});
        source.All = {{1, {Closed, false}}, {2, {Closed, false}}};
        source.Alarms = {};
        Tick(*map, 3);
        QCOMPARE(source.FullReads, 1);
        Tick(*map, 1);
        QCOMPARE(source.FullReads, 2);
        QCOMPARE(Ids(map->HiddenObjectMarkers()), QList<int>{1});
        QCOMPARE(map->HiddenObjectMarkers().at(0)->MarkerImage(),
                 Pictures::Image(QStringLiteral("object_closed")));
    }

    void bothReadsInOneTickApplyBoth() {
        auto map = NewMap({Closed});
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 2, 0), Row(2, 54.2, 25.2, 2, 0)}));
        map->AddObjectToBeUpdated(2);
        // The full read sees 1 open; the queued read sees 2 open and is the fresher for 2.
        source.All = {{1, {Open, false}}, {2, {Closed, false}}};
        source.States = {{2, {Open, false}}};
        Tick(*map);
        QCOMPARE(source.FullReads, 1);
        QCOMPARE(Ids(map->HiddenObjectMarkers()), (QList<int>{1, 2}));
        QVERIFY(map->ShownObjectMarkers().isEmpty());
    }

    void changedStatesTakeEffectAtTheNextTick() {
        auto map = NewMap({Closed});
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 2, 0), Row(2, 54.2, 25.2, 1, 0)}));
        map->ShowBaseObjectMarkers(true, {Open});
        QCOMPARE(Ids(map->ShownObjectMarkers()), QList<int>{1});
        QVERIFY(services.Has(
            QStringLiteral("Object markers are already visible. Assigning new visible states.")));
        Tick(*map);
        QCOMPARE(Ids(map->ShownObjectMarkers()), QList<int>{2});
        QCOMPARE(Ids(map->HiddenObjectMarkers()), QList<int>{1});
        QVERIFY(services.Has(QStringLiteral("Additional 1 object(s) shown.")));
    }

    void hiddenLayerShowsAgainAtTheNextTicks() {
        auto map = NewMap({Closed});
        map->DrawBaseObjectMarkers(Table({Row(1, 54.1, 25.1, 2, 0), Row(2, 54.2, 25.2, 1, 0)}));
        MapOverlay* layer = map->Overlay(MapControl::BaseObjectsOverlay);
        map->ShowBaseObjectMarkers(false, {});
        QVERIFY(!layer->IsVisible());
        QVERIFY(!map->ObjectLayerWanted());
        // An empty choice changes nothing.
        map->ShowBaseObjectMarkers(true, {});
        QVERIFY(!map->ObjectLayerWanted());
        map->ShowBaseObjectMarkers(true, {Open});
        QVERIFY(map->ObjectLayerWanted());
        QVERIFY(!layer->IsVisible());
        Tick(*map); // sorted by the new states
        QCOMPARE(Ids(map->ShownObjectMarkers()), QList<int>{2});
        Tick(*map); // then shown
        QVERIFY(layer->IsVisible());
        QVERIFY(services.Has(QStringLiteral("Object marker overlay was not visible - showing.")));
    }

    void emptyLayerHasNothingToShow() {
        auto map = NewMap();
        map->ShowBaseObjectMarkers(true, AllStates);
        QVERIFY(services.Has(QStringLiteral("No object markers to show.")));
        QVERIFY(!map->ObjectLayerWanted());
        Tick(*map);
        QCOMPARE(source.FullReads, 0);
    }
};

QTEST_MAIN(TestObjectLayer)
#include "tst_ObjectLayer.moc"
