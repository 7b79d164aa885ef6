#pragma once
// The picture viewer's zoom: each step in makes the picture 5 % larger, each step out 5 %
// smaller, as long as it stays within 200 and 2000 pixels each way.

#include <QSize>

#include <cmath>

inline bool CanZoomIn(const QSize& shown) {
    // Compared in whole numbers: 1905 × 1.05 is just over 2000.
    return qint64(shown.width()) * 105 <= 200000 && qint64(shown.height()) * 105 <= 200000;
}

inline bool CanZoomOut(const QSize& shown) {
    return qint64(shown.width()) * 95 >= 20000 && qint64(shown.height()) * 95 >= 20000;
}

// Halves round to even, as the picture's fitting does.
inline QSize ZoomedIn(const QSize& shown) {
    return {int(std::nearbyint(shown.width() * 105 / 100.0)),
            int(std::nearbyint(shown.height() * 105 / 100.0))};
}

inline QSize ZoomedOut(const QSize& shown) {
    return {int(std::nearbyint(shown.width() * 95 / 100.0)),
            int(std::nearbyint(shown.height() * 95 / 100.0))};
}
