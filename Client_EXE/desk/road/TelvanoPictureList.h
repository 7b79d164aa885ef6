#pragma once

#include <QPixmap>

// The pictures of the driver terminal's log entries, 16 by 16, by index: 0 flag, 1 block,
// 2 bubble, 3 service, 4 letter, 5 document, 6 deleted, 7 home, 8 right. Any other index has
// none (a null pixmap).
QPixmap TelvanoPicture(int index);
constexpr int TelvanoPictureCount = 9;
constexpr int TelvanoPictureSize = 16;
