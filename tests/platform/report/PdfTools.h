/*
 * Runs poppler's command line programs on a finished PDF and turns their output into values a test
 * can compare. The text, size and picture helpers go through runTool, which waits for the program
 * and hands back its standard output. Pages count from 1 here, and places are in points. Two
 * further helpers work on pictures alone, whether they come from poppler or from the program's own
 * renderer.
 */
#pragma once

// Reads back what a PDF holds with poppler's tools (tools/setup-deps installs them): the text
// of a page, the words with their places, the page size, a page as a picture.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Page 0 is no real page, so a default PdfWord can stand for "not found".
struct PdfWord {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

// A missing program aborts the whole test run, since no check here could mean anything without it.
// A failing program only warns, and the caller gets whatever it printed, often an empty string.
inline QString runTool(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        qFatal("%s is missing: install poppler-utils (tools/setup-deps)", qPrintable(tool));
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(tool), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page's text in reading order (1-based page).
inline QString pdfText(const QString& pdf, int page) {
    // Equal -f and -l limit the output to one page; the final "-" sends it to standard output
    // instead of a file.
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

inline int pdfPages(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    // Without a match the capture is empty and toInt() gives 0, so an unreadable PDF shows up as
    // zero pages.
    return re.match(info).captured(1).toInt();
}

// Points (1/72 inch), of the first page.
inline QSizeF pdfPageSize(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

inline QList<PdfWord> pdfWords(const QString& pdf) {
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<PdfWord> words;
    int page = 0;
    // Matches either the start of a page or a whole word. Page tags have to be matched too,
    // because the word tags do not say which page they are on.
    static const QRegularExpression re(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            // A page tag comes before its words, so the first word already gets page 1.
            ++page;
            continue;
        }
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

// Takes the first word on the page that equals the text exactly; part of a word does not match.
inline PdfWord findWord(const QList<PdfWord>& words, const QString& text, int page = 1) {
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text)
            return w;
    qWarning("word %s not found on page %d", qPrintable(text), page);
    return {};
}

// A page rendered by poppler, not by our paint routine.
inline QImage pdfPageImage(const QString& pdf, int page, int dpi) {
    // The folder and the PNG vanish on return; QImage has read the pixels into memory by then.
    // With -singlefile the tool adds no page number, so the name is just the prefix and ".png".
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The mean difference of two pictures of one page, 0 (alike) to 255, compared in blocks of
// a few millimetres so that anti-aliasing and hinting do not count.
inline double coarseDifference(const QImage& a, const QImage& b, int blocks = 40) {
    // 40 blocks across give int(56.56) = 56 down, close to the proportions of an A4 sheet. Both
    // pictures are scaled to this size, so they may differ in resolution.
    const QSize size(blocks, int(blocks * 1.414));
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8)
                         .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.convertToFormat(QImage::Format_Grayscale8)
                         .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int r = 0; r < size.height(); ++r)
        for (int c = 0; c < size.width(); ++c)
            sum += qAbs(int(x.pixelColor(c, r).value()) - int(y.pixelColor(c, r).value()));
    return sum / (size.width() * size.height());
}

// Grey values from 250 up still count as white.
inline bool isBlank(const QImage& image) {
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    for (int r = 0; r < g.height(); ++r)
        for (int c = 0; c < g.width(); ++c)
            if (g.pixelColor(c, r).value() < 250)
                return false;
    return true;
}
