// The library's entry points. Each one catches everything: no failure may cross into the host.
#include "Kastrel.h"

#include "KastrelManager.h"

#include <exception>

namespace {

// The one manager the entry points share. The host calls plain C functions and hands nothing of
// ours back, so between its calls the manager can only be found here: this pointer is the one
// piece of state the library keeps outside an object, because its C interface demands it. Made
// by the first call that needs it (never while the library loads), never freed: the library is
// not unloaded and its window lives until the process ends.
KastrelManager& Manager() {
    static KastrelManager* manager = new KastrelManager;
    return *manager;
}

template <typename F> void Guarded(const char* exportName, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        try {
            Manager().DoLog(QStringLiteral("Error occured in '%1'. E:%2")
                                .arg(QLatin1String(exportName), QString::fromUtf8(e.what())));
            Manager().ReportFailure(QString::fromUtf8(e.what()), QLatin1String(exportName));
        } catch (...) {
        }
    } catch (...) {
        try {
            Manager().ReportFailure(QStringLiteral("unknown failure"), QLatin1String(exportName));
        } catch (...) {
        }
    }
}

} // namespace

KASTREL_API void KASTREL_CALL OpenManager_NotModal(int32_t AUserID, TEventOperation AAssignedEvent,
                                                   TEventOperation ACancelledEvent,
                                                   TEventOperation AFinishedEvent,
                                                   int32_t ASender) {
    Guarded("OpenManager_NotModal", [&] {
        Manager().SetEventAndRegion(-1, -1);
        Manager().OpenManager(AUserID, AAssignedEvent, ACancelledEvent, AFinishedEvent, ASender,
                              false);
    });
}

KASTREL_API void KASTREL_CALL OpenManager_NotModalE(int32_t AUserID, TEventOperation AAssignedEvent,
                                                    TEventOperation ACancelledEvent,
                                                    TEventOperation AFinishedEvent, int32_t ASender,
                                                    void*) {
    OpenManager_NotModal(AUserID, AAssignedEvent, ACancelledEvent, AFinishedEvent, ASender);
}

KASTREL_API void KASTREL_CALL AssignEvent(int32_t AEventID, int32_t AUserID, int32_t AEventRegionID,
                                          TEventOperation AAssignedEvent,
                                          TEventOperation ACancelledEvent,
                                          TEventOperation AFinishedEvent, int32_t ASender) {
    Guarded("AssignEvent", [&] {
        Manager().SetEventAndRegion(AEventID, AEventRegionID);
        Manager().OpenManager(AUserID, AAssignedEvent, ACancelledEvent, AFinishedEvent, ASender,
                              true);
    });
}

KASTREL_API void KASTREL_CALL AssignEventE(int32_t AEventID, int32_t AUserID,
                                           int32_t AEventRegionID, TEventOperation AAssignedEvent,
                                           TEventOperation ACancelledEvent,
                                           TEventOperation AFinishedEvent, int32_t ASender, void*) {
    AssignEvent(AEventID, AUserID, AEventRegionID, AAssignedEvent, ACancelledEvent, AFinishedEvent,
                ASender);
}

KASTREL_API void KASTREL_CALL SetPermissions(int64_t APermissions) {
    Guarded("SetPermissions", [&] { Manager().SetUserPermissions(APermissions); });
}

KASTREL_API void KASTREL_CALL ShutDown(void) {
    Guarded("ShutDown", [] { Manager().ShutDown(); });
}

KASTREL_API void KASTREL_CALL CancelAssignment(void) {
    Guarded("CancelAssignment", [] { Manager().CancelAssignment(); });
}

KASTREL_API void KASTREL_CALL ReEnableWindow(void) {
    Guarded("ReEnableWindow", [] { Manager().ReEnableWindow(); });
}

KASTREL_API void KASTREL_CALL CheckHealth(void) {
    Guarded("CheckHealth", [] { Manager().CheckHealth(); });
}

KASTREL_API void KASTREL_CALL ShowObjectsOnMap(const char* AObjects, int32_t ALen) {
    Guarded("ShowObjectsOnMap", [&] { Manager().ShowObjectsOnMap(AObjects, ALen); });
}

KASTREL_API void KASTREL_CALL SetShowObjectFilter(TShowObjectFilter AProc) {
    Guarded("SetShowObjectFilter", [&] { Manager().SetShowObjectFilter(AProc); });
}

KASTREL_API void KASTREL_CALL ObjectStateChange(int32_t AObjectID) {
    Guarded("ObjectStateChange", [&] { Manager().ObjectStateChange(AObjectID); });
}
