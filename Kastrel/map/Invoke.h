#pragma once
// Runs work on an object's thread, from any thread: waiting for it (BlockingQueuedConnection;
// on the object's own thread it simply runs) or posted (QueuedConnection). A failure inside is
// written to `log` with the component's name and never passed on.

#include <QObject>
#include <QString>

#include <functional>

class MapLog;

void InvokeOn(QObject* owner, const QString& component, std::function<void()> work,
              Qt::ConnectionType type, MapLog* log);
