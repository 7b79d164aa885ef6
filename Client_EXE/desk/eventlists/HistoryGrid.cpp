/*
 * Sorts, colours and annotates the history rows shown in a table widget that the caller fills. The
 * caller runs Sort on the result set, fills the table, then calls Mark, which keeps each row's id
 * and status under the same row number for the delegate to read while painting. A header click
 * only changes Order and signals, so the rows change once the receiver goes through that sequence
 * again. Notes are fetched lazily: the first hint after a Mark asks for the notes of all listed
 * events at once, and later hints reuse them.
 */
#include "HistoryGrid.h"

#include "EventRowDelegate.h"

#include "sql/Connection.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QSet>
#include <QTableWidget>
#include <QToolTip>

#include <algorithm>

namespace {
const QColor NewEventColor(255, 247, 223);
const QString DefaultOrder = QStringLiteral("receivedtime desc");

// Dates as dates, numbers as numbers, anything else as text without regard to case.
int CompareValues(const QVariant& a, const QVariant& b) {
    // A null sorts before every value and equals another null, so empty cells come first in
    // ascending order and last in descending order.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    const QDateTime da = sql::ResultSet::toDateTime(a), db = sql::ResultSet::toDateTime(b);
    if (da.isValid() && db.isValid())
        return da < db ? -1 : db < da ? 1 : 0;
    // Both sides must parse for the numeric comparison: "9" then comes before "10", while as text
    // it would come after it.
    bool okA = false, okB = false;
    const double na = a.toString().toDouble(&okA), nb = b.toString().toDouble(&okB);
    if (okA && okB)
        return na < nb ? -1 : nb < na ? 1 : 0;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}
} // namespace

QList<THistoryNote> LoadHistoryEventsNotes(sql::Connection& db, const QList<qint64>& eventIds) {
    QList<THistoryNote> notes;
    // Without this return the statement would contain "IN ()", which SQL Server rejects.
    if (eventIds.isEmpty())
        return notes;
    QStringList ids;
    for (qint64 id : eventIds)
        ids << QString::number(id);
    QSet<qint64> found;
    for (const char* database : {"nedu", "nedu_archive", "nedu_archive_prev"}) {
        // The ids are the history's own numbers.
        const sql::ResultSet rs = db.queryFirst(
            QStringLiteral("SELECT eventid, notetime, note, UserName FROM %1.dbo.eventsnotes "
                           "WHERE eventid IN (&ids) ORDER BY notetime")
                .arg(QLatin1String(database)),
            {}, {{QStringLiteral("ids"), ids.join(u',')}}, QStringLiteral("MSHistoryNotesQuery"));
        // Ids met in this database are held apart from found until its rows are done, otherwise an
        // event's second note here would be skipped. If event 7 has two notes in the first
        // database and one in the second, the two are kept and the third is passed over.
        QSet<qint64> here;
        for (const sql::ResultSet::Row row : rs.rows()) {
            const qint64 id = row.value(0).toLongLong();
            if (found.contains(id))
                continue;
            here.insert(id);
            notes.append({id, sql::ResultSet::toDateTime(row.value(1)), row.value(2).toString(),
                          row.value(3).toString()});
        }
        found.unite(here);
    }
    // Each query orders only its own rows, so the joined list needs one more sort; notes of the
    // same time stay in the order they were read.
    std::stable_sort(notes.begin(), notes.end(), [](const THistoryNote& a, const THistoryNote& b) {
        return a.NoteTime < b.NoteTime;
    });
    return notes;
}

QString HistoryNotesHint(const QString& cellText, const QList<THistoryNote>& notes,
                         const QFontMetrics& metrics) {
    QStringList lines;
    for (const THistoryNote& n : notes)
        if (!n.Note.trimmed().isEmpty())
            lines << QStringLiteral("%1 %2 (%3)")
                         .arg(n.NoteTime.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")), n.Note,
                              n.UserName);
    if (lines.isEmpty())
        return QString();
    int widest = 0;
    for (const QString& line : lines + cellText.split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // Widths are in pixels, and the lower bound of 1 keeps the division below from dividing by
    // zero. With a widest line of 200 and a dash of 6, 200 / 6 + 1 gives 34 dashes.
    const int dash = qMax(1, metrics.horizontalAdvance(u'-'));
    QString hint;
    if (!cellText.isEmpty())
        hint += cellText + u'\n';
    hint += QString(widest / dash + 1, u'-') + u'\n' + lines.join(u'\n');
    return hint.trimmed();
}

// Repeated clicks on one column alternate, because "status desc" no longer equals "status" and so
// gives the plain field again. From the default "receivedtime desc", the first click on that
// column therefore sorts ascending.
QString NextHistoryOrder(const QString& current, const QString& field) {
    return current.compare(field, Qt::CaseInsensitive) == 0 ? field + QStringLiteral(" desc")
                                                            : field;
}

void SortHistoryRows(sql::ResultSet& rows, const QString& order) {
    const QStringList parts = order.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    // An order naming a field the result lacks leaves the rows as they were read.
    const int column = rows.columnIndex(parts.first());
    if (column < 0)
        return;
    const bool descending =
        parts.size() > 1 && parts.at(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    // Descending swaps the test instead of reversing a sorted list, which would also turn round
    // the rows that compare equal.
    rows.stableSortRows(
        [column, descending](const sql::ResultSet::Row a, const sql::ResultSet::Row b) {
            const int c = CompareValues(a.value(column), b.value(column));
            return descending ? c > 0 : c < 0;
        });
}

// The first match wins: the open event, then the clicked row, then status 0. Id 0 is kept out of
// the first two because it is also the default of the open and clicked ids; without that test,
// rows without an id would be coloured as open whenever no event is.
THistoryRowLook HistoryRowLook(qint64 rowId, int status, qint64 openEventId, qint64 clickedId,
                               const QColor& highlight, const QColor& highlightedText) {
    if (rowId != 0 && rowId == openEventId)
        return {SilverColor, Qt::white};
    if (rowId != 0 && rowId == clickedId)
        return {highlight, highlightedText};
    if (status == 0)
        return {NewEventColor, Qt::black};
    return {Qt::white, Qt::black};
}

THistoryGrid::THistoryGrid(QTableWidget* grid, const QStringList& fields, QObject* parent)
    : QObject(parent), Grid(grid), Fields(fields) {
    Grid->setItemDelegate(new THistoryRowDelegate(this, Grid));
    Grid->viewport()->installEventFilter(this);
    Grid->horizontalHeader()->setSectionsClickable(true);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column < 0 || column >= Fields.size())
            return;
        Order = NextHistoryOrder(Order, Fields.at(column));
        emit OrderChanged();
    });
    connect(Grid, &QTableWidget::cellClicked, this, [this](int row) {
        ClickedHistoryId = RowId(row);
        // The whole viewport is repainted since the row clicked before must lose its colours too.
        Grid->viewport()->update();
    });
}

void THistoryGrid::Sort(sql::ResultSet& rows) {
    if (Order.isEmpty())
        Order = DefaultOrder;
    SortHistoryRows(rows, Order);
}

// Needs the table already filled in the same order as rows: bold is set on existing items, and a
// grid row is later looked up here by its number.
void THistoryGrid::Mark(const sql::ResultSet& rows) {
    Rows.clear();
    Notes.clear();
    NotesRead = false;
    const int id = rows.columnIndex(QStringLiteral("ID"));
    const int status = rows.columnIndex(QStringLiteral("status"));
    const int notes = rows.columnIndex(QStringLiteral("hasnotes"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        TRow row;
        row.Id = rows.value(r, id).toLongLong();
        bool ok = false;
        const int s = rows.value(r, status).toString().trimmed().toInt(&ok);
        // A status that is no number becomes -1 rather than 0, because 0 would paint the row as a
        // new event.
        row.Status = ok ? s : -1;
        row.HasNotes = rows.value(r, notes).toInt() > 0;
        Rows << row;
        // Events with notes stand out.
        for (int c = 0; row.HasNotes && c < Grid->columnCount(); ++c)
            if (QTableWidgetItem* item = Grid->item(r, c)) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
    }
    Grid->viewport()->update();
}

QString THistoryGrid::CellHint(int row, int column, bool allEvents) {
    const qint64 id = RowId(row);
    if (row < 0 || row >= Rows.size() || id == 0)
        return QString();
    if (!NotesRead) {
        // Set before the signal, so a reading that brings no notes is not repeated at every hover;
        // the next Mark allows another. The receiver has to answer within the emit, as Notes is
        // used right below.
        NotesRead = true;
        QList<qint64> ids;
        for (const TRow& r : std::as_const(Rows))
            if (r.Id != 0)
                ids << r.Id;
        Notes.clear();
        emit NotesWanted(ids);
    }
    QList<THistoryNote> shown;
    for (const THistoryNote& n : std::as_const(Notes))
        if (allEvents || n.EventId == id)
            shown << n;
    const QTableWidgetItem* item = Grid->item(row, column);
    return HistoryNotesHint(item ? item->text() : QString(), shown, QFontMetrics(QToolTip::font()));
}

bool THistoryGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = Grid->indexAt(help->pos());
        // Shift lists the notes of every event of the history.
        const bool all = QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        const QString hint =
            index.isValid() ? CellHint(index.row(), index.column(), all) : QString();
        if (!hint.isEmpty()) {
            QToolTip::showText(help->globalPos(), hint, Grid->viewport());
            // Returning true ends the event here; with an empty hint it goes on to the view's
            // usual tooltip handling.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

THistoryRowDelegate::THistoryRowDelegate(THistoryGrid* history, QObject* parent)
    : QStyledItemDelegate(parent), History(history) {}

void THistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // An empty cell keeps the grid's colours.
    if (cell.text.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const THistoryRowLook look = HistoryRowLook(
        History->RowId(index.row()), History->RowStatus(index.row()), History->OpenEventId,
        History->ClickedHistoryId, option.palette.color(QPalette::Highlight),
        option.palette.color(QPalette::HighlightedText));
    // With these states left on, the style would paint its selection and focus look over the row's
    // own colours.
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    cell.backgroundBrush = look.Background;
    cell.palette.setColor(QPalette::Text, look.Font);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Drawn through the style directly because the base paint would run initStyleOption again and
    // replace the background set above with the model's.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}
