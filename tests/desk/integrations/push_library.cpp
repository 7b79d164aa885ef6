// Stands for the outside library that pushes an event to the patrol drivers' devices. Built
// three times: the right one, one without "Push" and one without "LoadMe". It remembers the last
// push for the test; a push for object 0 fails.
#include <cstdint>

#define PUSH_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::int32_t LastArguments[3] = {0, 0, 0};
std::int32_t Calls = 0;
} // namespace

#ifndef PUSH_WITHOUT_LOADME
PUSH_EXPORT void LoadMe() {}
#endif

#ifndef PUSH_WITHOUT_PUSH
PUSH_EXPORT bool Push(std::int32_t eventId, std::int32_t userId, std::int32_t objectId) {
    LastArguments[0] = eventId;
    LastArguments[1] = userId;
    LastArguments[2] = objectId;
    ++Calls;
    return objectId != 0;
}
#endif

PUSH_EXPORT std::int32_t PushCalls() {
    return Calls;
}

PUSH_EXPORT std::int32_t LastPushArgument(std::int32_t index) {
    return index >= 0 && index < 3 ? LastArguments[index] : -1;
}
