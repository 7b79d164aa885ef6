/*
 * Paints a set of small action icons in code, so no image files are loaded. Each step hands a
 * drawing function to one helper, which prepares a blank canvas, runs the function at once and
 * gives back the finished picture. Pictures are selected by their position in the list, so the
 * order of the steps must not change. Every call paints the whole set anew.
 */
#include "DriverIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

QPixmap Picture(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

} // namespace

QList<QPixmap> TelvanoPictureList() {
    const QColor ink(40, 40, 40);
    QList<QPixmap> list;
    // 0 flag
    list << Picture([&](QPainter& p) {
        p.setPen(QPen(ink, 1.5));
        p.drawLine(QPointF(3.5, 2), QPointF(3.5, 15));
        QPainterPath flag;
        flag.moveTo(4, 2.5);
        flag.lineTo(14, 5.5);
        flag.lineTo(4, 9);
        flag.closeSubpath();
        p.fillPath(flag, QColor(220, 40, 40));
    });
    // 1 block
    list << Picture([&](QPainter& p) {
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
    });
    // 2 bubble
    list << Picture([&](QPainter& p) {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(1.5, 2, 13, 9), 3, 3);
        bubble.moveTo(4, 10.5);
        bubble.lineTo(3.5, 14.5);
        bubble.lineTo(8, 10.5);
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(255, 255, 200));
        // The tail starts at y 10.5, just above the bubble's lower edge at 11. Merging the two
        // shapes leaves one outline, without that edge running across the tail.
        p.drawPath(bubble.simplified());
    });
    // 3 service
    list << Picture([&](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 110), 2.5));
        p.drawEllipse(QRectF(4, 4, 8, 8));
        for (int i = 0; i < 8; ++i) {
            // Save and restore keep the moves and turns from adding up. Each tooth runs from
            // radius 4, the circle's rim, to 6.5; at i = 2 it is turned by 90 degrees and points
            // left.
            p.save();
            p.translate(8, 8);
            p.rotate(45.0 * i);
            p.drawLine(QPointF(0, 4), QPointF(0, 6.5));
            p.restore();
        }
    });
    // 4 letter
    list << Picture([&](QPainter& p) {
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
        p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
    });
    // 5 document
    list << Picture([&](QPainter& p) {
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    });
    // 6 deleted
    list << Picture([&](QPainter& p) {
        p.setPen(QPen(QColor(200, 30, 30), 2.5));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
    });
    // 7 home
    list << Picture([&](QPainter& p) {
        QPainterPath roof;
        roof.moveTo(1.5, 8);
        roof.lineTo(8, 2);
        roof.lineTo(14.5, 8);
        p.setPen(QPen(ink, 1.5));
        // Drawn before a brush is set, because drawPath would fill even this open path.
        p.drawPath(roof);
        p.setBrush(QColor(230, 200, 150));
        p.drawRect(QRectF(3.5, 8, 9, 6.5));
    });
    // 8 right
    list << Picture([&](QPainter& p) {
        QPainterPath arrow;
        arrow.moveTo(2, 6);
        arrow.lineTo(8, 6);
        arrow.lineTo(8, 2.5);
        arrow.lineTo(14.5, 8);
        arrow.lineTo(8, 13.5);
        arrow.lineTo(8, 10);
        arrow.lineTo(2, 10);
        arrow.closeSubpath();
        p.fillPath(arrow, QColor(30, 140, 50));
    });
    return list;
}
