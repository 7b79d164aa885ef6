/*
 * Binds to an outside library at run time and passes event notifications to its "Push" function.
 * Bind stores the function pointer only after both exports are found, so a non-null FPush is the
 * one sign that Push may call out. Present judges by file names alone and loads nothing.
 */
#include "PushLibrary.h"

#include <QDir>
#include <QFileInfo>

TPushLibrary::TPushLibrary(const QString& path) : FPath(path) {}

bool TPushLibrary::Present() const {
    const QFileInfo file(FPath);
    const QString base = file.fileName();
    const QDir dir = file.dir();
    // For the base name "Pellmor", both "Pellmor.dll" and "libPellmor.so" fit where the platform
    // counts them as libraries; the dot after the base keeps "Pellmor2.dll" out.
    for (const QString& name : dir.entryList(QDir::Files))
        if (QLibrary::isLibrary(name) &&
            (name.startsWith(base + u'.') || name.startsWith(QStringLiteral("lib") + base + u'.')))
            return true;
    return false;
}

TPushLibrary::TBindResult TPushLibrary::Bind() {
    if (FPush)
        return brLoaded;
    FLibrary = std::make_unique<QLibrary>(FPath);
    if (!FLibrary->load()) {
        FError = FLibrary->errorString();
        FLibrary.reset();
        return brNoLibrary;
    }
    TBindResult result = brLoaded;
    if (!FLibrary->resolve("LoadMe"))
        result = brNoLoadMe;
    else if (QFunctionPointer push = FLibrary->resolve("Push"))
        FPush = reinterpret_cast<TPushFunction>(push);
    else
        result = brNoPush;
    if (result != brLoaded) {
        // A foreign library is let go, so that the right one put in its place loads next time.
        FError = FLibrary->errorString();
        // FPush is still null on this path, so the next Bind starts over with a new QLibrary.
        FLibrary->unload();
        FLibrary.reset();
    }
    return result;
}

bool TPushLibrary::Push(qint32 eventId, qint32 userId, qint32 objectId) const {
    return FPush && FPush(eventId, userId, objectId);
}

QString TPushLibrary::FailureKey(TBindResult result) {
    switch (result) {
    case brNoLibrary: return QStringLiteral("failedToLoadPellmor");
    case brNoLoadMe: return QStringLiteral("failedToLoadPellmor3");
    case brNoPush: return QStringLiteral("failedToLoadPellmor2");
    case brLoaded: break;
    }
    return QString();
}
