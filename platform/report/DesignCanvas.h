#pragma once

#include "report/Template.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace report {

// The designer's drawing of a template: every band as a strip (its caption above it), the
// elements in it as they will sit on the page. Elements are chosen with the mouse, moved by
// dragging, resized at their lower right corner; a band's lower edge sets its height.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    // One strip: a band's elements, or the header of a child band.
    struct Area {
        Band* band = nullptr;
        bool header = false;
        int depth = 0;
        double top = 0; // px, of the strip below its caption
        QList<Element>& elements() const { return header ? band->header : band->elements; }
        double& height() const { return header ? band->headerHeight : band->height; }
    };
    struct Selection {
        int area = -1;
        int element = -1; // -1: the band itself
        bool operator==(const Selection&) const = default;
    };

    explicit DesignCanvas(QWidget* parent = nullptr);

    void setTemplate(Template* t);
    // After bands were added or removed: the strips are laid out again.
    void rebuild();
    const QList<Area>& areas() const { return areas_; }
    Selection selection() const { return selection_; }
    void select(Selection s);
    Band* selectedBand() const;
    Element* selectedElement() const;

    // What a bound element shows instead of "[source.field]" (a dictionary's translation, a
    // heading value); empty: the binding.
    void setLabel(std::function<QString(const Element&)> label) { label_ = std::move(label); }

    double pixelsPerMm() const { return scale_; }
    // Where an element of an area is drawn, px.
    QRectF elementRect(int area, int element) const;
    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    static constexpr int kCaption = 18;
    static constexpr int kIndent = 14;
    static constexpr int kLeft = 10;

    double bandWidthMm() const;
    QRectF areaRect(int area) const;
    void paintArea(class QPainter& p, int index) const;
    void paintElement(class QPainter& p, const Element& e, const QRectF& r, bool selected) const;
    static double snap(double mm) { return qRound(mm * 2) / 2.0; }

    Template* template_ = nullptr;
    std::function<QString(const Element&)> label_;
    QList<Area> areas_;
    Selection selection_;
    double scale_ = 96 / 25.4;
    Drag drag_ = Drag::None;
    QPointF dragStart_;
    QRectF startRect_;
    double startHeight_ = 0;
};

} // namespace report
