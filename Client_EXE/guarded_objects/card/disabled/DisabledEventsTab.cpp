/*
 * Shows one card's disabled codes in a grid and routes New, Change and Delete into the card's
 * edit. FPart is at once the grid's model, the store of pending rows and the part handed to the
 * card's session. New and Change open the dialog over a copy of the row, and the dialog gives its
 * result to a TCardKeeper, which starts the edit and alters FPart. Rows are followed by key rather
 * than by line, since lines move as the list changes. ObjectShown empties the list and LoadPage
 * fills it.
 */
#include "DisabledEventsTab.h"

#include "ControlStateGroup.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectEditSession.h"
#include "PageButtonRow.h"
#include "Session.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include <stdexcept>

namespace {

// The card's list as the dialog's keeper: the code is checked against the rows as they stand
// and against rows stored meanwhile by others; the row goes into the list, starting the edit.
class TCardKeeper : public IDisabledEventKeeper {
public:
    TCardKeeper(IObjectCard& card, TDisabledEventsPart& part, qint64 key)
        : FCard(card), FPart(part), FKey(key) {}

    // The rows in memory are asked first, leaving out the row under FKey; only a code free there
    // costs a database query. Without a connection the answer rests on the rows in memory alone.
    bool CodeTaken(const QString& code) override {
        if (FPart.CodeTaken(code, FKey))
            return true;
        sql::Connection* db = FCard.Session().Connection();
        return db && FPart.CodeStoredElsewhere(*db, code);
    }
    // BeginEdit comes before the list is touched, so a refused edit leaves the rows unchanged. The
    // exception reaches the dialog's OK handler, which shows its text and stays open.
    void Post(const TDisabledEvent& row) override {
        if (!FCard.BeginEdit())
            throw std::runtime_error("the object card cannot be edited now");
        if (FKey)
            FPart.Change(FKey, row);
        else
            FKey = FPart.Add(row);
    }
    qint64 Key() const { return FKey; }

private:
    IObjectCard& FCard;
    TDisabledEventsPart& FPart;
    // Starts at 0 for a new row and takes the key from Add, so the tab can select the row after
    // the dialog closes.
    qint64 FKey;
};

} // namespace

TDisabledEventsTab::TDisabledEventsTab(IObjectCard& card, QWidget* parent)
    : TObjectCardTab(card, parent), FDialogs(&ModalDialogRunner<TEventCodeWithNoteFrm>()) {
    setObjectName(QStringLiteral("DisabledEventsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("DisabledEventsDbg"));
    // The model is set before the column widths and the stretch mode, because the header has no
    // sections to size until a model gives it columns.
    FGrid->setModel(&FPart);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->hide();
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    FGrid->setAlternatingRowColors(true);
    // The card's lists' colours: the chosen rows and every odd row, with or without the focus.
    QPalette palette = FGrid->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(208, 220, 233));
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
        palette.setColor(group, QPalette::AlternateBase, QColor(242, 250, 255));
    }
    FGrid->setPalette(palette);
    FGrid->setColumnWidth(TDisabledEventsPart::EventCodeColumn, 110);
    FGrid->setColumnWidth(TDisabledEventsPart::TimeColumn, 150);
    FGrid->horizontalHeader()->setSectionResizeMode(TDisabledEventsPart::NoteColumn,
                                                    QHeaderView::Stretch);
    FGrid->installEventFilter(this);
    layout->addWidget(FGrid, 1);

    auto* buttons = new TPageButtonRow(QStringLiteral("Panel23"), this);
    FNew = buttons->Add("NewBt5", Tr(QStringLiteral("New")), 1);
    FChange = buttons->Add("ChangeBt5", Tr(QStringLiteral("Change")), 2);
    FDelete = buttons->Add("DeleteBt5", Tr(QStringLiteral("Delete")), 2);
    buttons->Finish();
    layout->addWidget(buttons);

    connect(FNew, &QPushButton::clicked, this, &TDisabledEventsTab::NewBt5Click);
    connect(FChange, &QPushButton::clicked, this, &TDisabledEventsTab::ChangeBt5Click);
    connect(FDelete, &QPushButton::clicked, this, &TDisabledEventsTab::DeleteBt5Click);
    connect(FGrid, &QTableView::doubleClicked, this, [this] {
        if (FChange->isEnabled())
            ChangeBt5Click();
    });
    // A Cancel or an Apply gives the list back as stored.
    connect(&FPart, &QAbstractItemModel::modelReset, this, &TDisabledEventsTab::ButtonsRefresh);
    Card.Session().AddPart(&FPart);
}

// Null brings back the modal runner. Only the pointer is kept, so a runner handed in must outlive
// its use by the tab.
void TDisabledEventsTab::SetDialogs(IDialogRunner<TEventCodeWithNoteFrm>* dialogs) {
    FDialogs = dialogs ? dialogs : &ModalDialogRunner<TEventCodeWithNoteFrm>();
}

// An object not yet saved is loaded as object 0.
qint64 TDisabledEventsTab::RowId() const {
    const TObjectRow& row = Card.Session().Row();
    return row.IsNew() ? 0 : row.Id();
}

void TDisabledEventsTab::ObjectShown() {
    FPart.Forget();
}

// The page is read again at each call, whatever the argument, unless rows are pending. The first
// row is chosen only when the grid has no current cell, so an existing choice stays.
void TDisabledEventsTab::LoadPage(bool) {
    sql::Connection* db = Card.Session().Connection();
    // The operator's pending rows stay as they are until Apply or Cancel.
    if (db && !FPart.HasChanges())
        FPart.Load(*db, RowId());
    if (!FGrid->currentIndex().isValid() && FPart.rowCount() > 0)
        Select(FPart.KeyAt(0));
    ButtonsRefresh();
}

// Change needs both a finished load and at least one row; an empty list leaves it nothing to open.
void TDisabledEventsTab::ButtonsRefresh() {
    if (TControlStateGroup* states = Card.ControlStates())
        states->FollowNew(FNew, FChange, FPart.Loaded() && FPart.rowCount() > 0);
}

qint64 TDisabledEventsTab::CurrentKey() const {
    const QModelIndex current = FGrid->currentIndex();
    return current.isValid() ? FPart.KeyAt(current.row()) : 0;
}

// A key that is no longer in the list gives row -1 and leaves the selection as it was. Otherwise
// the whole row replaces the earlier selection and becomes current.
void TDisabledEventsTab::Select(qint64 key) {
    const int row = FPart.RowOf(key);
    if (row >= 0)
        FGrid->selectionModel()->setCurrentIndex(
            FPart.index(row, TDisabledEventsPart::EventCodeColumn),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The dialog edits a copy, so Cancel has nothing to undo in the list. By the time it reports OK,
// the keeper has already posted the row; only the selection and the buttons remain to be brought
// up to date here.
bool TDisabledEventsTab::ShowDisableEventForm(qint64 key) {
    TDisabledEvent row;
    if (const TDisabledEvent* current = FPart.Find(key)) {
        row = *current;
    } else {
        sql::Connection* db = Card.Session().Connection();
        // The server compares the time with its own clock.
        row.Time = db ? StationNow(*db) : QDateTime::currentDateTime();
    }
    TCardKeeper keeper(Card, FPart, key);
    if (!ShowEventCodeWithNote(*FDialogs, row, keeper, Card.Operator().Boxes(), this))
        return false;
    Select(keeper.Key());
    ButtonsRefresh();
    return true;
}

void TDisabledEventsTab::NewBt5Click() {
    // A button its group keeps off does nothing, however it was pressed.
    if (!FNew->isEnabled())
        return;
    ShowDisableEventForm(0);
}

void TDisabledEventsTab::ChangeBt5Click() {
    const qint64 key = CurrentKey();
    if (!FChange->isEnabled() || !key)
        return;
    ShowDisableEventForm(key);
}

void TDisabledEventsTab::DeleteBt5Click() {
    if (!FDelete->isEnabled())
        return;
    // Keys are gathered before the question and the removal, because line numbers no longer fit
    // once rows go. With no whole row selected, the current cell's row is taken instead.
    QList<qint64> keys;
    for (const QModelIndex& index : FGrid->selectionModel()->selectedRows())
        keys << FPart.KeyAt(index.row());
    if (keys.isEmpty() && CurrentKey())
        keys << CurrentKey();
    if (keys.isEmpty())
        return;
    // Asked first: No leaves the card as it was.
    if (ShowMessageBox(Card.Operator().Boxes(),
                       Tr(QStringLiteral("Ar tikrai norite ištrinti šį ivyki?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    if (!Card.BeginEdit())
        return;
    // The line has to be asked for while the row still exists; it decides where the selection
    // lands afterwards.
    const int first = FPart.RowOf(keys.first());
    FPart.Remove(keys);
    if (FPart.rowCount() > 0)
        Select(FPart.KeyAt(qBound(0, first, FPart.rowCount() - 1)));
    ButtonsRefresh();
}

bool TDisabledEventsTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+A takes every row, for Delete, while the rows may be changed.
        if (key->matches(QKeySequence::SelectAll)) {
            // The key press is consumed even while Change is off; otherwise the grid would handle
            // it and select all rows by itself.
            if (FChange->isEnabled())
                FGrid->selectAll();
            return true;
        }
    }
    return TObjectCardTab::eventFilter(watched, event);
}
