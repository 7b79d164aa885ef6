/*
 * Builds the exception text from message and shortened statement, while the object keeps both in
 * full.
 */
#include "sql/Error.h"

namespace sql {

namespace {
std::string compose(const QString& message, const QString& statement) {
    if (statement.isEmpty())
        return message.toStdString();
    // Whitespace is collapsed first, so the 400 characters are not spent on indentation.
    QString shown = statement.simplified();
    if (shown.size() > 400)
        shown = shown.left(400) + QStringLiteral(" ...");
    return (message + QStringLiteral(" [statement: ") + shown + QLatin1Char(']')).toStdString();
}
} // namespace

Error::Error(const QString& message, const QString& statement, Kind kind)
    : std::runtime_error(compose(message, statement)), message_(message), statement_(statement),
      kind_(kind) {}

} // namespace sql
