// The stand-ins, each in a process of its own, against peers that never read: the resident
// memory of the server before and after a flood relayed to them, and how many of them it still
// serves. Then the monitoring stand-in's line port under a burst of map tiles: the answer time
// of "CheckIfReadyForWork" while 500 tiles are asked for at once. Built, never run by ctest:
//
//   bench_peers [--monitoring PATH] [--manager PATH] [--lines N] [--frames N]
//
// The paths default to the stand-ins built beside this program; giving older builds measures
// them the same way.
#include "JsonMessageCodec.h"
#include "ManagerMessages.h"
#include "Station.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 lets the system pick an unused port. The number is read before the probe's destructor
// closes the listener, and that closing frees the port for the child process that gets it on its
// command line.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Resident and peak resident memory of a process, in MB.
std::pair<double, double> residentMb(qint64 pid) {
    // The figures come from procfs, so this needs Linux. A process that has ended gives 0 and 0.
    // VmHWM is the highest resident size so far, so a peak between two calls is still seen.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    double rss = 0, peak = 0;
    if (!status.open(QIODevice::ReadOnly))
        return {0, 0};
    for (const QByteArray& line : status.readAll().split('\n')) {
        // simplified() turns tabs and runs of blanks into single spaces: "VmRSS:   20480 kB"
        // splits into three parts and gives 20480 / 1024 = 20 MB.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmRSS:")
            rss = parts[1].toDouble() / 1024;
        if (parts[0] == "VmHWM:")
            peak = parts[1].toDouble() / 1024;
    }
    return {rss, peak};
}

// A client that connects and never reads a byte (a bare socket: nothing reads for it).
int silentClient(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The small buffer is set before connect(), while the window is still to be agreed. The kernel
    // then holds little for this client, and relayed bytes soon pile up on the server's side,
    // where they are measured.
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and keeps it open through the flood; closing it earlier would
    // end the connection the server has to cope with.
    return fd;
}

// Runs the event loop instead of sleeping, because a plain sleep would leave Qt's buffered writes
// unsent. The callers also use it to let the server settle before its memory is read.
void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Searches everything gathered in seen, so a text split between two reads is still found. On a
// timeout the bytes read so far stay in seen.
bool waitFor(QTcpSocket& s, const QByteArray& text, QByteArray& seen, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        seen += s.readAll();
        if (seen.contains(text))
            return true;
        s.waitForReadyRead(50);
    }
    return false;
}

// ok is set only once the child has printed its ready text. The process is owned here, and
// QProcess kills a running child when destroyed, so a caller that returns early leaves no server
// behind.
struct Started {
    std::unique_ptr<QProcess> process;
    bool ok = false;
};

Started start(const QString& program, const QStringList& arguments, const QByteArray& ready) {
    Started s;
    s.process = std::make_unique<QProcess>();
    // With both channels merged, the ready text and the later disconnect messages are found
    // whether they go to stdout or stderr.
    s.process->setProcessChannelMode(QProcess::MergedChannels);
    s.process->start(program, arguments);
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Output read here is used up, so a later readAll() by the caller holds only what came after
    // this loop.
    while (t.elapsed() < 15000 && !out.contains(ready)) {
        s.process->waitForReadyRead(100);
        out += s.process->readAll();
    }
    s.ok = out.contains(ready);
    if (!s.ok)
        std::fprintf(stderr, "bench_peers: %s did not start: %s\n", qPrintable(program),
                     out.constData());
    return s;
}

void floodMonitoring(const QString& program, int lines) {
    const quint16 port = freePort();
    Started server = start(program,
                           {QStringLiteral("--port"), QString::number(port),
                            QStringLiteral("--discovery-port"), QString::number(freePort()),
                            QStringLiteral("--time-port"), QString::number(freePort()),
                            QStringLiteral("--http-port"), QString::number(freePort())},
                           "lines");
    if (!server.ok)
        return;
    const qint64 pid = server.process->processId();
    // The silent clients join before the baseline is taken, so the memory of their connections is
    // in "before" and the growth comes from the flood.
    std::vector<int> silent;
    for (int i = 0; i < 20; ++i)
        silent.push_back(silentClient(port));
    QTcpSocket flooder;
    flooder.connectToHost(QHostAddress::LocalHost, port);
    flooder.waitForConnected(2000);
    flooder.write("CheckIfConnectedbench_0\r\n");
    QByteArray seen;
    waitFor(flooder, "CanLogin", seen, 5000);
    pump(200);
    const auto before = residentMb(pid);
    // A line is 10 bytes, so a chunk is 10,000 bytes and 2,000,000 lines make 2000 chunks or 20
    // MB. Only whole chunks are sent: 2500 lines become 3000.
    const QByteArray chunk = QByteArray("Refresh0\r\n").repeated(1000);
    QElapsedTimer t;
    t.start();
    for (int sent = 0; sent < lines; sent += 1000) {
        flooder.write(chunk);
        flooder.waitForBytesWritten(1000);
        flooder.readAll(); // the flooder hears its own lines: it reads them
    }
    // This question is queued behind the flood on the same connection, so its answer serves as the
    // end mark for the timer.
    flooder.write("CheckIfReadyForWork\r\n");
    seen.clear();
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 120000 && !seen.contains("ReadyForWork")) {
        flooder.waitForReadyRead(100);
        const QByteArray got = flooder.readAll();
        // The last 32 bytes are kept so that the 12 bytes of "ReadyForWork" are found even when
        // split between reads, while seen does not grow with the flood.
        seen = seen.right(32) + got;
    }
    const double seconds = t.elapsed() / 1000.0;
    pump(300);
    const auto after = residentMb(pid);
    // The server says whom it dropped.
    server.process->waitForReadyRead(200);
    // The count rests on the wording of the server's own message and must change along with it.
    const int dropped = int(server.process->readAll().count("behind: disconnected"));
    std::printf("monitoring stand-in, %d \"Refresh0\" lines, 20 clients that never read:\n"
                "  resident before %.1f MB, after %.1f MB, peak %.1f MB; %d of 20 dropped; "
                "flood handled in %.1f s\n",
                lines, before.first, after.first, after.second, dropped, seconds);
    for (int fd : silent)
        ::close(fd);
    server.process->kill();
    server.process->waitForFinished(5000);
}

// Takes the same course as floodMonitoring(), with encoded frames in place of text lines. The
// station folder must exist by now; main() creates it first.
void floodManager(const QString& program, const QString& station, int frames) {
    const quint16 port = freePort();
    Started server =
        start(program,
              {QStringLiteral("--port"), QString::number(port), QStringLiteral("--station"),
               station, QStringLiteral("--drivers"), QStringLiteral("0")},
              "port");
    if (!server.ok)
        return;
    const qint64 pid = server.process->processId();
    std::vector<int> silent;
    for (int i = 0; i < 10; ++i)
        silent.push_back(silentClient(port));
    const JsonMessageCodec codec;
    QTcpSocket window;
    window.connectToHost(QHostAddress::LocalHost, port);
    window.waitForConnected(2000);
    ManagerMessages::RPCUserID me;
    me.UserID = 1;
    window.write(codec.Encode(me));
    pump(300);
    const auto before = residentMb(pid);
    const QByteArray frame = codec.Encode(ManagerMessages::DriverListChanged());
    QByteArray batch = frame.repeated(1000);
    QElapsedTimer t;
    t.start();
    for (int sent = 0; sent < frames; sent += 1000) {
        window.write(batch);
        window.waitForBytesWritten(1000);
        window.readAll();
    }
    window.write(codec.Encode(ManagerMessages::ManagerPing()));
    // The ping's answer comes after every relayed frame was handled.
    const QByteArray pingFrame = codec.Encode(ManagerMessages::ManagerPing());
    QByteArray seen;
    QElapsedTimer drain;
    drain.start();
    // The first four bytes of the encoded ping are left out of the match. The tail kept from
    // earlier reads is a whole ping long, enough for an answer split between reads.
    while (drain.elapsed() < 120000 && !seen.contains(pingFrame.mid(4))) {
        window.waitForReadyRead(100);
        seen = seen.right(pingFrame.size()) + window.readAll();
    }
    const double seconds = t.elapsed() / 1000.0;
    pump(300);
    const auto after = residentMb(pid);
    server.process->waitForReadyRead(200);
    const int dropped = int(server.process->readAll().count("behind: disconnected"));
    std::printf("manager stand-in, %d relayed list changes (%lld bytes each), 10 windows that "
                "never read:\n"
                "  resident before %.1f MB, after %.1f MB, peak %.1f MB; %d of 10 dropped; "
                "flood handled in %.1f s\n",
                frames, static_cast<long long>(frame.size()), before.first, after.first,
                after.second, dropped, seconds);
    for (int fd : silent)
        ::close(fd);
    server.process->kill();
    server.process->waitForFinished(5000);
}

// Answer times of the line port, in ms, asked one after the other while busy() says so.
QList<double> lineAnswers(QTcpSocket& line, const std::function<bool()>& busy) {
    // A question is sent only after the last one was answered or timed out, so questions never
    // queue behind each other. One without an answer is recorded as about 10,000 ms. At least one
    // is asked, even if busy() is false from the start.
    QList<double> times;
    QByteArray seen;
    do {
        QElapsedTimer t;
        t.start();
        line.write("CheckIfReadyForWork\r\n");
        seen.clear();
        while (!seen.contains("ReadyForWork") && t.elapsed() < 10000) {
            // The tile sockets live on this same thread and move on only through this call. Time
            // spent in their handlers is therefore part of the measured answer.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            line.waitForReadyRead(1);
            seen += line.readAll();
        }
        times << t.nsecsElapsed() / 1e6;
    } while (busy());
    return times;
}

void tileBurst(const QString& program) {
    const quint16 port = freePort(), http = freePort();
    Started server =
        start(program,
              {QStringLiteral("--port"), QString::number(port), QStringLiteral("--discovery-port"),
               QString::number(freePort()), QStringLiteral("--time-port"),
               QString::number(freePort()), QStringLiteral("--http-port"), QString::number(http)},
              "lines");
    if (!server.ok)
        return;
    QTcpSocket line;
    line.connectToHost(QHostAddress::LocalHost, port);
    line.waitForConnected(2000);
    int idle = 0;
    // busy() runs after each answer and raises idle to 1, 2 and so on; at 50 it stops the loop,
    // which gives 50 samples.
    QList<double> quiet = lineAnswers(line, [&] { return ++idle < 50; });

    std::vector<std::unique_ptr<QTcpSocket>> tiles;
    int answered = 0;
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 500; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        QTcpSocket* raw = s.get();
        // The 500 requests cover a grid of 25 by 20 different tiles: i = 27 asks for column 9002,
        // row 5001.
        QObject::connect(raw, &QTcpSocket::connected, raw, [raw, i] {
            raw->write(QStringLiteral("GET /tiles/14/%1/%2.png HTTP/1.0\r\n\r\n")
                           .arg(9000 + i % 25)
                           .arg(5000 + i / 25)
                           .toLatin1());
        });
        // An HTTP/1.0 server closes the connection after its reply, so a disconnect counts as an
        // answer, whatever the reply was.
        QObject::connect(raw, &QTcpSocket::disconnected, raw, [&answered] { ++answered; });
        raw->connectToHost(QHostAddress::LocalHost, http);
        tiles.push_back(std::move(s));
    }
    // Tile data is read and thrown away between questions. The 60 s limit ends the burst when some
    // sockets never report a disconnect.
    QList<double> busy = lineAnswers(line, [&] {
        for (auto& s : tiles)
            s->readAll();
        return answered < 500 && burst.elapsed() < 60000;
    });
    const double burstSeconds = burst.elapsed() / 1000.0;
    // The list is taken by value, so sorting leaves the caller's order alone. With 50 samples the
    // median is index 25, the 26th smallest; an empty list gives 0 for both figures.
    auto summary = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return std::make_pair(v.value(v.size() / 2), v.isEmpty() ? 0.0 : v.last());
    };
    const auto [quietMedian, quietMax] = summary(quiet);
    const auto [busyMedian, busyMax] = summary(busy);
    std::printf("monitoring stand-in, 500 map tiles asked at once (%d answered in %.2f s):\n"
                "  line port answer: idle median %.2f ms, max %.2f ms; during the burst median "
                "%.2f ms, max %.2f ms (%lld answers)\n",
                answered, burstSeconds, quietMedian, quietMax, busyMedian, busyMax,
                static_cast<long long>(busy.size()));
    server.process->kill();
    server.process->waitForFinished(5000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QString here = QCoreApplication::applicationDirPath();
    parser.addOptions({
        {QStringLiteral("monitoring"), QStringLiteral("The monitoring stand-in to measure."),
         QStringLiteral("PATH"), here + QStringLiteral("/orvex-monitoring-server")},
        {QStringLiteral("manager"), QStringLiteral("The manager stand-in to measure."),
         QStringLiteral("PATH"), here + QStringLiteral("/orvex-manager-server")},
        {QStringLiteral("lines"), QStringLiteral("Lines of the monitoring flood (2000000)."),
         QStringLiteral("N"), QStringLiteral("2000000")},
        {QStringLiteral("frames"), QStringLiteral("Frames of the manager flood (1000000)."),
         QStringLiteral("N"), QStringLiteral("1000000")},
    });
    parser.process(app);
    // The folder is removed with its contents when main() returns, so it outlives the manager run
    // that works in it.
    QTemporaryDir station;
    stationdb::CreateOptions options;
    options.adminPassword = QStringLiteral("bench");
    const QString stationDir = station.path() + QStringLiteral("/station");
    stationdb::createStation(stationDir, options);

    // The runs follow one another, each with a fresh server, so one peak cannot leak into the
    // next. If a server does not start, its run ends early and the others still take place.
    floodMonitoring(parser.value(QStringLiteral("monitoring")),
                    parser.value(QStringLiteral("lines")).toInt());
    floodManager(parser.value(QStringLiteral("manager")), stationDir,
                 parser.value(QStringLiteral("frames")).toInt());
    tileBurst(parser.value(QStringLiteral("monitoring")));
    return 0;
}
