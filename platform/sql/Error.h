#pragma once

#include <QString>
#include <stdexcept>

namespace sql {

// Every failure of the data-access layer. The message says what failed (the database's own
// message, the construct that is not supported, the file that cannot be opened) and, where
// there is one, the statement.
class Error : public std::runtime_error {
public:
    enum class Kind {
        Database,    // the database refused the statement (constraint, missing table ...)
        Connection,  // the connection could not be opened or is closed
        Busy,        // another session holds a lock longer than the busy time-out
        Unsupported, // a T-SQL construct the embedded station does not translate
        Syntax,      // malformed statement or batch
        Parameter,   // a parameter or macro has no value
    };

    explicit Error(const QString& message, const QString& statement = {},
                   Kind kind = Kind::Database);

    QString message() const { return message_; }
    QString statement() const { return statement_; }
    Kind kind() const { return kind_; }

private:
    QString message_;
    QString statement_;
    Kind kind_;
};

} // namespace sql
