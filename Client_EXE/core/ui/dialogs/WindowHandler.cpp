/*
 * Fits pictures into boxes and closes windows by class name. FitPictureToBox resizes the label to
 * the size FitPictureSize works out and leaves the pixmap as it is, stretched by the label when
 * drawn.
 */
#include "WindowHandler.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <cmath>

QSize FitPictureSize(const QSize& picture, int boxWidth, int boxHeight) {
    if (picture.width() == 0 || picture.height() == 0)
        return picture;
    const double byHeight = double(boxHeight) / picture.height();
    const double byWidth = double(boxWidth) / picture.width();
    // A 200 x 100 picture in a 50 x 50 box has ratios 0.5 by height and 0.25 by width; 0.25 is
    // taken and gives 50 x 25.
    const double factor = std::fabs(byHeight) <= std::fabs(byWidth) ? byHeight : byWidth;
    // Halves round to even, as the default rounding mode does.
    return {int(std::nearbyint(picture.width() * factor)),
            int(std::nearbyint(picture.height() * factor))};
}

void FitPictureToBox(QLabel* control, int boxWidth, int boxHeight) {
    if (!control || control->width() == 0 || control->height() == 0)
        return;
    const QPixmap picture = control->pixmap();
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return;
    control->setScaledContents(true);
    control->resize(FitPictureSize(picture.size(), boxWidth, boxHeight));
}

bool TWindowHandler::CloseWindowByClassPart(const QString& text) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && QString::fromLatin1(w->metaObject()->className()).contains(text)) {
            w->close();
            // True means a close was asked for; the window can still refuse it.
            return true;
        }
    }
    return false;
}
