/*
 * Shows the card row's zones in a grid and turns the add, edit and delete buttons into pending
 * changes of FPart, the model behind the grid. FPart is also registered with the card's session,
 * so the zones take part in the card's own edit. Each button handler first asks the operator, then
 * needs BeginEdit to succeed, and only then touches FPart. Zones are read when the page loads, not
 * when another object is shown.
 */
#include "ObjectZonesTab.h"

#include "ControlStateGroup.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectEditSession.h"
#include "PageButtonRow.h"
#include "Session.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

TObjectZonesTab::TObjectZonesTab(IObjectCard& card, QWidget* parent)
    : TObjectCardTab(card, parent), FDialogs(&ModalDialogRunner<TeditObjectZoneFrm>()) {
    setObjectName(QStringLiteral("objectZonesPnl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("objectZonesGrd"));
    FGrid->setModel(&FPart);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setSortIndicatorShown(true);
    // Only the arrow is set here: the view's own sorting stays off, because the part already keeps
    // the rows by number.
    FGrid->horizontalHeader()->setSortIndicator(TObjectZonesPart::NumberColumn, Qt::AscendingOrder);
    // The number as wide as its caption; the name takes the rest.
    FGrid->horizontalHeader()->setSectionResizeMode(TObjectZonesPart::NumberColumn,
                                                    QHeaderView::ResizeToContents);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(FGrid, 1);

    auto* buttons = new TPageButtonRow(QStringLiteral("zoneButtonsPnl"), this);
    FAdd = buttons->Add("addZoneBtn", Tr(QStringLiteral("addZone")));
    FEdit = buttons->Add("editZoneBtn", Tr(QStringLiteral("editZone")));
    FRemove = buttons->Add("removeZoneBtn", Tr(QStringLiteral("removeZone")));
    buttons->Finish();
    layout->addWidget(buttons);

    connect(FAdd, &QPushButton::clicked, this, &TObjectZonesTab::addZoneBtnClick);
    connect(FEdit, &QPushButton::clicked, this, &TObjectZonesTab::editZoneBtnClick);
    connect(FRemove, &QPushButton::clicked, this, &TObjectZonesTab::removeZoneBtnClick);
    connect(FGrid, &QTableView::doubleClicked, this, [this] { editZoneBtnClick(); });
    // A Cancel or an Apply gives the list back as stored.
    connect(&FPart, &QAbstractItemModel::modelReset, this, &TObjectZonesTab::ButtonsRefresh);
    Card.Session().AddPart(&FPart);
    ButtonsRefresh();
}

// The tab keeps the pointer without owning it, so a runner handed in must outlive its use here.
// Null brings back the modal runner.
void TObjectZonesTab::SetDialogs(IDialogRunner<TeditObjectZoneFrm>* dialogs) {
    FDialogs = dialogs ? dialogs : &ModalDialogRunner<TeditObjectZoneFrm>();
}

qint64 TObjectZonesTab::RowId() const {
    const TObjectRow& row = Card.Session().Row();
    return row.IsNew() ? 0 : row.Id();
}

// The zones are only dropped here; the next LoadPage finds nothing loaded and reads them.
void TObjectZonesTab::ObjectShown() {
    FPart.Forget();
}

// Example: with zones loaded for row 12 and a change made on another page, coming back reads
// nothing; with the card unmodified the same visit reads them again and picks up what others have
// stored.
void TObjectZonesTab::LoadPage(bool) {
    sql::Connection* db = Card.Session().Connection();
    // The operator's pending zones stay as they are until Apply or Cancel.
    if (db && !FPart.HasChanges()) {
        // Read for another row; for the same one again while the card holds no change.
        if (!FPart.Loaded() || FPart.ObjectId() != RowId() || !Card.IsModified())
            FPart.Load(*db, RowId());
    }
    ButtonsRefresh();
}

// A control outside any group, or a card without control states, counts as allowed.
bool TObjectZonesTab::GroupsAllow(const QWidget* control) const {
    TControlStateGroup* states = Card.ControlStates();
    if (!states)
        return true;
    const TControlStateGroup* group = states->FindGroup(control);
    return !group || TControlStateGroup::IsChainEnabled(group);
}

// Add is left alone here, since an empty list can still take a zone.
void TObjectZonesTab::ButtonsRefresh() {
    const bool any = FPart.rowCount() > 0;
    FEdit->setEnabled(any && GroupsAllow(FEdit));
    FRemove->setEnabled(any && GroupsAllow(FRemove));
}

qint64 TObjectZonesTab::CurrentKey() const {
    if (FPart.rowCount() == 0)
        return 0;
    const QModelIndex current = FGrid->currentIndex();
    return FPart.KeyAt(current.isValid() ? current.row() : 0);
}

// The row is looked up by key after the change, because a new number can move the zone to another
// place in the list. An unknown key leaves the selection as it was.
void TObjectZonesTab::Select(qint64 key) {
    const int row = FPart.RowOf(key);
    if (row >= 0)
        FGrid->setCurrentIndex(FPart.index(row, TObjectZonesPart::NumberColumn));
    ButtonsRefresh();
}

void TObjectZonesTab::addZoneBtnClick() {
    QString number;
    QString name;
    if (!ShowEditObjectZone(*FDialogs, number, name, 0, FPart, Card.Operator().Boxes(), this))
        return;
    if (!Card.BeginEdit())
        return;
    // The key from Add finds the new zone, whose Id is still 0.
    Select(FPart.Add(number, name));
}

void TObjectZonesTab::editZoneBtnClick() {
    const qint64 key = CurrentKey();
    const TObjectZone* zone = FPart.Zone(key);
    if (!zone)
        return;
    // Copies, so that the dialog edits its own strings and the zone keeps its values if the
    // operator cancels or BeginEdit refuses.
    QString number = zone->Number;
    QString name = zone->Name;
    if (!ShowEditObjectZone(*FDialogs, number, name, key, FPart, Card.Operator().Boxes(), this))
        return;
    if (!Card.BeginEdit())
        return;
    FPart.Change(key, number, name);
    Select(key);
}

void TObjectZonesTab::removeZoneBtnClick() {
    const qint64 key = CurrentKey();
    if (!key)
        return;
    if (ShowMessageBox(Card.Operator().Boxes(), Tr(QStringLiteral("deleteObjectZ")),
                       Tr(QStringLiteral("delete")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    if (!Card.BeginEdit())
        return;
    // Taken before Remove, as the key has no row afterwards. With three zones, deleting row 2
    // selects qMin(2, 1) = 1, the new last one; deleting row 0 selects the zone that moved up.
    const int row = FPart.RowOf(key);
    FPart.Remove(key);
    if (FPart.rowCount() > 0)
        Select(FPart.KeyAt(qMin(row, FPart.rowCount() - 1)));
    ButtonsRefresh();
}
