// Cost of one program-log line: buffered, and with the block write every 1024 lines included.
#include "SQLLogger.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void LogLine(benchmark::State& state) {
    QTemporaryDir dir;
    TSQLLogger log;
    log.SetFileName(dir.filePath(QStringLiteral("program_log_1.txt")));
    log.SetMaxFileSize(qint64(1) << 40); // no rotation during the run
    const QString line = QStringLiteral(
        "MSConnection - [MSMainQuery] SELECT * FROM events WHERE status = 1 ORDER BY id DESC");
    for (auto _ : state)
        log.Log(line);
    log.Flush();
}
BENCHMARK(LogLine);

static void FormatLine(benchmark::State& state) {
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(TInternalLogger::FormatLine(now, QStringLiteral("[Logon] x")));
}
BENCHMARK(FormatLine);

static void LogLineNoFile(benchmark::State& state) {
    TSQLLogger log;
    for (auto _ : state)
        log.Log(QStringLiteral("x"));
}
BENCHMARK(LogLineNoFile);

// For comparison: what asking the system for the local time costs per call.
static void Now(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QDateTime::currentDateTime());
}
BENCHMARK(Now);

BENCHMARK_MAIN();
