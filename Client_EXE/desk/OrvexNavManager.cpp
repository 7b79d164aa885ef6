#include "OrvexNavManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QtDebug>

namespace {

// A pointer does not fit the library's 32-bit sender value on 64-bit systems: each binding gets
// a small handle instead, mapped back here. Only the user-interface thread touches the map.
QHash<int32_t, TOrvexNavManager*>& Senders() {
    static QHash<int32_t, TOrvexNavManager*> senders;
    return senders;
}
int32_t NextSender() {
    static int32_t next = 0;
    return ++next;
}

// No exception may travel back into the library: a call for an unknown sender is reported.
void Relay(int32_t sender, int32_t eventId, void (TOrvexNavManager::*signal)(int),
           const char* missing) {
    TOrvexNavManager* manager = TOrvexNavManager::FromSender(sender);
    if (!manager) {
        qWarning().noquote() << missing;
        return;
    }
    try {
        emit(manager->*signal)(eventId);
    } catch (...) {
        qWarning().noquote() << "A patrol callback failed.";
    }
}

void KASTREL_CALL NavEventAssignedProc(int32_t sender, int32_t eventId) {
    Relay(sender, eventId, &TOrvexNavManager::EventAssigned,
          "Event assigned event is not assigned!");
}
void KASTREL_CALL NavEventCancelledProc(int32_t sender, int32_t eventId) {
    Relay(sender, eventId, &TOrvexNavManager::EventCancelled,
          "Event cancelled event is not assigned!");
}
void KASTREL_CALL NavEventFinishedProc(int32_t sender, int32_t eventId) {
    Relay(sender, eventId, &TOrvexNavManager::EventFinished,
          "Event finsihed event is not assigned!");
}
void KASTREL_CALL NavShowObjectFilterProc() {
    // The library names no sender here: every binding hears it (the program has one).
    for (TOrvexNavManager* manager : Senders())
        emit manager->ObjectFilterRequested();
}

template <typename T> bool Resolve(QLibrary& library, const char* name, T& pointer) {
    pointer = reinterpret_cast<T>(library.resolve(name));
    return pointer != nullptr;
}

} // namespace

TOrvexNavManager::TOrvexNavManager(QObject* parent, const QString& libraryPath)
    : TWiredObject(parent), FSender(NextSender()) {
    setObjectName(QStringLiteral("OrvexNavManager"));
    FLibrary.setFileName(
        libraryPath.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kastrel"))
            : libraryPath);
    Senders().insert(FSender, this);
}

// The library itself stays loaded: it owns a window and threads until the process ends.
TOrvexNavManager::~TOrvexNavManager() {
    Senders().remove(FSender);
}

TOrvexNavManager* TOrvexNavManager::FromSender(int32_t sender) {
    return Senders().value(sender, nullptr);
}

bool TOrvexNavManager::BindLibrary() {
    if (FBound)
        return true;
    if (!FLibrary.isLoaded() && !FLibrary.load())
        return false; // no library: the patrol features stay off
    // In this order; the first missing one stops the binding, those found before stay usable.
    if (!Resolve(FLibrary, "AssignEvent", FAssignEvent) ||
        !Resolve(FLibrary, "ShutDown", FShutDown) ||
        !Resolve(FLibrary, "OpenManager_NotModal", FOpenManager) ||
        !Resolve(FLibrary, "CancelAssignment", FCancelAssignment) ||
        !Resolve(FLibrary, "ReEnableWindow", FReEnableWindow) ||
        !Resolve(FLibrary, "CheckHealth", FCheckHealth) ||
        !Resolve(FLibrary, "SetShowObjectFilter", FSetShowObjectFilter) ||
        !Resolve(FLibrary, "ShowObjectsOnMap", FShowObjectsOnMap) ||
        !Resolve(FLibrary, "ObjectStateChange", FObjectStateChange))
        return false;
    FSetShowObjectFilter(&NavShowObjectFilterProc);
    FBound = true;
    return true;
}

bool TOrvexNavManager::HasEntryPoint(const char* name) const {
    const QByteArray n(name);
    if (n == "AssignEvent")
        return FAssignEvent;
    if (n == "ShutDown")
        return FShutDown;
    if (n == "OpenManager_NotModal")
        return FOpenManager;
    if (n == "CancelAssignment")
        return FCancelAssignment;
    if (n == "ReEnableWindow")
        return FReEnableWindow;
    if (n == "CheckHealth")
        return FCheckHealth;
    if (n == "SetShowObjectFilter")
        return FSetShowObjectFilter;
    if (n == "ShowObjectsOnMap")
        return FShowObjectsOnMap;
    if (n == "ObjectStateChange")
        return FObjectStateChange;
    return false;
}

bool TOrvexNavManager::AssignEvent(int EventId, int UserId, int RegionId) {
    if (!FAssignEvent)
        return false;
    FOpened = true;
    FAssignEvent(EventId, UserId, RegionId, &NavEventAssignedProc, &NavEventCancelledProc,
                 &NavEventFinishedProc, FSender);
    return true;
}

void TOrvexNavManager::OpenManager(int UserId) {
    if (!FOpenManager)
        return;
    FOpened = true;
    FOpenManager(UserId, &NavEventAssignedProc, &NavEventCancelledProc, &NavEventFinishedProc,
                 FSender);
}

void TOrvexNavManager::ShutDown() {
    if (FShutDown && FOpened)
        FShutDown();
}

void TOrvexNavManager::CancelAssignment() {
    if (FCancelAssignment)
        FCancelAssignment();
}

void TOrvexNavManager::ReEnableWindow() {
    if (FReEnableWindow)
        FReEnableWindow();
}

void TOrvexNavManager::CheckHealth() {
    if (FCheckHealth)
        FCheckHealth();
}

// The library takes the statement as UTF-8 and copies it before it returns.
void TOrvexNavManager::ShowObjectsOnMap(const QString& SqlText) {
    if (!FShowObjectsOnMap)
        return;
    const QByteArray bytes = SqlText.toUtf8();
    FShowObjectsOnMap(bytes.constData(), int32_t(bytes.size()));
}

void TOrvexNavManager::ObjectStateChange(int ObjectId) {
    if (FObjectStateChange)
        FObjectStateChange(ObjectId);
}
