// A stand-in for the plug-in library that counts the calls of each entry point, for the tests
// of the host's binding. Built once complete and once without one entry point (OMIT_...).
#include "Kastrel.h"

#include <map>
#include <string>

namespace {
std::map<std::string, int> calls;
TEventOperation assigned = nullptr, cancelled = nullptr, finished = nullptr;
TShowObjectFilter filter = nullptr;
int32_t sender = 0;
int32_t lastAssign[3] = {0, 0, 0}; // event id, user id, region id
std::string lastObjects;           // the text of the last ShowObjectsOnMap
void Count(const char* name) {
    ++calls[name];
}
void Keep(TEventOperation a, TEventOperation c, TEventOperation f, int32_t s) {
    assigned = a;
    cancelled = c;
    finished = f;
    sender = s;
}
} // namespace

ORVEX_EXPORT_C int StubCalls(const char* name) {
    return calls[name];
}
// The arguments of the last AssignEvent: 0 event id, 1 user id, 2 region id, 3 the sender.
ORVEX_EXPORT_C int32_t StubLastAssign(int which) {
    return which == 3 ? sender : which >= 0 && which < 3 ? lastAssign[which] : 0;
}
// The statement the last ShowObjectsOnMap was handed, as UTF-8.
ORVEX_EXPORT_C const char* StubLastObjects() {
    return lastObjects.c_str();
}
// 0 assigned, 1 cancelled, 2 finished, 3 the object filter.
ORVEX_EXPORT_C void StubFire(int which, int32_t eventId) {
    TEventOperation callbacks[] = {assigned, cancelled, finished};
    if (which == 3 && filter)
        filter();
    else if (which < 3 && callbacks[which])
        callbacks[which](sender, eventId);
}

#ifndef OMIT_AssignEvent
KASTREL_API void KASTREL_CALL AssignEvent(int32_t eventId, int32_t userId, int32_t regionId,
                                          TEventOperation a, TEventOperation c, TEventOperation f,
                                          int32_t s) {
    Count("AssignEvent");
    lastAssign[0] = eventId;
    lastAssign[1] = userId;
    lastAssign[2] = regionId;
    Keep(a, c, f, s);
}
#endif
KASTREL_API void KASTREL_CALL ShutDown(void) {
    Count("ShutDown");
}
KASTREL_API void KASTREL_CALL OpenManager_NotModal(int32_t, TEventOperation a, TEventOperation c,
                                                   TEventOperation f, int32_t s) {
    Count("OpenManager_NotModal");
    Keep(a, c, f, s);
}
KASTREL_API void KASTREL_CALL CancelAssignment(void) {
    Count("CancelAssignment");
}
KASTREL_API void KASTREL_CALL ReEnableWindow(void) {
    Count("ReEnableWindow");
}
#ifndef OMIT_CheckHealth
KASTREL_API void KASTREL_CALL CheckHealth(void) {
    Count("CheckHealth");
}
#endif
KASTREL_API void KASTREL_CALL SetShowObjectFilter(TShowObjectFilter p) {
    Count("SetShowObjectFilter");
    filter = p;
}
KASTREL_API void KASTREL_CALL ShowObjectsOnMap(const char* text, int32_t length) {
    Count("ShowObjectsOnMap");
    if (text && length >= 0)
        lastObjects.assign(text, size_t(length));
    if (std::string(text, size_t(length)) == "SELECT 'ž'")
        Count("ShowObjectsOnMap:utf8");
}
#ifndef OMIT_ObjectStateChange
KASTREL_API void KASTREL_CALL ObjectStateChange(int32_t) {
    Count("ObjectStateChange");
}
#endif
