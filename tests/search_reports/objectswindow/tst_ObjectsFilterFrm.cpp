// The object search window on the small station, in its two modes, and Show on map of the
// embedded frame: what reaches the server's map page and the plug-in's map.
#include "DialogScript.h"
#include "Globals.h"
#include "ObjectFilterFrm.h"
#include "ObjectsFilterFrm.h"
#include "OperatorBoxes.h"
#include "ReportDataModule.h"
#include "ReportFileAnswers.h"
#include "SQLHelpers.h"
#include "SearchFixture.h"
#include "Session.h"
#include "TestTexts.h"
#include "ui_ObjectFilterFrm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTest>

#include <algorithm>

namespace {

// The two maps, as the window and the frame hand them the found objects.
struct RecordedMaps : IObjectMaps {
    QStringList Markers;
    QStringList Statements;
    void SendObjectMarkers(const QString& records) override { Markers << records; }
    void ShowObjectsOnMap(const QString& statement) override { Statements << statement; }
};

// Object 6 "Kavinė" at 54.71, 25.29, "Tiltų g. 2", without notes; the labels are the keys, as
// no language is installed (ė is 279, ų 371).
const QString KavineRecord =
    QStringLiteral("21-4-ABC-0 Kavin&#0279;54.71;25.29;Caption: 21-4-ABC-0 Kavin&#0279<br />"
                   "address: Tilt&#0371 g. 2<br />notes: ;");

} // namespace

class TestObjectsFilterFrm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modesShowTheirControlsAndSearchAtOnce_data();
    void modesShowTheirControlsAndSearchAtOnce();
    void cancelEscAndCloseBox_data();
    void cancelEscAndCloseBox();
    void selectChoosesTheCurrentObject_data();
    void selectChoosesTheCurrentObject();
    void showOnMapForTheServersMap();
    void showOnMapForThePlugin();
    void objectsWithoutPositionAreToldAndCleared();
    void clearSendsClearAndListsAnew();
    void typedCityStaysForTheNextShowing();
    void frameShowOnMapFollowsTheMapSetting_data();
    void frameShowOnMapFollowsTheMapSetting();
    void failedMarkerQueryClearsAndTells();
    void logOffStoresTheListsAndLogInReadsThem();

private:
    QList<int> ListedIds(TObjectFilterFrm* frame) const;
    bool Show(int mode, QString& result);
    SearchFixture Fixture;
    sql::Connection Db;
    TReportFileAnswers ReportFiles;
    TReportDataModule Reports{ReportFiles};
    TSession Session;
    TAnsweredBoxes Boxes;
    RecordedMaps Maps;
    TScriptedDialog<TObjectsFilterFrm> Script;
    std::unique_ptr<TObjectsFilterRunner> Runner;
};

void TestObjectsFilterFrm::initTestCase() {
    Fixture.Create();
    Db = Fixture.Open();
    // The supervisor: "See all objects".
    Session.SetUserId(QStringLiteral("3"));
    Session.SetUserName(QStringLiteral("supervisor"));
    Session.SetPermissions(1u << 19);
    Session.Messages.Connect(&Boxes);
}

void TestObjectsFilterFrm::init() {
    Maps = {};
    Boxes.Shown.clear();
    Script.Play = nullptr;
    Script.Runs = 0;
    Runner = std::make_unique<TObjectsFilterRunner>(Session, Reports, &Db, &Maps, &Script);
}

void TestObjectsFilterFrm::cleanup() {
    if (Runner->Window())
        delete Runner->Window();
    Runner.reset();
}

QList<int> TestObjectsFilterFrm::ListedIds(TObjectFilterFrm* frame) const {
    auto* model = frame->Grid()->model();
    QList<int> ids;
    // The grid shows numbers; the rows' ids come from the frame's list, row by row.
    for (int row = 0; row < model->rowCount(); ++row) {
        frame->Grid()->selectRow(row);
        ids << (frame->SelectedObject ? frame->SelectedObject->Id : -1);
    }
    if (model->rowCount() > 0)
        frame->Grid()->selectRow(0);
    return ids;
}

bool TestObjectsFilterFrm::Show(int mode, QString& result) {
    return Runner->ShowObjectsFilter(result, mode);
}

void TestObjectsFilterFrm::modesShowTheirControlsAndSearchAtOnce_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("chooser");
    QTest::addColumn<QList<int>>("ids");
    // Main subgroups of every group, by number text ("0_" after "01", "1" before "12"); the
    // plug-in's map lists by position (object 5 lies at 0).
    QTest::newRow("server's map") << 1 << false << QList<int>{1, 3, 5, 4, 6};
    QTest::newRow("plug-in's map") << 3 << true << QList<int>{5, 1, 4, 6, 3};
}

void TestObjectsFilterFrm::modesShowTheirControlsAndSearchAtOnce() {
    QFETCH(int, mode);
    QFETCH(bool, chooser);
    QFETCH(QList<int>, ids);
    Script.Play = [&](TObjectsFilterFrm& window) {
        Ui::TObjectFilterFrm* form = window.Filter()->Form();
        QCOMPARE(window.Mode(), mode);
        for (QWidget* hidden :
             std::initializer_list<QWidget*>{form->SelectBtn, form->ReportBtn,
                                             form->ReportOrientationRdg, form->NoLangHeaderPnl})
            QVERIFY2(!hidden->isVisibleTo(&window), qPrintable(hidden->objectName()));
        for (QWidget* shown :
             std::initializer_list<QWidget*>{form->ShowOnMapBtn, form->ClearBtn, form->CancelBtn,
                                             form->SubgroupsChk, form->findBtn})
            QVERIFY2(shown->isVisibleTo(&window), qPrintable(shown->objectName()));
        // The number parts are always matched anywhere.
        QVERIFY(!form->exactNumberChk->isVisibleTo(&window));
        QCOMPARE(form->ResultPgc->isTabVisible(form->ResultPgc->indexOf(form->ChooseFieldsTbs)),
                 chooser);
        // The grid only shows; every object's group is named, received from or not.
        QCOMPARE(form->ObjectSearchDBG->editTriggers(), QAbstractItemView::NoEditTriggers);
        const QAbstractItemModel* model = form->ObjectSearchDBG->model();
        const int group = int(TObjectFilterFrm::GridFields().indexOf(QStringLiteral("groupid")));
        QStringList groups;
        for (int row = 0; row < model->rowCount(); ++row)
            groups << model->index(row, group).data().toString();
        QCOMPARE(groups, mode == 1 ? (QStringList{"North", "South", "South", "", "North"})
                                   : (QStringList{"South", "North", "", "North", "South"}));
        QCOMPARE(ListedIds(window.Filter()), ids);
        window.reject();
    };
    QString result = QStringLiteral("before");
    QVERIFY(!Show(mode, result));
    QCOMPARE(Script.Runs, 1);
    // The window is made once and kept.
    TObjectsFilterFrm* first = Runner->Window();
    QVERIFY(!Show(mode, result));
    QCOMPARE(Runner->Window(), first);
}

void TestObjectsFilterFrm::cancelEscAndCloseBox_data() {
    QTest::addColumn<int>("way"); // 0 Cancel, 1 Esc, 2 the close box
    QTest::addColumn<QString>("result");
    QTest::newRow("Cancel") << 0 << "-1";
    QTest::newRow("Esc presses Cancel") << 1 << "-1";
    QTest::newRow("close box keeps the text") << 2 << "6_6";
}

void TestObjectsFilterFrm::cancelEscAndCloseBox() {
    QFETCH(int, way);
    QFETCH(QString, result);
    // A first showing chooses object 6, so the text has been set.
    Script.Play = [](TObjectsFilterFrm& window) {
        window.Filter()->Form()->ObjectNameEdt->setText(QStringLiteral("kav"));
        window.Filter()->Form()->findBtn->click();
        window.SelectBtnClick();
    };
    QString text;
    QVERIFY(Show(1, text));
    QCOMPARE(text, QStringLiteral("6_6"));
    Script.Play = [way](TObjectsFilterFrm& window) {
        if (way == 0)
            window.Filter()->Form()->CancelBtn->click();
        else if (way == 1)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.reject();
    };
    QVERIFY(!Show(1, text));
    QCOMPARE(text, result);
    QVERIFY(Maps.Statements.isEmpty());
}

void TestObjectsFilterFrm::selectChoosesTheCurrentObject_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("subgroups");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("id");
    // By number: 1, 3, 5, 4, 6. By position with subgroups: 2 (object 1's subgroup at 0, 0),
    // 5, 1, 4, 6, 3.
    QTest::newRow("double click, server's map") << 1 << false << false << 0 << "1_1" << 1;
    QTest::newRow("Enter, server's map") << 1 << false << true << 4 << "6_6" << 6;
    QTest::newRow("double click on a subgroup, plug-in's map")
        << 3 << true << false << 0 << "1_2" << 2;
    QTest::newRow("Enter, plug-in's map") << 3 << true << true << 3 << "4_4" << 4;
}

void TestObjectsFilterFrm::selectChoosesTheCurrentObject() {
    QFETCH(int, mode);
    QFETCH(bool, subgroups);
    QFETCH(bool, enter);
    QFETCH(int, row);
    QFETCH(QString, result);
    QFETCH(int, id);
    Script.Play = [&](TObjectsFilterFrm& window) {
        Ui::TObjectFilterFrm* form = window.Filter()->Form();
        if (subgroups) {
            // The check alone does not search again.
            form->SubgroupsChk->click();
            QCOMPARE(window.Filter()->GetObjectCount(), 5);
            form->findBtn->click();
            QCOMPARE(window.Filter()->GetObjectCount(), 6);
        }
        QTableView* grid = form->ObjectSearchDBG;
        grid->selectRow(row);
        if (enter) {
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            const QModelIndex cell = grid->model()->index(row, 1);
            emit grid->doubleClicked(cell);
        }
    };
    QString text;
    QVERIFY(Show(mode, text));
    QCOMPARE(text, result);
    QVERIFY(Maps.Markers.isEmpty());
    if (mode == 1) {
        QVERIFY(Maps.Statements.isEmpty());
        return;
    }
    // The plug-in gets the whole search statement of that one object: every column it draws
    // with, and exactly that row when it runs it.
    QCOMPARE(Maps.Statements.size(), 1);
    const QString statement = Maps.Statements.first();
    for (const char* column : {"receivernr", "linenr", "objectid2", "'status'", "'alarms'",
                               "latitude", "longitude", "address"})
        QVERIFY2(statement.contains(QLatin1String(column)), column);
    QVERIFY(!statement.contains(QStringLiteral(":v")));
    const sql::ResultSet rows = Db.queryFirst(statement);
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(0, QStringLiteral("id")).toInt(), id);
}

void TestObjectsFilterFrm::showOnMapForTheServersMap() {
    int shownMaps = 0;
    Script.Play = [&](TObjectsFilterFrm& window) {
        connect(window.Filter(), &TObjectFilterFrm::OnShowMap, this, [&] { ++shownMaps; });
        window.Filter()->Form()->ObjectNameEdt->setText(QStringLiteral("kav"));
        window.Filter()->Form()->ShowOnMapBtn->click();
    };
    QString text;
    QVERIFY(!Show(1, text));
    // The criteria on screen, searched or not, make the markers.
    QCOMPARE(Maps.Markers, QStringList{KavineRecord});
    QVERIFY(Maps.Statements.isEmpty());
    QVERIFY(Boxes.Shown.isEmpty());
    // The window closes instead of bringing a map to the front.
    QCOMPARE(shownMaps, 0);
}

void TestObjectsFilterFrm::showOnMapForThePlugin() {
    QList<int> listed;
    Script.Play = [&](TObjectsFilterFrm& window) {
        window.Filter()->Form()->ObjectNameEdt->setText(QStringLiteral("i"));
        window.Filter()->Form()->findBtn->click();
        listed = ListedIds(window.Filter());
        window.Filter()->Form()->ShowOnMapBtn->click();
    };
    QString text;
    QVERIFY(!Show(3, text));
    QVERIFY(Maps.Markers.isEmpty());
    QCOMPARE(Maps.Statements.size(), 1);
    const QString statement = Maps.Statements.first();
    QVERIFY(statement.contains(QStringLiteral("\r\n")));
    QVERIFY(!statement.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    QVERIFY(statement.endsWith(QStringLiteral(
        " ORDER BY ob.[latitude], ob.[longitude], ob.receivernr, ob.linenr, objectid2")));
    // What the plug-in runs lists the window's objects in the window's order.
    const sql::ResultSet rows = Db.queryFirst(statement);
    QList<int> ids;
    for (int row = 0; row < rows.rowCount(); ++row)
        ids << rows.value(row, QStringLiteral("id")).toInt();
    QCOMPARE(ids, listed);
    QVERIFY(ids.size() >= 2);
}

void TestObjectsFilterFrm::objectsWithoutPositionAreToldAndCleared() {
    // "sure_x" (object 5) lies at latitude 0.
    Script.Play = [](TObjectsFilterFrm& window) {
        window.Filter()->Form()->ObjectNameEdt->setText(QStringLiteral("sure"));
        window.Filter()->Form()->ShowOnMapBtn->click();
    };
    const TestTexts texts(
        {{QStringLiteral("ObjectsWithoutPosition"), QStringLiteral("%1 of %2 have no position")}});
    QString text;
    Show(1, text);
    // Nothing to show: the map's markers are cleared, and the operator hears why.
    QCOMPARE(Maps.Markers, QStringList{QString()});
    QCOMPARE(Boxes.Texts(), QStringList{QStringLiteral("1 of 1 have no position")});
}

void TestObjectsFilterFrm::clearSendsClearAndListsAnew() {
    QList<int> after;
    QString nameAfter;
    Script.Play = [&](TObjectsFilterFrm& window) {
        Ui::TObjectFilterFrm* form = window.Filter()->Form();
        form->ObjectNameEdt->setText(QStringLiteral("kav"));
        form->findBtn->click();
        QCOMPARE(window.Filter()->GetObjectCount(), 1);
        form->ClearBtn->click();
        nameAfter = form->ObjectNameEdt->text();
        after = ListedIds(window.Filter());
        window.reject();
    };
    QString text;
    Show(1, text);
    QCOMPARE(Maps.Markers, QStringList{QString()});
    QVERIFY(nameAfter.isEmpty());
    QCOMPARE(after, (QList<int>{1, 3, 5, 4, 6}));
    // In the plug-in's mode the server's map is not touched.
    Maps = {};
    Show(3, text);
    QVERIFY(Maps.Markers.isEmpty());
}

void TestObjectsFilterFrm::typedCityStaysForTheNextShowing() {
    Script.Play = [](TObjectsFilterFrm& window) {
        QComboBox* city = window.Filter()->Form()->CityCmb;
        city->lineEdit()->selectAll();
        QTest::keyClicks(city->lineEdit(), QStringLiteral("iau"));
        window.reject();
    };
    QString text;
    Show(1, text);
    QString cityText;
    QList<int> ids;
    Script.Play = [&](TObjectsFilterFrm& window) {
        cityText = window.Filter()->Form()->CityCmb->currentText();
        ids = ListedIds(window.Filter());
        window.reject();
    };
    Show(1, text);
    QCOMPARE(cityText, QStringLiteral("iau"));
    // The showing's own search restricts by it: Šiauliai's objects.
    QCOMPARE(ids, (QList<int>{3, 5}));
}

void TestObjectsFilterFrm::frameShowOnMapFollowsTheMapSetting_data() {
    QTest::addColumn<int>("defaultMap");
    QTest::addColumn<bool>("markers");
    QTest::addColumn<bool>("plugin");
    QTest::newRow("choose") << 0 << true << false;
    QTest::newRow("first navigation map") << 1 << true << false;
    QTest::newRow("second: the plug-in") << 2 << false << true;
    QTest::newRow("first map without drivers") << 3 << true << false;
    QTest::newRow("unknown") << 5 << false << false;
}

void TestObjectsFilterFrm::frameShowOnMapFollowsTheMapSetting() {
    QFETCH(int, defaultMap);
    QFETCH(bool, markers);
    QFETCH(bool, plugin);
    TGlobals globals{QString(), QString()};
    globals.DefaultMap = defaultMap;
    TObjectFilterFrm frame(Session, Reports, &globals);
    frame.Connection = &Db;
    frame.Context.CurrentUserId = 3;
    frame.Context.SeesAllObjects = true;
    frame.Maps.Connect(&Maps);
    int shownMaps = 0;
    connect(&frame, &TObjectFilterFrm::OnShowMap, this, [&] { ++shownMaps; });
    QString result;
    frame.Init(result, 3);
    frame.Form()->ObjectNameEdt->setText(QStringLiteral("kav"));
    // No search has run: the markers follow the criteria on screen; the plug-in gets every
    // object the operator may see (those the statement before the first search lists), with
    // the columns it draws by.
    frame.Form()->ShowOnMapBt1->click();
    QCOMPARE(Maps.Markers, markers ? QStringList{KavineRecord} : QStringList{});
    QCOMPARE(shownMaps, markers ? 1 : 0);
    if (!plugin) {
        QVERIFY(Maps.Statements.isEmpty());
        return;
    }
    QCOMPARE(Maps.Statements.size(), 1);
    const auto ids = [this](const QString& statement) {
        QList<int> list;
        const sql::ResultSet rows = Db.queryFirst(statement);
        for (int row = 0; row < rows.rowCount(); ++row)
            list << rows.value(row, QStringLiteral("id")).toInt();
        std::sort(list.begin(), list.end());
        return list;
    };
    const QString before = Maps.Statements.first();
    QCOMPARE(ids(before), ids(BuildObjectBaseSQL(false, frame.Context).Literal));
    const sql::ResultSet rows = Db.queryFirst(before);
    for (const char* column : {"id", "latitude", "longitude", "name", "address", "receivernr",
                               "linenr", "objectid2", "status", "alarms"})
        QVERIFY2(rows.hasColumn(QLatin1String(column)), column);
    // After a search, the search as listed.
    frame.Form()->FindBt1->click();
    frame.Form()->ShowOnMapBt1->click();
    QCOMPARE(Maps.Statements.size(), 2);
    QCOMPARE(ids(Maps.Statements.last()), QList<int>{6});
}

void TestObjectsFilterFrm::failedMarkerQueryClearsAndTells() {
    SearchFixture other;
    other.Create();
    sql::Connection broken = other.Open();
    broken.exec(QStringLiteral("DROP TABLE objects"));
    TObjectFilterFrm frame(Session, Reports);
    frame.Connection = &Db;
    frame.Context.CurrentUserId = 3;
    frame.Context.SeesAllObjects = true;
    frame.Maps.Connect(&Maps);
    int shownMaps = 0;
    connect(&frame, &TObjectFilterFrm::OnShowMap, this, [&] { ++shownMaps; });
    QString result;
    frame.Init(result, 3);
    frame.Connection = &broken; // the station has no objects table
    const TObjectMarkerList list = frame.SendObjectMarkers();
    QCOMPARE(list.Count, 0);
    // Rather no markers than some: the map is cleared, the operator told.
    QCOMPARE(Maps.Markers, QStringList{QString()});
    QCOMPARE(shownMaps, 0);
    QCOMPARE(Boxes.Shown.size(), 1);
    QVERIFY(Boxes.Shown.first().Text.startsWith(QStringLiteral("ObjectMarkersFailed ")));
}

void TestObjectsFilterFrm::logOffStoresTheListsAndLogInReadsThem() {
    const QString title = QStringLiteral("DefaultObjectListFilterFields");
    const auto stored = [&] {
        QString text;
        return GetVariable(title, text, false, Session.UserName(), &Db) ? text : QString();
    };
    // No window yet: nothing to store.
    Runner->LogoffStoring();
    QVERIFY(stored().isEmpty());
    Script.Play = [](TObjectsFilterFrm& window) { window.reject(); };
    QString text;
    Show(1, text);
    TObjectFilterFrm* frame = Runner->Window()->Filter();
    const QString chosen = frame->GridChosenFields();
    QVERIFY(!chosen.isEmpty());
    Runner->LogoffStoring();
    QCOMPARE(stored(), chosen);
    QVERIFY(frame->GridChosenFields().isEmpty());
    // A second store in the same log-off does not empty the stored list.
    Runner->LogoffStoring();
    QCOMPARE(stored(), chosen);
    Runner->LoginCompleted();
    QCOMPARE(frame->GridChosenFields(), chosen);
}

QTEST_MAIN(TestObjectsFilterFrm)
#include "tst_ObjectsFilterFrm.moc"
