#pragma once

#include "report/DataSource.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace report {

// Semicolon-separated text: every value is followed by ";" (the last of a line too), lines
// end with CR LF. A value holding ";", a quote or a line break is quoted (quotes doubled) so
// that notes and addresses keep their columns; NULL is empty. UTF-8 with a byte-order mark,
// so that spreadsheet programs read Lithuanian letters right.
class CsvWriter {
public:
    explicit CsvWriter(QIODevice& device, bool byteOrderMark = true);
    CsvWriter& value(const QString& text);
    CsvWriter& value(const QVariant& v);
    CsvWriter& endLine();
    // Throws Error (Write) when the device refused a write.
    void flush();

private:
    QIODevice& device_;
    QByteArray buffer_;
};

QString csvField(const QString& text);

// Writes a file through fill(), under a temporary name renamed when fill() returned: a
// failure, an exception from fill() included, leaves no file and an older one untouched.
// Throws Error (Write); an exception from fill() is passed on after the clean-up.
void writeCsvFile(const QString& path, const std::function<void(CsvWriter&)>& fill,
                  bool byteOrderMark = true);

// A column of a file: its field and title; with split set, the value is cut at that
// character into one column per title ("0A-1-1F-00" -> four number parts).
struct CsvColumn {
    QString field;
    QStringList titles;
    QChar split;
};

// One title line, then one line per row of the source.
void writeTable(CsvWriter& out, const QList<CsvColumn>& columns, const DataSource& rows);

// The event report's file: heading lines ("title;value;"), an empty line, the column line,
// then one line per master row, or one per child row with the master's columns repeated.
// With children on, a master row without any gets empty child columns.
struct MasterDetailCsv {
    QList<QPair<QString, QString>> heading;
    QList<CsvColumn> columns;
    const DataSource* master = nullptr;
    // Null: no child columns at all (notes off).
    const DataSource* children = nullptr;
    QString masterField = QStringLiteral("id");
    QString childField = QStringLiteral("eventid");
    QList<CsvColumn> childColumns;
};
void writeMasterDetail(CsvWriter& out, const MasterDetailCsv& file);

} // namespace report
