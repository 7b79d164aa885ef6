// Pages per second of the event report: the delivered template over 1000 events with their
// notes, laid out (both passes) and written to PDF, as "save to file" and printing do.
#include "SampleData.h"

#include "report/Output.h"
#include "report/Report.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// Times a report's layout and its PDF writing separately, in portrait and then in landscape. For
// each orientation main loads and fills one report, and once() renders and writes that same report
// again and again, returning the figures as a Run. The Runs are sorted by total time and the
// middle one supplies the printed figures, so times, pages and size belong together.
struct Run {
    double layoutMs = 0;
    double pdfMs = 0;
    int pages = 0;
    qint64 bytes = 0;
};

Run once(const report::Report& r, const QString& path) {
    Run run;
    QElapsedTimer t;
    t.start();
    const report::Document d = r.render();
    run.layoutMs = t.nsecsElapsed() / 1e6;
    t.restart();
    report::writePdf(d, path);
    run.pdfMs = t.nsecsElapsed() / 1e6;
    run.pages = d.pageCount();
    run.bytes = QFileInfo(path).size();
    return run;
}
} // namespace

int main(int argc, char** argv) {
    // Has to come before QGuiApplication, which picks its platform plugin while being constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int events = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    QTemporaryDir dir;

    for (const report::Orientation o :
         {report::Orientation::Portrait, report::Orientation::Landscape}) {
        report::Report r;
        r.load(QStringLiteral(ORVEX_SOURCE_DIR "/Client_EXE/Reports/EventsReport.rtm"));
        r.setTranslate(samples::translate);
        samples::addEventReport(r, events);
        r.setOrientation(o);
        const int notes = r.sources().find(QStringLiteral("EventNotesPipeline"))->rowCount();
        once(r, dir.filePath(QStringLiteral("warm.pdf"))); // fonts and glyph caches
        QList<Run> all;
        for (int i = 0; i < runs; ++i)
            all.append(once(r, dir.filePath(QStringLiteral("r%1.pdf").arg(i))));
        std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) {
            return a.layoutMs + a.pdfMs < b.layoutMs + b.pdfMs;
        });
        // With the default 7 runs this is index 3, with three runs on either side; an even count
        // takes the upper of the two middle runs, index 3 of 6.
        const Run& m = all[all.size() / 2];
        std::printf("%s: %d events, %d notes -> %d pages, %.0f KiB\n",
                    o == report::Orientation::Portrait ? "portrait" : "landscape", events, notes,
                    m.pages, m.bytes / 1024.0);
        std::printf("  layout %.1f ms, PDF %.1f ms, total %.1f ms (median of %d)\n", m.layoutMs,
                    m.pdfMs, m.layoutMs + m.pdfMs, runs);
        // Milliseconds become seconds first: 60 pages in 1500 ms print as 40.0 pages/s.
        std::printf("  %.1f pages/s (layout and PDF), %.1f pages/s (layout only)\n",
                    m.pages / ((m.layoutMs + m.pdfMs) / 1000), m.pages / (m.layoutMs / 1000));
    }
    return 0;
}
