#pragma once

#include <QString>

#include <functional>

// Crash reports in place of an outside crash reporter: a fatal signal or an exception that
// nobody caught is written, with a stack trace, to a file in the report folder (beside the
// program log). Nothing leaves the machine unless upload is switched on and an address is set.
namespace crash {

// Catches fatal signals and uncaught exceptions from now on; safe to call more than once.
void install();

// Folder of the report files; the current folder until set.
void setReportFolder(const QString& folder);
QString reportFolder();

// Runs just before a report is written, such as a flush of the program log. It must not wait
// long: the crashing thread may hold any lock.
void setBeforeReport(std::function<void()> hook);

// Upload of reports: only with the switch on and an address configured.
void setUpload(bool enabled, const QString& address);
bool uploadAllowed();
// Hands a written report to the uploader; called only when uploadAllowed().
void setUploader(std::function<void(const QString& reportPath)> uploader);

// Writes a report of a failure that was handled and goes on; returns the file's path.
QString reportHandled(const QString& kind, const QString& message);

// The stack of the calling thread as text, one frame a line.
QString stackTrace();

} // namespace crash
