#pragma once
// The event report window as the report data module reads it while one of its reports runs.

#include "sql/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {
class Document;
}

class IEventReportWindow {
public:
    virtual ~IEventReportWindow() = default;
    // The heading record (HeadersJITPipeline): the value of one of EventReportHeadingFields().
    virtual QVariant HeadingValue(const QString& field) = 0;
    // The notes query of the window's last build and the values it binds.
    virtual QString NotesQuery() const = 0;
    virtual sql::Params NotesParams() const = 0;
    // The preview's export button: the chosen file fields as a CSV file, or the report as
    // shown as a PDF file. False when nothing was written.
    virtual bool SaveToFile(const report::Document* shown) = 0;
};

// The fields of the event report's heading record, in order.
const QStringList& EventReportHeadingFields();
