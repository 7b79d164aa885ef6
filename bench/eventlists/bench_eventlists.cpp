// Times the event desk's answer to a "Refresh0" push on a station with 100 000 live and
// 1 000 000 archived events: the line through the command table, the throttle, the
// new-events query and the list model's row replacement, against the bare statement on the
// same connection; then the same push with the desk's painting: the alarm-state counter fed by
// the refresh and the new grid drawing its 100 rows, each asking the counter for its object.
// Then sends 100 "Refresh0" within one second and counts the queries. Last, the active list
// (every repeated or taken event, about 95 000 rows) refreshed while a 5 ms timer ticks: the
// longest the window's event loop is held, with the list read on the window's thread and read
// aside on the reader's thread, each beside the bare statement.
//
//   bench_eventlists [DIR]     DIR keeps the generated station between runs
#include "AlarmStateHandler.h"
#include "BigStation.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventGrid.h"
#include "EventListQueries.h"
#include "EventRowDelegate.h"
#include "EventsControlDM.h"
#include "Session.h"

#include "sql/Monitor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Lets the throttle's window close, so the next push is served at once.
void settle(TEventsControlDM& dm) {
    QElapsedTimer t;
    t.start();
    while (dm.NewEventsRefresh->Active() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct TStall {
    double TotalMs = 0;   // from the request until the list was refreshed
    double LongestMs = 0; // the longest gap between two ticks of the 5 ms timer
};

// One direct refresh of the active list, the window's loop turning until it has been shown.
TStall ActiveRefreshStall(TEventsControlDM& dm) {
    QEventLoop loop;
    bool shown = false;
    const QMetaObject::Connection done = QObject::connect(
        &dm, &TEventsControlDM::ListRefreshed, &loop, [&](int kind) {
            shown = shown || kind == 1;
            if (shown)
                loop.quit();
        });
    QElapsedTimer clock;
    qint64 lastTick = 0, longest = 0;
    QTimer probe;
    probe.setInterval(5);
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    clock.start();
    probe.start();
    dm.RefreshActiveEvents(false);
    if (!shown) // read aside: shown after the call returned
        loop.exec();
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, end - lastTick);
    QObject::disconnect(done);
    return {end / 1e6, longest / 1e6};
}

} // namespace

int main(int argc, char** argv) {
    // The grid is drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    stationdb::registerExtensions();
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    try {
        if (!QFile::exists(QDir(dir).filePath(QStringLiteral("nedu.db"))))
            bigstation::generate(dir);
        sql::Connection c = bigstation::openStation(dir);
        const QString userId =
            c.queryFirst(QStringLiteral("SELECT id FROM users WHERE username = 'operator'"))
                .value(0, 0)
                .toString();
        TSession operatorSession;
        operatorSession.SetUserId(userId);
        operatorSession.SetUserName(QStringLiteral("operator"));

        TConnectionsModule module(&operatorSession); // the command table's owner; no link opened
        module.MSConnection.open(c.settings()); // lines are handled while the database is up
        TClientCommandHandler table(&module, &operatorSession);
        int queries = 0;
        sql::setMonitor([&](const QString&, const QString& component, const QString&) {
            if (component == QLatin1String("MSNewEventsQuery"))
                ++queries;
        });
        TEventsControlDM dm({&c});
        TFixedListSession session;
        session.In = true;
        session.UserId = userId;
        session.Name = QStringLiteral("operator");
        dm.Operator.Connect(&session);
        QObject::connect(&table, &TClientCommandHandler::RefreshEventListRequested, &dm,
                         [&dm](TEventList list) { dm.RefreshList(list, true); });
        dm.SetThrottleInterval(20);

        // The throttle's window closes between runs, outside the timing.
        std::vector<double> times;
        for (int i = 0; i < 21; ++i) {
            settle(dm);
            QElapsedTimer t;
            t.start();
            table.HandleServerLine(QStringLiteral("Refresh0"));
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        const double pushed = times[times.size() / 2];
        const int rows = dm.NewEvents->RowCount();
        int bareRows = 0;
        const double bare = medianMs(21, [&] {
            bareRows = c.queryFirst(QLatin1String(EventListQueries::NewEvents),
                                    {{"user", userId.toLongLong()}})
                           .rowCount();
        });
        std::printf("\"Refresh0\" -> new list   %9.3f ms (%d rows)\n", pushed, rows);
        std::printf("the statement alone      %9.3f ms (%d rows)   ratio %.2f\n", bare, bareRows,
                    pushed / bare);

        // The push with the desk's painting work: the alarm-state counter fed by the refresh,
        // then for every cell of the 100 rows the rules' colours, pictures and counts, each row
        // asking the counter for its object (what the grid's delegate decides per cell).
        TAlarmStateHandler alarms(&c);
        alarms.Rebuild(); // as the new list's opening does
        QObject::connect(&dm, &TEventsControlDM::ListRefreshed, &alarms,
                         [&](int kind) { alarms.AddEvents(*dm.List(kind)); });
        int lookups = 0, inAlarm = 0;
        // Only the counter answers; no notices, marks or selection.
        struct TCounterFacts : IGridPaintFacts {
            TAlarmStateHandler* Alarms;
            int* Lookups;
            bool NoticeExists(const QString&) const override { return false; }
            bool NoticesPending() const override { return false; }
            bool SingleEventLocking() const override { return false; }
            bool AlarmState(qint64 relationId, int& count) const override {
                ++*Lookups;
                return Alarms->GetAlarmState(relationId, count);
            }
            bool DriverMark(const QString&, int&) const override { return false; }
            QString SelectedArchiveEventId() const override { return QString(); }
            QString CardEventId() const override { return QString(); }
            void CardEventAlarmPainted() override {}
        } facts;
        facts.Alarms = &alarms;
        facts.Lookups = &lookups;
        TGridPaintContext paint;
        paint.Facts = &facts;
        // As the delegate works: a row's colours once, then each shown column's cell.
        const auto decide = [&] {
            const TGridColumns columns(dm.NewEvents->Fields());
            QList<int> shownColumns;
            for (int column = 0; column < columns.Fields.size(); ++column)
                if (!columns.Fields.at(column).endsWith(u'_'))
                    shownColumns << column;
            inAlarm = 0;
            for (int row = 0; row < dm.NewEvents->RowCount(); ++row) {
                const TRowLook rowLook =
                    RowLook(TGridKind::New, *dm.NewEvents, columns, row, row == 0, paint);
                for (int column : std::as_const(shownColumns))
                    inAlarm += CellLook(TGridKind::New, *dm.NewEvents, columns, row, column,
                                        rowLook, paint)
                                   .Special == TCellLook::AlarmCount;
            }
        };
        const auto pushAnd = [&](const std::function<void()>& then) {
            std::vector<double> runs;
            for (int i = 0; i < 21; ++i) {
                settle(dm);
                lookups = 0;
                QElapsedTimer t;
                t.start();
                table.HandleServerLine(QStringLiteral("Refresh0"));
                then();
                runs.push_back(t.nsecsElapsed() / 1e6);
            }
            std::sort(runs.begin(), runs.end());
            return runs[runs.size() / 2];
        };
        const double decided = pushAnd(decide);
        std::printf("\"Refresh0\" -> new list, counter fed, every cell of %d rows decided\n"
                    "                         %9.3f ms (%d look-ups, %d rows in alarm state)   "
                    "ratio %.2f %s\n",
                    dm.NewEvents->RowCount(), decided, lookups, inAlarm, decided / bare,
                    decided / bare <= 1.5 ? "OK" : "ABOVE 1.5");
        const double fed = medianMs(21, [&] { alarms.AddEvents(*dm.NewEvents); });
        const double rules = medianMs(21, decide);
        std::printf("   of which: feeding the counter %.3f ms, the cells' rules %.3f ms\n", fed,
                    rules);

        // And drawn: the new grid painting all 100 rows into an image, against Qt's own
        // drawing of the same cells without the desk's rules.
        TEventGrid grid;
        grid.SetEventModel(dm.NewEvents);
        auto* rowDelegate = new TEventRowDelegate(TGridKind::New, &paint, &grid);
        grid.setItemDelegate(rowDelegate);
        int width = 0;
        for (int column = 0; column < dm.NewEvents->columnCount(); ++column)
            width += grid.isColumnHidden(column) ? 0 : grid.columnWidth(column);
        grid.resize(width + 20, grid.horizontalHeader()->height() +
                                    grid.verticalHeader()->defaultSectionSize() * 102);
        grid.show();
        QImage canvas(grid.size(), QImage::Format_ARGB32_Premultiplied);
        const double drawn = pushAnd([&] { grid.render(&canvas); });
        const double desk = medianMs(21, [&] { grid.render(&canvas); });
        QStyledItemDelegate plainDelegate;
        grid.setItemDelegate(&plainDelegate);
        const double plain = medianMs(21, [&] { grid.render(&canvas); });
        grid.setItemDelegate(rowDelegate);
        std::printf("\"Refresh0\" -> new list, counter fed, %d rows drawn (%d x %d pixels)\n"
                    "                         %9.3f ms   ratio %.2f\n"
                    "   the drawing alone %.3f ms; Qt's drawing of the same cells without the "
                    "rules %.3f ms\n",
                    dm.NewEvents->RowCount(), grid.width(), grid.height(), drawn, drawn / bare,
                    desk, plain);

        // A burst on the real throttle: 100 pushes spread over one second.
        dm.SetThrottleInterval(TCheckRefresh::DefaultIntervalMs);
        settle(dm);
        queries = 0;
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < 100; ++i) {
            table.HandleServerLine(QStringLiteral("Refresh0"));
            while (burst.elapsed() < (i + 1) * 9)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        const qint64 spread = burst.elapsed();
        settle(dm);
        std::printf("100 pushes in %lld ms: %d queries (at most 2 expected) %s\n",
                    static_cast<long long>(spread), queries, queries <= 2 ? "OK" : "TOO MANY");
        sql::setMonitor({});

        // The active list refreshed while a 5 ms timer ticks on the window's thread. The first
        // refresh opens the list (and the reader's session) outside the timing.
        const auto activeStall = [&](bool aside, int& rows) {
            TEventListsContext context;
            context.Connection = &c;
            context.ReadActiveAside = aside;
            TEventsControlDM lists(context);
            lists.Operator.Connect(&session);
            ActiveRefreshStall(lists);
            std::vector<double> totals, longest;
            for (int i = 0; i < 5; ++i) {
                const TStall run = ActiveRefreshStall(lists);
                totals.push_back(run.TotalMs);
                longest.push_back(run.LongestMs);
            }
            rows = lists.ActiveEvents->RowCount();
            std::sort(totals.begin(), totals.end());
            std::sort(longest.begin(), longest.end());
            return TStall{totals[totals.size() / 2], longest[longest.size() / 2]};
        };
        int activeRows = 0;
        const TStall onWindow = activeStall(false, activeRows);
        const TStall aside = activeStall(true, activeRows);
        const double activeBare = medianMs(5, [&] {
            c.queryFirst(QLatin1String(EventListQueries::ActiveEvents),
                         {{"user", userId.toLongLong()}});
        });
        std::printf("active list refreshed (%d rows), medians of 5:\n", activeRows);
        std::printf("  read on the window's thread %9.3f ms, the loop held %9.3f ms\n",
                    onWindow.TotalMs, onWindow.LongestMs);
        std::printf("  read aside                  %9.3f ms, the loop held %9.3f ms %s\n",
                    aside.TotalMs, aside.LongestMs,
                    aside.LongestMs <= 100 ? "OK" : "ABOVE 100 ms");
        std::printf("  the statement alone         %9.3f ms\n", activeBare);
        return queries <= 2 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_eventlists: %s\n", e.what());
        return 2;
    }
}
