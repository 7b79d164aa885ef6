#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace sql {

// One result set, read completely. Values are QVariant: null, qlonglong, double, QString or
// QByteArray; date-times arrive as text (see toDateTime).
class ResultSet {
public:
    QStringList columns;
    QList<QVariantList> rows;
    qint64 rowsAffected = -1;

    int rowCount() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    // Index of a column by name, case-insensitively (as SQL Server names match); -1 if absent.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    QVariant value(int row, int column) const;
    // Throws sql::Error when the column does not exist; row out of range gives a null value.
    QVariant value(int row, const QString& column) const;

    // "yyyy-MM-dd HH:mm:ss[.zzz]" text (as the embedded station stores date-times) or a
    // QDateTime (as ODBC returns them) -> QDateTime; invalid for null or other text.
    static QDateTime toDateTime(const QVariant& value);
    static QString fromDateTime(const QDateTime& value); // "yyyy-MM-dd HH:mm:ss.zzz"
};

} // namespace sql
