#pragma once
// The card's components are the form's own: tests reach them by their names.

#include <QWidget>

template <class T = QWidget> T* W(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no component %s", name);
    return w;
}

template <class T = QWidget> T* W(QWidget* form, const char* name) {
    return W<T>(*form, name);
}
