#pragma once

#include "report/Template.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace report {

// Laid-out pages: what the one paint routine draws on the preview, the printer and the PDF
// writer alike. Coordinates are dots of 1/1200 inch from the page's top left corner, so the
// same lines break at the same words on every device.
struct Item {
    enum class Kind : quint8 { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    int font = -1;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool clip = false;   // text wider than its place: cut at the edge
    double pen = 0;      // Line and Box, dots
    bool shaded = false; // Box
    QImage image;
};

struct Page {
    QList<Item> items;
};

struct Document {
    static constexpr double kDotsPerInch = 1200;
    static double dotsFromMm(double mm) { return mm / 25.4 * kDotsPerInch; }
    static double mmFromDots(double dots) { return dots / kDotsPerInch * 25.4; }

    QString name;
    Orientation orientation = Orientation::Portrait;
    QSizeF pageSizeMm;
    QSizeF pageSize;  // dots
    QRectF printable; // dots: the page less its margins
    QList<QFont> fonts;
    QList<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // The texts of a page, top to bottom and left to right, one string per line of text
    // (items on one baseline joined with a blank): for checks and for the log.
    QStringList pageLines(int page) const;
};

// Draws one page with the painter's origin at the page's top left corner, at the
// resolution of the painter's device.
void paintPage(QPainter& painter, const Document& document, int page);

} // namespace report
