// Times the event desk's answer to a "Refresh0" push on a station with 100 000 live and
// 1 000 000 archived events: the line through the command table, the throttle, the
// new-events query and the list model's row replacement, against the bare statement on the
// same connection. Then sends 100 "Refresh0" within one second and counts the queries.
//
//   bench_eventlists [DIR]     DIR keeps the generated station between runs
#include "BigStation.h"
#include "Session.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventListQueries.h"
#include "EventsControlDM.h"

#include "sql/Monitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
        CurrentUserId = userId;
        CurrentUserName = QStringLiteral("operator");

        TConnectionsModule module; // the command table's owner; no server link is opened
        module.MSConnection.open(c.settings()); // lines are handled while the database is up
        TClientCommandHandler table(&module);
        ClientCommandHandler = &table;
        int queries = 0;
        sql::setMonitor([&](const QString&, const QString& component, const QString&) {
            if (component == QLatin1String("MSNewEventsQuery"))
                ++queries;
        });
        TEventsControlDM dm;
        dm.MainConnection = [&] { return &c; };
        dm.LoggedIn = [] { return true; };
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
        ClientCommandHandler = nullptr;
        return queries <= 2 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_eventlists: %s\n", e.what());
        return 2;
    }
}
