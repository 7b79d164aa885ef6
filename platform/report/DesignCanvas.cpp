/*
 * Lays a template's bands out as strips down the widget, paints them, and turns mouse and key
 * input into edits of the template itself. rebuild() fills areas_ with pointers into the
 * template's band lists; painting, hit testing and the selection, a pair of indices, work through
 * that list. Geometry is stored in millimetres and multiplied by scale_ for drawing and hit tests.
 * Edits write straight through the pointers and emit changed(), while a new choice emits
 * selectionChanged().
 */
#include "report/DesignCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace report {

DesignCanvas::DesignCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DesignCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
}

// The template is not copied and must outlive its use here; null gives an empty canvas. The
// selection is dropped without selectionChanged(), so the caller refreshes what it shows.
void DesignCanvas::setTemplate(Template* t) {
    template_ = t;
    selection_ = {};
    rebuild();
}

// Strips keep raw Band pointers, so this must run after an insertion or removal in a band list and
// before the next paint or click. y runs in pixels: the first caption starts at 8 and its strip at
// 26; a 10 mm band is 37.8 px high, so with the 6 px gap the next caption starts at 69.8.
void DesignCanvas::rebuild() {
    areas_.clear();
    double y = 8;
    const auto add = [&](Band* b, bool header, int depth) {
        y += kCaption;
        areas_.append({b, header, depth, y});
        y += (header ? b->headerHeight : b->height) * scale_ + 6;
    };
    if (template_) {
        for (Band& b : template_->bands) {
            add(&b, false, 0);
            for (Band& c : b.children) {
                // A header strip is listed when the child has header elements or a header height,
                // so the numbering of later strips depends on both.
                if (!c.header.isEmpty() || c.headerHeight > 0)
                    add(&c, true, 1);
                add(&c, false, 1);
            }
        }
    }
    // Indices past the end would make selectedElement() read outside the list. This reset emits no
    // signal.
    if (selection_.area >= areas_.size() ||
        (selection_.area >= 0 && selection_.element >= areas_[selection_.area].elements().size()))
        selection_ = {};
    setMinimumSize(sizeHint());
    updateGeometry();
    update();
}

QSize DesignCanvas::sizeHint() const {
    const double bottom = areas_.isEmpty() ? 100 : areaRect(int(areas_.size()) - 1).bottom() + 20;
    return QSize(int(bandWidthMm() * scale_) + kLeft * 2 + kIndent + 20, int(bottom));
}

double DesignCanvas::bandWidthMm() const {
    return template_ ? template_->printableWidth(template_->orientation) : 200;
}

QRectF DesignCanvas::areaRect(int area) const {
    const Area& a = areas_[area];
    return QRectF(kLeft + a.depth * kIndent, a.top, bandWidthMm() * scale_, a.height() * scale_);
}

// Stored rectangles are relative to the strip's top left corner. The 2 px minimum keeps an element
// of zero width or height visible and clickable.
QRectF DesignCanvas::elementRect(int area, int element) const {
    const QRectF band = areaRect(area);
    const QRectF r = areas_[area].elements()[element].rect;
    return QRectF(band.left() + r.x() * scale_, band.top() + r.y() * scale_,
                  qMax(2.0, r.width() * scale_), qMax(2.0, r.height() * scale_));
}

// Choosing what is already chosen emits nothing. The indices are not checked, so they must fit the
// current areas_.
void DesignCanvas::select(Selection s) {
    if (s == selection_)
        return;
    selection_ = s;
    update();
    emit selectionChanged();
}

Band* DesignCanvas::selectedBand() const {
    return selection_.area >= 0 ? areas_[selection_.area].band : nullptr;
}

Element* DesignCanvas::selectedElement() const {
    if (selection_.area < 0 || selection_.element < 0)
        return nullptr;
    return &areas_[selection_.area].elements()[selection_.element];
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < areas_.size(); ++i)
        paintArea(p, i);
}

void DesignCanvas::paintArea(QPainter& p, int index) const {
    const Area& a = areas_[index];
    const QRectF r = areaRect(index);
    QString caption = a.header ? QStringLiteral("%1 (header)").arg(bandTypeName(a.band->type))
                               : bandTypeName(a.band->type);
    if (!a.band->name.isEmpty())
        caption += QStringLiteral(" \"%1\"").arg(a.band->name);
    if (!a.band->source.isEmpty())
        caption += QStringLiteral(": ") + a.band->source;
    if (!a.band->visibleIf.isEmpty())
        caption += QStringLiteral("  [%1]").arg(a.band->visibleIf);
    const bool bandSelected = selection_.area == index && selection_.element < 0;
    p.fillRect(QRectF(r.left(), r.top() - kCaption, r.width(), kCaption - 1),
               bandSelected ? QColor(160, 190, 230) : QColor(200, 200, 200));
    p.setPen(Qt::black);
    p.setFont(QFont(font().family(), 8));
    p.drawText(QRectF(r.left() + 4, r.top() - kCaption, r.width() - 8, kCaption - 1),
               Qt::AlignVCenter | Qt::AlignLeft, caption);
    // Fill, grid, elements and border come in this order, so elements cover the 10 mm grid and the
    // dashed edge stays visible over them.
    p.fillRect(r, Qt::white);
    p.setPen(QPen(QColor(230, 230, 230), 0, Qt::DotLine));
    for (double x = 10; x < bandWidthMm(); x += 10)
        p.drawLine(QPointF(r.left() + x * scale_, r.top()),
                   QPointF(r.left() + x * scale_, r.bottom()));
    const QList<Element>& elements = a.elements();
    for (int i = 0; i < elements.size(); ++i)
        paintElement(p, elements[i], elementRect(index, i),
                     selection_.area == index && selection_.element == i);
    p.setPen(QPen(Qt::gray, 0, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void DesignCanvas::paintElement(QPainter& p, const Element& e, const QRectF& r,
                                bool selected) const {
    p.save();
    p.setClipRect(r.adjusted(-2, -2, 2, 2));
    QFont f(e.font.family);
    // Points become millimetres and then pixels, so text keeps its proportion to the strip: 10 pt
    // is 3.53 mm, or 13 px at this scale.
    f.setPixelSize(qMax(4, qRound(e.font.size / 72 * 25.4 * scale_)));
    f.setBold(e.font.bold);
    f.setItalic(e.font.italic);
    if (e.font.fixedPitch)
        f.setStyleHint(QFont::TypeWriter);
    p.setFont(f);
    switch (e.type) {
    case ElementType::Rule:
        p.setPen(QPen(Qt::black, qMax(1.0, e.lineWidth / 72 * 25.4 * scale_)));
        if (e.vertical)
            p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        else
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        break;
    case ElementType::Box:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(e.shaded ? QColor(225, 225, 225) : QColor(Qt::transparent));
        p.drawRect(r);
        break;
    case ElementType::Image:
        p.setPen(QPen(Qt::darkGray, 1));
        p.drawRect(r);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        p.drawText(r, Qt::AlignCenter, e.field.isEmpty() ? e.file : e.field);
        break;
    default: {
        // The last match wins: plain text gives way to the key, the key to the field binding, and
        // that to a label from label_.
        QString text = e.text;
        if (!e.key.isEmpty())
            text = QStringLiteral("<%1>").arg(e.key);
        const QString label = label_ ? label_(e) : QString();
        if (!label.isEmpty())
            text = label;
        else if (!e.field.isEmpty())
            text = QStringLiteral("[%1%2]").arg(
                e.source.isEmpty() ? QString() : e.source + QLatin1Char('.'), e.field);
        p.setPen(e.type == ElementType::Text ? Qt::black : QColor(0, 0, 150));
        p.drawText(r, int(e.align) | (e.type == ElementType::Memo ? Qt::TextWordWrap : 0), text);
        p.setPen(QPen(QColor(200, 200, 255), 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
    }
    }
    // The clip ends here, since the resize handle reaches 3 px past the corner and the clip leaves
    // just 2.
    p.restore();
    if (selected) {
        p.setPen(QPen(QColor(0, 90, 200), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.fillRect(QRectF(r.right() - 3, r.bottom() - 3, 6, 6), QColor(0, 90, 200));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    // Focus is taken before the selection changes, so an editor that commits on losing focus still
    // writes to the old choice.
    setFocus();
    const QPointF pos = event->position();
    drag_ = Drag::None;
    dragStart_ = pos;
    // Strips and elements are searched last to first, because the later one is painted on top. The
    // lower edge, 3 px either way, is tested before the elements and so wins over one that reaches
    // it.
    for (int a = int(areas_.size()) - 1; a >= 0; --a) {
        const QRectF band = areaRect(a);
        if (qAbs(pos.y() - band.bottom()) <= 3 && pos.x() >= band.left() &&
            pos.x() <= band.right()) {
            select({a, -1});
            drag_ = Drag::BandHeight;
            startHeight_ = areas_[a].height();
            return;
        }
        if (!band.adjusted(0, -kCaption, 0, 0).contains(pos))
            continue;
        const QList<Element>& elements = areas_[a].elements();
        for (int i = int(elements.size()) - 1; i >= 0; --i) {
            const QRectF r = elementRect(a, i);
            if (!r.adjusted(-3, -3, 3, 3).contains(pos))
                continue;
            select({a, i});
            startRect_ = elements[i].rect;
            const QPointF corner = r.bottomRight();
            drag_ = (qAbs(pos.x() - corner.x()) <= 5 && qAbs(pos.y() - corner.y()) <= 5)
                        ? Drag::Resize
                        : Drag::Move;
            return;
        }
        select({a, -1});
        return;
    }
    select({});
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || drag_ == Drag::None)
        return;
    // Movement is measured from the press and added to the starting values, so rounding does not
    // build up. 10 px is 2.65 mm: an element that started at x = 5 comes to 7.65, which snap()
    // makes 7.5.
    const QPointF d = (event->position() - dragStart_) / scale_;
    if (drag_ == Drag::BandHeight) {
        // The strips above do not change, so the dragged one keeps its top while rebuild() shifts
        // those below. The 1 mm minimum also keeps an empty header strip from dropping out of
        // areas_ in mid-drag.
        areas_[selection_.area].height() = qMax(1.0, snap(startHeight_ + d.y()));
        rebuild();
        emit changed();
        return;
    }
    Element* e = selectedElement();
    if (!e)
        return;
    if (drag_ == Drag::Move)
        e->rect.moveTopLeft(QPointF(qMax(0.0, snap(startRect_.x() + d.x())),
                                    qMax(0.0, snap(startRect_.y() + d.y()))));
    else
        e->rect.setSize(QSizeF(qMax(0.5, snap(startRect_.width() + d.x())),
                               qMax(0.0, snap(startRect_.height() + d.y()))));
    update();
    emit changed();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*) {
    drag_ = Drag::None;
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    Element* e = selectedElement();
    if (!e) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys step by 0.5 mm, or 0.1 mm with Ctrl; Shift turns a move into a resize. The result
    // is not snapped, so a later drag brings the element back to the half-millimetre grid.
    const double step = (event->modifiers() & Qt::ControlModifier) ? 0.1 : 0.5;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    QPointF d;
    switch (event->key()) {
    case Qt::Key_Left:
        d = {-step, 0};
        break;
    case Qt::Key_Right:
        d = {step, 0};
        break;
    case Qt::Key_Up:
        d = {0, -step};
        break;
    case Qt::Key_Down:
        d = {0, step};
        break;
    default:
        // The base class ignores the key so that the parent gets it, as a dialog needs for Escape.
        QWidget::keyPressEvent(event);
        return;
    }
    if (resize)
        e->rect.setSize(
            QSizeF(qMax(0.5, e->rect.width() + d.x()), qMax(0.0, e->rect.height() + d.y())));
    else
        e->rect.moveTopLeft(
            QPointF(qMax(0.0, e->rect.x() + d.x()), qMax(0.0, e->rect.y() + d.y())));
    update();
    emit changed();
}

} // namespace report
