/*
 * Reads finished pages in two ways: as plain lines of text, rebuilt from where the items stand,
 * and as drawing calls on a painter. Both take the items as the layout placed them, in dots, and
 * wrap nothing anew. A page index outside the document gives an empty list or draws nothing.
 */
#include "report/Document.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace report {

QStringList Document::pageLines(int page) const {
    if (page < 0 || page >= pages.size())
        return {};
    QList<const Item*> texts;
    for (const Item& i : std::as_const(pages[page].items))
        if (i.kind == Item::Kind::Text)
            texts.append(&i);
    std::stable_sort(texts.begin(), texts.end(), [](const Item* a, const Item* b) {
        return a->rect.center().y() < b->rect.center().y();
    });
    // Texts whose middles lie within a millimetre share a line (a label and its value, a
    // note's time and its first line).
    const double tolerance = dotsFromMm(1);
    QStringList lines;
    // Each line is measured from its first text, not from the one before: middles at 0, 30 and 60
    // dots give two lines, since 60 is past the 47 dots of a millimetre.
    for (qsizetype start = 0; start < texts.size();) {
        qsizetype end = start + 1;
        while (end < texts.size() &&
               texts[end]->rect.center().y() - texts[start]->rect.center().y() < tolerance)
            ++end;
        QList<const Item*> line = texts.mid(start, end - start);
        std::stable_sort(line.begin(), line.end(), [](const Item* a, const Item* b) {
            return a->rect.left() < b->rect.left();
        });
        QStringList parts;
        for (const Item* i : line)
            parts.append(i->text);
        lines.append(parts.join(QLatin1Char(' ')));
        start = end;
    }
    return lines;
}

void paintPage(QPainter& painter, const Document& document, int page) {
    if (page < 0 || page >= document.pageCount())
        return;
    painter.save();
    const QPaintDevice* device = painter.device();
    // With this scale one painter unit is one dot: a 600 dpi device gets 0.5. Font pixel sizes and
    // pen widths shrink with it.
    painter.scale(device->logicalDpiX() / Document::kDotsPerInch,
                  device->logicalDpiY() / Document::kDotsPerInch);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Item& item : document.pages[page].items) {
        switch (item.kind) {
        case Item::Kind::Text: {
            painter.setFont(document.fonts.value(item.font));
            painter.setPen(Qt::black);
            int flags = int(item.align) | Qt::TextSingleLine;
            if (!item.clip)
                flags |= Qt::TextDontClip;
            painter.drawText(item.rect, flags, item.text);
            break;
        }
        case Item::Kind::Line:
            painter.setPen(QPen(Qt::black, item.pen, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QLineF(item.rect.topLeft(), item.rect.bottomRight()));
            break;
        case Item::Kind::Box:
            // A pen of width 0 would still draw a hairline in Qt, so a box without a frame needs
            // no pen at all.
            painter.setPen(item.pen > 0 ? QPen(Qt::black, item.pen) : QPen(Qt::NoPen));
            painter.setBrush(item.shaded ? QBrush(QColor(225, 225, 225)) : QBrush(Qt::NoBrush));
            painter.drawRect(item.rect);
            break;
        case Item::Kind::Image:
            painter.drawImage(item.rect, item.image);
            break;
        }
    }
    painter.restore();
}

} // namespace report
