/*
 * Checks how tooltip texts are put together and when markers show them, using driver and object
 * markers built directly, with no map around them. The helpers give a marker its formats after
 * construction, and the text is then rebuilt by a refresh or by the mouse calls Enter, Click and
 * Leave. Markers read their settings and translated texts through the shared services object.
 * Nothing resets those settings between slots, so a slot that changes them has to put them back
 * before it ends.
 */
#include "MapMarkers.h"
#include "Pictures.h"
#include "kastrel/KastrelTestSupport.h"

#include <QtTest>

// The markers' tooltips: place-holders cut out with their line break, the compact and the full
// format by the mouse, what each marker kind shows when; and the object marker's records,
// alarm flags, pictures and copy.
class TestMapMarkers : public QObject {
    Q_OBJECT
    kastrel_test::EnglishMapServices services;
    // The place-holders as they stand in a format, brackets included. ApplyElement is given the
    // same names without the brackets.
    const QString N = QStringLiteral("[driverMarkerElement_Name]");
    const QString S = QStringLiteral("[driverMarkerElement_Speed]");

    // Hands out a reference to the settings the markers read, so a change made here reaches
    // markers that already exist at their next refresh.
    MapSettings& Settings() { return services.Settings; }

    // The prefixes C: and F: make it plain in a tooltip whether the compact or the full format was
    // used.
    std::shared_ptr<DriverMarker> Driver(float speed = 42.5f) {
        auto marker = std::make_shared<DriverMarker>(
            services.Services(), PointLatLng{54.6872, 25.2797},
            Pictures::Image(QStringLiteral("green")), 7, QStringLiteral("Alpha"), speed);
        marker->TooltipCompactTextFormat = QStringLiteral("C:") + N;
        marker->TooltipTextFormat = QStringLiteral("F:") + N + QStringLiteral("[n]") + S;
        // Needed because the constructor ran before the formats were set; until the text is
        // rebuilt the marker still carries its start text.
        marker->Refresh();
        return marker;
    }

    // Unlike the driver helper this one does not refresh, so a test receives the marker in its
    // untouched state, before the mouse has ever come.
    std::shared_ptr<ObjectMarker> Object(bool hidden) {
        auto marker = std::make_shared<ObjectMarker>(
            services.Services(), PointLatLng{54.7, 25.3}, Pictures::Image(QStringLiteral("target")),
            12, QStringLiteral("Shop"), QStringLiteral("1-2-1A-0"), QStringLiteral("Main st. 1"));
        marker->TooltipCompactTextFormat = QStringLiteral("[objectMarkerElement_Name]");
        marker->TooltipTextFormat =
            QStringLiteral("[objectMarkerElement_Name][n][objectMarkerElement_Address]");
        marker->TootipHidden = hidden;
        return marker;
    }

private slots:
    void initTestCase() {
        // Fixes the decimal sign, so that expected texts such as 42.5 do not depend on the locale
        // of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        MapSettings& c = Settings();
        c.ShowDriverTooltip = true;
        // The order is name, speed, latitude, longitude.
        c.DriverTooltipElements = {true, true, false, false};
        c.ShowObjectTooltip = true;
        c.ObjectTooltipElements = {true, true, true, false, false};
    }

    // The format column is processed for the name first and the speed second. A hidden
    // place-holder takes at most one neighbouring line break with it, and the rows differ in which
    // break that is.
    void element_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("speed");
        QTest::addColumn<QString>("result");
        const QString n = QStringLiteral("[n]");
        QTest::newRow("both shown")
            << N + n + S << true << true << QStringLiteral("Alpha[n]Speed: 42.5 km/h");
        // Hidden last element: the line break before it goes with it.
        QTest::newRow("speed hidden") << N + n + S << true << false << QStringLiteral("Alpha");
        // Hidden first element: the line break after it goes with it.
        QTest::newRow("name hidden")
            << N + n + S << false << true << QStringLiteral("Speed: 42.5 km/h");
        // Hiding the name removes it and the break after it, which leaves the speed place-holder
        // alone; hiding that leaves an empty text.
        QTest::newRow("neither shown") << N + n + S << false << false << QString();
        QTest::newRow("one hidden place-holder") << N << false << true << QString();
        // A label before a hidden element keeps itself and the line break after it.
        QTest::newRow("label kept") << QStringLiteral("Speed ") + S + n + N << true << false
                                    << QStringLiteral("Speed [n]Alpha");
        // Between two line breaks: one of them goes.
        QTest::newRow("between breaks") << QStringLiteral("A[n]") + N + n + QStringLiteral("B")
                                        << false << true << QStringLiteral("A[n]B");
        // With text on both sides and no break next to it, only the place-holder itself is cut
        // out.
        QTest::newRow("hidden inside a line") << QStringLiteral("Name: ") + N + QStringLiteral("!")
                                              << false << true << QStringLiteral("Name: !");
        QTest::newRow("every occurrence")
            << N + QStringLiteral(" / ") + N << true << true << QStringLiteral("Alpha / Alpha");
        // The first name goes with the break after it, leaving x, a break, the second name and a
        // break. That name stands between two breaks and takes one of them, so x and a single
        // break remain.
        QTest::newRow("every hidden occurrence")
            << N + n + QStringLiteral("x") + n + N + n << false << true << QStringLiteral("x[n]");
        QTest::newRow("no place-holder")
            << QStringLiteral("Patrol") << false << false << QStringLiteral("Patrol");
    }
    void element() {
        QFETCH(QString, format);
        QFETCH(bool, name);
        QFETCH(bool, speed);
        QFETCH(QString, result);
        QString text = format;
        // Both calls edit the same string in place, so the second works on what the first left.
        // Only the bare value is passed in: the wording around it, such as the label and km/h for
        // the speed, comes from the translated texts.
        TooltipText::ApplyElement(text, QStringLiteral("driverMarkerElement_Name"), name,
                                  QStringLiteral("Alpha"), services.Services());
        TooltipText::ApplyElement(text, QStringLiteral("driverMarkerElement_Speed"), speed,
                                  QStringLiteral("42.5"), services.Services());
        QCOMPARE(text, result);
    }

    // Finishing turns each [n] into a real line break, starts each line with a blank and trims
    // blanks and breaks from the end.
    void finish_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one line") << "Alpha"
                                  << " Alpha";
        QTest::newRow("two lines") << "Alpha[n]Speed"
                                   << " Alpha\n Speed";
        QTest::newRow("trailing break") << "Alpha[n]"
                                        << " Alpha";
        QTest::newRow("trailing blanks") << "Alpha  "
                                         << " Alpha";
    }
    void finish() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TooltipText::Finish(text), shown);
    }

    // The formats come after construction: the first text is the start text.
    void newDriverMarkerShowsTheStartText() {
        DriverMarker marker(services.Services(), {54.6, 25.2}, QImage(), 1,
                            QStringLiteral("Alpha"));
        QCOMPARE(marker.ToolTipText(), QStringLiteral(" N/A"));
        QVERIFY(marker.ToolTipShown());
    }

    // Hovering alone keeps the compact text; it takes a click to bring the full one, and leaving
    // returns to the compact text.
    void driverTooltipFollowsTheMouse() {
        const auto marker = Driver();
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" C:Alpha"));
        QVERIFY(marker->ToolTipShown());
        marker->Enter();
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" C:Alpha"));
        marker->Click();
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" F:Alpha\n Speed: 42.5 km/h"));
        // The new speed shows without a separate refresh, and a speed of 0 is written as two
        // dashes, not as a number.
        marker->SetSpeed(0);
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" F:Alpha\n Speed: -- km/h"));
        marker->Leave();
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" C:Alpha"));
        QVERIFY(marker->ToolTipShown());
    }

    // The setting outranks the mouse: while tooltips are off, even a click brings nothing up.
    void driverTooltipsOffShowNothing() {
        Settings().ShowDriverTooltip = false;
        const auto marker = Driver();
        QVERIFY(!marker->ToolTipShown());
        marker->Click();
        QVERIFY(!marker->ToolTipShown());
        // Puts the shared setting back for the later slots. The existing marker is then refreshed
        // so that it reads the setting again.
        Settings().ShowDriverTooltip = true;
        marker->Refresh();
        QVERIFY(marker->ToolTipShown());
    }

    void latitudeAndLongitudeElements() {
        // The name is switched off while the format begins with it, so its line break has to go
        // too and the text starts directly with the latitude.
        Settings().DriverTooltipElements = {false, false, true, true};
        const auto marker = Driver();
        marker->TooltipCompactTextFormat =
            QStringLiteral("[driverMarkerElement_Name][n][driverMarkerElement_Latitude][n]"
                           "[driverMarkerElement_Longitude]");
        marker->Refresh();
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" Latitude: 54.6872\n Longitude: 25.2797"));
        // The settings outlive this slot, and later ones rely on name and speed being on.
        Settings().DriverTooltipElements = {true, true, false, false};
    }

    void outlineTakesTheColour() {
        const auto marker = Driver();
        marker->SetTooltipStrokeColor(QColor(237, 31, 36));
        QCOMPARE(marker->ToolTip().Stroke.color(), QColor(237, 31, 36));
        QCOMPARE(marker->ToolTip().Stroke.widthF(), 1.0);
    }

    // An assigned event's object: nothing until the mouse first comes, the full text until it
    // first leaves, then the compact text for good.
    void objectTooltipOfAnAssignedEvent() {
        const auto marker = Object(false);
        QVERIFY(!marker->ToolTipShown());
        marker->Enter();
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" Shop\n Address: Main st. 1"));
        marker->Leave();
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" Shop"));
        QVERIFY(marker->ToolTipShown());
        // The compact text is what the marker falls back to, but a click under the mouse still
        // brings the full text.
        marker->Enter();
        marker->Click();
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" Shop\n Address: Main st. 1"));
    }

    void hiddenObjectTooltipShowsOnlyUnderTheMouse() {
        const auto marker = Object(true);
        // With the compact flag set beforehand, the first hover gives the name alone; in the
        // previous slot the first hover gave the address as well.
        marker->TooltipCompact = true;
        marker->Refresh();
        QVERIFY(!marker->ToolTipShown());
        marker->Enter();
        QVERIFY(marker->ToolTipShown());
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" Shop"));
        marker->Leave();
        QVERIFY(!marker->ToolTipShown());
    }

    void multiPartMarkerListsEveryObject() {
        const auto marker = Object(false);
        marker->TooltipTextFormat =
            QStringLiteral("[objectMarkerElement_Name][n][objectMarkerElement_Address][n]"
                           "[objectMarkerElement_Number]");
        // The number is passed before the address, as in the marker's constructor, although the
        // tooltip format names the address first.
        marker->AddSubInfo(13, QStringLiteral("Bank"), QStringLiteral("1-2-1B-0"),
                           QStringLiteral("Main st. 2"), false, TObjectState::Close);
        marker->AddSubInfo(14, QStringLiteral("Cafe"), QStringLiteral("1-2-1C-0"),
                           QStringLiteral("Main st. 3"), true, TObjectState::Open);
        marker->Enter();
        // The marker's own object comes first, and each further object follows a line of ten
        // hyphens. The addresses of the added objects are left out even though the format asks for
        // an address and both were given one.
        QCOMPARE(marker->ToolTipText(),
                 QStringLiteral(" Shop\n Address: Main st. 1\n No. 1-2-1A-0\n ----------\n Bank\n "
                                "No. 1-2-1B-0\n ----------\n Cafe\n No. 1-2-1C-0"));
    }

    void alarmFlagsOfAMultiPartMarker() {
        const auto marker = Object(false);
        QVERIFY(!marker->IsMultiPart());
        // 12 is the marker's own id. It is not among the sub-objects, so the call changes nothing
        // and returns false.
        QVERIFY(!marker->UpdateSubInfo(12, true)); // a single marker has no sub-objects
        marker->AddSubInfo(13, QStringLiteral("Bank"), {}, {}, false, TObjectState::Close);
        marker->AddSubInfo(14, QStringLiteral("Cafe"), {}, {}, true, TObjectState::Open);
        QVERIFY(marker->IsMultiPart());
        // Alarmed answers for the marker together with its sub-objects, AlarmedSelf for the
        // marker's own flag only. Here the alarm comes from sub-object 14 alone.
        QVERIFY(marker->Alarmed());
        QVERIFY(!marker->AlarmedSelf());
        QCOMPARE(marker->GetSubIds(), (QList<int>{13, 14}));
        QCOMPARE(marker->GetSubIds(true), QList<int>{14});
        // The return value says whether a flag really changed. Object 14 was added already
        // alarmed, so setting it again gives false, while clearing it below gives true.
        QVERIFY(!marker->UpdateSubInfo(14, true)); // unchanged
        QVERIFY(!marker->UpdateSubInfo(99, true)); // no such sub-object
        QVERIFY(marker->UpdateSubInfo(14, false));
        QVERIFY(!marker->Alarmed());
        marker->SetAlarmed(true);
        QVERIFY(marker->Alarmed() && marker->AlarmedSelf());
    }

    void pictureFollowsStateAndAlarm() {
        const auto marker = Object(false);
        marker->SetState(TObjectState::Open);
        // Setting a state or an alarm is followed by this call throughout the slot, because this
        // is the step that picks the picture.
        marker->UpdateImage();
        QCOMPARE(marker->MarkerImage(), Pictures::Image(QStringLiteral("object_open")));
        QCOMPARE(marker->Size(), QSize(16, 16));
        // Minus half of the 16 by 16 picture, which puts its centre on the marker's position.
        QCOMPARE(marker->Offset(), QPoint(-8, -8));
        marker->SetState(TObjectState::Close);
        marker->UpdateImage();
        QCOMPARE(marker->MarkerImage(), Pictures::Image(QStringLiteral("object_closed")));
        // An alarm in a single sub-object outranks the closed state of the marker itself.
        marker->AddSubInfo(13, QStringLiteral("Bank"), {}, {}, true, TObjectState::Close);
        marker->UpdateImage();
        QCOMPARE(marker->MarkerImage(), Pictures::Image(QStringLiteral("object_alarmed")));
        // The alarm is cleared first, so the alarmed picture found below is the one left from the
        // previous update and not a newly chosen one.
        marker->UpdateSubInfo(13, false);
        marker->SetState(TObjectState::Alarmed); // not an arming state: the picture stays
        marker->UpdateImage();
        QCOMPARE(marker->MarkerImage(), Pictures::Image(QStringLiteral("object_alarmed")));
    }

    // The recolouring of the object pictures relies on these exact pixels.
    void alarmedPictureHoldsThePureReds() {
        const QImage image = Pictures::Image(QStringLiteral("object_alarmed"));
        QCOMPARE(image.size(), QSize(16, 16));
        bool red = false, light = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // The comparison is exact, alpha included: a picture saved again with 254, 0, 0 in
                // place of 255, 0, 0 would fail.
                red = red || p == qRgba(255, 0, 0, 255);
                light = light || p == qRgba(255, 130, 130, 255);
            }
        QVERIFY(red);
        QVERIFY(light);
        // The other three pictures must match the alarmed one in size and still differ from it, so
        // that a change of state can be seen.
        for (const char* name : {"object_unknown", "object_open", "object_closed"}) {
            const QImage other = Pictures::Image(QLatin1String(name));
            QCOMPARE(other.size(), QSize(16, 16));
            QVERIFY(other != image);
        }
    }

    void copyKeepsTheRecordsNotTheMouse() {
        const auto marker = Object(true);
        marker->TooltipCompact = false;
        marker->SetState(TObjectState::Close);
        marker->SetAlarmed(true);
        marker->AddSubInfo(13, QStringLiteral("Bank"), {}, {}, false, TObjectState::Open);
        // Puts the original under the mouse, so that the copy has an active state and a visible
        // tooltip it must not take over.
        marker->Enter();
        QVERIFY(marker->ToolTipShown());
        const auto copy = marker->Copy();
        QCOMPARE(copy->ID, 12);
        QCOMPARE(copy->Position(), marker->Position());
        QCOMPARE(copy->State(), TObjectState::Close);
        QVERIFY(copy->AlarmedSelf());
        QVERIFY(copy->IsMultiPart());
        QCOMPARE(copy->GetSubIds(), QList<int>{13});
        QCOMPARE(copy->TooltipTextFormat, marker->TooltipTextFormat);
        QCOMPARE(copy->TootipHidden, true);
        QCOMPARE(copy->TooltipCompact, false);
        QVERIFY(!copy->Active());
        QVERIFY(!copy->ToolTipShown());
        // Its own list: a change to the copy leaves the original alone.
        copy->UpdateSubInfo(13, true);
        // If the two markers shared one list of sub-objects, the alarm set on the copy would make
        // this return 13.
        QCOMPARE(marker->GetSubIds(true), QList<int>{});
    }
};

// The generated moc source is included after this line because the Q_OBJECT class is defined in a
// .cpp file, and its meta-object code needs the full class definition.
QTEST_MAIN(TestMapMarkers)
#include "tst_MapMarkers.moc"
