#pragma once
// The dispatch window's driver table: the order of the active drivers for the window's mode
// (with the region priority while a driver is picked for an event), the grid's model with its
// texts, pictures and state colours, and the delegate that keeps the state colour visible on
// the selected row.

#include "ManagerMode.h"
#include "sql/ResultSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStyledItemDelegate>

class ManagerContext;

namespace DriverTable {

enum class Order {
    RegionStateName, // "DriverPriority DESC, StatePriority DESC, DriverName"
    StateName,       // "StatePriority DESC, DriverName"
    Name,            // "DriverName"
};
QString OrderText(Order order);

// The event's region among the driver's regions (";3;17;"): 2 when it is his only region, 1
// when it is one of them, 0 otherwise. Region ids match whole: ";3;" is not in ";13;".
int RegionPriority(const QString& driverRegionIds, int regionId);

// Writes DriverPriority into every row (0 outside a driver selection for an event with a
// region) and gives the order the mode asks for.
Order Prioritize(sql::ResultSet& table, ManagerMode mode, int eventRegionId);

// The rows of `table` in `order`: numbers as numbers (an empty value below every number),
// names without regard to case in the station's collation; rows that compare equal keep
// their loaded order.
QList<int> SortedRows(const sql::ResultSet& table, Order order);

// Two driver names in the station's collation, case-insensitively (Lithuanian letters after
// their base letter: a ą b c č ...).
int CompareNames(const QString& a, const QString& b);

} // namespace DriverTable

class DriverListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid's columns in their order; the first six are shown.
    enum Column {
        DriverName,
        DriverState,
        DriverRegion,
        DriverGSMImage,
        DriverGPSImage,
        Speed,
        DistanceToObj,
        ID,
        DriverStateKeyword,
        DriverStateId,
        GSMActive,
        GPSActive,
        Event,
        StatePriority,
        LastGPS,
        DriverPriority,
        ColumnCount
    };

    explicit DriverListModel(ManagerContext& context, QObject* parent = nullptr);

    static QString ColumnName(int column);
    // The table column a grid column shows; empty for the columns drawn from others.
    static QString BoundTo(int column);
    static bool Shown(int column) { return column <= Speed; }
    // The shown columns in the order the grid puts them after every reload.
    static QList<int> DisplayOrder();
    static int Weight(int column);

    // A new table and the order its rows are shown in.
    void SetTable(sql::ResultSet table, QList<int> order);
    const sql::ResultSet& Table() const { return FTable; }
    // The grid row of a driver, -1 when he is not listed.
    int RowOfDriver(int driverId) const;
    int DriverId(int row) const;
    // A value of the table behind a grid row, by the table's column name.
    QVariant Value(int row, const QString& column) const;
    // Writes a value of the row's table record; the grid shows it at once.
    void SetValue(int row, const QString& column, const QVariant& value);

    // Whether the manager link is up: while it is down every GSM and GPS picture says so.
    bool LinkConnected() const { return FLinkConnected; }
    void SetLinkConnected(bool connected) { FLinkConnected = connected; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cell's text, picture name and hint key, as painted.
    QString Text(int row, int column) const;
    QString PictureName(int row, int column) const;
    QColor RowColour(int row) const;

    // The captions follow a change of language.
    void Retranslate();

private:
    int TableColumn(const QString& name) const;

    ManagerContext& FContext;
    bool FLinkConnected = false;
    sql::ResultSet FTable;
    QList<int> FOrder;             // grid row -> table row
    QHash<int, int> FRowOfDriver;  // driver id -> grid row
    QHash<QString, int> FColumnOf; // table column name (lower case) -> index
};

// Pictures centred in their cells, and on the selected row the State cell keeps the state's
// colour.
class DriverGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
