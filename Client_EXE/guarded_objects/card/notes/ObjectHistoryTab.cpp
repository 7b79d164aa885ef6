/*
 * Fills the card's history list and answers its tooltips with the events' notes. ObjectShown
 * empties the page and sets the repeat box; LoadPage or a click on either box then runs
 * LoadHistory, which makes a filter from the row and the boxes, reads events and notes, and sorts
 * and fits the grid. FNotes belongs to the rows in FModel: the two are cleared together, and
 * CellHint links them by the event id in the hidden column. FSort outlives a reload, so the
 * operator's order is kept.
 */
#include "ObjectHistoryTab.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectEditSession.h"
#include "ObjectNotesTab.h"
#include "ProgramLog.h"
#include "Session.h"

#include "sql/Connection.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>

#include <exception>

namespace {

// The list's columns in order, each captioned by the key of its field; id_ stays hidden.
const struct {
    const char* Field;
    int Width;
} Columns[] = {{"receivedtime", 150}, {"eventcode", 80},         {"eventname", 220},
               {"retranslatorname", 110}, {"retranslatorlevel", 60}, {"receivedlevel", 50},
               {"groupnr", 50},      {"id_", 0},                 {"reactedtime", 130}};
constexpr int ColumnCount = int(std::size(Columns));
// The position of id_ in Columns, counted from 0. It must follow when columns are moved, since
// CellHint reads the event id from it.
constexpr int IdColumn = 7;

} // namespace

TObjectHistoryTab::TObjectHistoryTab(IObjectCard& card, QWidget* parent)
    : TObjectCardTab(card, parent), FModel(new QStandardItemModel(0, ColumnCount, this)) {
    setObjectName(QStringLiteral("ObjectHistoryTab"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel22"));
    auto* panelLay = new QHBoxLayout(panel);
    panelLay->setContentsMargins(0, 0, 0, 2);
    FShowRepeated = new QCheckBox(panel);
    FShowRepeated->setObjectName(QStringLiteral("ShowRepeatedChk"));
    FViewAll = new QCheckBox(panel);
    FViewAll->setObjectName(QStringLiteral("viewAllChk"));
    panelLay->addWidget(FShowRepeated);
    panelLay->addSpacing(16);
    panelLay->addWidget(FViewAll);
    panelLay->addStretch(1);
    lay->addWidget(panel);

    FGrid = NewObjectCardGrid(QStringLiteral("ObjectHistoryDbg"), this);
    FGrid->setModel(FModel);
    // The field names stand as captions until Translate puts the translated ones in their place.
    for (int c = 0; c < ColumnCount; ++c) {
        FModel->setHeaderData(c, Qt::Horizontal, QLatin1String(Columns[c].Field));
        FGrid->setColumnWidth(c, Columns[c].Width);
    }
    FGrid->setColumnHidden(IdColumn, true);
    FGrid->horizontalHeader()->setSortIndicatorShown(true);
    FGrid->horizontalHeader()->setSectionsClickable(true);
    // Tooltip events for the cells arrive at the viewport, not at the view, so the filter has to
    // sit there.
    FGrid->viewport()->installEventFilter(this);
    lay->addWidget(FGrid, 1);

    // clicked comes from the operator and not from setChecked, so setting a box in code starts no
    // read.
    connect(FShowRepeated, &QCheckBox::clicked, this, [this] { ShowRepeatedChkClick(); });
    connect(FViewAll, &QCheckBox::clicked, this, [this] { viewAllChkClick(); });
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { ObjectHistoryDbgHeaderClick(column); });
}

void TObjectHistoryTab::Translate() {
    FShowRepeated->setText(Tr(QStringLiteral("ShowRepeated")));
    FViewAll->setText(Tr(QStringLiteral("viewAll")));
    for (int c = 0; c < ColumnCount; ++c)
        FModel->setHeaderData(c, Qt::Horizontal, Tr(QLatin1String(Columns[c].Field)));
    // The new captions may need other widths.
    FitColumns();
}

void TObjectHistoryTab::ObjectShown() {
    // The station may say whether the repeated events are shown; else they are not at first.
    const QVariant repeatOverride = Card.Session().Row().Value(QStringLiteral("repeatOverride"));
    {
        const QSignalBlocker block(FShowRepeated);
        // Ticked for "1" alone; an empty or any other value clears the box. FViewAll is left as it
        // was for the previous object.
        FShowRepeated->setChecked(!repeatOverride.isNull() &&
                                  repeatOverride.toString().trimmed() == QLatin1String("1"));
    }
    // The previous object's events and notes must not stay visible until the page is loaded for
    // this one.
    FModel->removeRows(0, FModel->rowCount());
    FNotes.clear();
}

void TObjectHistoryTab::LoadPage(bool pageChange) {
    Translate();
    // Each branch reads the history; they differ just in what they write to the log.
    if (pageChange) {
        ProgramLog(QStringLiteral("Aktyvus istorijos langas. Atnaujinama istorija..."));
        LoadHistory();
        ProgramLog(QStringLiteral("Atnaujinimas baigtas."));
    } else if (FShowRepeated->isChecked() || FViewAll->isChecked()) {
        ProgramLog(QStringLiteral("Pazymeta \"Rodyti kartojimus\" ir/arba \"Matyti visus "
                                  "pogrupius\", todel atnaujinama istorija."));
        LoadHistory();
        ProgramLog(QStringLiteral("Atnaujinimas baigtas."));
    } else {
        LoadHistory();
    }
}

void TObjectHistoryTab::ShowRepeatedChkClick() {
    ProgramLog(QStringLiteral("Pazymeta \"Rodyti kartojimus\", todel atnaujinama istorija."));
    LoadHistory();
    ProgramLog(QStringLiteral("Baigtas istorijos atnaujinimas."));
}

void TObjectHistoryTab::viewAllChkClick() {
    ProgramLog(QStringLiteral("Pazymeta \"Matyti visus pogrupius\", todel atnaujinama istorija."));
    LoadHistory();
    ProgramLog(QStringLiteral("Atnaujinimas baigtas."));
}

void TObjectHistoryTab::LoadHistory() {
    const TObjectRow& row = Card.Session().Row();
    // The three values are made as text first, so the log shows what the filter is built from. Row
    // 1234 with repeats off and all subgroups of relation 7 logs 1234, No and 7, and gives the
    // filter {1234, false, 7}.
    const QString objectId = row.IsNew() || row.Id() <= 0 ? QString() : QString::number(row.Id());
    const QString repeated = FShowRepeated->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
    // With the box unticked the "0" becomes a null parameter in FilterParams, so no relation is
    // matched.
    const QString relationId =
        FViewAll->isChecked() ? row.Text(QStringLiteral("relationid")).trimmed() : QStringLiteral("0");
    ProgramLog(QStringLiteral("History query macros: \"objectdbid\":%1; \"repeated\":%2; "
                              "\"relationid\":%3")
                   .arg(objectId, repeated, relationId));
    THistoryFilter filter;
    filter.Repeated = repeated == QLatin1String("Yes");
    if (objectId.isEmpty())
        ProgramLog(QStringLiteral("** \"objectdbid\" value for History query is empty."));
    else
        filter.ObjectId = objectId.toLongLong();
    if (relationId.isEmpty())
        ProgramLog(QStringLiteral("** \"relationid\" value for History query is empty."));
    else
        filter.RelationId = relationId.toLongLong();
    // Emptied before the checks below, so a new row, a lost connection or a failed read leaves an
    // empty list and not the old one.
    FModel->removeRows(0, FModel->rowCount());
    FNotes.clear();
    sql::Connection* db = Card.Session().Connection();
    // A row not yet saved has no history.
    if (objectId.isEmpty() || !db)
        return;
    sql::ResultSet events;
    // Rows are added only after both reads have succeeded; if the notes fail, the events are not
    // listed without them.
    try {
        events = LoadObjectHistory(*db, filter);
        FNotes = LoadObjectHistoryNotes(*db, filter);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[OBJECTS] The history could not be read: ") +
                   QString::fromUtf8(e.what()));
        ShowPlainMessage(Card.Operator().Boxes(), Tr(QStringLiteral("ObjectCardListReadFailed")) +
                                                      u' ' + QString::fromUtf8(e.what()));
        return;
    }
    for (int r = 0; r < events.rowCount(); ++r) {
        const bool hasNotes = events.value(r, QStringLiteral("hasnotes")).toInt() > 0;
        QList<QStandardItem*> items;
        for (const auto& column : Columns) {
            const QString field = QLatin1String(column.Field);
            const QVariant value = events.value(r, field);
            // The query already delivers receivedtime as text, while reactedtime comes as a plain
            // date and is formatted here.
            auto* item = new QStandardItem(field == QLatin1String("reactedtime")
                                               ? HistoryDateTimeText(value)
                                               : value.toString());
            // Bold marks the events that have a note to show in the hint.
            if (hasNotes) {
                QFont bold = FGrid->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            items << item;
        }
        // The model takes ownership of the items. They were added in the order of Columns, which
        // puts the id at IdColumn.
        FModel->appendRow(items);
    }
    ApplySort();
    FitColumns();
}

void TObjectHistoryTab::FitColumns() {
    // Each column as wide as its caption and its texts (bold ones too); a long event name
    // does not push the rest out of sight.
    const QFontMetrics header = FGrid->horizontalHeader()->fontMetrics();
    for (int c = 0; c < ColumnCount; ++c)
        if (c != IdColumn) {
            // A caption of 60 pixels asks for 76. A text of 400 pixels raises that to 410, and the
            // limit below brings it down to 320.
            int width =
                header.horizontalAdvance(FModel->headerData(c, Qt::Horizontal).toString()) + 16;
            for (int r = 0; r < FModel->rowCount(); ++r) {
                const QStandardItem* item = FModel->item(r, c);
                width = qMax(width, QFontMetrics(item->font()).horizontalAdvance(item->text()) + 10);
            }
            FGrid->setColumnWidth(c, qMin(width, 320));
        }
}

void TObjectHistoryTab::ApplySort() {
    if (FSort.isEmpty())
        FSort = QStringLiteral("receivedtime desc");
    // The sort is kept as a field name with an optional " desc", whose five characters are cut
    // off: "receivedtime desc" gives the field receivedtime in descending order. The model
    // compares the cells' texts.
    const bool descending = FSort.endsWith(QLatin1String(" desc"));
    const QString field = descending ? FSort.chopped(5) : FSort;
    for (int c = 0; c < ColumnCount; ++c)
        if (field == QLatin1String(Columns[c].Field)) {
            const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
            FModel->sort(c, order);
            FGrid->horizontalHeader()->setSortIndicator(c, order);
            return;
        }
}

void TObjectHistoryTab::ObjectHistoryDbgHeaderClick(int column) {
    if (column < 0 || column >= ColumnCount)
        return;
    const QString field = QLatin1String(Columns[column].Field);
    // The first click on a column sorts it ascending, the next descending, then ascending again.
    // As the list starts with "receivedtime desc", a first click on that column turns it
    // ascending.
    FSort = FSort != field ? field : field + QStringLiteral(" desc");
    ApplySort();
}

QString TObjectHistoryTab::CellHint(int row, int column, bool allEvents) const {
    if (row < 0 || row >= FModel->rowCount())
        return {};
    // Rows move when the list is sorted, so the event is found by the id in the row and not by the
    // row's number. An empty id reads as 0, which gives no hint.
    const qint64 eventId = FModel->item(row, IdColumn)->text().toLongLong();
    return HistoryHint(FModel->item(row, column)->text().trimmed(), eventId, allEvents, FNotes,
                       QFontMetrics(QToolTip::font()));
}

bool TObjectHistoryTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FGrid->viewport() || event->type() != QEvent::ToolTip)
        return TObjectCardTab::eventFilter(watched, event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = FGrid->indexAt(help->pos());
    // Asks for the keys held at this moment, not those known from the last event handled, so Shift
    // counts even if it was pressed while the pointer rested.
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    const QString hint = index.isValid() ? CellHint(index.row(), index.column(), shift) : QString();
    // Without a hint for this cell, the one still open for another cell is taken away.
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, FGrid->viewport(), FGrid->visualRect(index));
    // The tooltip is dealt with here in either case, so the view must not handle the event as
    // well.
    return true;
}
