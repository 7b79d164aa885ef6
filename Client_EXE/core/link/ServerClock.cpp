/*
 * Reads the time server over TCP and keeps a running clock from the result. Tick decides when to
 * read; Read asks TimeClient once over the kept connection and, while the answer is missing or far
 * off, again over fresh connections. Acceptable then judges the collected readings: an accepted
 * one sets the offset through Set, while failures are reported through Refuse. The waits run
 * nested event loops, so timers and other handlers, Tick included, can run in the middle of a
 * read.
 */
#include "ServerClock.h"

#include "ProgramLog.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace {
constexpr qint64 SecondsFrom1900To1970 = 2208988800LL;
constexpr qint64 Era = 0x100000000LL;
} // namespace

TIdTime::TIdTime(QObject* parent) : QObject(parent), FSocket(new QTcpSocket(this)) {}

TIdTime::~TIdTime() {
    FSocket->abort();
}

// A count of 0 gives an invalid time, as if no answer had come. A count of 2208988860 gives
// 1970-01-01 00:01:00, while 1 is first raised by 2^32 and gives 2036-02-07 06:28:17. The delay is
// cut to whole seconds, so 999 ms adds nothing and 1500 ms adds one second.
QDateTime TIdTime::FromTimeProtocol(quint32 seconds, qint64 roundTripDelayMs) {
    if (seconds == 0)
        return QDateTime();
    qint64 since1900 = seconds;
    if (since1900 < 0x80000000LL)
        since1900 += Era;
    return QDateTime::fromSecsSinceEpoch(
        since1900 - SecondsFrom1900To1970 + roundTripDelayMs / 1000, Qt::UTC);
}

bool TIdTime::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    // Checked before waiting, since a state already reached or data already buffered need not
    // raise another signal.
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto check = [&] {
        if (done())
            loop.quit();
    };
    auto c1 = connect(FSocket, &QTcpSocket::readyRead, &loop, check);
    auto c2 = connect(FSocket, &QTcpSocket::connected, &loop, check);
    auto c3 = connect(FSocket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    auto c4 = connect(FSocket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    disconnect(c1);
    disconnect(c2);
    disconnect(c3);
    disconnect(c4);
    // Tested again because the time-out, a disconnect or an error also ends the loop; four bytes
    // that arrived just before the server closed still count.
    return done();
}

bool TIdTime::EnsureConnected() {
    if (FSocket->state() == QAbstractSocket::ConnectedState)
        return true;
    // Drops an attempt still under way, as connectToHost does nothing useful on a socket that is
    // already connecting.
    FSocket->abort();
    FSocket->connectToHost(Host, Port);
    return WaitFor([this] { return FSocket->state() == QAbstractSocket::ConnectedState; },
                   ReadTimeout);
}

bool TIdTime::ReadFour(quint32& value) {
    if (!WaitFor([this] { return FSocket->bytesAvailable() >= 4; }, ReadTimeout))
        return false;
    char bytes[4];
    FSocket->read(bytes, 4);
    value = qFromBigEndian<quint32>(bytes);
    return true;
}

QDateTime TIdTime::MyGetTime() {
    if (!EnsureConnected())
        return QDateTime();
    // Whatever is still buffered answers an earlier request (or was sent on connect).
    FSocket->readAll();
    QElapsedTimer roundTrip;
    roundTrip.start();
    FSocket->write("MyGetTime", 9);
    quint32 seconds = 0;
    if (!ReadFour(seconds)) {
        // Closing the connection keeps a late answer to this request from being read as the answer
        // to the next one.
        FSocket->abort();
        return QDateTime();
    }
    RoundTripDelay = roundTrip.elapsed() / 2;
    return FromTimeProtocol(seconds, RoundTripDelay);
}

QDateTime TIdTime::GetDateTime() {
    // No request is written here: the server sends the four bytes on connecting, so each call
    // needs a new connection. The measured round trip thus includes the connection setup.
    FSocket->abort();
    QElapsedTimer roundTrip;
    roundTrip.start();
    quint32 seconds = 0;
    const bool ok = EnsureConnected() && ReadFour(seconds);
    FSocket->abort();
    if (!ok)
        return QDateTime();
    RoundTripDelay = roundTrip.elapsed() / 2;
    return FromTimeProtocol(seconds, RoundTripDelay);
}

void TIdTime::Disconnect() {
    FSocket->abort();
}

TServerClock::TServerClock(TMonotonic monotonic, QObject* parent)
    : QObject(parent), FMonotonic(std::move(monotonic)) {
    FElapsed.start();
}

qint64 TServerClock::Monotonic() const {
    return FMonotonic ? FMonotonic() : FElapsed.elapsed();
}

void TServerClock::Set(const QDateTime& time) {
    // With time at 1000000 ms and the monotonic clock at 400, the offset is 999600; when the
    // monotonic clock shows 900, Now gives 1000500.
    FOffsetMs = time.toMSecsSinceEpoch() - Monotonic();
    FSet = true;
    FHasOffset = true;
}

QDateTime TServerClock::Now() const {
    if (!FSet)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(Monotonic() + FOffsetMs).toLocalTime();
}

bool TServerClock::Differs(const QDateTime& reading) const {
    if (!FSet || !reading.isValid())
        return true;
    // Minutes are cut to whole ones, so a gap of 30 min 59 s still passes and 31 min does not.
    const qint64 minutes = qAbs(Now().secsTo(reading)) / 60;
    return minutes > AllowedDifferenceMinutes;
}

// The last reading is taken when it is close to the running clock, or when the reading before
// it says the same (the server's time really moved) and the clock moves by at most a day.
bool TServerClock::Acceptable(const QList<QDateTime>& readings) const {
    if (readings.isEmpty())
        return false;
    const QDateTime& last = readings.last();
    if (!Differs(last))
        return true;
    // With the clock at 12:00, answers of 15:00 and then 15:10 agree and go on to the next check;
    // 15:00 and then 16:00 are refused. Only the last two readings are compared.
    if (readings.size() < 2 ||
        qAbs(readings.at(readings.size() - 2).secsTo(last)) / 60 > AllowedDifferenceMinutes)
        return false;
    // The workstation's own time is no reading to hold the server to: a workstation far off
    // takes the server's time as soon as two answers agree.
    if (!FFromServer)
        return true;
    // Built from the offset and not from Now, which is invalid after a Reset although the offset
    // is still kept.
    const QDateTime running = QDateTime::fromMSecsSinceEpoch(Monotonic() + FOffsetMs);
    return qAbs(running.secsTo(last)) <= LargestStepSeconds;
}

void TServerClock::Tick() {
    ClockTickCounter = (ClockTickCounter + 1) % 10;
    if (!TimeClient)
        return;
    // Holding the counter at 1 makes each tick try a read until the clock is set; after that the
    // count has to go round through 0 to reach 1 again.
    if (!FSet)
        ClockTickCounter = 1;
    // FReading stops a tick that fires inside Read's event loops from starting a second read on
    // the same socket.
    const bool read = ClockTickCounter == 1 && !FReading &&
                      (!ReadGate.IsConnected() || ReadGate.Get()->ClockReadAllowed());
    if (read)
        Read();
    else if (!FSet)
        Set(QDateTime::currentDateTime());
}

void TServerClock::Read() {
    FReading = true;
    QList<QDateTime> readings;
    QDateTime reading = TimeClient->MyGetTime();
    if (reading.isValid())
        readings.append(reading);
    int rereads = 0;
    // While the clock stays unset, Differs is true for any reading, so all the rereads run. A
    // failed reread keeps the previous reading and still uses up one try.
    while (Differs(reading) && rereads < MaxRereads) {
        const QDateTime again = TimeClient->GetDateTime();
        if (again.isValid()) {
            reading = again;
            readings.append(again);
        }
        QEventLoop pause;
        QTimer::singleShot(RereadPauseMs, &pause, &QEventLoop::quit);
        pause.exec();
        ++rereads;
    }
    FReading = false;
    if (Acceptable(readings)) {
        Set(readings.last());
        FFromServer = true;
        if (FProblemSaid) {
            FProblemSaid = false;
            ProgramLog(QStringLiteral("[CLOCK] The server's time is read again."));
            emit SyncRestored();
        }
        return;
    }
    if (readings.isEmpty() && !FHasOffset) {
        Set(QDateTime::currentDateTime());
        Refuse(TSyncProblem::NoAnswerLocalTime,
               QStringLiteral("[CLOCK] The server's time could not be read; the workstation's "
                              "time is used."));
        return;
    }
    FSet = true; // the last good offset, also over a reset
    if (readings.isEmpty()) {
        Refuse(TSyncProblem::NoAnswer,
               QStringLiteral("[CLOCK] The server's time could not be read; the clock runs on "
                              "from its last good reading."));
        return;
    }
    QStringList texts;
    for (const QDateTime& r : std::as_const(readings))
        texts.append(r.toUTC().toString(Qt::ISODate));
    Refuse(TSyncProblem::Refused,
           QStringLiteral("[CLOCK] The server's time was not taken (answers %1 disagree or move "
                          "the clock by more than a day); the clock runs on from its last good "
                          "reading.")
               .arg(texts.join(QStringLiteral(", "))));
}

// FProblemSaid is cleared only by an accepted reading, so a different problem that follows in the
// meantime is neither logged nor signalled.
void TServerClock::Refuse(TSyncProblem problem, const QString& logText) {
    if (FProblemSaid)
        return;
    FProblemSaid = true;
    ProgramLog(logText);
    emit SyncProblem(problem);
}
