#pragma once

// The three event lists of the desk, as the server's "Refresh0".."Refresh2" number them.
enum class TEventList { New = 0, Active = 1, Archive = 2 };
