/*
 * Ranks the active drivers and presents them as a grid without moving the loaded records.
 * Prioritize writes the region priority and picks an order, SortedRows turns that order into a
 * list of table rows, and SetTable takes both table and list. From then on the model maps each
 * grid row through that list, and texts, pictures and colours are computed from the record on
 * request. The delegate adjusts how the picture and state cells are painted.
 */
#include "DriverTable.h"

#include "DriverState.h"
#include "ManagerContext.h"
#include "Pictures.h"
#include "sql/SqliteFunctions.h"

#include <QLocale>
#include <QPixmap>

#include <algorithm>

namespace DriverTable {

namespace {

bool IsEmpty(const QVariant& value) {
    // A variant that holds an empty string is not null itself, so text needs its own test.
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// Numbers by value; an empty value sorts below every number.
int CompareNumbers(const QVariant& a, const QVariant& b) {
    const bool emptyA = IsEmpty(a), emptyB = IsEmpty(b);
    // Two empty values are equal; an empty value against 0 gives -1, so the descending orders put
    // drivers without a value last.
    if (emptyA || emptyB)
        return emptyA == emptyB ? 0 : (emptyA ? -1 : 1);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

// Must stay in step with SortedRows, which codes the same orders itself and does not read this
// text.
QString OrderText(Order order) {
    switch (order) {
    case Order::RegionStateName:
        return QStringLiteral("DriverPriority DESC, StatePriority DESC, DriverName");
    case Order::StateName:
        return QStringLiteral("StatePriority DESC, DriverName");
    case Order::Name:
        break;
    }
    return QStringLiteral("DriverName");
}

// The separators are part of the match, so the list has to begin and end with one: for region 3,
// ";3;17;" gives 1 and ";3;" gives 2, but "3;17" gives 0.
int RegionPriority(const QString& driverRegionIds, int regionId) {
    const QString key = QStringLiteral(";%1;").arg(regionId);
    if (driverRegionIds == key)
        return 2;
    return driverRegionIds.contains(key) ? 1 : 0;
}

Order Prioritize(sql::ResultSet& table, ManagerMode mode, int eventRegionId) {
    int priorityColumn = table.columnIndex(QStringLiteral("DriverPriority"));
    // A table that already has the column keeps it and gets its values overwritten below, so a
    // second call leaves no priority from an earlier event.
    if (priorityColumn < 0) {
        table.columns << QStringLiteral("DriverPriority");
        priorityColumn = int(table.columns.size()) - 1;
        for (int row = 0; row < table.rowCount(); ++row)
            table.setValue(row, priorityColumn, 0);
    }
    const int regionColumn = table.columnIndex(QStringLiteral("DriverRegionID"));
    // Region 0 counts as a region; only negative ids mean the event has none.
    const bool byRegion = mode == ManagerMode::DriverSelection && eventRegionId > -1;
    bool anyInRegion = false;
    for (int row = 0; row < table.rowCount(); ++row) {
        int priority = 0;
        if (byRegion && regionColumn >= 0)
            priority = RegionPriority(table.value(row, regionColumn).toString(), eventRegionId);
        table.setValue(row, priorityColumn, priority);
        anyInRegion = anyInRegion || priority > 0;
    }
    if (mode != ManagerMode::DriverSelection)
        return Order::Name;
    // One driver in the region is enough. For region 3, drivers with ";3;", ";3;17;" and ";5;" get
    // 2, 1 and 0 and the region leads the order; for region 9 all get 0 and the state leads.
    return anyInRegion ? Order::RegionStateName : Order::StateName;
}

int CompareNames(const QString& a, const QString& b) {
    return sql::detail::compareText(a, b);
}

QList<int> SortedRows(const sql::ResultSet& table, Order order) {
    QList<int> rows(table.rowCount());
    // Starts from the loaded order, which the stable sort then keeps for rows that compare equal.
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    const int driver = table.columnIndex(QStringLiteral("DriverPriority"));
    const int state = table.columnIndex(QStringLiteral("StatePriority"));
    const int name = table.columnIndex(QStringLiteral("DriverName"));
    const auto value = [&table](int row, int column) { return table.value(row, column); };
    // The first key that differs decides, and a tie falls through to the next. Priorities sort
    // descending, hence c > 0: by state, priorities 5, empty and 7 in rows 0, 1 and 2 give the
    // list 2, 0, 1.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        if (order == Order::RegionStateName) {
            if (const int c = CompareNumbers(value(a, driver), value(b, driver)))
                return c > 0;
        }
        if (order != Order::Name) {
            if (const int c = CompareNumbers(value(a, state), value(b, state)))
                return c > 0;
        }
        return CompareNames(value(a, name).toString(), value(b, name).toString()) < 0;
    });
    return rows;
}

} // namespace DriverTable

// ---- The grid's model ---------------------------------------------------------------------------

namespace {

// One entry per DriverListModel::Column, found by the enum's value as index, so the array below
// and the enum must change together.
struct ColumnInfo {
    const char* Name;
    const char* BoundTo; // empty: drawn from other columns
    const char* Header;
    int Weight;
};

// In the grid's order; the first six are shown.
const ColumnInfo Columns[DriverListModel::ColumnCount] = {
    {"DriverName", "DriverName", "Driver", 16},
    {"DriverState", "", "State", 16},
    {"DriverRegion", "DriverRegion", "Region", 16},
    {"DriverGSMImage", "", "GSM", 6},
    {"DriverGPSImage", "", "GPS", 6},
    {"Speed", "Speed", "Speed", 8},
    {"DistanceToObj", "", "Distance to object", 0},
    {"ID", "id", "ID", 0},
    {"DriverStateKeyword", "State", "SK", 0},
    {"DriverStateId", "StateID", "DSI", 0},
    {"GSMActive", "GSM", "GSM", 0},
    {"GPSActive", "GPS", "GPS", 0},
    {"Event", "EventID", "Event", 0},
    {"StatePriority", "StatePriority", "StatePriority", 0},
    {"LastGPS", "LastGPS", "LastGPS", 0},
    {"DriverPriority", "DriverPriority", "DriverPriority", 0},
};

bool IsEmptyValue(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// Converts each picture once and keeps it for the life of the process. The cache has no lock and
// holds pixmaps, so it belongs to the user interface thread.
QPixmap Picture(const QString& name) {
    static QHash<QString, QPixmap> pictures;
    auto it = pictures.find(name);
    if (it == pictures.end())
        it = pictures.insert(name, QPixmap::fromImage(Pictures::Image(name)));
    return *it;
}

} // namespace

DriverListModel::DriverListModel(ManagerContext& context, QObject* parent)
    : QAbstractTableModel(parent), FContext(context) {}

QString DriverListModel::ColumnName(int column) {
    return column >= 0 && column < ColumnCount ? QLatin1String(Columns[column].Name) : QString();
}

QString DriverListModel::BoundTo(int column) {
    return column >= 0 && column < ColumnCount ? QLatin1String(Columns[column].BoundTo) : QString();
}

// Here Speed comes before the two pictures, while in the enum it follows them; Shown() relies on
// the enum, where Speed is the last shown column.
QList<int> DriverListModel::DisplayOrder() {
    return {DriverName, DriverState, DriverRegion, Speed, DriverGSMImage, DriverGPSImage};
}

int DriverListModel::Weight(int column) {
    return column >= 0 && column < ColumnCount ? Columns[column].Weight : 0;
}

// The order must hold row numbers of this same table. With the order 2, 0, 1 the record in table
// row 2 appears in grid row 0.
void DriverListModel::SetTable(sql::ResultSet table, QList<int> order) {
    beginResetModel();
    FTable = std::move(table);
    FOrder = std::move(order);
    FColumnOf.clear();
    for (int c = 0; c < FTable.columns.size(); ++c)
        FColumnOf.insert(FTable.columns.at(c).toLower(), c);
    FRowOfDriver.clear();
    // The lookup reads FColumnOf, so the column map has to be filled first. Without an id column
    // no driver can be found by RowOfDriver.
    const int id = TableColumn(QStringLiteral("id"));
    for (int row = 0; row < FOrder.size(); ++row)
        if (id >= 0)
            FRowOfDriver.insert(FTable.value(FOrder.at(row), id).toInt(), row);
    endResetModel();
}

int DriverListModel::TableColumn(const QString& name) const {
    return FColumnOf.value(name.toLower(), -1);
}

int DriverListModel::RowOfDriver(int driverId) const {
    return FRowOfDriver.value(driverId, -1);
}

// Gives 0 for a row outside the grid or a table without an id column.
int DriverListModel::DriverId(int row) const {
    return Value(row, QStringLiteral("id")).toInt();
}

// Takes a grid row, not a table row; an unknown column or a row out of range gives an invalid
// variant.
QVariant DriverListModel::Value(int row, const QString& column) const {
    const int c = TableColumn(column);
    if (row < 0 || row >= FOrder.size() || c < 0)
        return {};
    return FTable.value(FOrder.at(row), c);
}

// The row keeps its place even when a sort key such as StatePriority changes, and the driver index
// is not rebuilt, so a new order or a changed id needs SetTable.
void DriverListModel::SetValue(int row, const QString& column, const QVariant& value) {
    const int c = TableColumn(column);
    if (row < 0 || row >= FOrder.size() || c < 0)
        return;
    FTable.setValue(FOrder.at(row), c, value);
    // The whole row is announced because one table value can feed several cells: StatePriority
    // colours all of them.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int DriverListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FOrder.size());
}

int DriverListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString DriverListModel::Text(int row, int column) const {
    switch (column) {
    case DriverState: {
        const QVariant id = Value(row, QStringLiteral("StateID"));
        if (IsEmptyValue(id))
            return FContext.Text(QStringLiteral("unknown"));
        const QString name = Value(row, QStringLiteral("State")).toString();
        // Names of the default states serve as translation keys; other states show their name as
        // stored.
        return DriverState::IsDefault(id.toInt()) ? FContext.Text(name) : name;
    }
    case DriverGSMImage:
    case DriverGPSImage:
        return QString();
    case Speed: {
        const QVariant speed = Value(row, QStringLiteral("Speed"));
        if (IsEmptyValue(speed))
            return QStringLiteral("-- km/h");
        // One decimal in the default locale, so 54 reads "54.0 km/h" or "54,0 km/h".
        return QLocale().toString(speed.toDouble(), 'f', 1) + QStringLiteral(" km/h");
    }
    case GSMActive:
    case GPSActive: {
        const QVariant value = Value(row, BoundTo(column));
        return IsEmptyValue(value) ? QStringLiteral("N/A") : value.toString();
    }
    case DistanceToObj:
        return QString();
    default:
        return Value(row, BoundTo(column)).toString();
    }
}

QString DriverListModel::PictureName(int row, int column) const {
    if (column != DriverGSMImage && column != DriverGPSImage)
        return QString();
    const bool gps = column == DriverGPSImage;
    const QString prefix = gps ? QStringLiteral("gps_") : QStringLiteral("gsm_");
    // A lost link overrides the row's own flags, which may be out of date by then.
    if (!LinkConnected())
        return prefix + QStringLiteral("none");
    const QString flag = Value(row, gps ? QStringLiteral("GPS") : QStringLiteral("GSM")).toString();
    // Only the exact text "ON" counts as on; an empty value or another spelling gives the off
    // picture.
    return prefix + (flag == QLatin1String("ON") ? QStringLiteral("on") : QStringLiteral("off"));
}

QColor DriverListModel::RowColour(int row) const {
    const QVariant priority = Value(row, QStringLiteral("StatePriority"));
    return DriverState::ColorByPriority(IsEmptyValue(priority) ? 0 : priority.toInt());
}

QVariant DriverListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FOrder.size())
        return {};
    const int row = index.row(), column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, column);
    case Qt::EditRole:
        // Bound columns give the raw table value here, so a speed stays a number without its unit;
        // columns drawn from others have only their text to give.
        return BoundTo(column).isEmpty() ? QVariant(Text(row, column))
                                         : Value(row, BoundTo(column));
    case Qt::DecorationRole:
        if (const QString name = PictureName(row, column); !name.isEmpty())
            return Picture(name);
        return {};
    case Qt::ToolTipRole:
        if (const QString name = PictureName(row, column); !name.isEmpty())
            return FContext.Hint(name);
        return {};
    case Qt::BackgroundRole:
        // The delegate reads this role as well, to colour the selected State cell.
        return RowColour(row);
    default:
        return {};
    }
}

QVariant DriverListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!Shown(section))
        return QLatin1String(Columns[section].Header);
    const QString key = QStringLiteral("KastrelFrm.") + ColumnName(section);
    const QString caption = FContext.Text(key);
    // A result equal to the key is taken as having no translation, and the built-in header is
    // used.
    return caption == key ? QLatin1String(Columns[section].Header) : caption;
}

void DriverListModel::Retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Cells are announced too, since state names and hints are translated when asked for. An empty
    // grid has no last row to build an index from.
    if (!FOrder.isEmpty())
        emit dataChanged(index(0, 0), index(int(FOrder.size()) - 1, ColumnCount - 1));
}

// ---- The delegate -------------------------------------------------------------------------------

void DriverGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    // The base call fills the option from the model, so it has to come before the changes below or
    // it would overwrite them.
    QStyledItemDelegate::initStyleOption(option, index);
    const int column = index.column();
    if (column == DriverListModel::DriverGSMImage || column == DriverListModel::DriverGPSImage) {
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignCenter;
        option->displayAlignment = Qt::AlignCenter;
    }
    // A selected cell is painted with the highlight colour in place of its background, so the
    // highlight itself takes the state's colour for this cell alone.
    if (column == DriverListModel::DriverState && (option->state & QStyle::State_Selected)) {
        const QColor colour = index.data(Qt::BackgroundRole).value<QColor>();
        option->palette.setColor(QPalette::Highlight, colour);
        option->palette.setColor(QPalette::HighlightedText, Qt::black);
    }
}
