// Logs a line, then dies the way the first argument says, with the crash handler installed.
#include "SQLLogger.h"
#include "crash.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <stdexcept>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray mode = argv[2];
    TSQLLogger log;
    log.SetFileName(QDir(folder).filePath(QStringLiteral("program_log_1.txt")));
    crash::setReportFolder(folder);
    crash::setBeforeReport([&log] { log.TryFlush(500); });
    crash::install();
    log.Log(QStringLiteral("[Test] the line that explains the crash"));
    if (mode == "segv")
        std::raise(SIGSEGV);
    if (mode == "throw")
        throw std::runtime_error("boom from the victim");
    return 0;
}
