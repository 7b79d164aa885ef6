#pragma once
// The object query the main program hands the dispatch window arrives as text with its values
// written in as literals, and the window runs it as it stands. It runs only when it is one
// SELECT that writes nothing: no second statement, no SELECT ... INTO, no procedure call, no
// variables or parameters.

#include <QString>

#include <optional>

namespace KastrelObjectQuery {

// Why the text may not run as the object query; none when it may.
std::optional<QString> Refusal(const QString& text);

} // namespace KastrelObjectQuery
