/*
 * Stores rows as parallel columns and rebuilds a QVariant when a cell is read. Between rows each
 * column has exactly rowCount_ kinds and cells; the code that adds rows writes the cells first,
 * then raises the count and fills short columns with nulls. Text and other values lie in
 * per-column pools that cells refer to by index, so moving or removing rows touches only the small
 * arrays. ResultWriter appends through the same columns and adds a cache of repeated texts.
 */
#include "sql/ResultSet.h"

#include "sql/Error.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <string>
#include <unordered_map>

namespace sql {

namespace {
enum Kind : quint8 { Null, Integer, Real, Text, Other };
} // namespace

// One column's cells: a kind per cell and eight bytes beside it (the integer, the double's
// bits, or the index of the text or other value).
struct ResultSet::Column {
    std::vector<quint8> kinds;
    std::vector<qint64> cells;
    // Grown block by block: a long column's texts are never moved while it is read.
    std::deque<QString> texts;
    std::deque<QVariant> others;

    void push(Kind kind, qint64 cell) {
        kinds.push_back(kind);
        cells.push_back(cell);
    }
    // Sorts by exact type: an int isn't a LongLong, so it goes to others and comes back as an int.
    // at may be at most the current size; equal to it appends.
    void put(size_t at, const QVariant& value) {
        Kind kind = Other;
        qint64 cell = 0;
        if (!value.isValid()) {
            kind = Null;
        } else if (value.typeId() == QMetaType::LongLong) {
            kind = Integer;
            cell = value.toLongLong();
        } else if (value.typeId() == QMetaType::Double) {
            kind = Real;
            cell = std::bit_cast<qint64>(value.toDouble());
        } else if (value.typeId() == QMetaType::QString) {
            kind = Text;
            cell = qint64(texts.size());
            // A new text is added even when a cell is overwritten, because other cells may share
            // the old one.
            texts.push_back(value.toString());
        } else {
            cell = qint64(others.size());
            others.push_back(value);
        }
        if (at == kinds.size()) {
            push(kind, cell);
        } else {
            kinds[at] = kind;
            cells[at] = cell;
        }
    }
    QVariant get(size_t at) const {
        switch (kinds[at]) {
        case Integer:
            return QVariant(qlonglong(cells[at]));
        case Real:
            return QVariant(std::bit_cast<double>(cells[at]));
        case Text:
            return QVariant(texts[size_t(cells[at])]);
        case Other:
            return others[size_t(cells[at])];
        default:
            return {};
        }
    }
};

// These are defined here because Column is incomplete in the header and the vector needs its full
// type.
ResultSet::ResultSet() = default;
ResultSet::~ResultSet() = default;
ResultSet::ResultSet(const ResultSet& other) = default;
// Written out to set the source's rowCount_ to 0. A defaulted move would copy the number and leave
// the source claiming rows whose columns are gone.
ResultSet::ResultSet(ResultSet&& other) noexcept
    : columns(std::move(other.columns)), rowsAffected(other.rowsAffected),
      data_(std::move(other.data_)), rowCount_(std::exchange(other.rowCount_, 0)) {}
ResultSet& ResultSet::operator=(const ResultSet& other) = default;
ResultSet& ResultSet::operator=(ResultSet&& other) noexcept {
    columns = std::move(other.columns);
    rowsAffected = other.rowsAffected;
    data_ = std::move(other.data_);
    rowCount_ = std::exchange(other.rowCount_, 0);
    return *this;
}

// New columns are filled with nulls for the rows already there: column(3) on two columns and five
// rows adds columns 2 and 3 with five nulls each. Growing may move the columns, so references
// taken earlier become invalid.
ResultSet::Column& ResultSet::column(int index) {
    while (int(data_.size()) <= index) {
        Column added;
        added.kinds.assign(size_t(rowCount_), Null);
        added.cells.assign(size_t(rowCount_), 0);
        data_.push_back(std::move(added));
    }
    return data_[size_t(index)];
}

const ResultSet::Column* ResultSet::columnAt(int index) const {
    return index >= 0 && index < int(data_.size()) ? &data_[size_t(index)] : nullptr;
}

int ResultSet::columnCount() const {
    return std::max(int(columns.size()), int(data_.size()));
}

// When two columns share a name, the first is found; the second can be read only by index.
int ResultSet::columnIndex(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSet::value(int row, int column) const {
    const Column* c = columnAt(column);
    if (!c || row < 0 || row >= rowCount_)
        return {};
    return c->get(size_t(row));
}

bool ResultSet::isNull(int row, int column) const {
    const Column* c = columnAt(column);
    if (!c || row < 0 || row >= rowCount_)
        return true;
    return c->kinds[size_t(row)] == Null;
}

QVariant ResultSet::value(int row, const QString& column) const {
    const int index = columnIndex(column);
    if (index < 0)
        throw Error(QStringLiteral("the result has no column \"%1\" (it has: %2)")
                        .arg(column, columns.join(QStringLiteral(", "))),
                    {}, Error::Kind::Database);
    return value(row, index);
}

// A row outside the set gives an empty list, not a list of nulls.
QVariantList ResultSet::Row::toList() const {
    QVariantList out;
    if (!set_ || index_ < 0 || index_ >= set_->rowCount())
        return out;
    const int n = set_->columnCount();
    out.reserve(n);
    for (int c = 0; c < n; ++c)
        out.append(set_->value(index_, c));
    return out;
}

QList<QVariantList> ResultSet::rowLists() const {
    QList<QVariantList> out;
    out.reserve(rowCount_);
    for (int r = 0; r < rowCount_; ++r)
        out.append(row(r).toList());
    return out;
}

bool ResultSet::sameRows(const ResultSet& other) const {
    if (rowCount_ != other.rowCount_)
        return false;
    // The larger count is used and a missing column reads as null, so an extra column of nulls
    // doesn't make two sets differ.
    const int n = std::max(columnCount(), other.columnCount());
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < rowCount_; ++r)
            if (value(r, c) != other.value(r, c))
                return false;
    return true;
}

// rowCount_ is raised only after the cells are written: column() pads a new column to the old
// count, and put then appends this row's cell. With three columns, a list of two values leaves a
// null in the third.
void ResultSet::appendRow(const QVariantList& values) {
    for (int c = 0; c < values.size(); ++c)
        column(c).put(size_t(rowCount_), values[c]);
    ++rowCount_;
    for (Column& c : data_)
        if (c.kinds.size() < size_t(rowCount_))
            c.push(Null, 0);
}

void ResultSet::setRows(const QList<QVariantList>& rows) {
    clearRows();
    for (const QVariantList& row : rows)
        appendRow(row);
}

void ResultSet::setValue(int row, int column, const QVariant& value) {
    if (row < 0 || row >= rowCount_ || column < 0)
        return;
    this->column(column).put(size_t(row), value);
}

void ResultSet::removeRow(int row) {
    if (row < 0 || row >= rowCount_)
        return;
    // The removed cell's text stays in the pool, since erasing it would shift the indexes held by
    // other cells.
    for (Column& c : data_) {
        c.kinds.erase(c.kinds.begin() + row);
        c.cells.erase(c.cells.begin() + row);
    }
    --rowCount_;
}

void ResultSet::clearRows() {
    // The columns are emptied but kept, so columnCount() doesn't change. Don't clear while a
    // ResultWriter is filling the set: its cache holds indexes into the dropped texts.
    for (Column& c : data_)
        c = Column();
    rowCount_ = 0;
}

// Only kinds and cells move; the pools stay as they are. The length is checked in debug builds
// only, so callers must pass each old row number exactly once.
void ResultSet::reorder(const QList<int>& order) {
    Q_ASSERT(order.size() == rowCount_);
    for (Column& c : data_) {
        std::vector<quint8> kinds(static_cast<size_t>(rowCount_));
        std::vector<qint64> cells(static_cast<size_t>(rowCount_));
        for (int i = 0; i < rowCount_; ++i) {
            kinds[size_t(i)] = c.kinds[size_t(order[i])];
            cells[size_t(i)] = c.cells[size_t(order[i])];
        }
        c.kinds = std::move(kinds);
        c.cells = std::move(cells);
    }
}

// The texts of one column as they are read. A list repeats its texts (receivers, event names,
// cities, dates, "Yes"): each distinct text is converted once and every cell holding it shares
// the one string. A column whose texts hardly repeat (names, addresses) stops looking them up
// after a few hundred rows and keeps only the previous cell's text.
class ResultWriter::Texts {
public:
    // Returns the position in texts for these bytes. It tries the previous cell first, which costs
    // no hashing, then the map of known texts, and otherwise appends a new string.
    qint64 index(std::string_view bytes, std::deque<QString>& texts) {
        if (hasLast_ && lastBytes_ == bytes)
            return last_;
        if (interning_) {
            ++lookups_;
            auto it = seen_.find(bytes);
            if (it != seen_.end()) {
                ++hits_;
            } else if (seen_.size() < maxDistinct) {
                const qint64 at = qint64(texts.size());
                texts.push_back(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
                it = seen_.emplace(std::string(bytes), at).first;
            } else {
                // The map is full at 4096 texts. Cells already written keep their indexes, because
                // only the map is given up, not the strings.
                interning_ = false;
            }
            // Decided once, at the 256th lookup: 63 hits stop it (252 < 256), 64 keep it. Repeats
            // of the previous cell returned earlier and aren't counted.
            if (lookups_ == trialRows && hits_ * 4 < lookups_) {
                interning_ = false; // mostly new texts: the lookups cost more than they save
                it = seen_.end();
            }
            if (interning_ && it != seen_.end()) {
                last_ = it->second;
                // Views the map's own key, which stays in place when the map grows; the caller's
                // bytes may be gone by the next call.
                lastBytes_ = it->first;
                hasLast_ = true;
                return last_;
            }
            // lastBytes_ may view a key erased here; it is pointed at own_ below before it is
            // compared again.
            seen_.clear();
        }
        own_.assign(bytes);
        last_ = qint64(texts.size());
        texts.push_back(QString::fromUtf8(own_.data(), qsizetype(own_.size())));
        lastBytes_ = own_;
        hasLast_ = true;
        return last_;
    }

private:
    // A transparent hash lets find take the view directly, without building a std::string for each
    // lookup.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>()(s);
        }
    };
    static constexpr int trialRows = 256;
    static constexpr size_t maxDistinct = 4096;

    std::unordered_map<std::string, qint64, Hash, std::equal_to<>> seen_;
    qint64 last_ = 0;
    bool hasLast_ = false;
    std::string_view lastBytes_;
    std::string own_;
    int lookups_ = 0;
    int hits_ = 0;
    bool interning_ = true;
};

ResultWriter::ResultWriter(ResultSet& set, int columns) : set_(set), columns_(columns) {
    texts_.resize(size_t(std::max(columns, 0)));
    // Creates all columns at once, because the writing methods index data_ without a check.
    // Callers must stay within 0 to columns - 1.
    if (columns > 0)
        set_.column(columns - 1);
}

ResultWriter::~ResultWriter() = default;

// Each write appends, so a column may be written at most once per row; a second write would shift
// its later cells down by one row.
void ResultWriter::null(int column) {
    set_.data_[size_t(column)].push(Null, 0);
}

void ResultWriter::integer(int column, qint64 value) {
    set_.data_[size_t(column)].push(Integer, value);
}

void ResultWriter::real(int column, double value) {
    set_.data_[size_t(column)].push(Real, std::bit_cast<qint64>(value));
}

void ResultWriter::text(int column, std::string_view utf8) {
    auto& texts = texts_[size_t(column)];
    // Made at a column's first text, so purely numeric columns carry no cache.
    if (!texts)
        texts = std::make_unique<Texts>();
    ResultSet::Column& c = set_.data_[size_t(column)];
    c.push(Text, texts->index(utf8, c.texts));
}

// Texts given here skip the cache, so each gets its own string even when it repeats.
void ResultWriter::value(int column, const QVariant& value) {
    ResultSet::Column& c = set_.data_[size_t(column)];
    c.put(c.kinds.size(), value);
}

// The row becomes readable only here, since value() checks against rowCount_.
void ResultWriter::endRow() {
    ++set_.rowCount_;
    for (ResultSet::Column& c : set_.data_)
        if (c.kinds.size() < size_t(set_.rowCount_))
            c.push(Null, 0);
}

QDateTime ResultSet::toDateTime(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    static const char* formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                    "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                    "yyyy-MM-dd HH:mm",        "yyyy-MM-dd"};
    // The whole text must match a format, so "2024-05-01" fails until the last one and gives
    // midnight local time.
    for (const char* format : formats) {
        QDateTime parsed = QDateTime::fromString(text, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

// Writes the first format toDateTime tries, so local times survive the round trip to the
// millisecond. An invalid date-time gives an empty string.
QString ResultSet::fromDateTime(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace sql
