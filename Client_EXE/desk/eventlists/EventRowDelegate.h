#pragma once
// How the rows of the three event grids look: the colours of a row (reaction, lock, notice,
// selection) and the cells drawn by the desk itself (the object's arming state, the alarm-state
// count, the patrol driver's mark). The rules are plain functions over a list row, so they can
// be checked without a screen; one delegate draws them in all three grids.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QStyledItemDelegate>

class TEventListModel;

enum class TGridKind { New, Active, Archive };

// What the rules look at beyond the row: none of it is a row value, so the grids are repainted
// when it may have changed. The desk that shows the grids answers it.
class IGridPaintFacts {
public:
    virtual ~IGridPaintFacts() = default;
    // A forward or request notice is pending for the key (the row's event id with single-event
    // locking, else its object number without subgroup).
    virtual bool NoticeExists(const QString& key) const = 0;
    // Whether any notice is pending at all (no key is made for every cell while none is).
    virtual bool NoticesPending() const = 0;
    virtual bool SingleEventLocking() const = 0;
    // The alarm-state counter: true and the count when the object is in alarm state.
    virtual bool AlarmState(qint64 relationId, int& count) const = 0;
    // The patrol driver's unseen action on the event: true and the icon index.
    virtual bool DriverMark(const QString& eventId, int& icon) const = 0;
    // The archive row last clicked or opened.
    virtual QString SelectedArchiveEventId() const = 0;
    // The event open in the card, and what follows painting its alarm-state cell in the
    // active grid (the card's banner is brought up to date).
    virtual QString CardEventId() const = 0;
    virtual void CardEventAlarmPainted() = 0;
};

struct TGridPaintContext {
    // nullptr: no notices, counts or marks; nothing selected or open.
    IGridPaintFacts* Facts = nullptr;

    // The arming states 0 unknown, 1 open, 2 closed: the cell's colour and its picture (a null
    // picture leaves the colour alone).
    QColor StateColors[3] = {Qt::black, Qt::black, Qt::black};
    QImage StatePictures[3];
    QColor AlarmBackground = Qt::black;
    QColor AlarmText = Qt::black;
    // The patrol terminal's pictures of the driver marks, by index.
    QList<QPixmap> DriverIcons;
};

// The silver of a held or noticed event and the selection's sky-blue.
inline const QColor SilverColor = QColor(0xC0, 0xC0, 0xC0);
inline const QColor SkyBlueColor = QColor(0xA6, 0xCA, 0xF0);

// The look of one cell.
struct TCellLook {
    enum TSpecial { None, StatePicture, AlarmCount, DriverIcon };
    QColor Background;
    QColor Font;
    // A cell the desk draws whole (the grid adds no text): its picture or count.
    bool Drawn = false;
    TSpecial Special = None;
    int Picture = -1; // state picture 0..2 or driver icon index
    QString Text;     // the alarm-state count
    // The alarm-state cell of the event open in the card (active grid).
    bool CardEventAlarm = false;
};

// The positions of the fields the rules read, once per set of columns.
struct TGridColumns {
    explicit TGridColumns(const QStringList& fields = {});
    QStringList Fields;
    int Id, Status, Color, Background, Locked, ObjectNr, ObjectNrNoSub, ObjectStatus, RelationId,
        AlarmState, DriverStatus;
};

// The colours a whole row takes by its values.
struct TRowLook {
    QColor Background;
    QColor Font;
};

// Rules N (new), A (active) and R (archive) for one cell. `selected`: the row is the grid's
// selected row.
TRowLook RowLook(TGridKind kind, const TEventListModel& list, const TGridColumns& columns, int row,
                 bool selected, const TGridPaintContext& context);
TCellLook CellLook(TGridKind kind, const TEventListModel& list, const TGridColumns& columns,
                   int row, int column, const TRowLook& rowLook, const TGridPaintContext& context);
TCellLook CellLook(TGridKind kind, const TEventListModel& list, const TGridColumns& columns,
                   int row, int column, bool selected, const TGridPaintContext& context);

// The object number without its subgroup: the first three " - " parts.
QString ObjectNumberWithoutSubgroup(const QString& objectNr);

// Draws the rows of one grid by the rules of its kind.
class TEventRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TEventRowDelegate(TGridKind kind, const TGridPaintContext* context, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    TGridKind Kind() const { return FKind; }

protected:
    // Each painting of the grid starts the rows' colours anew.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const TGridColumns& Columns(const TEventListModel& list) const;
    // The row's colours, worked out once per row in each painting.
    const TRowLook& CachedRowLook(const TEventListModel& list, int row, bool selected) const;

    TGridKind FKind;
    const TGridPaintContext* FContext;
    mutable TGridColumns FColumns;
    QObject* FViewport = nullptr;
    quint64 FPainting = 0;
    mutable quint64 FCachedPainting = ~quint64(0);
    mutable const TEventListModel* FCachedList = nullptr;
    mutable int FCachedRow = -1;
    mutable bool FCachedSelected = false;
    mutable TRowLook FCachedLook;
};
