// A busy hour on the real desk: the program assembled as ProgramMain assembles it (offscreen),
// logged in as the operator through the log-in dialog, on a large station, while the
// monitoring-server stand-in in a process of its own writes alarms at the rate asked and pushes
// "Refresh0" after each write. Prints what was written, what the desk read and showed, the event
// loop's stalls and the desk's memory and CPU. Built, never run by ctest:
//
//   bench_soak [--station DIR] [--run-dir DIR] [--objects N] [--rate N] [--seconds S]
//              [--every S] [--server PATH]
//
// --station keeps the generated station (N more objects, 50 000 unless --objects says, 1 000
// live and 1 000 000 archived events) between runs; each run works on a fresh copy of it, made in a folder under
// --run-dir (the system's temporary folder unless given; /dev/shm takes the disk out of it).
#include "BigStation.h"
#include "SoakTools.h"

#include "CommandHandler.h"
#include "ConnectionInfo.h"
#include "ConnectionWatch.h"
#include "ConnectionsModule.h"
#include "EventGrid.h"
#include "EventsControlDM.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "Program.h"
#include "ProgramLog.h"
#include "ProgramStart.h"
#include "Session.h"

#include "secret/UserPassword.h"
#include "sql/Monitor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

struct Plan {
    QString master;
    QString runDir;
    int objects = 50000; // more than the demo station's, when the station is generated
    double rate = 100; // alarms a second
    int seconds = 600;
    int every = 60; // seconds between progress lines
};

// The run's copy of the station, and what it held before the alarms.
struct RunStation {
    explicit RunStation(const QString& under)
        : folder(under.isEmpty() ? QDir::tempPath() + QStringLiteral("/soak-XXXXXX")
                                 : under + QStringLiteral("/soak-XXXXXX")) {}
    QTemporaryDir folder;
    QString operatorPassword;
    qint64 lastEventId = 0;
    qint64 newAtStart = 0;
    qint64 objects = 0;
};

// One read of the new list: when it ran, when the grid painted its rows, what it counted.
struct Read {
    qint64 startNs = 0, endNs = 0;
    soak::ThreadTimes startTimes, endTimes;
    qint64 shownWallMs = 0; // 0 until painted
    qint64 pending = 0;     // EvCount_: every new event in the station at the read
};

void prepareMaster(const QString& dir, int objects) {
    if (QFile::exists(QDir(dir).filePath(QStringLiteral("nedu.db"))))
        return;
    bigstation::generate(dir, {objects, 1000, 1000000});
    sql::Connection c = bigstation::openStation(dir);
    // The operators receive every object group: each alarm written can reach their list.
    c.nativeQuery(QStringLiteral("INSERT INTO receivefrom (usergroupid, objectgroupid) SELECT 1, "
                                 "id FROM objectgroups WHERE id NOT IN (SELECT objectgroupid FROM "
                                 "receivefrom WHERE usergroupid = 1)"));
}

void copyStation(const QString& from, RunStation& run) {
    const QDir source(from);
    for (const QString& file : source.entryList({QStringLiteral("*.db")}, QDir::Files))
        if (!QFile::copy(source.filePath(file), QDir(run.folder.path()).filePath(file)))
            throw std::runtime_error("cannot copy " + file.toStdString());
    sql::Connection c = bigstation::openStation(run.folder.path());
    // A password of this run only: nothing in the clear is kept with the station.
    run.operatorPassword = secret::generatePassword();
    c.exec(QStringLiteral("UPDATE users SET password = :hash WHERE username = 'operator'"),
           {{"hash", secret::hashUserPassword(run.operatorPassword)}});
    run.lastEventId =
        c.queryFirst(QStringLiteral("SELECT MAX(id) FROM events")).value(0, 0).toLongLong();
    run.objects =
        c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM objects")).value(0, 0).toLongLong();
    run.newAtStart = c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 0"))
                         .value(0, 0)
                         .toLongLong();
}

// The program's own SQL trace, as the connections module installs it, with the start of each
// new-list read noted on the way.
void traceStatements(Read* next, const QElapsedTimer* clock) {
    sql::setMonitor([next, clock](const QString& connection, const QString& component,
                                  const QString& statement) {
        if (component == QLatin1String("MSNewEventsQuery")) {
            next->startNs = clock->nsecsElapsed();
            next->startTimes = soak::threadTimes();
        }
        if (connection == QLatin1String(WatchConnectionName))
            return;
        if (ProgramLogListened())
            ProgramLog(TConnectionsModule::SQLTraceLine(connection, component, statement));
    });
}

// Counts the program log's lines that report a failure.
class TFailureCount final : public TProgramLogListener {
public:
    void Receive(const QString& text, bool) override {
        if (text.contains(QLatin1String(" failed: ")))
            ++Count;
    }
    int Value() const { return Count; }

private:
    int Count = 0; // Receive is called one line at a time
};

// The operator's message boxes: each text kept, every question answered Yes.
class RecordedBoxes : public IOperatorMessages {
public:
    explicit RecordedBoxes(QStringList& texts) : Texts(texts) {}
    int Show(const TShownMessage& message) override {
        ProgramLog(QStringLiteral("* [MSG] ") + message.Text);
        Texts << message.Text;
        return mrYes;
    }
    void ShowConnectWait() override {}
    void HideConnectWait() override {}

private:
    QStringList& Texts;
};

// The operator's log-in dialog, filled and confirmed without a modal loop.
class PlayedLogin : public IDialogRunner<TLoginFrm> {
public:
    QString password;
    void Run(TLoginFrm& dialog) override {
        dialog.findChild<QLineEdit*>(QStringLiteral("UserNameEdt"))
            ->setText(QStringLiteral("operator"));
        dialog.findChild<QLineEdit*>(QStringLiteral("PassWordEdt"))->setText(password);
        dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    }
};

bool logIn(TMainFrm* window, const TSession& session, PlayedLogin& login,
           const QString& password) {
    login.password = password;
    window->showMaximized();
    window->FormActivate();
    return session.LoggedIn();
}

// Marks the reads not yet painted as shown once the new grid's viewport has painted.
class PaintWatch : public QObject {
public:
    PaintWatch(std::vector<Read>& reads, size_t& unshown) : m_reads(reads), m_unshown(unshown) {}
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_unshown < m_reads.size()) {
            ++paints;
            // Stamped when the event loop comes back, after the paint itself.
            QTimer::singleShot(0, this, [this] {
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                for (; m_unshown < m_reads.size(); ++m_unshown)
                    m_reads[m_unshown].shownWallMs = now;
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<Read>& m_reads;
    size_t& m_unshown;
};

void printSpread(const char* what, const soak::Spread& s, const char* unit) {
    std::printf("  %-44s p50 %8.1f  p99 %8.1f  max %8.1f %s  (%zu)\n", what, s.p50, s.p99, s.max,
                unit, s.count);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvexMSClient"));
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("station"), QStringLiteral("Kept station folder."), QStringLiteral("DIR")},
         {QStringLiteral("run-dir"), QStringLiteral("Where the run's copy goes."),
          QStringLiteral("DIR")},
         {QStringLiteral("objects"),
          QStringLiteral("More objects in a station generated now (50000)."), QStringLiteral("N")},
         {QStringLiteral("server"),
          QStringLiteral("The stand-in to run (orvex-monitoring-server beside this "
                         "program)."),
          QStringLiteral("PATH")},
         {QStringLiteral("rate"), QStringLiteral("Alarms a second (100)."), QStringLiteral("N")},
         {QStringLiteral("seconds"), QStringLiteral("Measured time (600)."), QStringLiteral("S")},
         {QStringLiteral("every"), QStringLiteral("Progress line every S s (60)."),
          QStringLiteral("S")}});
    parser.addHelpOption();
    parser.process(app);
    QTemporaryDir scratch;
    Plan plan;
    plan.master = parser.isSet(QStringLiteral("station")) ? parser.value(QStringLiteral("station"))
                                                          : scratch.path();
    plan.runDir = parser.value(QStringLiteral("run-dir"));
    if (parser.isSet(QStringLiteral("objects")))
        plan.objects = parser.value(QStringLiteral("objects")).toInt();
    if (parser.isSet(QStringLiteral("rate")))
        plan.rate = parser.value(QStringLiteral("rate")).toDouble();
    if (parser.isSet(QStringLiteral("seconds")))
        plan.seconds = parser.value(QStringLiteral("seconds")).toInt();
    if (parser.isSet(QStringLiteral("every")))
        plan.every = qMax(1, parser.value(QStringLiteral("every")).toInt());
    if (!(plan.rate > 0) || plan.rate * 60 > 60000 || plan.seconds <= 0 || plan.objects < 0) {
        std::fprintf(stderr, "bench_soak: --rate needs 0 < N <= 1000, --seconds S > 0 and "
                             "--objects N >= 0\n");
        return 2;
    }

    stationdb::registerExtensions();
    QDir().mkpath(plan.master);
    RunStation run(plan.runDir);
    QTemporaryDir home; // the operator's documents (program log) and registry
    try {
        prepareMaster(plan.master, plan.objects);
        copyStation(plan.master, run);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_soak: station: %s\n", e.what());
        return 2;
    }
    std::printf("station %s (copy in %s): %lld objects, events up to id %lld, %lld new at the "
                "start; bench peak RSS so far %.1f MB\n",
                qPrintable(plan.master), qPrintable(run.folder.path()),
                static_cast<long long>(run.objects), static_cast<long long>(run.lastEventId), static_cast<long long>(run.newAtStart),
                soak::residentMb().second);
    std::printf("load average at the start: %s on %ld cores\n", soak::loadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    soak::resetPeakResident(); // from here on the peak is the desk's
    std::printf("RSS before the desk starts: %.1f MB\n", soak::residentMb().first);

    soak::StandIn standIn;
    QString error;
    const QString server = parser.isSet(QStringLiteral("server"))
                               ? parser.value(QStringLiteral("server"))
                               : QDir(QCoreApplication::applicationDirPath())
                                     .filePath(QStringLiteral("orvex-monitoring-server"));
    if (!standIn.start(server,
                       {QStringLiteral("--station"), run.folder.path(), QStringLiteral("--port"),
                        QStringLiteral("0"), QStringLiteral("--discovery-port"),
                        QStringLiteral("0"), QStringLiteral("--time-port"), QStringLiteral("0"),
                        QStringLiteral("--http-port"), QStringLiteral("0"),
                        QStringLiteral("--demo-alarms"), QString::number(plan.rate * 60)},
                       &error)) {
        std::fprintf(stderr, "bench_soak: %s: %s\n", qPrintable(server), qPrintable(error));
        return 2;
    }
    std::printf("%s", qPrintable(standIn.greeting()));

    // The program, as ProgramMain builds it, on the run's station and the stand-in.
    qputenv("HOME", home.path().toUtf8());
    qputenv("ORVEX_REGISTRY_FILE", home.filePath(QStringLiteral("registry.ini")).toUtf8());
    qputenv("ORVEX_SECRET_KEY_FILE", home.filePath(QStringLiteral("secret.key")).toUtf8());
    QStringList messages;
    RecordedBoxes boxes{messages};
    TFailureCount failures;

    QElapsedTimer clock;
    clock.start();
    Read next; // the read under way
    std::vector<Read> reads;
    size_t unshown = 0;
    QHash<qint64, size_t> firstRead; // event id -> the first read that listed it
    qint64 pushes = 0;
    soak::LoopProbe probe(10);
    PaintWatch paints(reads, unshown);
    bool measuring = false;

    PlayedLogin login;
    TOperatorDialogs dialogs;
    dialogs.Login = &login;
    dialogs.Messages = &boxes;
    auto program = std::make_unique<TProgram>(ProgramFolder(), dialogs);
    program->Connections()->TimePort = standIn.timePort;
    TConnectionRecords& records = *program->Records();
    records.Database.Host = QStringLiteral("file:") + run.folder.path();
    records.Database.Complete = true;
    records.Server.Host = QStringLiteral("127.0.0.1");
    records.Server.Port = standIn.linePort;
    records.Server.Complete = true;
    traceStatements(&next, &clock);
    TEventsControlDM* events = program->Events();
    QObject::connect(program->Commands(), &TClientCommandHandler::RefreshEventListRequested, events,
                     [&pushes](TEventList list) { pushes += list == TEventList::New; });
    QObject::connect(events, &TEventsControlDM::ListRefreshed, events, [&](int kind) {
        if (kind != 0 || !measuring)
            return;
        TEventListModel* list = events->NewEvents;
        Read read = next;
        read.endNs = clock.nsecsElapsed();
        read.endTimes = soak::threadTimes();
        read.pending =
            list->RowCount() ? list->Value(0, QStringLiteral("EvCount_")).toLongLong() : 0;
        for (int row = 0; row < list->RowCount(); ++row) {
            const qint64 id = list->IdAt(row).toLongLong();
            if (!firstRead.contains(id))
                firstRead.insert(id, reads.size());
        }
        reads.push_back(read);
    });

    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    if (!program->Start() ||
        !logIn(program->MainWindow(), *program->Session(), login, run.operatorPassword)) {
        std::fprintf(stderr, "bench_soak: the desk did not start or log in: %s\n",
                     qPrintable(messages.join(QStringLiteral(" | "))));
        program.reset();
        standIn.stop();
        return 1;
    }
    TEventGrid* grid = program->MainWindow()->NewEventsDbg;
    grid->viewport()->installEventFilter(&paints);
    std::printf("logged in as operator in %lld ms; the new list is %s; RSS %.1f MB, peak since the "
                "station's copy %.1f MB\n",
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch() - startedMs),
                grid->isVisible() ? "on screen" : "NOT on screen", soak::residentMb().first,
                soak::residentMb().second);

    // The measured time starts at the first new-list read after the log-in; alarms written
    // before it (while the desk started) are counted apart.
    measuring = true;
    {
        // The program's own event loop runs every wait, as QApplication::exec() would.
        QEventLoop first;
        QTimer::singleShot(60000, &first, &QEventLoop::quit);
        const auto seen =
            QObject::connect(events, &TEventsControlDM::ListRefreshed, &first, [&first, &reads] {
                if (!reads.empty())
                    first.quit();
            });
        if (reads.empty())
            first.exec();
        QObject::disconnect(seen);
    }
    const qint64 t0Ns = reads.empty() ? clock.nsecsElapsed() : reads.front().endNs;
    const qint64 t0WallMs = QDateTime::currentMSecsSinceEpoch();
    const double cpu0 = soak::cpuSeconds();
    const double standInCpu0 = soak::cpuSeconds(standIn.pid());
    const double rss0 = soak::residentMb().first;
    const double startPeak = soak::residentMb().second;
    soak::resetPeakResident(); // the peak of the start-up is reported apart
    probe.start();
    soak::DiskProbe disk;
    disk.start(run.folder.filePath(QStringLiteral("disk-probe")), &clock, 100);

    size_t probeMark = 0;
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &progress, [&] {
        const auto& late = probe.lateness();
        double worst = 0;
        for (size_t i = probeMark; i < late.size(); ++i)
            worst = std::max(worst, late[i]);
        probeMark = late.size();
        const Read last = reads.empty() ? Read() : reads.back();
        std::printf("  %5.0f s: pushes %lld, reads %zu, new in station %lld, last read %.1f ms, "
                    "worst stall %.1f ms, RSS %.1f MB, CPU %.1f s\n",
                    (clock.nsecsElapsed() - t0Ns) / 1e9, static_cast<long long>(pushes),
                    reads.size(), static_cast<long long>(last.pending),
                    (last.endNs - last.startNs) / 1e6, worst, soak::residentMb().first,
                    soak::cpuSeconds() - cpu0);
        std::fflush(stdout);
    });
    progress.start(plan.every * 1000);
    QEventLoop running;
    QTimer::singleShot(int(qint64(plan.seconds) * 1000 - (clock.nsecsElapsed() - t0Ns) / 1000000),
                       Qt::PreciseTimer, &running, &QEventLoop::quit);
    running.exec();
    progress.stop();
    const qint64 endNs = clock.nsecsElapsed();
    const qint64 endWallMs = QDateTime::currentMSecsSinceEpoch();
    probe.stop();
    disk.stop();
    const std::vector<soak::DiskProbe::Sync> syncs = disk.syncs();
    const double seconds = (endNs - t0Ns) / 1e9;
    const double cpu = soak::cpuSeconds() - cpu0;
    const double standInCpu = soak::cpuSeconds(standIn.pid()) - standInCpu0;
    const auto [rss, peak] = soak::residentMb();
    const std::string loadEnd = soak::loadAverage();
    measuring = false;

    // The desk goes first: a stand-in stopped under it would start the reconnection.
    program.reset();
    sql::setMonitor({});
    standIn.stop();

    // The alarms as the station holds them, in the order they were committed.
    sql::Connection c = bigstation::openStation(run.folder.path());
    const sql::ResultSet alarms = c.queryFirst(
        QStringLiteral("SELECT id, receivedtime FROM events WHERE id > :last ORDER BY id"),
        {{"last", run.lastEventId}});
    const qint64 newAtEnd =
        c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 0"))
            .value(0, 0)
            .toLongLong();

    // Staleness: an alarm is on the desk's screen once a read that saw its commit has painted.
    // Nobody handles events during the run, so a read's count of new events, less those at the
    // start, is how many alarms it saw, and the alarms are seen in their commit order. Every
    // alarm that ranks in the first 100 when such a read runs is listed by it, so this is the
    // wait of every alarm the list can show.
    std::vector<double> waits, listedWaits;
    qint64 before = 0, inTime = 0, after = 0, unseen = 0;
    double oldestUnseen = 0;
    size_t r = 0;
    for (int k = 0; k < alarms.rowCount(); ++k) {
        const qint64 received = sql::ResultSet::toDateTime(alarms.value(k, 1)).toMSecsSinceEpoch();
        if (received < t0WallMs) {
            ++before;
            continue;
        }
        if (received > endWallMs) {
            ++after;
            continue;
        }
        ++inTime;
        while (r < reads.size() && reads[r].pending - run.newAtStart <= k)
            ++r;
        if (r == reads.size() || !reads[r].shownWallMs) {
            ++unseen;
            oldestUnseen = std::max(oldestUnseen, double(endWallMs - received));
            continue;
        }
        waits.push_back(double(reads[r].shownWallMs - received));
        const auto listed = firstRead.constFind(alarms.value(k, 0).toLongLong());
        if (listed != firstRead.constEnd() && reads[listed.value()].shownWallMs)
            listedWaits.push_back(double(reads[listed.value()].shownWallMs - received));
    }
    std::vector<double> readMs, gapMs;
    for (size_t i = 0; i < reads.size(); ++i) {
        readMs.push_back((reads[i].endNs - reads[i].startNs) / 1e6);
        if (i)
            gapMs.push_back((reads[i].endNs - reads[i - 1].endNs) / 1e6);
    }

    std::printf("\n%.0f s at %g alarms a second (asked), measured from the first read after the "
                "log-in (%s)\n",
                seconds, plan.rate,
                qPrintable(QDateTime::fromMSecsSinceEpoch(t0WallMs).toString(
                    QStringLiteral("HH:mm:ss.zzz"))));
    std::printf("  alarms written                %lld in the measured time (%.1f a second); %lld "
                "before it, %lld after\n",
                static_cast<long long>(inTime), inTime / seconds, static_cast<long long>(before),
                static_cast<long long>(after));
    std::printf("  check: new events at the end  %lld = %lld at the start + %d written %s\n",
                static_cast<long long>(newAtEnd), static_cast<long long>(run.newAtStart),
                alarms.rowCount(),
                newAtEnd == run.newAtStart + alarms.rowCount() ? "(OK)" : "(MISMATCH)");
    std::printf("  \"Refresh0\" received          %lld; new-list reads %zu (%.2f a second), "
                "failed reads %d; grid paints %d\n",
                static_cast<long long>(pushes), reads.size(), reads.size() / seconds,
                failures.Value(), paints.paints);
    printSpread("new-list read (ms)", soak::spread(readMs), "ms");
    QStringList slow;
    for (size_t i = 0; i < reads.size(); ++i)
        if (readMs[i] >= 100)
            slow << QStringLiteral("%1 ms at %2 s (%3 on a core, %4 waiting for one, %5 blocked; "
                                   "the disk probe's sync meanwhile up to %6 ms)")
                        .arg(readMs[i], 0, 'f', 0)
                        .arg((reads[i].startNs - t0Ns) / 1e9, 0, 'f', 0)
                        .arg((reads[i].endTimes.onCpuNs - reads[i].startTimes.onCpuNs) / 1e6, 0,
                             'f', 0)
                        .arg((reads[i].endTimes.waitingNs - reads[i].startTimes.waitingNs) / 1e6, 0,
                             'f', 0)
                        .arg(readMs[i] -
                                 (reads[i].endTimes.onCpuNs - reads[i].startTimes.onCpuNs +
                                  reads[i].endTimes.waitingNs - reads[i].startTimes.waitingNs) /
                                     1e6,
                             0, 'f', 0)
                        .arg(
                            soak::DiskProbe::longestDuring(syncs, reads[i].startNs, reads[i].endNs),
                            0, 'f', 0);
    if (!slow.isEmpty())
        std::printf("    reads of 100 ms or more:\n      %s\n",
                    qPrintable(slow.join(QStringLiteral("\n      "))));
    printSpread("time between reads (ms)", soak::spread(gapMs), "ms");
    printSpread("alarm received -> on screen (ms), every alarm", soak::spread(waits), "ms");
    printSpread("  the same, alarms the list did show", soak::spread(listedWaits), "ms");
    std::printf("  alarms not yet on screen at the end: %lld (oldest %.0f ms)\n",
                static_cast<long long>(unseen), oldestUnseen);
    printSpread("event-loop stall (10 ms probe lateness)", soak::spread(probe.lateness()), "ms");
    std::vector<double> syncMs;
    for (const soak::DiskProbe::Sync& sync : syncs)
        syncMs.push_back((sync.endNs - sync.startNs) / 1e6);
    printSpread("the station's disk: a page synced every 100 ms", soak::spread(syncMs), "ms");
    std::printf(
        "  desk: RSS %.1f MB at the end, %.1f MB at the start, peak %.1f MB in the measured "
        "time (%.1f MB before it); CPU %.1f s = %.1f %% of one core\n",
        rss, rss0, peak, startPeak, cpu, 100 * cpu / seconds);
    std::printf("  stand-in: CPU %.1f s = %.0f %% of one core; its notices: %lld\n", standInCpu,
                100 * standInCpu / seconds, static_cast<long long>(standIn.notices().size()));
    std::printf("  load average at the end: %s\n", loadEnd.c_str());
    for (const QString& m : std::as_const(messages))
        std::printf("  message shown: %s\n", qPrintable(m));
    return 0;
}
