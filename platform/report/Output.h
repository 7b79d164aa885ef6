#pragma once

#include "report/Document.h"

#include <QImage>
#include <QMarginsF>
#include <QString>

class QIODevice;
class QPrinter;
class QTextDocument;

namespace report {

// A page as a picture at a resolution (the preview at the screen's, a check at a coarse one).
QImage renderPage(const Document& document, int page, double dpi);

struct PdfOptions {
    QString creator;
};

// Every page to a PDF file through QPdfWriter (fonts embedded as subsets). The file is
// written under a temporary name and renamed when complete: a failure leaves no file, and an
// older file of that name as it was. Throws Error (Write).
void writePdf(const Document& document, const QString& path, const PdfOptions& options = {});
// The same to an open device (no temporary file); false when painting failed.
bool writePdf(const Document& document, QIODevice& device, const PdfOptions& options = {});

// Pages fromPage..toPage (1-based, 0 = all) to a printer the caller set up (the print
// dialog's choice); the page size and orientation are the document's. Throws Error (Write).
void printDocument(const Document& document, QPrinter& printer, int fromPage = 0, int toPage = 0);

// Rich text (an object's notes) on a printer the caller chose, inside page margins given in
// millimetres, copies times over. Throws Error (Write).
void printText(const QTextDocument& text, QPrinter& printer, const QMarginsF& marginsMm,
               int copies = 1);

} // namespace report
