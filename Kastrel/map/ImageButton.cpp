/*
 * Draws a button from up to four pictures and tracks the pointer to choose among them. The mouse
 * handlers set the look, ShownImage turns it into a picture with fallbacks, and paintEvent
 * stretches that over the button. Each handler also calls the base class, which does the clicking
 * and checking.
 */
#include "ImageButton.h"

#include "MapServices.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

ImageButton::ImageButton(QWidget* parent, const MapTranslation* translation)
    : QAbstractButton(parent), FTranslation(translation) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void ImageButton::SetImageNormal(const QImage& image) {
    FImageNormal = image;
    update();
}
void ImageButton::SetImageOver(const QImage& image) {
    FImageOver = image;
    update();
}
void ImageButton::SetImageDown(const QImage& image) {
    FImageDown = image;
    update();
}
void ImageButton::SetImageToggle(const QImage& image) {
    FImageToggle = image;
    update();
}

void ImageButton::SetToggleMode(bool on) {
    setCheckable(on);
    update();
}

void ImageButton::SetToggled(bool on) {
    // setChecked would raise toggled(), so signals are blocked for this scope. It has no effect on
    // a button that is not checkable, so toggle mode must be switched on first.
    const QSignalBlocker blocker(this);
    setChecked(on);
    update();
}

QImage ImageButton::NormalImage() const {
    if (isCheckable() && isChecked() && !FImageToggle.isNull())
        return FImageToggle;
    return FImageNormal;
}

// The first picture present, from the one the look asks for down to the normal one.
QImage ImageButton::ShownImage() const {
    // With no down picture but an over picture, a held button shows the over one; with neither it
    // shows the normal or toggled one.
    switch (FLook) {
    case Look::Down:
        if (!FImageDown.isNull())
            return FImageDown;
        [[fallthrough]];
    case Look::Over:
        if (!FImageOver.isNull())
            return FImageOver;
        [[fallthrough]];
    case Look::Normal:
        break;
    }
    return NormalImage();
}

QSize ImageButton::sizeHint() const {
    // The hint ignores the over and down pictures, so moving the pointer does not change the
    // wanted size.
    const QImage image = NormalImage();
    return image.isNull() ? QSize(16, 16) : image.size();
}

void ImageButton::paintEvent(QPaintEvent*) {
    const QImage image = ShownImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image);
}

void ImageButton::enterEvent(QEnterEvent* event) {
    FOver = true;
    // While the left button is held the down look stays, even when the pointer leaves; FOver still
    // follows it so that the release can pick the right look.
    if (!FHeld)
        FLook = Look::Over;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    FOver = false;
    if (!FHeld)
        FLook = Look::Normal;
    update();
    QAbstractButton::leaveEvent(event);
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FHeld = true;
        FLook = Look::Down;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FHeld = false;
        FLook = FOver && !FImageOver.isNull() ? Look::Over : Look::Normal;
        update();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// The hint is made anew each time the pointer rests on the button, in the current language.
bool ImageButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::hideText();
        if (ShowHint && !Hint.isEmpty())
            QToolTip::showText(help->globalPos(), FTranslation ? FTranslation->Hint(Hint) : Hint,
                               this);
        // The event counts as handled even without a hint, so the widget's own tooltip is not
        // tried.
        return true;
    }
    return QAbstractButton::event(event);
}
