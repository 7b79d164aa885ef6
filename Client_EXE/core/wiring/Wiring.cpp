/*
 * Keeps process-wide lists of live wired objects and ports, and names those left unconnected. The
 * base constructors add to the lists and the base destructors remove from them, under one mutex.
 * Wiring::Unconnected holds that mutex while it asks each entry about its connections.
 */
#include "Wiring.h"

#include <QMetaMethod>
#include <QMutex>

#include <algorithm>
#include <vector>

namespace {
// Function-local statics are built on first use, so a port with static storage can register before
// main starts.
QMutex& Lock() {
    static QMutex lock;
    return lock;
}
std::vector<const TWiredObject*>& Objects() {
    static std::vector<const TWiredObject*> objects;
    return objects;
}
std::vector<const TPortBase*>& Ports() {
    static std::vector<const TPortBase*> ports;
    return ports;
}
template <class T> void Remove(std::vector<const T*>& list, const T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

TWiredObject::TWiredObject(QObject* parent) : QObject(parent) {
    QMutexLocker lock(&Lock());
    Objects().push_back(this);
}

TWiredObject::~TWiredObject() {
    QMutexLocker lock(&Lock());
    Remove(Objects(), static_cast<const TWiredObject*>(this));
}

QStringList TWiredObject::UnconnectedSignals() const {
    QStringList names;
    // Stopping at TWiredObject keeps QObject's own signals, such as destroyed, out of the result.
    for (const QMetaObject* meta = metaObject(); meta && meta != &staticMetaObject;
         meta = meta->superClass())
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // A notice (tagged ORVEX_NOTICE) may go unheard.
            if (method.methodType() == QMetaMethod::Signal &&
                qstrcmp(method.tag(), "ORVEX_NOTICE") != 0 && !isSignalConnected(method))
                names << QLatin1String(meta->className()) + u'.' +
                             QString::fromLatin1(method.name());
        }
    return names;
}

// Keeps the pointer, not a copy, so the name must outlive the port.
TPortBase::TPortBase(const char* name) : FName(name) {
    QMutexLocker lock(&Lock());
    Ports().push_back(this);
}

TPortBase::~TPortBase() {
    QMutexLocker lock(&Lock());
    Remove(Ports(), static_cast<const TPortBase*>(this));
}

QStringList Wiring::Unconnected() {
    // The mutex is not recursive: the calls below must not create or destroy a wired object or
    // port.
    QMutexLocker lock(&Lock());
    QStringList names;
    for (const TWiredObject* object : Objects())
        names += object->UnconnectedSignals();
    for (const TPortBase* port : Ports())
        if (!port->IsConnected())
            names << port->Name();
    // Two instances of one class can give the same name.
    names.removeDuplicates();
    names.sort();
    return names;
}
