// The painted grids and the alarm-state banner in the real main window, with the stand-in
// monitoring server writing the alarms: the banner follows the open event's object, the
// grids' menu and the archive grid's click, the arming-state colours read again, and the
// history of the open event.
#include "AlarmStateBanner.h"
#include "AlarmStateHandler.h"
#include "CardWidgets.h"
#include "EventCardFra.h"
#include "EventGrid.h"
#include "Globals.h"
#include "HistoryGrid.h"
#include "Language.h"
#include "RoadWindowFixture.h"
#include "TestTexts.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The window with the program's alarm-state counter fed as the program feeds it.
struct GridsDesk : WindowDesk {
    QTemporaryDir home;
    std::unique_ptr<TGlobals> globals;
    std::unique_ptr<TAlarmStateHandler> alarms;

    bool start(StationFixture& fixture) {
        globals = std::make_unique<TGlobals>(QString(), home.path());
        globals->AlarmStateBakColor = 0x0000FF; // red
        globals->AlarmStateTextColor = 0xFFFFFF;
        viewSettings = globals.get();
        if (!WindowDesk::start(fixture))
            return false;
        session.SetPermissions(session.Permissions() | (1u << pcSeeObjectsWindow));
        alarms = std::make_unique<TAlarmStateHandler>(&db, nullptr, nullptr, globals.get());
        window->AlarmStates.Connect(alarms.get());
        TAlarmStateHandler* counter = alarms.get();
        TEventsControlDM* events = dm.get();
        QObject::connect(events, &TEventsControlDM::ListOpened, counter, [counter](int kind) {
            if (kind == 0)
                counter->Rebuild();
        });
        QObject::connect(events, &TEventsControlDM::ListRefreshed, counter,
                         [counter, events](int kind) { counter->AddEvents(*events->List(kind)); });
        window->SettingsUpdated();
        return true;
    }
    ~GridsDesk() {
        // The window goes first: its grids ask the counter while they paint.
        window.reset();
        alarms.reset();
        globals.reset();
    }

    // n new alarms of one object (relation id `relation`); their ids.
    QStringList AlarmsOfOneObject(int n, qint64 relation, int priority = 9) {
        QStringList ids;
        for (int i = 0; i < n; ++i)
            ids << Alarm();
        const QString first = QStringLiteral("(SELECT %1 FROM events WHERE id = %2)");
        QStringList same;
        for (const char* column : {"objectdbid", "receivernr", "linenr", "objectnr", "ObjectName"})
            same << QStringLiteral("%1 = %2").arg(QLatin1String(column),
                                                  first.arg(QLatin1String(column), ids.first()));
        db.exec(QStringLiteral("UPDATE events SET relationid = :r, priority = :p, %1 WHERE id IN "
                               "(%2)")
                    .arg(same.join(QStringLiteral(", ")), ids.join(u',')),
                {{"r", relation}, {"p", priority}});
        dm->RefreshNewEvents(false);
        return ids;
    }
    bool Open(const QString& id) {
        if (!Select(id))
            return false;
        const int row = dm->NewEvents->RowOfId(id);
        emit window->NewEventsDbg->doubleClicked(window->NewEventsDbg->model()->index(row, 0));
        return QTest::qWaitFor([&] { return road->CurrentEventId() == id; }, 3000);
    }
};

} // namespace

class TestDeskGrids : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void bannerFollowsTheOpenEvent();
    void gridMenuGoesToTheObject();
    void archiveClickMarksTheRow();
    void armingColoursReadAgain();
    void historyOfTheOpenEvent();
    void columnsStayThroughARefresh();
    void screenshot();

private:
    StationFixture fixture;
};

void TestDeskGrids::bannerFollowsTheOpenEvent() {
    GridsDesk d;
    QVERIFY(d.start(fixture));
    const QStringList ids = d.AlarmsOfOneObject(3, 4242);
    QTRY_VERIFY_WITH_TIMEOUT(d.dm->NewEvents->RowOfId(ids.last()) >= 0, 3000);
    int count = 0;
    QVERIFY(d.alarms->GetAlarmState(4242, count));
    QCOMPARE(count, 3);
    TAlarmStateBanner* banner = d.window->AlarmStateBanner;
    QVERIFY(banner->isHidden());

    QVERIFY(d.Open(ids.first()));
    QVERIFY(!banner->isHidden());
    QCOMPARE(banner->ShownCount(), 3);
    QVERIFY(d.window->exclamationBlinkTmr.isActive());
    QCOMPARE(d.window->exclamationBlinkTmr.interval(), 500);
    QCOMPARE(banner->height(), TAlarmStateBanner::BannerHeight);
    // Even a one-digit count has a picture 30 pixels wide.
    QVERIFY(banner->AlarmStateCountImg->width() >= 30);
    QCOMPARE(banner->AlarmStatePnl->palette().color(QPalette::Window), QColor(Qt::red));
    // The mark blinks.
    const bool shown = !banner->exclamationImg->isHidden();
    QMetaObject::invokeMethod(&d.window->exclamationBlinkTmr, "timeout");
    QCOMPARE(!banner->exclamationImg->isHidden(), !shown);
    QMetaObject::invokeMethod(&d.window->exclamationBlinkTmr, "timeout");
    QCOMPARE(!banner->exclamationImg->isHidden(), shown);

    // The event goes back to the active list: no event, no banner.
    W<QPushButton>(d.road->Card(), "RepeatBtn")->click();
    QVERIFY(d.road->CurrentEventId().isEmpty());
    QVERIFY(banner->isHidden());
    QVERIFY(!d.window->exclamationBlinkTmr.isActive());

    // An event of a calm object shows none.
    const QStringList calm = d.AlarmsOfOneObject(1, 777);
    QVERIFY(d.Open(calm.first()));
    QVERIFY(banner->isHidden());
    W<QPushButton>(d.road->Card(), "RepeatBtn")->click();

    // A fourth event of the object in alarm state: the open card's banner counts it once the
    // active grid has painted the open event's row.
    QVERIFY(d.Open(ids.at(1)));
    QCOMPARE(banner->ShownCount(), 3);
    d.AlarmsOfOneObject(1, 4242);
    d.window->resize(1400, 900);
    TEventListModel* active = d.dm->ActiveEvents;
    QTRY_VERIFY_WITH_TIMEOUT(active->RowOfId(ids.at(1)) >= 0, 3000);
    d.window->ActiveEventsDbg->scrollTo(
        active->index(active->RowOfId(ids.at(1)), active->FieldIndex("AlarmState")));
    d.window->ActiveEventsDbg->viewport()->repaint();
    QTRY_COMPARE_WITH_TIMEOUT(banner->ShownCount(), 4, 3000);
    QVERIFY2(d.messages.isEmpty(), qPrintable(d.messages.join(u'\n')));
}

void TestDeskGrids::gridMenuGoesToTheObject() {
    GridsDesk d;
    QVERIFY(d.start(fixture));
    const QString withObject = d.Alarm();
    const QString withoutObject = QString::number(InsertEvent(d.db, 0, 0, 9301));
    d.dm->RefreshNewEvents(false);
    QVERIFY(d.Select(withoutObject));
    auto* tabs = d.window->MainPGC;
    QCOMPARE(tabs->currentWidget(), d.window->EventsTBS);

    // The menu of the new grid: its one item needs the right to see objects.
    emit d.window->NewEventsDbg->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(d.window->PopupGrid, 3);
    QVERIFY(d.window->gotoObjectPmi->isEnabled());
    d.window->eventMenuPop->hide();
    d.session.SetPermissions(d.session.Permissions() & ~(1u << pcSeeObjectsWindow));
    emit d.window->NewEventsDbg->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!d.window->gotoObjectPmi->isEnabled());
    d.window->eventMenuPop->hide();
    d.session.SetPermissions(d.session.Permissions() | (1u << pcSeeObjectsWindow));
    emit d.window->NewEventsDbg->customContextMenuRequested(QPoint(5, 5));
    d.window->eventMenuPop->hide();
    QVERIFY(d.window->gotoObjectPmi->isEnabled());

    // An event without object goes nowhere; one with an object shows the objects tab.
    d.window->gotoObjectPmi->trigger();
    QCOMPARE(tabs->currentWidget(), d.window->EventsTBS);
    QVERIFY(d.Select(withObject));
    d.window->gotoObjectPmi->trigger();
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("ObjectsTBS"));

    // The other grids record theirs.
    emit d.window->ActiveEventsDbg->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(d.window->PopupGrid, 2);
    d.window->eventMenuPop->hide();
    emit d.window->ArchiveEventsDbg->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(d.window->PopupGrid, 1);
    d.window->eventMenuPop->hide();
}

void TestDeskGrids::archiveClickMarksTheRow() {
    GridsDesk d;
    QVERIFY(d.start(fixture));
    d.dm->RefreshArchiveEvents(false);
    QTRY_VERIFY_WITH_TIMEOUT(d.dm->ArchiveEvents->RowCount() > 1, 3000);
    TEventGrid* grid = d.window->ArchiveEventsDbg;
    emit grid->clicked(grid->model()->index(0, 2));
    QCOMPARE(d.dm->SelectedArchiveEventId, d.dm->ArchiveEvents->IdAt(0));
    emit grid->clicked(grid->model()->index(1, 2));
    QCOMPARE(d.dm->SelectedArchiveEventId, d.dm->ArchiveEvents->IdAt(1));
}

void TestDeskGrids::armingColoursReadAgain() {
    GridsDesk d;
    QVERIFY(d.start(fixture));
    // The demo station: open green, closed red, unknown grey.
    QCOMPARE(d.window->GridPaint.StateColors[1], QColor(0, 128, 0));
    QCOMPARE(d.window->GridPaint.StateColors[2], QColor(255, 0, 0));
    QCOMPARE(d.window->GridPaint.StateColors[0], QColor(128, 128, 128));
    QCOMPARE(d.window->OpenCloseSettings.Names[1], QStringLiteral("Open"));
    d.db.exec(QStringLiteral("UPDATE variables SET val1 = '16711680' WHERE title = "
                             "'ObjectColors'"));
    d.window->SettingsUpdated();
    QCOMPARE(d.window->GridPaint.StateColors[1], QColor(0, 0, 255));
}

void TestDeskGrids::historyOfTheOpenEvent() {
    GridsDesk d;
    QVERIFY(d.start(fixture));
    const QStringList ids = d.AlarmsOfOneObject(2, 4343);
    QVERIFY(d.Open(ids.last()));
    TEventCardFra* card = d.road->Card();
    W<QTabWidget>(card, "EventInformationPageControl")->setCurrentWidget(W(card, "HistorySht"));
    auto* history = W<QTableWidget>(card, "HistoryDbg");
    QTRY_VERIFY_WITH_TIMEOUT(history->rowCount() >= 2, 3000);
    auto* rules = card->findChild<THistoryGrid*>();
    QVERIFY(rules);
    QCOMPARE(rules->OpenEventId, ids.last().toLongLong());
    int open = -1;
    for (int r = 0; r < history->rowCount(); ++r)
        if (rules->RowId(r) == ids.last().toLongLong())
            open = r;
    QVERIFY(open >= 0);
    card->resize(700, 600);
    history->resize(650, 300);
    const QImage shot = history->viewport()->grab().toImage();
    const QRect cell = history->visualRect(history->model()->index(open, 1));
    QCOMPARE(shot.pixelColor(cell.left() + 2, cell.top() + 2).name(), QStringLiteral("#c0c0c0"));
    // The header orders the rows read, without reading them again.
    const QString order = rules->Order;
    emit history->horizontalHeader()->sectionClicked(0);
    QVERIFY(rules->Order != order);
    QVERIFY(history->rowCount() >= 2);
}

void TestDeskGrids::columnsStayThroughARefresh() {
    GridsDesk d;
    QVERIFY(d.start(fixture));
    d.window->resize(700, 600);
    for (int i = 0; i < 3; ++i)
        d.Alarm();
    TEventGrid* grid = d.window->NewEventsDbg;
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() >= 3, 3000);
    d.dm->NewEvents->SetCurrentRow(1);
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
    // The operator scrolls right to watch the columns at the end.
    QScrollBar* bar = grid->horizontalScrollBar();
    bar->setValue(bar->maximum());
    const int value = bar->value();
    const int column = grid->columnAt(1);
    QVERIFY(value > 0);
    // New alarms, each with the server's "Refresh0" that re-reads the list, until one is for
    // this operator's groups (the stand-in picks the objects at random).
    QString listed;
    for (int attempt = 0; attempt < 10 && listed.isEmpty(); ++attempt) {
        QString error;
        QVERIFY2(d.server->writeDemoAlarm(&error), qPrintable(error));
        const QString id = StationFixture::scalar(d.db, "SELECT MAX(id) FROM events").toString();
        if (QTest::qWaitFor([&] { return d.dm->NewEvents->RowOfId(id) >= 0; }, 2000))
            listed = id;
    }
    QVERIFY(!listed.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), value);
    QCOMPARE(grid->columnAt(1), column);
}

void TestDeskGrids::screenshot() {
    // ORVEX_GRIDS_SCREENSHOT names the picture of the desk: the three painted grids and the
    // card with the alarm-state banner.
    const QString path = qEnvironmentVariable("ORVEX_GRIDS_SCREENSHOT");
    if (path.isEmpty())
        QSKIP("no screenshot asked for");
    ProgramLanguage language;
    QVERIFY(language.LoadEnglish());
    GridsDesk d;
    QVERIFY(d.start(fixture));
    TranslateForm(d.window.get());
    d.window->resize(1500, 900);
    // Alarms pushed by the stand-in server; one object sends three of them.
    for (int i = 0; i < 6; ++i)
        d.Alarm();
    const QStringList burst = d.AlarmsOfOneObject(3, 4242, 100);
    // Two events in handling went back to the active list, one of them marked by a driver.
    QStringList repeated;
    for (int i = 0; i < 2; ++i) {
        const QString id = d.Alarm();
        QVERIFY(d.Open(id));
        W<QPushButton>(d.road->Card(), "RepeatBtn")->click();
        repeated << id;
    }
    d.dm->MarkDriverAction(repeated.first(), 4, 3);
    // One finished into the archive.
    const QString finished = d.Alarm();
    QVERIFY(d.Open(finished));
    W<QPushButton>(d.road->Card(), "FinishBtn")->click();
    QVERIFY(d.Open(burst.first()));
    d.dm->RefreshAllEvents();
    QTest::qWait(400);
    d.dm->RefreshArchiveEvents(false);
    d.dm->RefreshActiveEvents(false);
    d.dm->RefreshNewEvents(false);
    d.dm->NewEvents->SetCurrentRow(1);
    QTest::qWait(300);
    QVERIFY(!d.window->AlarmStateBanner->isHidden());
    // The columns an operator keeps in his layout, the painted ones among them.
    const QStringList shown = {"objectnr",     "objectname", "receiveddate",
                               "receivedtime", "eventcode",  "eventname",
                               "objectstatus", "AlarmState", "driverStatus"};
    for (TEventGrid* grid :
         {d.window->NewEventsDbg, d.window->ActiveEventsDbg, d.window->ArchiveEventsDbg}) {
        const QStringList& fields = grid->EventModel()->Fields();
        for (int c = 0; c < fields.size(); ++c) {
            grid->setColumnHidden(c, !shown.contains(fields.at(c), Qt::CaseInsensitive));
            if (fields.at(c).compare(QLatin1String("objectname"), Qt::CaseInsensitive) == 0)
                grid->setColumnWidth(c, 150);
        }
    }
    // The picture is taken with the blinking mark on.
    d.window->exclamationBlinkTmr.stop();
    d.window->AlarmStateBanner->exclamationImg->show();
    QTest::qWait(100);
    QVERIFY(d.window->grab().save(path));
}

QTEST_MAIN(TestDeskGrids)
#include "tst_DeskGrids.moc"
