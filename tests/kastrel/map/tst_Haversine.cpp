/*
 * Checks three separate calculations from tables of rows: the distance between two points, the
 * choice of the nearest entries from a list of distances, and the text and validity of an object
 * number. Each `_data` slot fills the columns, and the slot of the same name runs once per row,
 * fetching them by name. No state is kept between rows, so a case can be added or moved freely.
 */
#include "Haversine.h"

#include <QtTest>

// Great-circle distances, the choice of the nearest drivers, and the event's object record.
class TestHaversine : public QObject {
    Q_OBJECT
private slots:
    // The round figures follow from the radius: one degree is 6371 * pi / 180 = 111.1949 km or
    // 3960 * pi / 180 = 69.1150 miles, and a quarter meridian is 6371 * pi / 2 = 10007.543 km.
    // Changing either radius means changing these rows.
    void distance_data() {
        QTest::addColumn<double>("lat1");
        QTest::addColumn<double>("lon1");
        QTest::addColumn<double>("lat2");
        QTest::addColumn<double>("lon2");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");
        // The column holds a plain int, which distance() casts back to DistanceType.
        const int km = int(DistanceType::Kilometers), mi = int(DistanceType::Miles);
        // Zero tolerance: two equal points must give exactly 0, not a small remainder.
        QTest::newRow("same place") << 54.6872 << 25.2797 << 54.6872 << 25.2797 << km << 0.0 << 0.0;
        QTest::newRow("one degree on the equator")
            << 0.0 << 0.0 << 0.0 << 1.0 << km << 111.1949 << 1e-3;
        QTest::newRow("one degree, miles") << 0.0 << 0.0 << 1.0 << 0.0 << mi << 69.1150 << 1e-3;
        QTest::newRow("quarter meridian") << 0.0 << 0.0 << 90.0 << 0.0 << km << 10007.543 << 1e-2;
        // Opposite sides of the earth: R * pi, the root capped at 1 whatever the rounding.
        // (asin is steep near 1: the last bits of the sum show as a fraction of a metre)
        QTest::newRow("antipodes") << 10.0 << 20.0 << -10.0 << -160.0 << km << 6371 * M_PI << 1e-3;
        QTest::newRow("antipodes in miles")
            << 0.0 << 0.0 << 0.0 << 180.0 << mi << 3960 * M_PI << 1e-3;
        // Big Ben to the Statue of Liberty, the usual worked example of the formula.
        QTest::newRow("London to New York")
            << 51.5007 << -0.1246 << 40.6892 << -74.0445 << km << 5574.8 << 0.1;
        QTest::newRow("Vilnius to Kaunas")
            << 54.6872 << 25.2797 << 54.8985 << 23.9036 << km << 91.29 << 0.01;
    }
    void distance() {
        QFETCH(double, lat1);
        QFETCH(double, lon1);
        QFETCH(double, lat2);
        QFETCH(double, lon2);
        QFETCH(int, type);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        const double got = Haversine::Distance({lat1, lon1}, {lat2, lon2}, DistanceType(type));
        // A root even slightly above 1 would put asin outside its domain and give NaN. The
        // comparison below would fail on it as well, but this check names the cause.
        QVERIFY(!std::isnan(got));
        QVERIFY2(std::abs(got - expected) <= tolerance, qPrintable(QString::number(got, 'f', 6)));
        // The same both ways.
        QCOMPARE(Haversine::Distance({lat2, lon2}, {lat1, lon1}, DistanceType(type)), got);
    }

    // The expected values are indexes into `distances`, in the order of the places they took and
    // not sorted by distance. For {5, 1, 3} and two places, indexes 0 and 1 fill them first; then
    // 3 is nearer than 5, so index 2 takes the first place and the result is {2, 1}.
    void nearest_data() {
        QTest::addColumn<QList<double>>("distances");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("two of three") << QList<double>{5, 1, 3} << 2 << QList<int>{2, 1};
        QTest::newRow("order does not matter") << QList<double>{1, 3, 5} << 2 << QList<int>{0, 1};
        QTest::newRow("fewer than asked") << QList<double>{4, 2} << 5 << QList<int>{0, 1};
        QTest::newRow("none asked") << QList<double>{4, 2} << 0 << QList<int>{};
        QTest::newRow("no drivers") << QList<double>{} << 5 << QList<int>{};
        // A tie for the last place: the first met keeps it.
        QTest::newRow("tie keeps the first") << QList<double>{1, 2, 2} << 2 << QList<int>{0, 1};
        // Both drivers at one distance may be chosen.
        QTest::newRow("tie both chosen") << QList<double>{2, 2, 9} << 2 << QList<int>{0, 1};
        // Of two chosen at the greatest distance the first gives way to a nearer one.
        QTest::newRow("nearer replaces the first farthest")
            << QList<double>{3, 3, 1} << 2 << QList<int>{2, 1};
        // The places start as 0 to 4, with distances 8, 1, 7, 2, 6. Distance 3 replaces 8, then 5
        // replaces 7, then 4 replaces 6, each time the farthest one held, which gives {5, 1, 6, 3,
        // 7}.
        QTest::newRow("five nearest of eight")
            << QList<double>{8, 1, 7, 2, 6, 3, 5, 4} << 5 << QList<int>{5, 1, 6, 3, 7};
    }
    // Compares the lists element by element, so a change that returned the same drivers in another
    // order would fail here.
    void nearest() {
        QFETCH(QList<double>, distances);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        QCOMPARE(NearestIndexes(distances, count), expected);
    }

    // Number and subgroup are given in decimal and shown in upper-case hex: 26 is 1A, 255 is FF,
    // 10 is A. A value of -1 leaves its part empty but keeps the dashes, as in "1-2--0".
    void objectNumberAndValidity_data() {
        QTest::addColumn<int>("dbId");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("subgroup");
        QTest::addColumn<QString>("full");
        QTest::addColumn<bool>("valid");
        QTest::newRow("complete") << 5 << "1"
                                  << "2" << 26 << 0 << "1-2-1A-0" << true;
        // The underscore of the stored receiver is shown as a question mark, and such an object
        // still counts as valid.
        QTest::newRow("wildcard receiver") << 5 << "1_"
                                           << "2" << 255 << 10 << "1?-2-FF-A" << true;
        // The text is complete here, yet the object is not valid: the database id counts for
        // validity and does not appear in the number.
        QTest::newRow("no database id") << -1 << "1"
                                        << "2" << 26 << 0 << "1-2-1A-0" << false;
        QTest::newRow("no number") << 5 << "1"
                                   << "2" << -1 << 0 << "1-2--0" << false;
        QTest::newRow("no subgroup") << 5 << "1"
                                     << "2" << 26 << -1 << "1-2-1A-" << false;
        QTest::newRow("no line") << 5 << "1"
                                 << "" << 26 << 0 << "1--1A-0" << false;
        QTest::newRow("no receiver") << 5 << ""
                                     << "2" << 26 << 0 << "-2-1A-0" << false;
    }
    void objectNumberAndValidity() {
        QFETCH(int, dbId);
        QFETCH(QString, receiver);
        QFETCH(QString, line);
        QFETCH(int, number);
        QFETCH(int, subgroup);
        QFETCH(QString, full);
        QFETCH(bool, valid);
        OrvexObject o;
        o.DbId = dbId;
        // Receiver and line are converted before they are stored in the object, so ObjectNr_Full()
        // is tested on text already in its shown form.
        o.Receiver_Hex = OrvexObject::ShownHex(receiver);
        o.Line_Hex = OrvexObject::ShownHex(line);
        o.ObjectNr_Int = number;
        o.Subgroup_Int = subgroup;
        QCOMPARE(o.ObjectNr_Full(), full);
        QCOMPARE(o.IsValid(), valid);
    }
};

// The .moc include after it has to stay, because the Q_OBJECT class is declared in this source and
// not in a header.
QTEST_MAIN(TestHaversine)
#include "tst_Haversine.moc"
