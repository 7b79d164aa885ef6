#pragma once

#include <QColor>

// Colours as the station stores them: a Windows colour number, red in the low byte, then green,
// then blue.
inline QColor ColorFromBgr(qint64 value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

inline qint64 BgrFromColor(const QColor& color) {
    return qint64(color.red()) | qint64(color.green()) << 8 | qint64(color.blue()) << 16;
}
