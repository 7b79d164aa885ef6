// The object search window for the patrol-dispatch plug-in, through the host's binding of the
// test plug-in library: the library's object-filter callback opens the window, and what the
// operator chooses reaches the library's ShowObjectsOnMap as a statement it can run.
#include "ConnectionsModule.h"
#include "DialogScript.h"
#include "ObjectFilterFrm.h"
#include "ObjectMapRoads.h"
#include "ObjectsFilterFrm.h"
#include "OrvexNavManager.h"
#include "ReportDataModule.h"
#include "ReportFileAnswers.h"
#include "SearchFixture.h"
#include "Session.h"
#include "ui_ObjectFilterFrm.h"

#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
const QString Library = QStringLiteral(KASTREL_STUB_DIR "/libKastrelStubComplete.so");

QString LastObjects() {
    auto last = reinterpret_cast<const char* (*)()>(QLibrary::resolve(Library, "StubLastObjects"));
    return last ? QString::fromUtf8(last()) : QStringLiteral("no StubLastObjects");
}
void FireObjectFilter() {
    auto fire = reinterpret_cast<void (*)(int, int32_t)>(QLibrary::resolve(Library, "StubFire"));
    fire(3, 0);
}
QList<int> Ids(sql::Connection& db, const QString& statement) {
    const sql::ResultSet rows = db.queryFirst(statement);
    QList<int> ids;
    for (int row = 0; row < rows.rowCount(); ++row)
        ids << rows.value(row, QStringLiteral("id")).toInt();
    return ids;
}
} // namespace

class TestObjectsFilterPlugin : public QObject {
    Q_OBJECT
private slots:
    void callbackOpensTheWindowAndTheLibraryGetsTheStatement() {
        SearchFixture station;
        station.Create();
        sql::Connection db = station.Open();
        TSession session;
        session.SetUserId(QStringLiteral("3"));
        session.SetUserName(QStringLiteral("supervisor"));
        session.SetPermissions(1u << 19);
        TReportFileAnswers files;
        TReportDataModule reports{files};
        TConnectionsModule module(&session);
        TOrvexNavManager navigator(nullptr, Library);
        QVERIFY(navigator.BindLibrary());
        TObjectMapRoads maps(module, navigator);
        TScriptedDialog<TObjectsFilterFrm> script;
        TObjectsFilterRunner runner(session, reports, &db, &maps, &script);
        // As the program joins them.
        connect(&navigator, &TOrvexNavManager::ObjectFilterRequested, &navigator, [&runner] {
            QString result;
            runner.ShowObjectsFilter(result, 3);
        });

        // A double click on "Kavinė" hands over that one object.
        int mode = 0;
        script.Play = [&](TObjectsFilterFrm& window) {
            mode = window.Mode();
            Ui::TObjectFilterFrm* form = window.Filter()->Form();
            form->ObjectNameEdt->setText(QStringLiteral("kav"));
            form->findBtn->click();
            emit form->ObjectSearchDBG->doubleClicked(form->ObjectSearchDBG->model()->index(0, 0));
        };
        FireObjectFilter();
        QCOMPARE(script.Runs, 1);
        QCOMPARE(mode, 3);
        QCOMPARE(Ids(db, LastObjects()), QList<int>{6});

        // Show on map hands over the whole search as listed, by position.
        script.Play = [](TObjectsFilterFrm& window) {
            window.Filter()->Form()->ObjectNameEdt->setText(QStringLiteral("i"));
            window.Filter()->Form()->findBtn->click();
            window.Filter()->Form()->ShowOnMapBtn->click();
        };
        FireObjectFilter();
        QCOMPARE(script.Runs, 2);
        const QString statement = LastObjects();
        QVERIFY(statement.endsWith(QStringLiteral("ORDER BY ob.[latitude], ob.[longitude], "
                                                  "ob.receivernr, ob.linenr, objectid2")));
        // Objects named with an "i": Šilas (1), Vaistinė (4), Kavinė (6), O'BRIEN (3), by
        // latitude.
        QCOMPARE(Ids(db, statement), (QList<int>{1, 4, 6, 3}));
        delete runner.Window();
    }
};

QTEST_MAIN(TestObjectsFilterPlugin)
#include "tst_ObjectsFilterPlugin.moc"
