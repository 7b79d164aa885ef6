#pragma once

#include <QList>
#include <QPixmap>

// The patrol terminal's 16 x 16 pictures of a driver's actions, by index: 0 flag, 1 block,
// 2 bubble, 3 service, 4 letter, 5 document, 6 deleted, 7 home, 8 right.
QList<QPixmap> TelvanoPictureList();
