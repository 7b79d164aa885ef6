/*
 * Checks crash reports for fatal and for handled errors. Fatal ones happen in a child process, so
 * its death does not end the test run; handled ones are reported from this process. Each case
 * writes to a fresh temporary folder and reads the result back from it. The crash functions keep
 * their callbacks and upload settings between calls, so the in-process tests reset them before the
 * locals they capture go out of scope.
 */
#include "crash.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A file that cannot be opened reads as empty text, so a missing log or report fails the caller's
// contains() check.
QString ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The name filter keeps out program_log_1.txt, which the victim writes to the same folder.
QStringList Reports(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("crash_*.txt")}, QDir::Files);
}
} // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void fatalCrash_data();
    void fatalCrash();
    void handledReport();
    void uploadGate_data();
    void uploadGate();
};

void TestCrash::fatalCrash_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("signal") << "segv"
                            << "SIGSEGV";
    QTest::newRow("exception") << "throw"
                               << "boom from the victim";
}

void TestCrash::fatalCrash() {
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QProcess victim;
    // The victim needs both arguments, folder first. With fewer, or with a mode it does not know,
    // it exits normally and the CrashExit check fails.
    victim.start(QStringLiteral(CRASH_VICTIM), {dir.path(), mode});
    QVERIFY(victim.waitForFinished(20000));
    QCOMPARE(victim.exitStatus(), QProcess::CrashExit);
    const QStringList reports = Reports(dir.path());
    // Exactly one, also for the exception row, where an uncaught throw goes through
    // std::terminate.
    QCOMPARE(reports.size(), 1);
    const QString report = ReadAll(dir.filePath(reports.first()));
    QVERIFY2(report.contains(expected), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("Stack trace:")));
    QVERIFY(report.count(QLatin1Char('\n')) > 5); // some frames
    // The buffered log line reached the file before the process died.
    QVERIFY(ReadAll(dir.filePath(QStringLiteral("program_log_1.txt")))
                .contains(QStringLiteral("the line that explains the crash")));
}

void TestCrash::handledReport() {
    QTemporaryDir dir;
    crash::setReportFolder(dir.path());
    int flushed = 0;
    crash::setBeforeReport([&flushed] { ++flushed; });
    const QString path =
        crash::reportHandled(QStringLiteral("EOrvexCommitTransaction"), QStringLiteral("lost"));
    QVERIFY(path.startsWith(dir.path()));
    const QString report = ReadAll(path);
    QVERIFY(report.contains(QStringLiteral("Handled: EOrvexCommitTransaction")));
    QVERIFY(report.contains(QStringLiteral("lost")));
    QCOMPARE(flushed, 0); // a handled report does not disturb the log
    // The callback holds a reference to the local counter, so it must not outlive this function.
    crash::setBeforeReport(nullptr);
}

// Uploading needs both the switch and an address with something other than spaces in it.
void TestCrash::uploadGate_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("off") << false << "reports.example" << false;
    QTest::newRow("no address") << true << "" << false;
    QTest::newRow("blank address") << true << "  " << false;
    QTest::newRow("on") << true << "reports.example" << true;
}

void TestCrash::uploadGate() {
    QFETCH(bool, enabled);
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    crash::setReportFolder(dir.path());
    crash::setUpload(enabled, address);
    QStringList uploaded;
    crash::setUploader([&uploaded](const QString& path) { uploaded << path; });
    QCOMPARE(crash::uploadAllowed(), allowed);
    crash::reportHandled(QStringLiteral("EOrvexLog"), QStringLiteral("x"));
    // Checked straight after the report, so the uploader must have been called before
    // reportHandled returned: once for the "on" row, not at all for the others.
    QCOMPARE(uploaded.size(), allowed ? 1 : 0);
    crash::setUploader(nullptr);
    crash::setUpload(false, QString());
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
