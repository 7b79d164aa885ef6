/*
 * Numbers outgoing commands and repeats each one until its echo comes back. Register picks a free
 * number, stores the finished line with its deadline and returns it for the caller to send. A
 * one-second timer runs CheckTimeouts, which hands overdue lines to the sender again, and
 * Acknowledge removes an item when the right echo arrives. Each item is in two sorted lists, by
 * number and by deadline; both lists and the count change together under one lock.
 */
#include "TimeoutBuffer.h"

#include "ProgramLog.h"

#include <QThread>

#include <vector>

namespace {
constexpr int MaxUid = 999999;

int CompareUid(const TBufferItem* a, const TBufferItem* b) {
    return a->uid < b->uid ? -1 : (a->uid > b->uid ? 1 : 0);
}
// Comparing instead of subtracting keeps a large difference in milliseconds from being cut down to
// an int.
int CompareDeadline(const TBufferItem* a, const TBufferItem* b) {
    return a->deadline < b->deadline ? -1 : (a->deadline > b->deadline ? 1 : 0);
}
} // namespace

TTimeoutBuffer::TTimeoutBuffer(TSender sender, TClock clock, QObject* parent)
    : QObject(parent), FSender(std::move(sender)), FClock(std::move(clock)), FByUid(CompareUid),
      FByDeadline(CompareDeadline) {
    FElapsed.start();
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, &TTimeoutBuffer::CheckTimeouts);
    FTimer.start();
}

TTimeoutBuffer::~TTimeoutBuffer() {
    Stop();
    // Both lists hold the same pointers, so only one of them may free the items.
    FByDeadline.Release();
    FByUid.Clear();
}

// FRunning is cleared first so that a pass in progress leaves at its next check; the loop then
// waits for that pass to end. Afterwards NextUID gives 0 and Add stores nothing.
void TTimeoutBuffer::Stop() {
    FRunning = false;
    FTimer.stop();
    while (!FIdle)
        QThread::msleep(200);
}

qint64 TTimeoutBuffer::Now() const {
    return FClock ? FClock() : FElapsed.elapsed();
}

int TTimeoutBuffer::Count() const {
    QMutexLocker lock(&FLock);
    return FCount;
}

bool TTimeoutBuffer::IsPending(int uid) const {
    QMutexLocker lock(&FLock);
    TBufferItem probe;
    probe.uid = uid;
    return FByUid.Find(&probe) != nullptr;
}

int TTimeoutBuffer::NextUID() {
    if (!FRunning)
        return 0;
    QMutexLocker lock(&FLock);
    // With every number in use the search below would never end. 0 means that there is no number.
    if (FCount >= MaxUid)
        return 0;
    TBufferItem probe;
    // A number still waiting for its echo is never given twice: its echo could not tell the two
    // commands apart.
    do {
        // After 999999 the count starts again at 1, which keeps 0 free as the failure value.
        FLastUid = FLastUid >= MaxUid ? 1 : FLastUid + 1;
        probe.uid = FLastUid;
    } while (FByUid.Find(&probe));
    return FLastUid;
}

QString TTimeoutBuffer::CommandKey(const QString& command) {
    const qsizetype p = command.indexOf(u'_');
    return p >= 0 ? command.left(p + 1) : command + u'_';
}

// Puts the number right after the first underscore: "SEND_abc" with 42 becomes "SEND_000042abc",
// and "PING" becomes "PING_000042". The width is fixed at six digits because Acknowledge reads
// exactly six.
QString TTimeoutBuffer::NumberedLine(const QString& command, int uid) {
    const QString number = QStringLiteral("%1").arg(uid, 6, 10, QLatin1Char('0'));
    const qsizetype p = command.indexOf(u'_');
    if (p < 0)
        return command + u'_' + number;
    return command.left(p + 1) + number + command.mid(p + 1);
}

QString TTimeoutBuffer::Register(const QString& command, const QString& expected,
                                 int timeoutSeconds) {
    const int uid = NextUID();
    if (uid == 0) {
        ProgramLog(QStringLiteral("The received UID value for the message is ZERO."));
        return QString();
    }
    const QString line = NumberedLine(command, uid);
    // Stored before the line is returned, so the echo cannot arrive ahead of its entry.
    Add(uid, line, CommandKey(command), timeoutSeconds, expected);
    return line;
}

void TTimeoutBuffer::InsertByDeadline(TBufferItem* item, qint64 deadline) {
    // Deadlines are kept unique (1 ms apart) so that every item keeps its own place.
    do {
        // The deadline is raised before each try: two items due at 5000 get 5001 and 5002.
        item->deadline = ++deadline;
    } while (FByDeadline.Add(item) != item);
}

void TTimeoutBuffer::Add(int uid, const QString& line, const QString& key, int timeoutSeconds,
                         const QString& expected) {
    if (!FRunning)
        return;
    QMutexLocker lock(&FLock);
    auto* item = new TBufferItem;
    item->uid = uid;
    item->line = line;
    item->key = key;
    item->expected = expected;
    // At least one second; a negative timeout would leave the item overdue after every reinsertion
    // and keep the loop in CheckTimeouts running.
    item->timeout = qMax(1, timeoutSeconds);
    // A different item comes back when the number is already waiting; the older entry stays and
    // the new one is dropped.
    if (FByUid.Add(item) != item) {
        delete item;
        return;
    }
    InsertByDeadline(item, Now() + qint64(item->timeout) * 1000);
    ++FCount;
}

void TTimeoutBuffer::CheckTimeouts() {
    FIdle = false;
    std::vector<QString> resend;
    {
        QMutexLocker lock(&FLock);
        const qint64 now = Now();
        while (FRunning && FCount > 0) {
            // The earliest deadline comes first, so the loop can stop at the first item that is
            // not yet due.
            TBufferItem* item = FByDeadline.First();
            if (!item || now < item->deadline)
                break;
            // Taken out before its deadline changes, because the list is sorted by it. The new
            // deadline lies after the fixed "now", so an item is resent at most once in a pass: at
            // 12000 with a timeout of 5 it moves to 17001 or later.
            FByDeadline.Delete(item);
            ProgramLog(QStringLiteral("[TM] Removed after timeout. %1").arg(item->uid));
            InsertByDeadline(item, now + qint64(item->timeout) * 1000);
            ProgramLog(QStringLiteral("[TM] Readded after timeout. %1").arg(item->uid));
            resend.push_back(item->line);
        }
    }
    // Sent outside the lock: a send may pump messages, and an echo handled meanwhile takes it.
    for (const QString& line : resend) {
        // Asked again before each line, because Stop may have been called during the previous
        // send.
        if (!FRunning)
            break;
        ProgramLog(QStringLiteral("[SConnection] Timeout occured for command [%1]. Trying to resend.")
                    .arg(line));
        if (FSender)
            FSender(line);
    }
    FIdle = true;
}

void TTimeoutBuffer::Acknowledge(const QString& reply, const QString& tag, const QString& key) {
    if (reply.size() <= 5)
        return;
    int uid = 0;
    // A character that is not a digit sets -1, which then sticks: "000042OK" gives 42, "12a456"
    // gives -1. The test below also refuses "000000".
    for (QChar c : QStringView(reply).left(6))
        uid = (c >= u'0' && c <= u'9' && uid >= 0) ? uid * 10 + (c.unicode() - '0') : -1;
    if (uid <= 0) {
        ProgramLog(QStringLiteral("[SConnection] Received invalid response. [%1]. Command [%2]")
                    .arg(reply, tag));
        return;
    }
    QMutexLocker lock(&FLock);
    TBufferItem probe;
    probe.uid = uid;
    TBufferItem* item = FByUid.Find(&probe);
    // The echo must come back under the command's own name: a number alone could belong to
    // another client's command with the same number.
    if (!item || (!key.isEmpty() && key.compare(item->key, Qt::CaseInsensitive) != 0)) {
        ProgramLog(
            QStringLiteral("[SConnection] UID was not found in response list. [%1]").arg(reply));
        return;
    }
    const QString rest = reply.mid(6);
    // The text after the number must match exactly. On a mismatch the item stays in both lists, so
    // the command is sent again at its deadline.
    if (rest != item->expected) {
        ProgramLog(QStringLiteral("[SConnection] Wrong response received. [%1]; Expected [%2]")
                    .arg(reply, item->expected));
        return;
    }
    // The item leaves both lists before it is freed, since their comparisons read its fields.
    FByDeadline.Delete(item);
    FByUid.Delete(item);
    delete item;
    --FCount;
    ProgramLog(QStringLiteral("[SConnection] Good response received. [%1]").arg(reply));
}
