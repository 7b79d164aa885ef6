#pragma once

// The statements of the three event lists. :user is the operator's user id, :addedtime the
// operator's archive start.
namespace EventListQueries {
extern const char* const NewEvents;
extern const char* const ActiveEvents;
extern const char* const ArchiveScript;
} // namespace EventListQueries
