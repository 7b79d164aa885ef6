#pragma once
// Text typed as the operator types it: key by key, any letter (not only those of a key map).

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

inline void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
