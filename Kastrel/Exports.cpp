// The library's entry points. Each one catches everything: no failure may cross into the host.
#include "Kastrel.h"

#include "KastrelManager.h"

#include <exception>

namespace {

template <typename F> void Guarded(const char* exportName, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        try {
            ManagerClass::DoLog(QStringLiteral("Error occured in '%1'. E:%2")
                                    .arg(QLatin1String(exportName), QString::fromUtf8(e.what())));
            ManagerClass::ReportFailure(QString::fromUtf8(e.what()), QLatin1String(exportName));
        } catch (...) {
        }
    } catch (...) {
        try {
            ManagerClass::ReportFailure(QStringLiteral("unknown failure"),
                                        QLatin1String(exportName));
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
        ManagerClass::SetEventAndRegion(-1, -1);
        ManagerClass::OpenManager(AUserID, AAssignedEvent, ACancelledEvent, AFinishedEvent, ASender,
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
        ManagerClass::SetEventAndRegion(AEventID, AEventRegionID);
        ManagerClass::OpenManager(AUserID, AAssignedEvent, ACancelledEvent, AFinishedEvent, ASender,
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
    Guarded("SetPermissions", [&] { ManagerClass::SetUserPermissions(APermissions); });
}

KASTREL_API void KASTREL_CALL ShutDown(void) {
    Guarded("ShutDown", [] { ManagerClass::ShutDown(); });
}

KASTREL_API void KASTREL_CALL CancelAssignment(void) {
    Guarded("CancelAssignment", [] { ManagerClass::CancelAssignment(); });
}

KASTREL_API void KASTREL_CALL ReEnableWindow(void) {
    Guarded("ReEnableWindow", [] { ManagerClass::ReEnableWindow(); });
}

KASTREL_API void KASTREL_CALL CheckHealth(void) {
    Guarded("CheckHealth", [] { ManagerClass::CheckHealth(); });
}

KASTREL_API void KASTREL_CALL ShowObjectsOnMap(const char* AObjects, int32_t ALen) {
    Guarded("ShowObjectsOnMap", [&] { ManagerClass::ShowObjectsOnMap(AObjects, ALen); });
}

KASTREL_API void KASTREL_CALL SetShowObjectFilter(TShowObjectFilter AProc) {
    Guarded("SetShowObjectFilter", [&] { ManagerClass::SetShowObjectFilter(AProc); });
}

KASTREL_API void KASTREL_CALL ObjectStateChange(int32_t AObjectID) {
    Guarded("ObjectStateChange", [&] { ManagerClass::ObjectStateChange(AObjectID); });
}
