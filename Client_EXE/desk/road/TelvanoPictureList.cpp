/*
 * Paints small icons in code and hands them out by index. TelvanoPicture checks the index and
 * looks in a cache; on the first request Paint sets up a transparent pixmap with an antialiased
 * painter and calls the matching function from a table. The drawing functions share one coordinate
 * square, 0 to 16 each way, and each sets its own pen and brush before drawing.
 */
#include "TelvanoPictureList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

namespace {

void Flag(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawLine(QPointF(3.5, 1.5), QPointF(3.5, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    p.drawPolygon(QPolygonF({{4, 2}, {14, 5}, {4, 9}}));
}

// With no brush the inside of the ring stays transparent.
void Block(QPainter& p) {
    p.setPen(QPen(QColor(200, 30, 30), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
}

void Bubble(QPainter& p) {
    p.setPen(QPen(QColor(40, 90, 170), 1));
    p.setBrush(QColor(150, 195, 245));
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 3, 3);
    path.moveTo(4, 11);
    path.lineTo(3, 15);
    path.lineTo(8, 11);
    // The tail starts at y = 11, inside the body that ends at 11.5; simplified() joins the two
    // shapes, so no outline crosses the bubble where they overlap.
    p.drawPath(path.simplified());
}

void Service(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 110, 120));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.setBrush(QColor(110, 110, 120));
    // Each bar runs through the centre and sticks out on both sides, so four bars at 0, 45, 90 and
    // 135 degrees give eight teeth. The save and restore keep the turns from adding up.
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(8, 8);
        p.rotate(45.0 * i);
        p.drawRect(QRectF(-1.5, -8, 3, 16));
        p.restore();
    }
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
}

void Letter(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 30), 1));
    p.setBrush(QColor(250, 225, 150));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
}

void Document(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{3.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {3.5, 14.5}}));
    p.setPen(QPen(QColor(70, 120, 200), 1));
    for (double y : {6.5, 9.0, 11.5})
        p.drawLine(QPointF(5.5, y), QPointF(11.5, y));
}

void Deleted(QPainter& p) {
    p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void Home(QPainter& p) {
    p.setPen(QPen(QColor(40, 120, 40), 1));
    p.setBrush(QColor(120, 200, 120));
    p.drawPolygon(QPolygonF({{8, 1.5}, {15, 8}, {13, 8}, {13, 14.5}, {3, 14.5}, {3, 8}, {1, 8}}));
    p.setBrush(QColor(90, 60, 30));
    p.drawRect(QRectF(6.5, 9.5, 3, 5));
}

void Right(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 130, 200));
    p.drawPolygon(QPolygonF({{2, 6}, {9, 6}, {9, 2.5}, {15, 8}, {9, 13.5}, {9, 10}, {2, 10}}));
}

QPixmap Paint(int index) {
    QPixmap picture(TelvanoPictureSize, TelvanoPictureSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    using TPaint = void (*)(QPainter&);
    // The position in this table is the picture's index, so the order must follow the list in the
    // header. Paint does not check the index; its caller does.
    static constexpr TPaint painters[TelvanoPictureCount] = {
        Flag, Block, Bubble, Service, Letter, Document, Deleted, Home, Right};
    painters[index](p);
    return picture;
}

} // namespace

QPixmap TelvanoPicture(int index) {
    if (index < 0 || index >= TelvanoPictureCount)
        return QPixmap();
    // A null pixmap marks a picture not painted yet. Painting waits for the first request, because
    // a QPixmap needs the GUI application to exist.
    static std::array<QPixmap, TelvanoPictureCount> pictures;
    if (pictures[size_t(index)].isNull())
        pictures[size_t(index)] = Paint(index);
    return pictures[size_t(index)];
}
