/*
 * Turns the values of an event row into colours, counts and pictures and paints them in the event
 * grids. paint() gets the field positions from Columns() and the row's colours from
 * CachedRowLook(), then CellLook() replaces them in the cells that have a rule of their own. Cells
 * not marked Drawn go to the widget's style with these colours, while the others are filled and
 * drawn here. The cells of a row share one cached look, which is worked out anew after each paint
 * event that eventFilter() counts on the viewport.
 */
#include "EventRowDelegate.h"

#include "EventListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {

QVariant At(const TEventListModel& list, int row, int column) {
    return list.At(row, column);
}

QString Text(const TEventListModel& list, int row, int column) {
    return At(list, row, column).toString().trimmed();
}

// Text is trimmed and parsed, and whatever is no whole number counts as 0, so an empty lock or
// relation id reads as "none" instead of failing.
qint64 Number(const TEventListModel& list, int row, int column) {
    // Every cell of every row asks: numbers as the database gives them are taken as they are.
    const QVariant value = At(list, row, column);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    default:
        break;
    }
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

QColor RowColor(const TEventListModel& list, int row, int column, const QColor& fallback) {
    const QColor c = TEventListModel::ColorFromNumber(At(list, row, column));
    return c.isValid() ? c : fallback;
}

// 0 unknown (also empty), 1 open, 2 closed; -1 any other value.
int ArmingState(const QString& value) {
    // toInt() fails on empty text, which would give -1; the early return makes it state 0. "2"
    // gives 2, while "3" and "x" give -1.
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const int state = value.toInt(&ok);
    return ok && state >= 0 && state <= 2 ? state : -1;
}

// The key must be built as IGridPaintFacts::NoticeExists() expects it: the event id with
// single-event locking, else the object number without subgroup. The new list has to cut that
// number itself, the active list has it as a field. An empty key never matches a notice.
bool HasNotice(TGridKind kind, const TEventListModel& list, const TGridColumns& c, int row,
               const TGridPaintContext& context) {
    IGridPaintFacts* facts = context.Facts;
    if (!facts || !facts->NoticesPending())
        return false;
    const bool single = facts->SingleEventLocking();
    QString key;
    if (single)
        key = Text(list, row, c.Id);
    else if (kind == TGridKind::New)
        key = ObjectNumberWithoutSubgroup(Text(list, row, c.ObjectNr));
    else
        key = Text(list, row, c.ObjectNrNoSub);
    return !key.isEmpty() && facts->NoticeExists(key);
}

// The order of the tests is the precedence: lock, then notice, then selection, then the row's own
// colour. A selected row that is locked therefore stays silver. The archive knows no locks or
// notices and goes by the remembered event id instead of `selected`, so its highlight follows the
// event when the rows move.
QColor RowBackground(TGridKind kind, const TEventListModel& list, const TGridColumns& c, int row,
                     bool selected, const TGridPaintContext& context) {
    const QColor own = RowColor(list, row, c.Background, Qt::white);
    if (kind == TGridKind::Archive) {
        const QString selectedId =
            context.Facts ? context.Facts->SelectedArchiveEventId() : QString();
        return !selectedId.isEmpty() && Text(list, row, c.Id) == selectedId ? SkyBlueColor : own;
    }
    // Taken by anyone (the event open in this card too) or held through a related event.
    if (Number(list, row, c.Locked) > 0 ||
        (kind == TGridKind::Active && Number(list, row, c.Status) == 3))
        return SilverColor;
    if (HasNotice(kind, list, c, row, context))
        return SilverColor;
    return selected ? SkyBlueColor : own;
}

} // namespace

// "10 - 20 - 30 - 4" becomes "10 - 20 - 30"; a number with three parts or fewer comes back
// unchanged.
QString ObjectNumberWithoutSubgroup(const QString& objectNr) {
    return objectNr.split(QStringLiteral(" - ")).mid(0, 3).join(QStringLiteral(" - "));
}

TGridColumns::TGridColumns(const QStringList& fields) : Fields(fields) {
    // The first field with the name wins, whatever its case. A missing field gets -1, which equals
    // no painted column, so the cell rules for it simply don't apply.
    const auto at = [&](const char* name) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    Id = at("id_");
    Status = at("status_");
    Color = at("color_");
    Background = at("backgroundcolor_");
    Locked = at("locked_");
    ObjectNr = at("objectnr");
    ObjectNrNoSub = at("objectnr_no_sub_");
    ObjectStatus = at("objectstatus");
    RelationId = at("relationid_");
    AlarmState = at("AlarmState");
    DriverStatus = at("driverStatus");
}

TRowLook RowLook(TGridKind kind, const TEventListModel& list, const TGridColumns& c, int row,
                 bool selected, const TGridPaintContext& context) {
    return {RowBackground(kind, list, c, row, selected, context),
            RowColor(list, row, c.Color, Qt::black)};
}

TCellLook CellLook(TGridKind kind, const TEventListModel& list, const TGridColumns& c, int row,
                   int column, bool selected, const TGridPaintContext& context) {
    return CellLook(kind, list, c, row, column, RowLook(kind, list, c, row, selected, context),
                    context);
}

// Starts from the row's look and changes only what the column's rule asks for. Archive cells have
// no rules of their own and leave before the tests.
TCellLook CellLook(TGridKind kind, const TEventListModel& list, const TGridColumns& c, int row,
                   int column, const TRowLook& rowLook, const TGridPaintContext& context) {
    TCellLook look;
    look.Font = rowLook.Font;
    look.Background = rowLook.Background;
    if (kind == TGridKind::Archive)
        return look;
    if (column == c.ObjectStatus) {
        look.Drawn = true;
        const int state = ArmingState(Text(list, row, column));
        // A value outside 0..2 keeps the row's background. The cell is still marked Drawn, so the
        // raw value isn't shown as text; the check also keeps the index inside the three-element
        // arrays.
        if (state >= 0) {
            look.Background = context.StateColors[state];
            if (!context.StatePictures[state].isNull()) {
                look.Special = TCellLook::StatePicture;
                look.Picture = state;
            }
        }
    } else if (column == c.AlarmState) {
        look.Drawn = true;
        int count = 0;
        const qint64 relationId = Number(list, row, c.RelationId);
        if (context.Facts && context.Facts->AlarmState(relationId, count)) {
            look.Background = context.AlarmBackground;
            look.Font = context.AlarmText;
            look.Special = TCellLook::AlarmCount;
            look.Text = QString::number(count);
        } else {
            look.Background = Qt::white;
        }
        // Set whether or not the alarm counter has a count, so the card also hears of the painting
        // when its object is not in alarm state.
        if (kind == TGridKind::Active && context.Facts) {
            const QString open = context.Facts->CardEventId();
            look.CardEventAlarm = !open.isEmpty() && Text(list, row, c.Id) == open;
        }
    } else if (kind == TGridKind::Active && column == c.DriverStatus) {
        int icon = -1;
        // A mark whose icon stays negative still makes the cell Drawn: it is filled with the row's
        // background and shows no picture or text.
        if (context.Facts && context.Facts->DriverMark(Text(list, row, c.Id), icon)) {
            look.Drawn = true;
            if (icon >= 0) {
                look.Special = TCellLook::DriverIcon;
                look.Picture = icon;
            }
        }
    }
    return look;
}

TEventRowDelegate::TEventRowDelegate(TGridKind kind, const TGridPaintContext* context,
                                     QObject* parent)
    : QStyledItemDelegate(parent), FKind(kind), FContext(context) {
    // The view has to be passed as parent: its viewport receives the paint events that tell
    // CachedRowLook() when a new painting begins.
    if (auto* view = qobject_cast<QAbstractItemView*>(parent)) {
        FViewport = view->viewport();
        FViewport->installEventFilter(this);
    }
}

bool TEventRowDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The grid's own surface is watched only for its paintings; editors (none here) keep the
    // delegate's own handling.
    if (watched == FViewport) {
        // A filter runs before the viewport handles the event, so the count has already changed
        // when the first cell is painted. Returning false lets the painting go on.
        if (event->type() == QEvent::Paint)
            ++FPainting;
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

const TRowLook& TEventRowDelegate::CachedRowLook(const TEventListModel& list, int row,
                                                 bool selected) const {
    // Facts outside the row can change between two paintings without a change in the list, so the
    // painting's number is part of the key. FCachedPainting starts at the largest quint64 and
    // FPainting at 0, hence the first call always works out a look.
    if (FCachedPainting != FPainting || FCachedList != &list || FCachedRow != row ||
        FCachedSelected != selected) {
        FCachedLook = RowLook(FKind, list, Columns(list), row, selected, *FContext);
        FCachedPainting = FPainting;
        FCachedList = &list;
        FCachedRow = row;
        FCachedSelected = selected;
    }
    return FCachedLook;
}

const TGridColumns& TEventRowDelegate::Columns(const TEventListModel& list) const {
    // The positions stay valid as long as the field names and their order do; other fields rebuild
    // them.
    if (FColumns.Fields != list.Fields())
        FColumns = TGridColumns(list.Fields());
    return FColumns;
}

void TEventRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // With another model, a proxy for example, or without a context the rules can't be applied,
    // and Qt's own painting takes over.
    const auto* list = qobject_cast<const TEventListModel*>(index.model());
    if (!list || !FContext) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    TCellLook look;
    try {
        const bool selected = option.state & QStyle::State_Selected;
        look = CellLook(FKind, *list, Columns(*list), index.row(), index.column(),
                        CachedRowLook(*list, index.row(), selected), *FContext);
    } catch (...) {
        // A cell that cannot be judged is drawn as the grid draws it.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (!look.Drawn) {
        QStyleOptionViewItem cell(option);
        // This fills in the text and also the model's own brush and state, so the look's colours
        // have to be set after it.
        initStyleOption(&cell, index);
        // The rules give the selected row its colour.
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        cell.backgroundBrush = look.Background;
        cell.palette.setColor(QPalette::Text, look.Font);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    painter->save();
    painter->fillRect(option.rect, look.Background);
    // Half of 16 in each direction: a picture of 16 by 16 pixels ends up in the middle of the
    // cell.
    const QPoint corner = option.rect.center() - QPoint(8, 8);
    switch (look.Special) {
    case TCellLook::StatePicture:
        painter->drawImage(corner, FContext->StatePictures[look.Picture]);
        break;
    case TCellLook::DriverIcon:
        // An index beyond the loaded icons leaves just the filled background. Negative ones don't
        // get here, since CellLook() chooses DriverIcon only from 0 up.
        if (look.Picture < FContext->DriverIcons.size())
            painter->drawPixmap(corner, FContext->DriverIcons.at(look.Picture));
        break;
    case TCellLook::AlarmCount:
        painter->setPen(look.Font);
        painter->drawText(option.rect, Qt::AlignCenter, look.Text);
        break;
    case TCellLook::None:
        break;
    }
    painter->restore();
    // Told last, when the painter has its former state back and the cell is finished.
    if (look.CardEventAlarm && FContext->Facts)
        FContext->Facts->CardEventAlarmPainted();
}
