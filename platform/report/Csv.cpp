/*
 * Turns the rows of data sources into semicolon-separated lines. CsvWriter collects encoded values
 * in a buffer and hands it to the device when a finished line takes it past 64 KiB, or on flush().
 * A caller that brings its own device must end with flush(), or the last lines may stay in the
 * buffer. writeCsvFile() does that for its callers, and writeTable() and writeMasterDetail() can
 * serve inside its fill function.
 */
#include "report/Csv.h"

#include "report/Report.h"
#include "report/ReportError.h"

#include <QSaveFile>

namespace report {

CsvWriter::CsvWriter(QIODevice& device, bool byteOrderMark) : device_(device) {
    // The mark waits in the buffer like a value, so it comes first, and a file without any values
    // still gets it.
    if (byteOrderMark)
        buffer_ = QByteArray("\xEF\xBB\xBF");
}

QString csvField(const QString& text) {
    static const QString special = QStringLiteral(";\"\r\n");
    for (QChar c : text)
        if (special.contains(c)) {
            // One special character quotes the whole text: a;"b" becomes "a;""b""".
            QString quoted = text;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    return text;
}

CsvWriter& CsvWriter::value(const QString& text) {
    buffer_ += csvField(text).toUtf8();
    buffer_ += ';';
    return *this;
}

CsvWriter& CsvWriter::value(const QVariant& v) {
    return value(formatValue(v));
}

CsvWriter& CsvWriter::endLine() {
    buffer_ += "\r\n";
    // The size is tested between lines, so a long line just makes the buffer grow.
    if (buffer_.size() > 64 * 1024)
        flush();
    return *this;
}

void CsvWriter::flush() {
    // A partial write counts as a failure too.
    if (!buffer_.isEmpty() && device_.write(buffer_) != buffer_.size())
        throw Error(Error::Kind::Write, device_.errorString());
    buffer_.clear();
}

void writeCsvFile(const QString& path, const std::function<void(CsvWriter&)>& fill,
                  bool byteOrderMark) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(Error::Kind::Write,
                    QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    try {
        CsvWriter out(file, byteOrderMark);
        fill(out);
        out.flush();
    } catch (const Error& e) {
        // QSaveFile leaves the target alone until commit(), so cancelling discards just the
        // temporary file.
        file.cancelWriting();
        throw Error(Error::Kind::Write,
                    QStringLiteral("%1 cannot be written: %2").arg(path, e.message()));
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw Error(Error::Kind::Write,
                    QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
}

namespace {
void writeTitles(CsvWriter& out, const QList<CsvColumn>& columns) {
    for (const CsvColumn& c : columns)
        for (const QString& t : c.titles)
            out.value(t);
}

void writeValues(CsvWriter& out, const QList<CsvColumn>& columns, const DataSource& rows, int row) {
    for (const CsvColumn& c : columns) {
        const QString text = formatValue(rows.value(row, c.field));
        // An uncut column writes one value here but a heading for each of its titles, so it needs
        // exactly one title to stay aligned.
        if (c.split.isNull()) {
            out.value(text);
            continue;
        }
        // The number of titles decides the width: with four titles "0A-1" gives 0A, 1 and two
        // empty values, and a fifth part would be dropped.
        const QStringList parts = text.split(c.split);
        for (int i = 0; i < c.titles.size(); ++i)
            out.value(parts.value(i)); // a short number leaves its last columns empty
    }
}
} // namespace

void writeTable(CsvWriter& out, const QList<CsvColumn>& columns, const DataSource& rows) {
    writeTitles(out, columns);
    out.endLine();
    for (int r = 0, n = rows.rowCount(); r < n; ++r) {
        writeValues(out, columns, rows, r);
        out.endLine();
    }
}

void writeMasterDetail(CsvWriter& out, const MasterDetailCsv& file) {
    for (const auto& [title, value] : file.heading) {
        out.value(title).value(value);
        out.endLine();
    }
    out.endLine();
    writeTitles(out, file.columns);
    if (file.children)
        writeTitles(out, file.childColumns);
    out.endLine();
    // Without a master the file still has its heading and title lines.
    if (!file.master)
        return;
    for (int r = 0, n = file.master->rowCount(); r < n; ++r) {
        const QList<int> children =
            file.children
                ? file.children->rowsWhere(file.childField, file.master->value(r, file.masterField))
                : QList<int>();
        // The list is empty when child columns are off and when no child matches; in the second
        // case blanks keep the line as wide as the titles.
        if (children.isEmpty()) {
            writeValues(out, file.columns, *file.master, r);
            if (file.children)
                for (const CsvColumn& c : file.childColumns)
                    for (int i = 0; i < c.titles.size(); ++i)
                        out.value(QString());
            out.endLine();
            continue;
        }
        // A master row with three children gives three lines, each starting with the same master
        // values.
        for (int child : children) {
            writeValues(out, file.columns, *file.master, r);
            writeValues(out, file.childColumns, *file.children, child);
            out.endLine();
        }
    }
}

} // namespace report
