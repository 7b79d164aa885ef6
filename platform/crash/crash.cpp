#include "crash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>

#if defined(Q_OS_LINUX)
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace crash {
namespace {

QMutex SettingsLock;
QString Folder;
bool UploadEnabled = false;
QString UploadAddress;
std::function<void()> BeforeReport;
std::function<void(const QString&)> Uploader;
std::atomic<bool> Installed{false};
std::atomic<bool> Reporting{false};
std::atomic<int> Sequence{0};

// The folder as bytes, ready before any crash: the signal handler must not allocate.
char FolderBytes[4096] = ".";

QString NewReportPath(const QString& kind) {
    QMutexLocker locker(&SettingsLock);
    const QString folder = Folder.isEmpty() ? QDir::currentPath() : Folder;
    return QDir(folder).filePath(
        QStringLiteral("crash_%1_%2_%3_%4.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")), kind)
            .arg(QCoreApplication::applicationPid())
            .arg(++Sequence));
}

void RunBeforeReport() {
    std::function<void()> hook;
    {
        QMutexLocker locker(&SettingsLock);
        hook = BeforeReport;
    }
    if (hook)
        hook();
}

void MaybeUpload(const QString& path) {
    std::function<void(const QString&)> uploader;
    {
        QMutexLocker locker(&SettingsLock);
        if (!UploadEnabled || UploadAddress.isEmpty())
            return;
        uploader = Uploader;
    }
    if (uploader)
        uploader(path);
}

QString WriteReport(const QString& kind, const QString& title, const QString& message) {
    const QString path = NewReportPath(kind);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QString text = title + QStringLiteral("\r\n") +
                       QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                       QStringLiteral("\r\n") + message +
                       QStringLiteral("\r\n\r\nStack trace:\r\n") + stackTrace();
        file.write(text.toUtf8());
    }
    return path;
}

#if defined(Q_OS_LINUX)
void WriteRaw(int fd, const char* text) {
    ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
}

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGBUS:
        return "SIGBUS";
    default:
        return "signal";
    }
}

void FormatNumber(char* out, unsigned long value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value && n < 23);
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = '\0';
}

// Only calls that are safe in a signal handler until the report is on disk; the log flush
// comes after it, as the last and least certain step.
void OnFatalSignal(int sig) {
    if (Reporting.exchange(true)) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    char path[4096 + 64];
    char number[24];
    std::strncpy(path, FolderBytes, 4096);
    path[4095] = '\0';
    std::strcat(path, "/crash_");
    FormatNumber(number, static_cast<unsigned long>(::time(nullptr)));
    std::strcat(path, number);
    std::strcat(path, "_signal_");
    FormatNumber(number, static_cast<unsigned long>(::getpid()));
    std::strcat(path, number);
    std::strcat(path, ".txt");
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        WriteRaw(fd, "Fatal signal ");
        WriteRaw(fd, SignalName(sig));
        WriteRaw(fd, "\r\n\r\nStack trace:\r\n");
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    RunBeforeReport();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#else
void OnFatalSignal(int sig) {
    if (!Reporting.exchange(true)) {
        RunBeforeReport();
        WriteReport(QStringLiteral("signal"), QStringLiteral("Fatal signal %1").arg(sig),
                    QString());
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

void OnTerminate() {
    QString message = QStringLiteral("std::terminate without an exception");
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            message = QStringLiteral("Unhandled exception: ") + QString::fromUtf8(e.what());
        } catch (...) {
            message = QStringLiteral("Unhandled exception of unknown type");
        }
    }
    if (!Reporting.exchange(true)) {
        RunBeforeReport();
        MaybeUpload(WriteReport(QStringLiteral("exception"), QStringLiteral("Crash"), message));
    }
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void install() {
    if (Installed.exchange(true))
        return;
    for (int sig : {
             SIGSEGV, SIGABRT, SIGFPE, SIGILL
#if defined(SIGBUS)
                 ,
                 SIGBUS
#endif
         })
        std::signal(sig, OnFatalSignal);
    std::set_terminate(OnTerminate);
}

void setReportFolder(const QString& folder) {
    QMutexLocker locker(&SettingsLock);
    Folder = folder;
    const QByteArray bytes = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const qsizetype n = qMin<qsizetype>(bytes.size(), sizeof(FolderBytes) - 1);
    std::memcpy(FolderBytes, bytes.constData(), size_t(n));
    FolderBytes[n] = '\0';
}

QString reportFolder() {
    QMutexLocker locker(&SettingsLock);
    return Folder;
}

void setBeforeReport(std::function<void()> hook) {
    QMutexLocker locker(&SettingsLock);
    BeforeReport = std::move(hook);
}

void setUpload(bool enabled, const QString& address) {
    QMutexLocker locker(&SettingsLock);
    UploadEnabled = enabled;
    UploadAddress = address.trimmed();
}

bool uploadAllowed() {
    QMutexLocker locker(&SettingsLock);
    return UploadEnabled && !UploadAddress.isEmpty();
}

void setUploader(std::function<void(const QString&)> uploader) {
    QMutexLocker locker(&SettingsLock);
    Uploader = std::move(uploader);
}

QString reportHandled(const QString& kind, const QString& message) {
    const QString path =
        WriteReport(QStringLiteral("handled"), QStringLiteral("Handled: ") + kind, message);
    MaybeUpload(path);
    return path;
}

QString stackTrace() {
#if defined(Q_OS_LINUX)
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    char** symbols = ::backtrace_symbols(frames, count);
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromLocal8Bit(symbols ? symbols[i] : "?") + QStringLiteral("\r\n");
    ::free(symbols);
    return text;
#else
    return QStringLiteral("(no stack trace on this platform)\r\n");
#endif
}

} // namespace crash
