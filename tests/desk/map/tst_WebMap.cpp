// The map tab of the real main window with the program's browser (Qt WebEngine on the offscreen
// platform) showing the stand-in server's map page: the card's "Show on map" makes the page
// draw the object's marker with its label, and the picture the server asks for is the page's.
// With ORVEX_SCREENSHOT_DIR set the window is saved there as map-page.png.
#include "CardDeskFixture.h"
#include "ConnectionInfo.h"
#include "DeskMap.h"
#include "EventCardFra.h"
#include "Language.h"
#include "MapFra.h"
#include "RecordingMap.h"
#include "StationFixture.h"
#include "TestTexts.h"
#include "WebMapControl.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

namespace {
// Runs a script in the page and gives its result as text.
QString Evaluate(QWebEngineView* view, const QString& script) {
    QString result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v.toString();
        done = true;
    });
    QTest::qWaitFor([&] { return done; }, 5000);
    return result;
}
} // namespace

class TestWebMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        fixture.create();
        QVERIFY(english.Load());
    }

    void theCardsObjectOnTheStandInsMap() {
        CardDesk desk;
        QVERIFY(desk.start(fixture));
        TConnectionRecords records;
        records.Server.Host = QStringLiteral("127.0.0.1");
        desk.window->UseLink({desk.module.get(), desk.clock, desk.stationData.get(),
                              desk.commands, &records});
        TWebMapControlFactory browsers;
        AnsweredMapImageFile files;
        TDeskMap* map = desk.window->Map();
        map->Controls.Connect(&browsers);
        map->ImageFile.Connect(&files);
        QObject::connect(desk.commands, &TClientCommandHandler::HistoryImageSaveRequested, map,
                         &TDeskMap::SaveHistoryImage);
        desk.session.SetLoggedIn(true);
        desk.window->resize(1280, 800);
        desk.db.exec("UPDATE variables SET text = '0' WHERE title = 'gpsmapmode'");
        desk.window->UpdateMapView(true, false);
        QCOMPARE(map->MapAddress(), QString("http://127.0.0.1:8780/?id=1"));
        desk.window->ShowMapTab();
        auto* view = desk.window->findChild<QWebEngineView*>(QStringLiteral("MapView"));
        QVERIFY(view);
        // The stand-in of this test listens on a port of its own.
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        map->TabFrame()->SetMapAddress(
            QString("http://127.0.0.1:%1/?id=1").arg(desk.server->httpPort()));
        QVERIFY(loaded.wait(15000));
        QCOMPARE(loaded.first().first().toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(Evaluate(view, "typeof L"), QString("object"), 10000);

        const QString id = desk.Prepare();
        desk.db.exec("UPDATE objects SET name = :n, latitude = 54.6872, longitude = 25.2797, "
                     "receivernr = '1', linenr = '2', objectid = 26, subgroup = 0 WHERE Id = :o",
                     {{"n", QString::fromUtf8("Ąžuolas; \"Vartai\"")}, {"o", desk.objectId}});
        QVERIFY(desk.Open(id));
        W<QPushButton>(desk.card(), "ShowOnMapBtn")->click();
        QCOMPARE(desk.window->MainPGC->currentWidget()->objectName(), QString("MapSht"));
        // The page reads the server's state every second and draws the marker's label.
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(view, "Array.from(document.querySelectorAll('.leaflet-tooltip'))"
                           ".map(function (t) { return t.textContent; }).join('|')"),
            QString::fromUtf8("1-2-1A-0 Ąžuolas; \"Vartai\""), 10000);
        // Every tile of the view in.
        QTRY_VERIFY_WITH_TIMEOUT(
            Evaluate(view, "String(document.querySelectorAll('img.leaflet-tile').length > 0 &&"
                           " document.querySelectorAll('img.leaflet-tile:not(.leaflet-tile-loaded)')"
                           ".length === 0)") == "true",
            10000);
        const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            TranslateForm(desk.window.get());
            QApplication::processEvents();
            QVERIFY(desk.window->grab().save(QDir(shots).filePath("map-page.png")));
        }

        // The server's request saves what the page shows.
        QTemporaryDir dir;
        files.Paths = {dir.filePath("map.bmp")};
        QTRY_COMPARE(desk.server->clientCount(), 1);
        desk.server->broadcast("saveHistoryImage_1");
        QTRY_COMPARE(files.Asked, 1);
        QImage saved;
        QVERIFY(saved.load(dir.filePath("map.bmp"), "BMP"));
        QCOMPARE(saved.size(), view->size());
        // Not an empty page: the map's tiles are drawn.
        QSet<QRgb> colours;
        for (int x = 0; x < saved.width(); x += 7)
            colours.insert(saved.pixel(x, saved.height() / 2));
        QVERIFY(colours.size() > 3);
    }

private:
    StationFixture fixture;
    ProgramEnglish english;
};

int main(int argc, char** argv) {
    PrepareWebEngineProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebMap test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WebMap.moc"
