#pragma once
// The event card's history grid: its colours (the open event, the row last clicked, events
// still new), bold rows of events with notes, the notes hint and the order picked by the
// header.

#include "sql/ResultSet.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStyledItemDelegate>

class QFontMetrics;
class QTableWidget;

namespace sql {
class Connection;
}

struct THistoryNote {
    qint64 EventId = 0;
    QDateTime NoteTime;
    QString Note;
    QString UserName;
};

// The notes of the given history events, each event's from the first database that holds any
// (the main one, the archive, the previous archive), oldest first.
QList<THistoryNote> LoadHistoryEventsNotes(sql::Connection& db, const QList<qint64>& eventIds);

// The hint of a history cell: the cell's text, a dashed line as wide as the widest line, then
// one line per note with a text ("time note (user)"); empty when no note has a text.
QString HistoryNotesHint(const QString& cellText, const QList<THistoryNote>& notes,
                         const QFontMetrics& metrics);

// The order after a click on a column's header: the column's field, or the field and " desc"
// when the list is already ordered by that field.
QString NextHistoryOrder(const QString& current, const QString& field);
// Sorts the rows by an order ("field" or "field desc"); equal rows keep their order.
void SortHistoryRows(sql::ResultSet& rows, const QString& order);

// The colours of one history row.
struct THistoryRowLook {
    QColor Background;
    QColor Font;
};
THistoryRowLook HistoryRowLook(qint64 rowId, int status, qint64 openEventId, qint64 clickedId,
                               const QColor& highlight, const QColor& highlightedText);

class THistoryGrid : public QObject {
    Q_OBJECT
public:
    // fields: the field shown in each column of the grid.
    THistoryGrid(QTableWidget* grid, const QStringList& fields, QObject* parent = nullptr);

    // Before the rows are shown: the operator's order ("receivedtime desc" until one is
    // picked).
    void Sort(sql::ResultSet& rows);
    // After the rows are shown, row for row: the rows' ids, states and notes marks.
    void Mark(const sql::ResultSet& rows);

    QString Order;
    qint64 OpenEventId = 0;      // the event open in the card
    qint64 ClickedHistoryId = 0; // the row last clicked
    // The notes of the history's events, answering NotesWanted.
    void SetNotes(const QList<THistoryNote>& notes) { Notes = notes; }

    qint64 RowId(int row) const { return Rows.value(row).Id; }
    int RowStatus(int row) const { return Rows.value(row).Status; }
    // The hint of a cell; empty when its row has no notes (the grid's own hint then).
    QString CellHint(int row, int column, bool allEvents);

signals:
    // The operator picked another order: the rows are to be sorted and shown again.
    void OrderChanged();
    // A hint first needs the notes of every event of the history after Mark: the receiver
    // reads them and hands them over with SetNotes before it returns.
    void NotesWanted(const QList<qint64>& eventIds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRow {
        qint64 Id = 0;
        int Status = -1;
        bool HasNotes = false;
    };
    QTableWidget* Grid;
    QStringList Fields;
    QList<TRow> Rows;
    QList<THistoryNote> Notes;
    bool NotesRead = false;
};

// Draws the history grid's rows by their colours.
class THistoryRowDelegate : public QStyledItemDelegate {
public:
    THistoryRowDelegate(THistoryGrid* history, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    THistoryGrid* History;
};
