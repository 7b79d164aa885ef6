// Figures of the manager link, on 127.0.0.1 (a timing harness, never a test):
// - decoded messages per second, the frame decoder alone and through the link into the thread
//   that owns it (the window's thread), from a sender on a thread of its own;
// - the ping cadence the manager-server stand-in sees;
// - how long the link takes to notice a lost server, and to be back once the server is.
//
//   bench_kastrel_link [MESSAGES_PER_BURST]
#include "JsonMessageCodec.h"
#include "ManagerConnection.h"
#include "ManagerServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace ManagerMessages;

namespace {

// Polls on the calling thread: each pass runs pending events, so queued signals and socket
// activity that the predicate depends on can arrive here. The predicate is tested before the
// clock, so one that already holds returns true at once, even with a timeout of 0.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Joins the encoded frames end to end with nothing between them, so a reader has to find each
// boundary itself. The ID and position differ in every message, while the names repeat after 50.
QByteArray Burst(const JsonMessageCodec& codec, int count) {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) {
        DriverGPSChanged m;
        m.DriverID = i;
        m.DriverName = QStringLiteral("Ekipažas %1").arg(i % 50);
        m.NewLocation = LocationRecord{54.6 + i * 1e-6, 25.2 + i * 1e-6, 42.5f, 2};
        bytes += codec.Encode(m);
    }
    return bytes;
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper middle
// value: 10 entries pick index 5, the sixth smallest. An empty list gives 0, as when the first
// burst through the link times out.
double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Writes a prepared burst to whoever connects, on its own thread.
class Sender : public QObject {
public:
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    QByteArray burst;
    Sender() {
        // With this object as context, the handler runs in the thread the object lives in, so the
        // socket is created on the sender's thread after the move.
        connect(&server, &QTcpServer::newConnection, this,
                [this] { peer = server.nextPendingConnection(); });
    }
    // Must run on this object's thread, and only once a connection has set the peer, which is null
    // until then.
    void Blast() { peer->write(burst); }
};

void DecoderAlone(const JsonMessageCodec& codec, int count) {
    const QByteArray burst = Burst(codec, count);
    QList<double> rates;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        const auto decoder = codec.NewDecoder();
        int n = 0;
        // Pieces of 16384 bytes cut frames wherever they fall, so the decoder has to carry an
        // unfinished frame into the next Feed. The last piece is only what remains.
        for (qsizetype at = 0; at < burst.size(); at += 16384) {
            decoder->Feed(burst.constData() + at, std::min<qsizetype>(16384, burst.size() - at));
            while (decoder->Next())
                ++n;
        }
        rates << n / (clock.nsecsElapsed() / 1e9);
    }
    std::printf("frame decoder alone:        %9.0f messages/s (median of 5, %d each, %lld bytes "
                "a message)\n",
                Median(rates), count, static_cast<long long>(burst.size() / count));
}

void ThroughTheLink(const JsonMessageCodec& codec, int count) {
    QThread thread;
    auto* sender = new Sender;
    sender->burst = Burst(codec, count);
    sender->server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = sender->server.serverPort();
    sender->moveToThread(&thread);
    // The server is a plain member, not a QObject child, so moving the sender does not take it
    // along.
    sender->server.moveToThread(&thread);
    thread.start();

    ManagerConnection link;
    int received = 0;
    // There is no context object, so the lambda runs in whichever thread emits; the plain counter
    // relies on that being this one.
    QObject::connect(&link, &ManagerConnection::OnMessageReceived,
                     [&received](const ManagerMessagePtr&) { ++received; });
    link.Connect(QStringLiteral("127.0.0.1"), port);
    WaitFor([&] { return link.Connected(); }, 5000);
    // The link can be connected before the sender's thread has accepted the socket. The pause
    // gives it time to set the peer that Blast uses.
    QThread::msleep(100);
    QList<double> rates;
    for (int round = 0; round < 5; ++round) {
        received = 0;
        QElapsedTimer clock;
        clock.start();
        // The sender lives on another thread, so this call is queued and returns at once; the
        // measured time includes that hand-over.
        QMetaObject::invokeMethod(sender, [sender] { sender->Blast(); });
        if (!WaitFor([&] { return received >= count; }, 60000)) {
            std::printf("through the link: only %d of %d arrived\n", received, count);
            break;
        }
        rates << count / (clock.nsecsElapsed() / 1e9);
    }
    std::printf("through the link to its thread: %9.0f messages/s (median of 5 bursts of %d)\n",
                Median(rates), count);
    link.Dispose();
    // The sockets must be destroyed on their own thread while its event loop still runs. Blocking
    // ensures this is finished before quit.
    QMetaObject::invokeMethod(
        sender, [sender] { delete sender; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

void PingCadence() {
    manager_server::Options options;
    options.port = 0;
    manager_server::Server server(options);
    server.start();
    ManagerConnection link;
    link.Connect(QStringLiteral("127.0.0.1"), server.port());
    WaitFor([&] { return link.Connected(); }, 5000);
    // Eleven pings give ten gaps.
    WaitFor([&] { return server.received("ManagerPing").size() >= 11; }, 15000);
    const auto pings = server.received("ManagerPing");
    QList<double> gaps;
    for (int i = 1; i < pings.size(); ++i)
        gaps << double(pings[i].msecs - pings[i - 1].msecs);
    double sum = 0;
    for (double g : gaps)
        sum += g;
    std::printf("ping cadence:               mean %.0f ms, min %.0f ms, max %.0f ms (%lld gaps)\n",
                sum / gaps.size(), *std::min_element(gaps.cbegin(), gaps.cend()),
                *std::max_element(gaps.cbegin(), gaps.cend()), static_cast<long long>(gaps.size()));
}

void Reconnect() {
    manager_server::Options options;
    options.port = 0;
    manager_server::Server server(options);
    server.start();
    ManagerConnection link;
    // The port is passed once, so every later round depends on the restarted server answering on
    // the same one.
    link.Connect(QStringLiteral("127.0.0.1"), server.port());
    WaitFor([&] { return link.Connected(); }, 5000);
    QList<double> lost, back;
    QRandomGenerator random(7);
    for (int round = 0; round < 10; ++round) {
        QElapsedTimer clock;
        clock.start();
        server.stop();
        WaitFor([&] { return !link.Connected(); }, 5000);
        lost << clock.nsecsElapsed() / 1e6;
        // The server stays away for a while that falls anywhere in the retry cycle.
        const int away = 1000 + int(random.bounded(1000));
        // A predicate that is never true makes this a plain delay of 1000 to 1999 ms that still
        // runs events, so the link can go on retrying meanwhile.
        WaitFor([] { return false; }, away);
        clock.restart();
        server.start();
        WaitFor([&] { return link.Connected(); }, 5000);
        back << clock.nsecsElapsed() / 1e6;
    }
    std::printf("loss noticed after:         median %.1f ms, max %.1f ms (server closed)\n",
                Median(lost), *std::max_element(lost.cbegin(), lost.cend()));
    std::printf("reconnected after:          median %.0f ms, max %.0f ms (server back, 10 "
                "rounds)\n",
                Median(back), *std::max_element(back.cbegin(), back.cend()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and becomes 1, which keeps the bytes-per-message
    // division valid.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const JsonMessageCodec codec;
    DecoderAlone(codec, count);
    ThroughTheLink(codec, count);
    PingCadence();
    Reconnect();
    return 0;
}
