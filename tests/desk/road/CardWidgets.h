#pragma once
// The card's components are the form's own: tests reach them by their names, and its dialogs
// once they are up.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template <class T = QWidget> T* W(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no component %s", name);
    return w;
}

template <class T = QWidget> T* W(QWidget* form, const char* name) {
    return W<T>(*form, name);
}

// Runs action on the modal dialog once it is up (polling, so the caller's modal loop runs);
// a dialog the action leaves open is closed so that a failing test cannot hang.
template <class T> void WhenModal(std::function<void(T*)> action) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        action(dialog);
        if (QApplication::activeModalWidget() == dialog)
            dialog->reject();
    });
    poll->start();
}
