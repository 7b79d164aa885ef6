#pragma once
// The binding of the patrol-dispatch library Kastrel: loads it at run time from the program's
// folder, resolves its entry points and relays its callbacks to the main window.

#include "Kastrel.h"

#include <QLibrary>
#include <QObject>

#include <functional>

class TOrvexNavManager : public QObject {
    Q_OBJECT
public:
    // `libraryPath`: the library without its platform suffix; by default "Kastrel" in the
    // program's folder (Kastrel.dll, libKastrel.so).
    explicit TOrvexNavManager(QObject* parent = nullptr, const QString& libraryPath = {});
    ~TOrvexNavManager() override;

    bool BindLibrary();
    bool Bound() const { return FBound; }
    bool Opened() const { return FOpened; }
    // The value handed to the library as the sender; it maps back to this object.
    int32_t SenderHandle() const { return FSender; }

    bool AssignEvent(int EventId, int UserId, int RegionId);
    void OpenManager(int UserId);
    void ShutDown();
    void CancelAssignment();
    void ReEnableWindow();
    void CheckHealth();
    void ShowObjectsOnMap(const QString& SqlText);
    void ObjectStateChange(int ObjectId);

    std::function<void(int EventId)> OnEventAssigned;
    std::function<void(int EventId)> OnEventCancelled;
    std::function<void(int EventId)> OnEventFinished;
    // Opens the object search for the library's map (set by the main window).
    static inline std::function<void()> OnShowObjectFilter;

    // Which entry points were resolved (for the log and the tests).
    bool HasEntryPoint(const char* name) const;

    static TOrvexNavManager* FromSender(int32_t sender);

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
