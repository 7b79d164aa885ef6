#pragma once

#include <QString>
#include <stdexcept>

namespace report {

// Every failure of the report layer. kind tells the caller which message the operator gets;
// message() is the detail for the program log.
class Error : public std::runtime_error {
public:
    enum class Kind {
        TemplateMissing, // no template file where it should be
        TemplateDamaged, // not a template of ours, or one that cannot be read
        Data,            // a data source failed while the pages were made
        Write,           // a file could not be written (nothing was left behind)
    };

    Error(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}

    Kind kind() const { return kind_; }
    QString message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

} // namespace report
