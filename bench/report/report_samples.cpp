// Writes a sample of each delivered template to DIR as PDF and, with poppler's pdftoppm at
// hand, its first page as PNG (docs/screenshots/report-events.png is made this way; the object
// card and object list pictures come from the program's own road, tst_ObjectsProgram with
// ORVEX_SCREENSHOT_DIR set).
#include "SampleData.h"

#include "report/Output.h"
#include "report/Report.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const QString reports = QStringLiteral(ORVEX_SOURCE_DIR "/Client_EXE/Reports/");
    const QList<std::tuple<QString, QString, std::function<void(report::Report&)>>> samples{
        {QStringLiteral("ObjectList.rtm"), QStringLiteral("report-object-list"),
         [](report::Report& r) { samples::addObjectList(r, 90); }},
        {QStringLiteral("EventsReport.rtm"), QStringLiteral("report-events"),
         [](report::Report& r) { samples::addEventReport(r, 140); }},
        {QStringLiteral("Objects.rtm"), QStringLiteral("report-object-card"),
         [](report::Report& r) { samples::addObjectCard(r); }}};
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    for (const auto& [file, name, fill] : samples) {
        report::Report r;
        r.load(reports + file);
        r.setTranslate(samples::translate);
        r.setPrintTime(QDateTime(QDate(2026, 4, 1), QTime(9, 15)));
        fill(r);
        const report::Document d = r.render();
        const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
        report::writePdf(d, pdf, {QStringLiteral("OrvexMSclient")});
        std::printf("%s: %d pages\n", qPrintable(pdf), d.pageCount());
        if (!pdftoppm.isEmpty())
            QProcess::execute(pdftoppm,
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"),
                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                               out.filePath(name)});
    }
    return 0;
}
