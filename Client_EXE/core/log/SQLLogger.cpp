/*
 * Collects log lines in memory and appends them to a text file in blocks, each line stamped with
 * local time. Every public method except FormatLine takes the one mutex before it touches the
 * buffer or the settings. The methods ending in Locked expect the caller to hold it already, and
 * since QMutex is not recursive they must not call back into the public ones. A full buffer or an
 * explicit flush leads to FlushLocked, which writes the lines and then, at intervals, lets
 * RotateLocked rename a file that has grown too large.
 */
#include "SQLLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace {
// Rotation looks at the file size at most this often, so a busy log does not stat the file
// on every flush.
constexpr qint64 RotateCheckIntervalMs = 60 * 1000;
} // namespace

// Starting at the epoch makes the first flush that has a file name check the size at once, since
// far more than the interval has passed by then.
TInternalLogger::TInternalLogger() : LastRotateCheckValue(QDateTime::fromMSecsSinceEpoch(0)) {
    Buffer.reserve(BufferLines);
}

// Nothing is flushed here: lines still in the buffer are lost unless a flush came first, as
// StopLog does.
TInternalLogger::~TInternalLogger() = default;

// The prefix has a fixed width of 28 characters, so each field goes to a constant position. 5
// March 2024, 07:08:09.045 becomes "[ 2024.03.05 07:08:09.045 ] ".
QString TInternalLogger::FormatLine(const QDateTime& time, const QString& text) {
    // "[ yyyy.mm.dd HH:nn:ss.zzz ] " written by hand: this runs for every logged line.
    const QDate d = time.date();
    const QTime t = time.time();
    char16_t head[28];
    // Fills the field from its last digit backwards, which gives the leading zeros: 45 in three
    // digits writes 5, 4, then 0. Digits beyond the width are dropped.
    auto put = [&head](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            head[at + i] = char16_t(u'0' + value % 10);
    };
    head[0] = u'[';
    head[1] = head[12] = head[25] = u' ';
    put(2, d.year(), 4);
    head[6] = head[9] = u'.';
    put(7, d.month(), 2);
    put(10, d.day(), 2);
    put(13, t.hour(), 2);
    head[15] = head[18] = u':';
    put(16, t.minute(), 2);
    put(19, t.second(), 2);
    head[21] = u'.';
    put(22, t.msec(), 3);
    head[26] = u']';
    head[27] = u' ';
    QString line;
    line.reserve(28 + text.size());
    line.append(QStringView(head, 28));
    line.append(text);
    return line;
}

QDateTime TInternalLogger::NowLocked() {
    if (ClockFn)
        return ClockFn();
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // The second test catches a system clock that was set back; without it the old offset would
    // stay in use until the clock passed the earlier reading again.
    if (ms - OffsetCheckedAt > 60 * 1000 || ms < OffsetCheckedAt) {
        UtcOffsetSecs = QDateTime::currentDateTime().offsetFromUtc();
        OffsetCheckedAt = ms;
    }
    // Local wall-clock time, held as UTC so that no further conversion happens.
    return QDateTime::fromMSecsSinceEpoch(ms + qint64(UtcOffsetSecs) * 1000, Qt::UTC);
}

void TInternalLogger::AppendLocked(const QString& text) {
    Buffer.append(FormatLine(NowLocked(), text));
    // The 1024th line triggers the write. After a successful flush the buffer is empty, so the
    // inner test holds just when the lines could not be written.
    if (Buffer.size() >= BufferLines) {
        FlushLocked();
        // Nowhere to write (no file name or a failed write): drop the lines rather than let
        // the buffer grow without bound.
        if (Buffer.size() >= BufferLines)
            Buffer.clear();
    }
}

void TInternalLogger::Log(const QString& text) {
    QMutexLocker locker(&Lock);
    AppendLocked(text);
}

void TInternalLogger::LogAndFlush(const QString& text) {
    // One lock spans both steps, so no other thread's line can get between this one and its flush.
    QMutexLocker locker(&Lock);
    AppendLocked(text);
    FlushLocked();
}

void TInternalLogger::Flush() {
    QMutexLocker locker(&Lock);
    FlushLocked();
}

bool TInternalLogger::TryFlush(int timeoutMs) {
    // True means that the lock was obtained, not that the lines reached the file; a failed write
    // shows in LastError.
    if (!Lock.tryLock(timeoutMs))
        return false;
    FlushLocked();
    Lock.unlock();
    return true;
}

void TInternalLogger::FlushLocked() {
    // Without a file name the lines stay in the buffer, so what is logged before SetFileName is
    // written by a later flush.
    if (FileNameValue.isEmpty())
        return;
    if (!Buffer.isEmpty()) {
        QFile file(FileNameValue);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            LastErrorValue = file.errorString();
            return;
        }
        Block.resize(0);
        for (const QString& line : std::as_const(Buffer)) {
            Block += line.toUtf8();
            Block += "\r\n";
        }
        // QFile buffers writes itself, so a full disk may show up only in flush(). Both must
        // succeed before the buffer is cleared; otherwise the lines remain for the next attempt.
        if (file.write(Block) != Block.size() || !file.flush()) {
            LastErrorValue = file.errorString();
            return;
        }
        // Closed before the rotation below, because Windows does not normally let an open file be
        // renamed.
        file.close();
        Buffer.clear();
    }
    const QDateTime now = NowLocked();
    if (LastRotateCheckValue.msecsTo(now) > RotateCheckIntervalMs) {
        RotateLocked();
        LastRotateCheckValue = now;
    }
}

void TInternalLogger::RotateLocked() {
    const QFileInfo current(FileNameValue);
    if (!current.exists() || current.size() < MaxFileSizeValue)
        return;
    auto numbered = [this](int i) {
        return BaseNameValue + QLatin1Char('_') + QString::number(i) + QStringLiteral(".txt");
    };
    // A missing or locked file is skipped; the rest still moves up one place.
    for (int i = MaxFilesValue; i >= 1; --i) {
        const QString name = numbered(i);
        if (!QFile::exists(name))
            continue;
        if (i == MaxFilesValue) {
            QFile::remove(name);
        } else {
            const QString next = numbered(i + 1);
            // QFile::rename does not overwrite, so a target left behind by a failed move has to be
            // removed first.
            if (QFile::exists(next))
                QFile::remove(next);
            QFile::rename(name, next);
        }
    }
}

void TInternalLogger::ClearBuffer() {
    QMutexLocker locker(&Lock);
    Buffer.clear();
}

void TInternalLogger::SetFileName(const QString& path) {
    QMutexLocker locker(&Lock);
    FileNameValue = path;
    // Must be tested before plain ".txt", which would match too: "log_1.txt" gives the base "log",
    // whereas the shorter suffix would leave "log_1" and rotation would look for "log_1_1.txt".
    if (path.endsWith(QStringLiteral("_1.txt"), Qt::CaseInsensitive))
        BaseNameValue = path.left(path.size() - 6);
    else if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        BaseNameValue = path.left(path.size() - 4);
    else
        BaseNameValue = path;
}

void TInternalLogger::SetMaxFileSize(qint64 bytes) {
    QMutexLocker locker(&Lock);
    MaxFileSizeValue = bytes;
    // Uses AppendLocked because the lock is already held; calling Log here would deadlock.
    AppendLocked(QStringLiteral("New max file size set: ") + QString::number(bytes) +
                 QStringLiteral(" bytes"));
}

void TInternalLogger::SetMaxFiles(int count) {
    QMutexLocker locker(&Lock);
    MaxFilesValue = qMax(1, count);
}

void TInternalLogger::SetClock(Clock clock) {
    QMutexLocker locker(&Lock);
    ClockFn = std::move(clock);
}

QString TInternalLogger::FileName() const {
    QMutexLocker locker(&Lock);
    return FileNameValue;
}

QString TInternalLogger::BaseName() const {
    QMutexLocker locker(&Lock);
    return BaseNameValue;
}

qint64 TInternalLogger::MaxFileSize() const {
    QMutexLocker locker(&Lock);
    return MaxFileSizeValue;
}

int TInternalLogger::MaxFiles() const {
    QMutexLocker locker(&Lock);
    return MaxFilesValue;
}

QString TInternalLogger::LastError() const {
    QMutexLocker locker(&Lock);
    return LastErrorValue;
}

QDateTime TInternalLogger::LastRotateCheck() const {
    QMutexLocker locker(&Lock);
    return LastRotateCheckValue;
}

QStringList TInternalLogger::BufferedLines() const {
    QMutexLocker locker(&Lock);
    return Buffer;
}

void TSQLLogger::Log(const QString& text) {
    QMutexLocker locker(&Lock);
    AppendLocked(text);
}

void TSQLLogger::StartLog() {
    Log(QString());
    Log(QStringLiteral("STARTING TO LOG"));
    Log(QString());
    Log(QString());
}

void TSQLLogger::StopLog() {
    Log(QString());
    Log(QStringLiteral("EXITING..."));
    Flush();
}
