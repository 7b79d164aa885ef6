#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

// The program log: lines are kept in memory and written to the file in blocks, so that
// logging every SQL statement does not open the file each time. Any thread may log.
class TInternalLogger {
public:
    static constexpr int BufferLines = 1024;
    using Clock = std::function<QDateTime()>;

    TInternalLogger();
    virtual ~TInternalLogger();
    TInternalLogger(const TInternalLogger&) = delete;
    TInternalLogger& operator=(const TInternalLogger&) = delete;

    virtual void Log(const QString& text);
    void LogAndFlush(const QString& text);
    void Flush();
    void ClearBuffer();
    void SetFileName(const QString& path);
    void SetMaxFileSize(qint64 bytes);
    void SetMaxFiles(int count);

    // Used by the crash handler: the lock may be held by the thread that crashed, so give up
    // after a short wait instead of hanging the dying process.
    bool TryFlush(int timeoutMs);

    QString FileName() const;
    QString BaseName() const;
    qint64 MaxFileSize() const;
    int MaxFiles() const;
    QString LastError() const;
    QDateTime LastRotateCheck() const;
    QStringList BufferedLines() const;

    // Tests replace the clock to stamp lines and to step over the rotation interval.
    void SetClock(Clock clock);

    static QString FormatLine(const QDateTime& time, const QString& text);

protected:
    mutable QMutex Lock;
    void AppendLocked(const QString& text);

private:
    void FlushLocked();
    void RotateLocked();
    QDateTime NowLocked();

    QStringList Buffer;
    QByteArray Block; // reused for every write, so a flush does not allocate anew
    QString FileNameValue;
    QString BaseNameValue;
    qint64 MaxFileSizeValue = 1048576;
    int MaxFilesValue = 4;
    QDateTime LastRotateCheckValue;
    // Asking the system for the local time costs microseconds; its UTC offset is kept for a
    // minute instead, so a line costs little more than the clock read.
    qint64 OffsetCheckedAt = std::numeric_limits<qint64>::min() / 2;
    int UtcOffsetSecs = 0;
    QString LastErrorValue;
    Clock ClockFn;
};

// The program's log class, with a start and a stop banner.
class TSQLLogger : public TInternalLogger {
public:
    void Log(const QString& text) override;
    void StartLog();
    void StopLog();
};
