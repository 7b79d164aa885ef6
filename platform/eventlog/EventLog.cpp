/*
 * Records one error text in the log that the operating system keeps. The log is opened and closed
 * again within the call, so nothing stays open between calls.
 */
#include "EventLog.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <syslog.h>
#endif

namespace eventlog {

void reportError(const QString& source, const QString& text) {
#ifdef Q_OS_WIN
    const std::wstring name = source.toStdWString();
    HANDLE log = RegisterEventSourceW(nullptr, name.c_str());
    if (!log)
        return;
    const std::wstring message = text.toStdWString();
    LPCWSTR strings[] = {message.c_str()};
    // `strings` merely points into `message`, so `message` must live until this returns.
    ReportEventW(log, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(log);
#else
    // syslog keeps the identity pointer: it must outlive the call.
    const QByteArray ident = source.toUtf8();
    openlog(ident.constData(), LOG_PID, LOG_USER);
    syslog(LOG_ERR, "%s", text.toUtf8().constData());
    closelog();
#endif
}

} // namespace eventlog
