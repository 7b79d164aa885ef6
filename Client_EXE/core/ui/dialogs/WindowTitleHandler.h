#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// Keeps the list of windows whose caption must be visible in their title bar. The title bar
// is the platform's own here and shows the caption itself, so painting only drops windows
// that have gone; the register calls stay so that every dialog runner works the same way.
class TWindowTitleHandler : public QObject {
    Q_OBJECT
public:
    static constexpr int PaintIntervalMs = 100;

    explicit TWindowTitleHandler(QObject* parent = nullptr);

    void RegisterForm(QWidget* form);
    void UnregisterForm(QWidget* form);
    bool IsRegistered(const QWidget* form) const;
    int Count() const;
    void PaintAll();

private:
    mutable QMutex Lock;
    QMap<QString, QPointer<QWidget>> Forms;
    QTimer Timer;
};

// Created with Globals; lives to the end of the run.
extern TWindowTitleHandler* WindowTitleHandler;

// Register or unregister with the painter when there is one.
void RegisterTitle(QWidget* form);
void UnregisterTitle(QWidget* form);
