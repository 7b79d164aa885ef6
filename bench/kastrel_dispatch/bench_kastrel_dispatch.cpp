// Figures of the dispatch window (a timing harness, never a test), opened the way the host
// opens it on a demo station (or a big one) with 200 active drivers, 30 stored positions each:
// - one reload of the driver table (drivers freed, the list loaded, ordered, shown and drawn
//   as markers) against the bare statement on a connection of its own, and against its two
//   statements on one kept connection;
// - a burst of positions: every driver moves every second for SECONDS (60) through the
//   manager-server stand-in, which runs on a thread of its own. Every second the backlog of
//   positions sent and not yet applied is taken; after the last one, the time to catch up and
//   whether every marker stands at its driver's last position.
//
//   bench_kastrel_dispatch [SECONDS [DIR [OBJECTS LIVE]]]
//
// With DIR the window runs on a copy of the big station kept there (made when missing, as
// bench_stationdb makes it: OBJECTS more objects, LIVE live and as many archived events).
#include "BigStation.h"
#include "DispatchScene.h"
#include "DriverSimulation.h"
#include "DriverTable.h"
#include "ManagerQueries.h"
#include "ManagerServer.h"
#include "MapControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

using dispatch_scene::WaitFor;

constexpr int Drivers = 200;
constexpr int Rounds = 30;

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

template <typename F> double Milliseconds(F&& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// The stand-in on its own thread: its work never waits for the window's.
class ServerThread {
public:
    explicit ServerThread(const QString& station) {
        Clock.start();
        FThread.start();
        FAnchor.moveToThread(&FThread);
        Run([this, station] {
            manager_server::Options options;
            options.port = 0;
            options.stationDir = station;
            options.positionIntervalMs = 1000;
            FServer = std::make_unique<manager_server::Server>(options);
            QString error;
            if (!FServer->start(&error))
                qFatal("the manager-server stand-in did not start: %s", qPrintable(error));
            FServer->simulation()->stop(); // until the window is there to hear it
            QObject::connect(FServer->simulation(),
                             &manager_server::DriverSimulation::positionChanged, &FAnchor, [this] {
                                 if (++Sent % Drivers == 0) {
                                     QMutexLocker lock(&FLock);
                                     FRoundSent << Clock.nsecsElapsed();
                                 }
                             });
        });
    }
    ~ServerThread() {
        Run([this] { FServer.reset(); });
        FThread.quit();
        FThread.wait();
    }
    void Run(std::function<void()> work) {
        QMetaObject::invokeMethod(&FAnchor, std::move(work), Qt::BlockingQueuedConnection);
    }
    quint16 Port() {
        quint16 port = 0;
        Run([&] { port = FServer->port(); });
        return port;
    }
    int Clients() {
        int clients = 0;
        Run([&] { clients = FServer->clientCount(); });
        return clients;
    }
    void Start() {
        Run([this] { FServer->simulation()->start(); });
    }
    QList<manager_server::DriverSimulation::Driver> Stop() {
        QList<manager_server::DriverSimulation::Driver> drivers;
        Run([&] {
            FServer->simulation()->stop();
            drivers = FServer->simulation()->drivers();
        });
        return drivers;
    }
    // When each round of every driver's position had been sent (ns of Clock).
    QList<qint64> RoundsSent() {
        QMutexLocker lock(&FLock);
        return FRoundSent;
    }
    std::atomic<qint64> Sent{0};
    QElapsedTimer Clock;

private:
    QMutex FLock;
    QList<qint64> FRoundSent;
    QThread FThread;
    QObject FAnchor;
    std::unique_ptr<manager_server::Server> FServer;
};

void Reload(const dispatch_scene::Folder& folder, WindowMain* window) {
    QList<double> bare, kept, statements, reload;
    const auto session = folder.Open();
    for (int i = 0; i < Rounds; ++i) {
        kept << Milliseconds([&] {
            session->exec(ManagerQueries::Query_FreeDriversWithoutEvent);
            session->queryFirst(ManagerQueries::GQuery_LoadActiveDriverList);
        });
        bare << Milliseconds(
            [&] { folder.Open()->queryFirst(ManagerQueries::GQuery_LoadActiveDriverList); });
        statements << Milliseconds([&] {
            folder.Open()->exec(ManagerQueries::Query_FreeDriversWithoutEvent);
            folder.Open()->queryFirst(ManagerQueries::GQuery_LoadActiveDriverList);
        });
        reload << Milliseconds([&] { window->RefreshActiveDriverTable(); });
        QCoreApplication::processEvents();
    }
    const int rows = window->DriverList()->rowCount();
    std::printf("Driver table, %d drivers (%d shown), median of %d:\n", Drivers, rows, Rounds);
    std::printf("  bare statement (own connection):        %7.2f ms\n", Median(bare));
    std::printf("  freeing + statement (own connections):  %7.2f ms\n", Median(statements));
    std::printf("  freeing + statement (one connection):   %7.2f ms\n", Median(kept));
    std::printf("  window reload:                          %7.2f ms  (%.2f x the bare statement, "
                "%.2f x its statements on one connection)\n",
                Median(reload), Median(reload) / Median(bare), Median(reload) / Median(kept));
}

// When each round of positions had been applied by the window (ns of the server's clock).
QMutex appliedLock;
QList<qint64> roundsApplied;

void Burst(ServerThread& server, WindowMain* window, const std::atomic<qint64>& applied,
           int seconds) {
    const qint64 appliedBefore = applied.load();
    server.Sent = 0;
    server.Start();
    QList<qint64> backlog;
    QElapsedTimer clock;
    clock.start();
    // Sampled every 100 ms: between the rounds and while one arrives.
    for (int s = 1; s <= seconds * 10; ++s) {
        WaitFor([&] { return clock.elapsed() >= s * 100LL; }, 2000);
        backlog << server.Sent.load() - (applied.load() - appliedBefore);
    }
    const QList<manager_server::DriverSimulation::Driver> last = server.Stop();
    const qint64 sent = server.Sent.load();
    QElapsedTimer catchUp;
    catchUp.start();
    WaitFor([&] { return applied.load() - appliedBefore >= sent; }, 60000);
    const double catchUpMs = catchUp.nsecsElapsed() / 1e6;
    int atLast = 0;
    for (const auto& d : last)
        if (const auto marker = window->MainMap()->FindDriverMarker(d.id);
            marker && std::abs(marker->Position().Lat - d.position.x()) < 1e-9 &&
            std::abs(marker->Position().Lng - d.position.y()) < 1e-9)
            ++atLast;
    const qint64 worst = *std::max_element(backlog.begin(), backlog.end());
    QList<qint64> lastHalf = backlog.mid(backlog.size() / 2);
    double mean = 0;
    for (qint64 b : lastHalf)
        mean += double(b) / lastHalf.size();
    // Each round from its last position sent to its last position applied.
    const QList<qint64> sentAt = server.RoundsSent();
    QList<double> lags;
    {
        QMutexLocker lock(&appliedLock);
        for (int i = 0; i < std::min(sentAt.size(), roundsApplied.size()); ++i)
            lags << (roundsApplied.at(i) - sentAt.at(i)) / 1e6;
    }
    QList<qint64> perSecond; // the worst sample of each second
    for (int i = 0; i < backlog.size(); i += 10)
        perSecond << *std::max_element(backlog.begin() + i,
                                       backlog.begin() + std::min(i + 10, int(backlog.size())));
    std::printf("Positions, %d drivers each every second for %d s through the stand-in:\n",
                int(last.size()), seconds);
    std::printf("  sent %lld (%.0f a second), applied %lld\n", sent, sent / double(seconds),
                applied.load() - appliedBefore);
    std::printf("  backlog (sent, not yet applied), every 100 ms: worst %lld, mean of the last "
                "half %.1f, at the end %lld\n",
                worst, mean, backlog.last());
    QStringList samples;
    for (qint64 b : perSecond)
        samples << QString::number(b);
    std::printf("  worst of each second: %s\n", qPrintable(samples.join(QLatin1Char(' '))));
    std::printf("  a round of %d positions applied after it was sent: median %.1f ms, worst "
                "%.1f ms (%d rounds)\n",
                Drivers, Median(lags),
                lags.isEmpty() ? 0.0 : *std::max_element(lags.begin(), lags.end()),
                int(lags.size()));
    std::printf("  caught up %.0f ms after the last position; %d of %d markers at the last "
                "position\n",
                catchUpMs, atLast, int(last.size()));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 60;
    const QString big = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!big.isEmpty() && !QFile::exists(QDir(big).filePath(QStringLiteral("nedu.db")))) {
        bigstation::Size size;
        if (argc > 4) {
            size.objects = QString::fromLocal8Bit(argv[3]).toInt();
            size.live = size.archived = QString::fromLocal8Bit(argv[4]).toInt();
        }
        bigstation::generate(big, size);
    }
    dispatch_scene::Folder folder(big);
    folder.AddDrivers(Drivers, 30);
    ServerThread server(folder.station);
    KastrelManager kastrel;
    folder.WriteSettings(kastrel, server.Port());

    // The log as the library writes it (a line appended to a file per call), counting the
    // positions the window took.
    std::atomic<qint64> applied{0};
    const QString logFile = folder.dir.filePath("Manager_1.log");
    kastrel.SetLogger([&applied, &server, logFile](const QString& line) {
        if (line.startsWith(QLatin1String("Received [")) && ++applied % Drivers == 0) {
            QMutexLocker lock(&appliedLock);
            roundsApplied << server.Clock.nsecsElapsed();
        }
        QFile file(logFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(line.toUtf8() + "\r\n");
    });
    kastrel.OpenManager(1, nullptr, nullptr, nullptr, 1, false);
    WindowMain* window = kastrel.mainWindow();
    window->setWindowState(Qt::WindowNoState);
    window->resize(1400, 800);
    if (!WaitFor([&] { return window->Ready() && server.Clients() == 1; }, 10000))
        qFatal("the window did not get ready");
    WaitFor([] { return false; }, 500);

    Reload(folder, window);
    Burst(server, window, applied, seconds);

    kastrel.ShutDown();
    dispatch_scene::Folder::RemoveSettings(kastrel);
    return 0;
}
