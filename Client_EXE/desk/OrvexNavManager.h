#pragma once
// The binding of the patrol-dispatch library Kastrel: loads it at run time from the program's
// folder, resolves its entry points and relays its callbacks to the main window.

#include "Kastrel.h"
#include "Wiring.h"

#include <QLibrary>

// The patrol-dispatch window as the main window closes it.
class IPatrolWindow {
public:
    virtual ~IPatrolWindow() = default;
    virtual bool Opened() const = 0;
    virtual void ShutDown() = 0;
};

// The patrol-dispatch window as the event card picks a driver in it for one event.
class IPatrolAssignment {
public:
    virtual ~IPatrolAssignment() = default;
    // Opens the window in driver-selection mode; false when the library offers no assignment.
    virtual bool AssignEvent(int EventId, int UserId, int RegionId) = 0;
    virtual void CancelAssignment() = 0;
    virtual void ReEnableWindow() = 0;
};

class TOrvexNavManager : public TWiredObject, public IPatrolWindow, public IPatrolAssignment {
    Q_OBJECT
public:
    // `libraryPath`: the library without its platform suffix; by default "Kastrel" in the
    // program's folder (Kastrel.dll, libKastrel.so).
    explicit TOrvexNavManager(QObject* parent = nullptr, const QString& libraryPath = {});
    ~TOrvexNavManager() override;

    bool BindLibrary();
    bool Bound() const { return FBound; }
    bool Opened() const override { return FOpened; }
    // The value handed to the library as the sender; it maps back to this object.
    int32_t SenderHandle() const { return FSender; }

    bool AssignEvent(int EventId, int UserId, int RegionId) override;
    void OpenManager(int UserId);
    void ShutDown() override;
    void CancelAssignment() override;
    void ReEnableWindow() override;
    void CheckHealth();
    void ShowObjectsOnMap(const QString& SqlText);
    void ObjectStateChange(int ObjectId);

    // Which entry points were resolved (for the log and the tests).
    bool HasEntryPoint(const char* name) const;

    static TOrvexNavManager* FromSender(int32_t sender);

signals:
    // The library's callbacks, for the event desk.
    void EventAssigned(int EventId);
    void EventCancelled(int EventId);
    void EventFinished(int EventId);
    // The library's map asks for the object search.
    void ObjectFilterRequested();

private:
    using TAssignEvent = void(KASTREL_CALL*)(int32_t, int32_t, int32_t, TEventOperation,
                                             TEventOperation, TEventOperation, int32_t);
    using TOpenManager = void(KASTREL_CALL*)(int32_t, TEventOperation, TEventOperation,
                                             TEventOperation, int32_t);
    using TProc = void(KASTREL_CALL*)();
    using TSetShowObjectFilter = void(KASTREL_CALL*)(TShowObjectFilter);
    using TShowObjectsOnMap = void(KASTREL_CALL*)(const char*, int32_t);
    using TObjectStateChange = void(KASTREL_CALL*)(int32_t);

    QLibrary FLibrary;
    bool FBound = false;
    bool FOpened = false;
    int32_t FSender = 0;

    TAssignEvent FAssignEvent = nullptr;
    TProc FShutDown = nullptr;
    TOpenManager FOpenManager = nullptr;
    TProc FCancelAssignment = nullptr;
    TProc FReEnableWindow = nullptr;
    TProc FCheckHealth = nullptr;
    TSetShowObjectFilter FSetShowObjectFilter = nullptr;
    TShowObjectsOnMap FShowObjectsOnMap = nullptr;
    TObjectStateChange FObjectStateChange = nullptr;
};
