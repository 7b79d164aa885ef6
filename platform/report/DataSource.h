#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "sql/ResultSet.h"

#include <functional>
#include <memory>

namespace sql {
class Connection;
} // namespace sql

namespace report {

// What a template's bands and elements read: rows of named fields. Field names match
// case-insensitively, as SQL Server column names do. value() may throw; the engine turns a
// failure into report::Error (Data).
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual QStringList fields() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, const QString& field) const = 0;
    // The rows whose field equals value, in the source's order (the notes of one event).
    virtual QList<int> rowsWhere(const QString& field, const QVariant& value) const;
};

// Rows held in memory: a fully fetched query result or rows a caller made.
class TableSource : public DataSource {
public:
    TableSource() = default;
    TableSource(QStringList columns, QList<QVariantList> rows);
    explicit TableSource(const sql::ResultSet& result);

    void setRows(QStringList columns, QList<QVariantList> rows);
    void setRows(sql::ResultSet result);
    QStringList fields() const override { return columns_; }
    int rowCount() const override { return rows_.rowCount(); }
    QVariant value(int row, const QString& field) const override;
    QList<int> rowsWhere(const QString& field, const QVariant& value) const override;

private:
    int column(const QString& field) const;

    QStringList columns_;
    sql::ResultSet rows_;
    QHash<QString, int> index_; // lower-case name -> column
    // Built on first use per linking field: value text -> rows.
    mutable QHash<int, QHash<QString, QList<int>>> groups_;
};

// A statement run on a connection, its rows read completely. open() runs it again (the
// program re-opens a query before each preview).
class SqlSource : public TableSource {
public:
    SqlSource(sql::Connection& connection, QString statement, QVariantMap params = {});
    void setStatement(const QString& statement, const QVariantMap& params = {});
    void setParam(const QString& name, const QVariant& value);
    QString statement() const { return statement_; }
    // Throws sql::Error.
    void open();
    // No rows until the next open().
    void close();

private:
    sql::Connection& connection_;
    QString statement_;
    QVariantMap params_;
};

// Values asked for by field name as the pages are made ("JIT" pipelines: the heading, the
// dictionary, the object state).
class CallbackSource : public DataSource {
public:
    using Value = std::function<QVariant(int row, const QString& field)>;
    CallbackSource(QStringList fields, int rowCount, Value value);

    QStringList fields() const override { return fields_; }
    int rowCount() const override { return rowCount_; }
    QVariant value(int row, const QString& field) const override;
    void setRowCount(int count) { rowCount_ = count; }

private:
    QStringList fields_;
    int rowCount_;
    Value value_;
};

// The dictionary: every field is a translation key and reads as its translation, whether or
// not it is among the keys listed for the designer.
std::shared_ptr<CallbackSource>
makeDictionarySource(const QStringList& keys, std::function<QString(const QString&)> translate,
                     int records = 1);

// The data sources of one report, looked up by the pipeline names templates bind: the
// component name or the name the operator sees, either case.
class Sources {
public:
    void add(const QString& name, std::shared_ptr<DataSource> source, const QString& userName = {});
    void remove(const QString& name);
    void clear() { entries_.clear(); }
    std::shared_ptr<DataSource> find(const QString& name) const;
    // Component names in the order added (the designer's list).
    QStringList names() const;
    QString userName(const QString& name) const;

private:
    struct Entry {
        QString name;
        QString userName;
        std::shared_ptr<DataSource> source;
    };
    QList<Entry> entries_;
};

} // namespace report
