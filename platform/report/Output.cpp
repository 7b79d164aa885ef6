/*
 * Turns a laid-out document into pictures, a PDF or printed sheets, and prints rich text by a
 * separate route. The PDF and printer routes share pageLayout() for the paper and paintAll() for
 * the page loop, and paintPage() draws the single page for these and for renderPage(). Page
 * indexes count from 0 except in printDocument(), which takes 1-based numbers and converts them.
 * paintAll() reports failure as false, which printDocument() and the path overload of writePdf()
 * turn into an Error.
 */
#include "report/Output.h"

#include "report/ReportError.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>

namespace report {

namespace {
QPageLayout pageLayout(const Document& d) {
    // The page size is always given upright; the orientation turns it.
    const QSizeF upright =
        d.orientation == Orientation::Landscape ? d.pageSizeMm.transposed() : d.pageSizeMm;
    // A landscape document of 297 x 210 mm is passed as 210 x 297 and turned back by the
    // orientation. ExactMatch keeps the size from being swapped for a standard one that is merely
    // close.
    QPageLayout layout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       d.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

bool paintAll(const Document& d, QPagedPaintDevice& device, int from, int to) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int p = from; p <= to; ++p) {
        // begin() has already opened the first page, so newPage() belongs only between pages;
        // calling it for the first would put a blank sheet in front.
        if (p > from && !device.newPage())
            return false;
        paintPage(painter, d, p);
    }
    return painter.end();
}
} // namespace

QImage renderPage(const Document& document, int page, double dpi) {
    const QSize size = (document.pageSize * dpi / Document::kDotsPerInch).toSize();
    QImage image(size, QImage::Format_RGB32);
    // QImage counts dots per metre: 96 dpi is 96 / 0.0254, rounded to 3780. It is set before the
    // painter opens, because the painter takes its resolution from the image.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage has undefined pixels, so the white paper must be laid down before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, document, page);
    return image;
}

bool writePdf(const Document& document, QIODevice& device, const PdfOptions& options) {
    QPdfWriter writer(&device);
    writer.setResolution(int(Document::kDotsPerInch));
    writer.setPageLayout(pageLayout(document));
    writer.setTitle(document.name);
    writer.setCreator(options.creator);
    return paintAll(document, writer, 0, document.pageCount() - 1);
}

void writePdf(const Document& document, const QString& path, const PdfOptions& options) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(Error::Kind::Write,
                    QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    // The file is passed as a QIODevice, which selects the overload returning bool. When painting
    // fails, commit() is skipped and QSaveFile discards its temporary file on destruction.
    if (!writePdf(document, file, options) || !file.commit())
        throw Error(Error::Kind::Write,
                    QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
}

void printDocument(const Document& document, QPrinter& printer, int fromPage, int toPage) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document));
    printer.setDocName(document.name);
    const int last = document.pageCount();
    // Of 10 pages, 0 and 0 give 1 to 10, 8 and 20 give 8 to 10, and 5 and 3 give page 5 alone.
    const int from = qBound(1, fromPage > 0 ? fromPage : 1, last);
    const int to = qBound(from, toPage > 0 ? toPage : last, last);
    if (!paintAll(document, printer, from - 1, to - 1))
        throw Error(
            Error::Kind::Write,
            QStringLiteral("The report could not be printed on %1").arg(printer.printerName()));
}

void printText(const QTextDocument& text, QPrinter& printer, const QMarginsF& marginsMm,
               int copies) {
    printer.setFullPage(false);
    if (!printer.setPageMargins(marginsMm, QPageLayout::Millimeter))
        throw Error(
            Error::Kind::Write,
            QStringLiteral("The margins do not fit on the page of %1").arg(printer.printerName()));
    // The layout is changed below to fit this printer, so a private copy keeps the caller's text
    // as it was.
    const std::unique_ptr<QTextDocument> doc(text.clone());
    doc->documentLayout()->setPaintDevice(&printer);
    doc->setDocumentMargin(0);
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    doc->setPageSize(page);
    const int pages = qMax(1, doc->pageCount());
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(
            Error::Kind::Write,
            QStringLiteral("The notes could not be printed on %1").arg(printer.printerName()));
    for (int copy = 0; copy < qMax(1, copies); ++copy)
        for (int p = 0; p < pages; ++p) {
            if ((copy > 0 || p > 0) && !printer.newPage())
                throw Error(Error::Kind::Write,
                            QStringLiteral("The notes could not be printed on %1")
                                .arg(printer.printerName()));
            painter.save();
            // The document is one tall column cut into pages: at a page height of 3000, page index
            // 2 shows 6000 to 9000, moved up by 6000. restore() undoes the shift, which would
            // otherwise add up from page to page.
            const QRectF view(0, p * page.height(), page.width(), page.height());
            painter.translate(0, -view.top());
            doc->drawContents(&painter, view);
            painter.restore();
        }
    if (!painter.end())
        throw Error(
            Error::Kind::Write,
            QStringLiteral("The notes could not be printed on %1").arg(printer.printerName()));
}

} // namespace report
