#pragma once
// Kastrel, the patrol-dispatch plug-in library of OrvexMSclient: its entry points and callbacks.
//
// The host loads the library at run time (Kastrel.dll, libKastrel.so) and binds the entry points
// by name; every one is a plain C function with the stdcall convention where the platform has
// one. Contract with the host:
// - The host is a Qt Widgets application of the same Qt version and compiler ABI as the library.
//   The library uses the host's QApplication (it never creates one) and its event loop: the
//   dispatch window and its dialogs are top-level widgets of the host's user-interface thread.
// - Every entry point is called on that thread. Callbacks arrive on it too.
// - Any entry point may be called before the first opening without harm.
// - No C++ exception ever crosses an entry point or a callback in either direction.
// - `ASender` is a 32-bit handle chosen by the host and handed back unchanged as the first
//   argument of every event callback; the host maps it back to its own object (a pointer does
//   not fit in 32 bits on 64-bit systems).
// - `ShowObjectsOnMap` takes the object query as UTF-8 bytes and copies them before it returns.
// - The library is never unloaded: it owns a window and threads for the life of the process.

#include "module/ExportMacros.h"

#include <cstdint>

#ifdef KASTREL_BUILD
#define KASTREL_API ORVEX_EXPORT_C
#else
#define KASTREL_API ORVEX_IMPORT_C
#endif
#define KASTREL_CALL ORVEX_STDCALL

// The three event callbacks: assigned, cancelled, finished (sender handle, alarm event id).
typedef void(KASTREL_CALL* TEventOperation)(int32_t Sender, int32_t AEventID);
// Asks the host to open its object search, which answers through ShowObjectsOnMap.
typedef void(KASTREL_CALL* TShowObjectFilter)(void);

// Opens the dispatch window in free mode.
KASTREL_API void KASTREL_CALL OpenManager_NotModal(int32_t AUserID, TEventOperation AAssignedEvent,
                                                   TEventOperation ACancelledEvent,
                                                   TEventOperation AFinishedEvent, int32_t ASender);
// As OpenManager_NotModal; ALogger is ignored.
KASTREL_API void KASTREL_CALL OpenManager_NotModalE(int32_t AUserID, TEventOperation AAssignedEvent,
                                                    TEventOperation ACancelledEvent,
                                                    TEventOperation AFinishedEvent, int32_t ASender,
                                                    void* ALogger);
// Opens the dispatch window to pick a driver for one alarm event (events.id); AEventRegionID is
// the cities id of the event's object or -1.
KASTREL_API void KASTREL_CALL AssignEvent(int32_t AEventID, int32_t AUserID, int32_t AEventRegionID,
                                          TEventOperation AAssignedEvent,
                                          TEventOperation ACancelledEvent,
                                          TEventOperation AFinishedEvent, int32_t ASender);
// As AssignEvent; ALogger is ignored.
KASTREL_API void KASTREL_CALL AssignEventE(int32_t AEventID, int32_t AUserID,
                                           int32_t AEventRegionID, TEventOperation AAssignedEvent,
                                           TEventOperation ACancelledEvent,
                                           TEventOperation AFinishedEvent, int32_t ASender,
                                           void* ALogger);
KASTREL_API void KASTREL_CALL SetPermissions(int64_t APermissions);
KASTREL_API void KASTREL_CALL ShutDown(void);
KASTREL_API void KASTREL_CALL CancelAssignment(void);
KASTREL_API void KASTREL_CALL ReEnableWindow(void);
KASTREL_API void KASTREL_CALL CheckHealth(void);
// AObjects: ALen bytes of UTF-8 holding one SELECT of the object search; copied at once.
KASTREL_API void KASTREL_CALL ShowObjectsOnMap(const char* AObjects, int32_t ALen);
KASTREL_API void KASTREL_CALL SetShowObjectFilter(TShowObjectFilter AProc);
KASTREL_API void KASTREL_CALL ObjectStateChange(int32_t AObjectID);
