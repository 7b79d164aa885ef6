#pragma once

#include "Wiring.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;

// The Time protocol client (RFC 868) with the monitoring server's added request "MyGetTime",
// answered on a connection kept open. Waits run a local event loop, so the window stays alive.
class TIdTime : public QObject {
    Q_OBJECT
public:
    explicit TIdTime(QObject* parent = nullptr);
    ~TIdTime() override;

    QString Host;
    quint16 Port = 37;
    int ReadTimeout = 2500;    // milliseconds per wait
    qint64 RoundTripDelay = 0; // half of the last request's round trip, milliseconds

    // The server's time (UTC); invalid when no answer came. Throws nothing.
    QDateTime MyGetTime();
    QDateTime GetDateTime();
    void Disconnect();
    // Connects to Host:Port when not connected; false when that fails in ReadTimeout.
    bool Connect() { return EnsureConnected(); }

    // Seconds since 1900 as sent, plus the whole seconds of the round-trip delay. Counts below
    // 2^31 belong to the era that began on 2036-02-07 (the 32-bit count wrapped).
    static QDateTime FromTimeProtocol(quint32 seconds, qint64 roundTripDelayMs);

private:
    bool EnsureConnected();
    bool ReadFour(quint32& value);
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    QTcpSocket* FSocket;
};

// The displayed server time, kept as an offset to a monotonic clock: it runs on between
// readings without drifting when timer ticks come late, and a change of the workstation's
// clock does not move it.
// A time server that answers nothing, answers that disagree or a time more than a day away
// from the running clock is not followed: the clock keeps its last good offset, so reminder
// times stay where they were. Such a reading is said once (until a good one comes) through
// SyncProblem, which waits for nobody, and reading goes on at the next tenth tick.
// Whether the time server may be read now: the link is up and its host answers.
class IClockReadGate {
public:
    virtual ~IClockReadGate() = default;
    virtual bool ClockReadAllowed() = 0;
};

class TServerClock : public QObject {
    Q_OBJECT
public:
    using TMonotonic = std::function<qint64()>; // milliseconds
    explicit TServerClock(TMonotonic monotonic = {}, QObject* parent = nullptr);

    enum class TSyncProblem {
        NoAnswerLocalTime, // nothing read and no earlier time: the workstation's time is used
        NoAnswer,          // nothing read: the last good offset is kept
        Refused            // answers disagree or move the clock by more than a day: kept
    };
    Q_ENUM(TSyncProblem)

    bool IsSet() const { return FSet; }
    void Reset() { FSet = false; }   // the next tick reads the server; the offset is kept
    void Set(const QDateTime& time); // time from now on
    QDateTime Now() const;           // invalid while not set

    // The 1 s tick: every tenth tick (and at once while the clock is not set) the server is
    // read, when the read gate (if any is connected) allows it.
    void Tick();
    int ClockTickCounter = 0;

    TIdTime* TimeClient = nullptr;
    TPort<IClockReadGate> ReadGate{"ServerClock.ReadGate"};
    int RereadPauseMs = 100;
    static constexpr int MaxRereads = 4;
    static constexpr int AllowedDifferenceMinutes = 30;
    static constexpr qint64 LargestStepSeconds = 24 * 3600;

signals:
    void SyncProblem(TServerClock::TSyncProblem problem);
    void SyncRestored(); // a good reading after a problem was said

private:
    bool Differs(const QDateTime& reading) const;
    bool Acceptable(const QList<QDateTime>& readings) const;
    void Read();
    void Refuse(TSyncProblem problem, const QString& logText);
    qint64 Monotonic() const;
    TMonotonic FMonotonic;
    QElapsedTimer FElapsed;
    bool FSet = false;
    bool FHasOffset = false; // FOffsetMs holds a time the clock ran on (kept over a reset)
    bool FFromServer = false; // that time came from the time server, not the workstation
    bool FReading = false;
    bool FProblemSaid = false;
    qint64 FOffsetMs = 0; // server time in ms since the epoch minus the monotonic clock
};
