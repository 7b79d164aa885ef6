// The object search window in the assembled program: the server's "showObjectFilter_" opens it
// for this operator only, and the objects chosen there reach the server's map page as marker
// records.
#include "ProgramFixture.h"

#include "ObjectFilterFrm.h"
#include "ObjectsFilterFrm.h"
#include "ui_ObjectFilterFrm.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

class TestObjectsFilterProgram : public QObject {
    Q_OBJECT
private slots:
    void serverCommandOpensTheWindowAndMarkersReachTheServer();
};

void TestObjectsFilterProgram::serverCommandOpensTheWindowAndMarkersReachTheServer() {
    ProgramTexts texts;
    QVERIFY(texts.load());
    ProgramFixture f;
    QVERIFY(f.start());
    QVERIFY(f.logIn(0)); // the administrator sees every object
    f.db().exec(
        QStringLiteral("INSERT INTO objects (receivernr, linenr, objectid, subgroup, mainsubgroup, "
                       "groupid, name, address, notes, latitude, longitude) VALUES ('77', '7', "
                       ":oid, 0, 'Yes', 0, :name, :address, :notes, 55.7172, 21.1175)"),
        {{QStringLiteral("oid"), 0x7AB},
         {QStringLiteral("name"), QStringLiteral("Žuvėdra;baras")},
         {QStringLiteral("address"), QStringLiteral("Jūros g. 1")},
         {QStringLiteral("notes"), QStringLiteral("Line one\nline two")}});
    int mode = 0;
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    f.objectsFilter.Play = [&](TObjectsFilterFrm& window) {
        mode = window.Mode();
        // The window as it opens, its search already run.
        QVERIFY(window.Filter()->GetObjectCount() > 1);
        if (!shots.isEmpty()) {
            window.resize(1100, 680);
            window.show();
            QApplication::processEvents();
            QVERIFY(window.grab().save(
                QDir(shots).filePath(QStringLiteral("object-search-window.png"))));
            window.hide();
        }
        window.Filter()->Form()->ObjectNameEdt->setText(QStringLiteral("žuvėdra"));
        window.Filter()->Form()->ShowOnMapBtn->click();
    };
    const QString uid = f.session().UserId();
    // Lines come in order: the other operator's is handled before this one's.
    f.server->broadcast(QStringLiteral("showObjectFilter_999"));
    f.server->broadcast(QStringLiteral("showObjectFilter_") + uid);
    QTRY_COMPARE(f.objectsFilter.Runs, 1);
    QCOMPARE(mode, 1);
    // Ž 381, ė 279, ";" 59, ū 363, line feed 10; the balloon's labels in English.
    const QString label = QStringLiteral("77-7-7AB-0 &#0381uv&#0279dra&#0059baras");
    const QString golden = QStringLiteral("ObjectMarkers_") + uid + u'_' + label +
                           QStringLiteral(";55.7172;21.1175;Name: ") + label +
                           QStringLiteral("<br />Address: J&#0363ros g. 1<br />"
                                          "Notes: Line one&#0010line two;");
    QVERIFY2(f.serverGot(golden),
             qPrintable(f.server->received().filter(QStringLiteral("ObjectMarkers_")).join(u'\n')));
}

QTEST_MAIN(TestObjectsFilterProgram)
#include "tst_ObjectsFilterProgram.moc"
