/*
 * Keeps a list of windows by key, guarded by one mutex. A timer started in the constructor drops
 * entries whose window has been destroyed, so a window that never unregisters still leaves the
 * list. The free functions reach the list through the global pointer and do nothing while it is
 * null.
 */
#include "WindowTitleHandler.h"

TWindowTitleHandler* WindowTitleHandler = nullptr;

namespace {
// The key is worked out anew at each call, so a window must keep its object name while it is
// registered.
QString Key(const QWidget* form) {
    // Unnamed windows still get an entry of their own.
    return form->objectName().isEmpty() ? QStringLiteral("@%1").arg(quintptr(form), 0, 16)
                                        : form->objectName();
}
} // namespace

TWindowTitleHandler::TWindowTitleHandler(QObject* parent) : QObject(parent) {
    Timer.setInterval(PaintIntervalMs);
    connect(&Timer, &QTimer::timeout, this, &TWindowTitleHandler::PaintAll);
    Timer.start();
}

void TWindowTitleHandler::RegisterForm(QWidget* form) {
    if (!form)
        return;
    QMutexLocker locker(&Lock);
    const QString key = Key(form);
    // A living window keeps its name's entry against a second one; a destroyed window's entry
    // reads as null and is replaced.
    if (!Forms.value(key))
        Forms.insert(key, form);
}

void TWindowTitleHandler::UnregisterForm(QWidget* form) {
    if (!form)
        return;
    QMutexLocker locker(&Lock);
    Forms.remove(Key(form));
}

bool TWindowTitleHandler::IsRegistered(const QWidget* form) const {
    QMutexLocker locker(&Lock);
    return form && Forms.value(Key(form)) == form;
}

int TWindowTitleHandler::Count() const {
    QMutexLocker locker(&Lock);
    return int(Forms.size());
}

void TWindowTitleHandler::PaintAll() {
    QMutexLocker locker(&Lock);
    for (auto it = Forms.begin(); it != Forms.end();) {
        if (!it.value())
            it = Forms.erase(it);
        else
            ++it;
    }
}

void RegisterTitle(QWidget* form) {
    if (WindowTitleHandler)
        WindowTitleHandler->RegisterForm(form);
}

void UnregisterTitle(QWidget* form) {
    if (WindowTitleHandler)
        WindowTitleHandler->UnregisterForm(form);
}
