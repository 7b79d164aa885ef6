#pragma once

#include "RBTree.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

// One pending confirmed command.
struct TBufferItem {
    int uid = 0;
    QString line;        // the numbered line exactly as sent and resent
    QString key;         // the command name up to and including its first "_"
    QString expected;    // the reply text expected after the number
    qint64 deadline = 0; // milliseconds on the buffer's clock; unique among pending items
    int timeout = 5;     // seconds between sends
};

// The confirmed-command buffer: numbers commands, keeps them and resends each one every time
// its time-out passes until the server echoes its number with the expected reply. Deadlines
// run on a monotonic clock, so a change of the wall clock neither floods nor stalls resends.
class TTimeoutBuffer : public QObject {
    Q_OBJECT
public:
    using TClock = std::function<qint64()>; // milliseconds, monotonic
    using TSender = std::function<bool(const QString& line)>;

    explicit TTimeoutBuffer(TSender sender, TClock clock = {}, QObject* parent = nullptr);
    ~TTimeoutBuffer() override;

    // 0 when not running; else the next number, wrapping from 999999 to 1 and skipping numbers
    // that are still pending.
    int NextUID();
    // Numbers the command and keeps it; returns the numbered line, empty when no number was
    // given (nothing is stored then).
    QString Register(const QString& command, const QString& expected, int timeoutSeconds);
    void Add(int uid, const QString& line, const QString& key, int timeoutSeconds,
             const QString& expected);
    // reply: the text after the command's key in the incoming line; key: that command key.
    void Acknowledge(const QString& reply, const QString& tag, const QString& key = QString());
    // Resends every item whose deadline has passed (run by the 1 s timer).
    void CheckTimeouts();
    // Stops numbering, storing and resending; waits for a running resend pass to end.
    void Stop();

    int Count() const;
    bool IsPending(int uid) const;
    // Numbering a command: the 6-digit number after the first "_", or "_" and the number
    // appended when there is none.
    static QString NumberedLine(const QString& command, int uid);
    static QString CommandKey(const QString& command);

private:
    void InsertByDeadline(TBufferItem* item, qint64 deadline);
    qint64 Now() const;

    TSender FSender;
    TClock FClock;
    QElapsedTimer FElapsed;
    mutable QMutex FLock;
    QTimer FTimer;
    std::atomic<bool> FRunning{true};
    std::atomic<bool> FIdle{true};
    int FCount = 0;
    int FLastUid = 0;
    TRBTree<TBufferItem> FByUid;
    TRBTree<TBufferItem> FByDeadline;
};
