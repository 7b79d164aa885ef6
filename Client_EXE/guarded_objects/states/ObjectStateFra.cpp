/*
 * Lists the main objects with their arming, work control and guard states, and lets the operator
 * sort, search and open them. SetObjectsFra must come first, because the connection, the
 * permissions and the state preference are taken from that page. PrepareForUse loads colours and
 * names and then refreshes; MSPermissionQueryAfterOpen turns the permissions into a condition, and
 * Open reads the rows into the model. FOpen tells whether the rows shown belong to the current
 * condition and preference. The model reads colours, names and preference through pointers into
 * the frame, and the delegate paints what the model returns.
 */
#include "ObjectStateFra.h"
#include "ui_ObjectStateFra.h"

#include "Helpers.h"
#include "Language.h"
#include "ObjectsFra.h"
#include "ProgramLog.h"

#include "sound/Player.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
// ColumnFields and the header keys in headerData follow this order. A new column needs an entry in
// both and a case in Cell, and cColumns must stay last because it is the count.
enum TColumn { cObjectNr, cName, cObjectState, cWorkControl, cObjectStatus, cColumns };
// The fields a header click sorts by. "objectnr" only marks the clicked column: the statement
// returns blanks for it, so the number is sorted by its three parts.
const char* const ColumnFields[cColumns] = {"objectnr", "name", "objectstate", "workcontrol",
                                            "objectstatus"};

const QColor SelectedColor(208, 220, 233);
const QColor OddRowColor(242, 250, 255);

// Cells are painted by the list's own rules: a state's colour where it has one, otherwise the
// selected row and the odd rows in their colours; the selection in bold.
class TStateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const bool selected = o.state & QStyle::State_Selected;
        // A valid background means the cell has a state colour. It wins over the selection colour,
        // so in such a cell only the bold font shows that the row is selected.
        const QVariant state = index.data(Qt::BackgroundRole);
        QColor back = state.isValid()   ? state.value<QColor>()
                      : selected        ? SelectedColor
                      : index.row() % 2 ? OddRowColor
                                        : o.palette.color(QPalette::Base);
        painter->fillRect(o.rect, back);
        QFont font = o.font;
        font.setBold(selected);
        painter->setFont(font);
        painter->setPen(index.data(Qt::ForegroundRole).isValid()
                            ? index.data(Qt::ForegroundRole).value<QColor>()
                            : QColor(Qt::black));
        // The text is inset by 3 pixels on each side, hence the 6 taken from the width for
        // shortening: a cell 150 wide leaves 144 for the text.
        painter->drawText(o.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          o.fontMetrics.elidedText(o.text, Qt::ElideRight, o.rect.width() - 6));
    }
};
} // namespace

// The list's rows, as read, in the order shown.
class TObjectStateModel : public QAbstractTableModel {
public:
    explicit TObjectStateModel(QObject* parent) : QAbstractTableModel(parent) {}

    sql::ResultSet Rows;
    // Sorting moves only these indexes and never the rows. With Order 2, 0, 1 the first row of the
    // grid shows row 2 of Rows.
    QList<int> Order; // rows of Rows, as sorted
    // This and the next two pointers refer to the frame's own members and are not owned. The frame
    // sets all three before the grid gets the model, since Cell uses them without a test of its
    // own.
    const TObjectColors* Colors = nullptr;
    const TObjectStateNames* Names = nullptr;
    const QString* Preference = nullptr;

    int rowCount(const QModelIndex& = {}) const override { return int(Order.size()); }
    int columnCount(const QModelIndex& = {}) const override { return cColumns; }
    // Takes a row of the grid, not of Rows. A row out of range or an unknown field gives a null
    // value, which Int turns into 0.
    QVariant Value(int row, const QString& field) const {
        if (row < 0 || row >= Order.size() || !Rows.hasColumn(field))
            return QVariant();
        return Rows.value(Order.at(row), field);
    }
    int Int(int row, const char* field) const { return Value(row, QLatin1String(field)).toInt(); }
    // Gives text and colour of a cell, and sets `colored` to tell data whether the colour may be
    // used. It must be set on every path, because data reads it after each call.
    TStateShown Cell(int row, int column, bool* colored) const {
        *colored = true;
        const int seek = Int(row, "OpenCloseSeekState");
        switch (column) {
        case cObjectNr:
            *colored = false;
            return {NumberText(row), QColor()};
        case cName:
            *colored = false;
            return {Value(row, QStringLiteral("name")).toString(), QColor()};
        case cObjectState: {
            // The arming state is worked out from the counts over all subgroups of the object
            // together with the operator's preference, not from the main row's state alone.
            const TStateListArming arming =
                StateListArming(seek, Int(row, "subcount"), Int(row, "closes"), Int(row, "opens"),
                                Int(row, "undef"), *Preference, *Colors, *Names);
            *colored = arming.Colored;
            return arming.Shown;
        }
        case cWorkControl:
            return StateListWorkControl(seek, Int(row, "workcontrol"), *Colors, *Names);
        case cObjectStatus: {
            // A null status becomes 0 through toInt, so it is tested separately to keep it
            // uncoloured. Codes 0, 1 and 2 are coloured; a code such as 3 or -1 shows its text
            // only.
            const QVariant code = Value(row, QStringLiteral("objectstatus"));
            const TStateShown shown = StateShown(TStateKind::Guard, code.toInt(), *Colors, *Names);
            *colored = !code.isNull() && code.toInt() >= 0 && code.toInt() <= 2;
            return shown;
        }
        }
        *colored = false;
        return {};
    }
    QString NumberText(int row) const {
        return UnderscoresToQuestionMarks(Value(row, QStringLiteral("receivernr")).toString()) +
               u'-' + UnderscoresToQuestionMarks(Value(row, QStringLiteral("linenr")).toString()) +
               u'-' +
               QString::number(Value(row, QStringLiteral("objectid")).toLongLong(), 16).toUpper();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !Colors || !Names)
            return QVariant();
        bool colored = false;
        const TStateShown shown = Cell(index.row(), index.column(), &colored);
        if (role == Qt::DisplayRole)
            return shown.Text;
        if (role == Qt::BackgroundRole && colored && shown.Color.isValid())
            return shown.Color;
        // The text turns white on a dark state colour and black on a light one. Dark red (128, 0,
        // 0) has a lightness of 64 and gets white; a light grey of 200 gets black.
        if (role == Qt::ForegroundRole && colored && shown.Color.isValid())
            return shown.Color.lightness() < 110 ? QColor(Qt::white) : QColor(Qt::black);
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= cColumns)
            return QVariant();
        static const char* const keys[cColumns] = {"objectnr", "name", "ArmingState",
                                                   "WorkControlStatus", "GuardState"};
        return Tr(QLatin1String(keys[section]));
    }
    // Rows and Order are replaced together inside one model reset, so the grid never sees indexes
    // that belong to the former rows. The order starts again as the statement returned it.
    void Reset(const sql::ResultSet& rows) {
        beginResetModel();
        Rows = rows;
        Order.clear();
        for (int r = 0; r < Rows.rowCount(); ++r)
            Order << r;
        endResetModel();
    }
    // Makes the grid read every cell again when colours, names or the preference may have changed
    // but the rows have not.
    void Changed() {
        beginResetModel();
        endResetModel();
    }
    // Sorts by the fields given ("name desc", "receivernr, linenr, objectid").
    void Sort(const QStringList& fields, bool descending) {
        beginResetModel();
        // The sort is stable, so rows that compare equal keep their former order: sorting by name
        // and then by a state leaves the names in order within each state.
        std::stable_sort(Order.begin(), Order.end(), [&](int a, int b) {
            for (const QString& field : fields) {
                const QVariant x = Rows.value(a, field), y = Rows.value(b, field);
                int c = 0;
                bool numX = false, numY = false;
                // Numbers are compared by value, but a text field is compared as text even when it
                // holds digits, so "10" comes before "9". A null comes before every value, and
                // after them when descending.
                const double dx = x.toDouble(&numX), dy = y.toDouble(&numY);
                if (x.isNull() || y.isNull())
                    c = x.isNull() == y.isNull() ? 0 : x.isNull() ? -1 : 1;
                else if (numX && numY && x.typeId() != QMetaType::QString)
                    c = dx < dy ? -1 : dx > dy ? 1 : 0;
                else
                    c = QString::compare(x.toString(), y.toString(), Qt::CaseInsensitive);
                // The first field that differs decides, and the direction applies to all fields
                // alike. Rows equal in every field must give false, as std::stable_sort requires.
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return false;
        });
        endResetModel();
    }
};

TObjectStateFra::TObjectStateFra(QWidget* parent)
    : QWidget(parent), ui(new Ui::TObjectStateFra), FModel(new TObjectStateModel(this)) {
    ui->setupUi(this);
    // The model gets addresses, so what PrepareForUse loads later is seen without another
    // assignment. The grid still needs a Reset or Changed to be painted anew.
    FModel->Colors = &FColors;
    FModel->Names = &FNames;
    FModel->Preference = &FPreference;
    QTableView* grid = ui->ObjectStateDBGrid;
    grid->setModel(FModel);
    grid->setItemDelegate(new TStateDelegate(grid));
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setColumnWidth(cObjectNr, 110);
    grid->setColumnWidth(cName, 260);
    grid->setColumnWidth(cObjectState, 150);
    grid->setColumnWidth(cWorkControl, 120);
    grid->setColumnWidth(cObjectStatus, 120);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TObjectStateFra::ObjectStateDBGridHeaderClick);
    connect(grid, &QTableView::doubleClicked, this, &TObjectStateFra::ObjectStateDBGridDblClick);
    connect(ui->FindBtn, &QPushButton::clicked, this, &TObjectStateFra::Find);
    connect(ui->RefreshBtn, &QPushButton::clicked, this, &TObjectStateFra::PrepareForUse);
    // Any change to a search text makes the next search start at the top. The event filter lets
    // Enter in these edits search.
    for (QLineEdit* edit : {ui->ReceiverEdt, ui->LineEdt, ui->ObjectEdt}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { SearchFromTop = true; });
        edit->installEventFilter(this);
    }
}

TObjectStateFra::~TObjectStateFra() {
    delete ui;
}

QTableView* TObjectStateFra::Grid() const {
    return ui->ObjectStateDBGrid;
}

// Each call adds a connection, so a second call with the same page would run the handler twice for
// each opening.
void TObjectStateFra::SetObjectsFra(TObjectsFra* objects) {
    FObjects = objects;
    connect(objects, &TObjectsFra::PermissionQueryOpened, this,
            &TObjectStateFra::MSPermissionQueryAfterOpen);
}

QString TObjectStateFra::ListStatement() {
    // Tracked: a subgroup row with a schedule of its own that is tracked, or one sharing the
    // main subgroup's schedule while that is tracked.
    const QString tracked =
        QStringLiteral("((ob.mainsubopenclose = 'No' AND ob.OpenCloseSeekState <> 0) OR "
                       "(ob.mainsubopenclose = 'Yes' AND o.OpenCloseSeekState <> 0))");
    // o is the main row and ob runs over all rows of its relation, the main row included. A
    // tracked main row in state 1 and one subgroup sharing its schedule in state 2 give subcount
    // 2, closes 1 and opens 1. One arg call fills every %1; &table and &permissions are filled in
    // by the query call in Open. A plain column added to the SELECT must also be added to the
    // GROUP BY.
    return QStringLiteral(
               "SELECT o.id, o.objectid, o.receivernr, o.linenr, o.MainSubId, o.name, o.TS, "
               "o.OpenCloseSeekState, o.RelationId, o.Subgroup, '  ' objectnr, "
               "dbo.Hex(o.objectid) objectHex, "
               "CASE WHEN o.OpenCloseSeekState = 0 THEN 0 ELSE o.objectstate END objectstate, "
               "CASE WHEN o.OpenCloseSeekState IN (0, 1) THEN 2 ELSE o.objectstatus END "
               "workcontrol, o.reacttoeachevent objectstatus, "
               "SUM(CASE WHEN %1 THEN 1 ELSE 0 END) subcount, "
               "SUM(CASE WHEN %1 AND ob.objectstate = 2 THEN 1 ELSE 0 END) closes, "
               "SUM(CASE WHEN %1 AND ob.objectstate = 1 THEN 1 ELSE 0 END) opens, "
               "SUM(CASE WHEN %1 AND ob.objectstate = 0 THEN 1 ELSE 0 END) undef "
               "FROM &table o JOIN &table ob ON ob.relationid = o.relationid "
               "WHERE o.mainsubid IS NULL &permissions "
               "GROUP BY o.id, o.objectid, o.receivernr, o.linenr, o.MainSubId, o.name, o.TS, "
               "o.OpenCloseSeekState, o.RelationId, o.Subgroup, o.objectstate, o.objectstatus, "
               "o.reacttoeachevent "
               "ORDER BY o.receivernr, o.linenr, o.objectid")
        .arg(tracked);
}

// Also serves the Refresh button. Colours and names are loaded before the list, so that the rows
// are painted with the new ones.
void TObjectStateFra::PrepareForUse() {
    if (!FObjects || !FObjects->Connection())
        return;
    sql::Connection& db = *FObjects->Connection();
    FColors.Load(db);
    FNames.Load(db);
    RefreshList();
}

// Runs when the permission query opens, and is called by RefreshList when that query is open but
// the list is not.
void TObjectStateFra::MSPermissionQueryAfterOpen() {
    if (!FObjects)
        return;
    // No condition for an operator who sees every object; else object group 0 and the groups
    // his user group receives from (numbers the program read itself).
    QString condition;
    if (!FObjects->SeesAllObjects()) {
        // Starting with group 0 also keeps the IN list from being empty, which would not be valid
        // SQL. Received groups 3 and 7 give "AND o.groupid IN (0, 3, 7)".
        QStringList groups{QStringLiteral("0")};
        for (qint64 group : FObjects->ReceivedGroups())
            groups << QString::number(group);
        condition = QStringLiteral("AND o.groupid IN (") + groups.join(QStringLiteral(", ")) + u')';
    }
    const QString preference = FObjects->StatePreference();
    // A changed condition runs the list again; an unchanged one leaves it as it is.
    if (FOpen && (condition != FPermissions || preference != FPreference))
        FOpen = false;
    // Stored only after the comparison above, and before Open, which puts FPermissions into the
    // statement.
    FPermissions = condition;
    FPreference = preference;
    if (!FOpen)
        Open();
    else
        FModel->Changed();
}

void TObjectStateFra::Open() {
    if (!FObjects || !FObjects->Connection())
        return;
    // The id must be read before Reset replaces the rows. A row number would not do, because the
    // same object may stand elsewhere in the new list.
    const int keep = CurrentRow() >= 0 ? RowValue(CurrentRow(), QStringLiteral("id")).toInt() : 0;
    LastId = keep;
    // The query is finished before Reset begins, so when it throws, the former rows stay in the
    // grid.
    FModel->Reset(
        FObjects->Connection()->queryFirst(ListStatement(), {},
                                           {{QStringLiteral("table"), QStringLiteral("objects")},
                                            {QStringLiteral("permissions"), FPermissions}},
                                           QStringLiteral("MSObjectsQuery")));
    FOpen = true;
    // The row current before is current again.
    int row = 0;
    for (int r = 0; r < RowCount(); ++r)
        if (RowValue(r, QStringLiteral("id")).toInt() == LastId) {
            row = r;
            break;
        }
    // When the former object is no longer listed, the first row becomes current; an empty list has
    // no current row.
    SetCurrentRow(RowCount() > 0 ? row : -1);
}

void TObjectStateFra::RefreshList() {
    if (!FObjects)
        return;
    // With the permission query closed, only that query is reopened here, and the list follows
    // through PermissionQueryOpened. Otherwise the list is opened with a fresh condition or, when
    // already open, read again with the one it has.
    if (!FObjects->PermissionQueryOpen()) {
        FObjects->ReopenPermissionQuery();
    } else if (!FOpen) {
        MSPermissionQueryAfterOpen();
    } else {
        Open();
        DeletedSinceRefresh = false;
    }
}

// Only notes what happened and reads nothing. Marks other than these two are ignored.
void TObjectStateFra::ObjectEdited(const QString& mark) {
    if (mark == QLatin1String("DeletedYes"))
        DeletedSinceRefresh = true;
    else if (mark == QLatin1String("FullRefresh"))
        FullRefreshRequested = true;
}

int TObjectStateFra::RowCount() const {
    return FModel->rowCount();
}

int TObjectStateFra::CurrentRow() const {
    const QModelIndex current = ui->ObjectStateDBGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TObjectStateFra::SetCurrentRow(int row) {
    // A row out of range clears the current row, which is how Open passes -1 for an empty list.
    if (row < 0 || row >= RowCount()) {
        ui->ObjectStateDBGrid->setCurrentIndex(QModelIndex());
        return;
    }
    ui->ObjectStateDBGrid->selectRow(row);
    ui->ObjectStateDBGrid->setCurrentIndex(FModel->index(row, 0));
    ui->ObjectStateDBGrid->scrollTo(FModel->index(row, 0));
}

QString TObjectStateFra::CellText(int row, int column) const {
    return FModel->data(FModel->index(row, column), Qt::DisplayRole).toString();
}

// A cell without a state colour gives an invalid QColor, not the colour of the row.
QColor TObjectStateFra::CellColor(int row, int column) const {
    return FModel->data(FModel->index(row, column), Qt::BackgroundRole).value<QColor>();
}

QVariant TObjectStateFra::RowValue(int row, const QString& field) const {
    return FModel->Value(row, field);
}

void TObjectStateFra::ObjectStateDBGridHeaderClick(int column) {
    if (column < 0 || column >= cColumns)
        return;
    const int current = CurrentRow();
    // Sorting resets the model and the grid loses its current row, so the object is remembered by
    // id and looked up again after the sort.
    const int keep = current >= 0 ? RowValue(current, QStringLiteral("id")).toInt() : 0;
    QString& field = FSortField;
    bool& descending = FSortDescending;
    const QString clicked = QLatin1String(ColumnFields[column]);
    if (column == cObjectNr) {
        // The number switches between ascending and descending, ascending first.
        descending = field == clicked && !descending;
        field = clicked;
        FModel->Sort(
            {QStringLiteral("receivernr"), QStringLiteral("linenr"), QStringLiteral("objectid")},
            descending);
    } else {
        // The other columns start descending: the first click gives descending, the second
        // ascending, the third descending again. A click on another column starts over.
        descending = !(field == clicked && descending);
        field = clicked;
        FModel->Sort({clicked}, descending);
    }
    for (int r = 0; r < RowCount(); ++r)
        if (RowValue(r, QStringLiteral("id")).toInt() == keep)
            SetCurrentRow(r);
}

void TObjectStateFra::Find() {
    QuickLocate();
}

// Moves to the next row that matches all filled edits. True also means that there was nothing to
// look for, so that QuickLocate neither plays the sound nor starts again.
bool TObjectStateFra::Locate(bool fromTop) {
    // The list shows question marks where the stored numbers have underscores, so what the
    // operator types is turned back before comparing.
    const QString receiver = QuestionMarksToUnderscores(ui->ReceiverEdt->text()).toUpper();
    const QString line = QuestionMarksToUnderscores(ui->LineEdt->text()).toUpper();
    QString object = ui->ObjectEdt->text().toUpper();
    QList<QPair<QString, QString>> keys;
    if (!receiver.isEmpty())
        keys << qMakePair(QStringLiteral("receivernr"), receiver);
    if (!line.isEmpty())
        keys << qMakePair(QStringLiteral("linenr"), line);
    // A trailing "*" makes every value a beginning to match, without regard to case.
    const bool partial = object.endsWith(u'*');
    // "12*" finds the hexadecimal id 12A4, while "12" finds only 12 itself. A lone "*" adds no
    // condition on the object but still makes receiver and line match by their beginnings.
    if (!object.isEmpty() && object != QLatin1String("*"))
        keys << qMakePair(QStringLiteral("objectHex"), QString(object).remove(u'*'));
    if (keys.isEmpty())
        return true; // nothing to look for
    const auto matches = [&](int row) {
        for (const auto& [field, value] : keys) {
            const QString stored = RowValue(row, field).toString();
            if (partial ? !stored.startsWith(value, Qt::CaseInsensitive) : stored != value)
                return false;
        }
        return true;
    };
    // With no current row CurrentRow gives -1, so a continued search also starts at row 0.
    for (int row = fromTop ? 0 : CurrentRow() + 1; row < RowCount(); ++row)
        if (matches(row)) {
            SetCurrentRow(row);
            return true;
        }
    return false;
}

void TObjectStateFra::QuickLocate() {
    if (!FOpen)
        return;
    if (SearchFromTop) {
        // After a find, the next search goes on below the row found. After a miss the flag stays
        // set, so the next one starts at the top again.
        if (Locate(true))
            SearchFromTop = false;
        else
            PlayNotFound();
        return;
    }
    if (!Locate(false)) {
        // Past the last match the search starts again at the top.
        SearchFromTop = true;
        // This repeats at most once: with SearchFromTop set, the second call either finds a row or
        // plays the sound, and returns.
        QuickLocate();
    }
}

void TObjectStateFra::PlayNotFound() {
    const QString file = sound::findSoundFile(SoundsDir, QStringLiteral("ObjectNotFound.wav"));
    if (file.isEmpty())
        return; // a missing sound file is silent
    // The player is made at the first miss that has a sound file, and is then kept for later ones.
    if (!SoundPlayer)
        SoundPlayer = sound::makePlayer(ProgramLog);
    SoundPlayer->play(file);
}

void TObjectStateFra::ObjectStateDBGridDblClick() {
    const int row = CurrentRow();
    if (row < 0 || !FObjects)
        return;
    // Everything needed from the row is read before the signal, since a slot that refreshes the
    // list would change what the row number refers to.
    const int id = RowValue(row, QStringLiteral("id")).toInt();
    const int relation = RowValue(row, QStringLiteral("RelationId")).toInt();
    const int subgroup = RowValue(row, QStringLiteral("Subgroup")).toInt();
    const QString number = CellText(row, cObjectNr);
    emit ObjectsPageRequested();
    FObjects->ShowStateListObject(id, relation, subgroup, number);
}

bool TObjectStateFra::eventFilter(QObject* watched, QEvent* event) {
    // Enter or line feed in a number edit searches; the key goes no further.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Find();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
