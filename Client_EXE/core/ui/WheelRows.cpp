/*
 * Turns wheel events on an item view's viewport into arrow keys sent to the view, so the current
 * row moves instead of the scroll bar.
 */
#include "WheelRows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {

class TWheelAsArrowKeys : public QObject {
public:
    explicit TWheelAsArrowKeys(QAbstractItemView* view) : QObject(view), FView(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Each event gives one key, whatever the size of its delta. A purely horizontal turn moves
        // nothing but is still swallowed below.
        if (delta != 0) {
            QKeyEvent key(QEvent::KeyPress, delta > 0 ? Qt::Key_Up : Qt::Key_Down,
                          Qt::NoModifier);
            QApplication::sendEvent(FView, &key);
        }
        return true;
    }

private:
    QAbstractItemView* FView;
};

} // namespace

void WheelMovesCurrentRow(QAbstractItemView* view) {
    // Wheel events reach the viewport, not the view, so the filter sits there. The view owns the
    // filter and deletes it.
    view->viewport()->installEventFilter(new TWheelAsArrowKeys(view));
}
