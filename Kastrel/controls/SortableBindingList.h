#pragma once
// A list of records that a grid shows and edits (a table model, one column per property) and
// that can be sorted and searched by a property. Every change goes through the list, so the
// grids that show it follow.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>

// Compares two property values by their type's default order: numbers by value, texts by the
// current locale's text order; descending turns the result round.
class PropertyComparer {
public:
    explicit PropertyComparer(Qt::SortOrder direction = Qt::AscendingOrder)
        : FDirection(direction) {}
    int Compare(const QVariant& a, const QVariant& b) const;
    static int CompareValues(const QVariant& a, const QVariant& b);

private:
    Qt::SortOrder FDirection;
};

// The non-template part: the sort state the grid asks about.
class SortableListBase : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    bool IsSorted() const { return FSorted; }
    QString SortProperty() const { return FSortProperty; }
    Qt::SortOrder SortDirection() const { return FSortDirection; }

protected:
    bool FSorted = false;
    QString FSortProperty;
    Qt::SortOrder FSortDirection = Qt::AscendingOrder;
};

// A column: its property's name, how a record's value is read and (none: read-only) written.
// A list whose values depend on more than the record overrides PropertyValue.
template <typename T> struct ListProperty {
    QString Name;
    QVariant (*Get)(const T&) = nullptr;
    void (*Set)(T&, const QVariant&) = nullptr;
};

template <typename T> class SortableBindingList : public SortableListBase {
public:
    explicit SortableBindingList(QList<ListProperty<T>> properties, QObject* parent = nullptr)
        : SortableListBase(parent), FProperties(std::move(properties)) {}

    // ---- The list ----
    int Count() const { return int(FItems.size()); }
    const T& At(int row) const { return FItems.at(row); }
    const QList<T>& Items() const { return FItems; }

    void SetItems(QList<T> items) {
        beginResetModel();
        FItems = std::move(items);
        endResetModel();
    }
    // Added after a sort, a record stays at the end until the list is sorted again.
    void Add(const T& item) { Insert(Count(), item); }
    void Insert(int row, const T& item) {
        beginInsertRows({}, row, row);
        FItems.insert(row, item);
        endInsertRows();
    }
    void RemoveAt(int row) {
        beginRemoveRows({}, row, row);
        FItems.removeAt(row);
        endRemoveRows();
    }
    void Clear() { SetItems({}); }
    void Replace(int row, const T& item) {
        FItems[row] = item;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    void Move(int from, int to) {
        if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
            return;
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        FItems.move(from, to);
        endMoveRows();
    }

    // ---- Sorting and searching by a property ----
    // An unstable sort, as the list always had: records with equal values may change places.
    void ApplySort(const QString& property, Qt::SortOrder direction) {
        const int column = PropertyIndex(property);
        if (column < 0)
            return;
        const PropertyComparer comparer(direction);
        beginResetModel();
        std::sort(FItems.begin(), FItems.end(), [&](const T& a, const T& b) {
            return comparer.Compare(PropertyValue(a, column), PropertyValue(b, column)) < 0;
        });
        FSorted = true;
        FSortProperty = FProperties.at(column).Name;
        FSortDirection = direction;
        endResetModel();
    }
    void RemoveSort() {
        beginResetModel();
        FSorted = false;
        FSortProperty.clear();
        FSortDirection = Qt::AscendingOrder;
        endResetModel();
    }
    // The first record whose property equals the key; -1 when none does.
    int Find(const QString& property, const QVariant& key) const {
        const int column = PropertyIndex(property);
        if (column < 0)
            return -1;
        for (int row = 0; row < Count(); ++row)
            if (PropertyComparer::CompareValues(PropertyValue(FItems.at(row), column), key) == 0)
                return row;
        return -1;
    }
    int PropertyIndex(const QString& property) const {
        for (int i = 0; i < FProperties.size(); ++i)
            if (FProperties.at(i).Name.compare(property, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // ---- The table model ----
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : Count();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(FProperties.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return PropertyValue(FItems.at(index.row()), index.column());
    }
    bool setData(const QModelIndex& index, const QVariant& value,
                 int role = Qt::EditRole) override {
        if (!index.isValid() || role != Qt::EditRole || !FProperties.at(index.column()).Set)
            return false;
        FProperties.at(index.column()).Set(FItems[index.row()], value);
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.isValid() && FProperties.at(index.column()).Set)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < FProperties.size())
            return FProperties.at(section).Name;
        return SortableListBase::headerData(section, orientation, role);
    }
    void sort(int column, Qt::SortOrder order) override {
        if (column >= 0 && column < FProperties.size())
            ApplySort(FProperties.at(column).Name, order);
    }

protected:
    // The value a record shows, sorts and is found by in a column.
    virtual QVariant PropertyValue(const T& item, int column) const {
        return FProperties.at(column).Get(item);
    }

    QList<ListProperty<T>> FProperties;
    QList<T> FItems;
};
