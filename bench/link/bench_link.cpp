// Throughput of the receive path: cutting a stream into lines and dispatching them.
#include "Session.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "TimeoutBuffer.h"
#include "WireText.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {
// Repeats three kinds of line in turn; 1000 lines hold 334 of the first and 333 of each other.
// Each ends in CR LF, the last one too, so none is left waiting in the splitter.
QByteArray Stream(int lines) {
    QByteArray s;
    for (int i = 0; i < lines; ++i)
        s += (i % 3 == 0   ? QByteArray("Refresh0")
              : i % 3 == 1 ? QByteArray("CanReadYes")
                           : QByteArray("ForwardEvent_a_b_\"1 - 2\"_\"E\"_forwarding_0_5")) +
             "\r\n";
    return s;
}
} // namespace

static void BM_SplitLines(benchmark::State& state) {
    const QByteArray stream = Stream(1000);
    for (auto _ : state) {
        // A new splitter on each pass, so no state carries over.
        TLineSplitter splitter;
        int n = 0;
        splitter.Feed(stream, [&n](const QByteArray&) { ++n; });
        benchmark::DoNotOptimize(n);
    }
    // Counts lines, not passes; the 1000 must match the size of the stream above.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SplitLines);

static void BM_SplitFields(benchmark::State& state) {
    const QString line = QStringLiteral("ona_petras_\"1 - 2\"_\"E130\"_forwarding_0_55");
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitCommandFields(line));
}
BENCHMARK(BM_SplitFields);

static void BM_Dispatch(benchmark::State& state) {
    TSession session;
    session.SetUserName(QStringLiteral("x"));
    TConnectionsModule module(&session);
    // The send function only reports success, so nothing leaves the process.
    TTimeoutBuffer buffer([](const QString&) { return true; });
    module.SetTimeoutBuffer(&buffer);
    TClientCommandHandler table(&module, &session);
    // An empty receiver, so the cost of delivering the signal is included.
    QObject::connect(&table, &TClientCommandHandler::RefreshEventListRequested, &table,
                     [](TEventList) {});
    // Known commands in different spellings, one with fields, and an unknown one, so that the
    // lookup's miss is timed too.
    const QStringList lines{"Refresh0", "refresh1", "Refresh2x", "ForwardEvent_a_b_c_d_e_f_g",
                            "Nothing"};
    for (auto _ : state)
        for (const QString& l : lines)
            table.ProcessCommand(l);
    // Five lines a pass, so the rate is per command.
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_Dispatch);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
