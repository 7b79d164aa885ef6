/*
 * Shows an object's event descriptions in a grid and turns button clicks into changes of the
 * pending rows in FPart, which is both the grid's model and an edit part registered with the
 * card's session. ObjectShown drops the rows and LoadPage reads them; the handlers call the card's
 * BeginEdit before they change a row or a field. The editor reaches the pending rows through the
 * keeper class, so its checks see changes not yet applied. The template check box and list belong
 * to the parent page and write straight into the object row's fields.
 */
#include "EventDescriptionsTab.h"

#include "CardGrid.h"
#include "ControlStateGroup.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectEditSession.h"
#include "ObjectPermissions.h"
#include "PageButtonRow.h"
#include "Session.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

namespace {
// The first field holds "Yes" or "No" as text, the second the id of a row in eventsexamples, or
// null when no template is chosen.
const QString UseTemplateField = QStringLiteral("useeventexample");
const QString TemplateField = QStringLiteral("assignedeventexampleid");

// The card's pending rows as the editor's keeper: codes are checked against the rows as they
// stand, the pair goes into the rows (starting the edit), and the cycle check sees the rows
// not yet applied: they are written in a transaction of their own, asked about and rolled back.
class TCardKeeper : public IEventDescriptionKeeper {
public:
    TCardKeeper(IObjectCard& card, TEventDescriptionsPart& part, qint64 objectId)
        : FCard(card), FPart(part), FObjectId(objectId) {}

    // Hands out a copy, so the caller's value does not hang on a pointer into a list that later
    // changes.
    std::optional<TEventDescription> Row(qint64 key) override {
        const TEventDescription* row = FPart.Find(key);
        return row ? std::optional<TEventDescription>(*row) : std::nullopt;
    }
    QList<TEventDescription> RowsWithCode(const QString& c, const QString& v, const QString& z,
                                          const QList<qint64>& except) override {
        return FPart.RowsWithCode(c, v, z, except);
    }
    // Without a connection or a forward target the answer is true and the database is not asked.
    // The target is taken from the main row even when the restore row's code is the one checked.
    bool ForwardCycle(const TEventDescriptionSave& save, bool restoreRow) override {
        sql::Connection* db = FCard.Session().Connection();
        if (!db || save.Main.ForwardedObjectId.isNull())
            return true;
        // The save is tried on a copy: the question must not leave the unsaved pair among the
        // card's pending rows.
        TPendingRows<TEventDescription> rows = FPart.Pending();
        TEventDescriptionsPart::ApplySave(rows, save);
        return PendingForwardCycle(*db, FObjectId, rows, restoreRow ? save.Restore : save.Main,
                                   save.Main.ForwardedObjectId.toLongLong());
    }
    // The edit has to begin before the rows change. A refusal leaves them untouched and goes to
    // the caller as an exception, since there is no key to return.
    qint64 Save(const TEventDescriptionSave& save) override {
        if (!FCard.BeginEdit())
            throw std::runtime_error("the object card cannot be edited now");
        return FPart.Save(save);
    }

private:
    IObjectCard& FCard;
    TEventDescriptionsPart& FPart;
    qint64 FObjectId;
};

} // namespace

TEventDescriptionsTab::TEventDescriptionsTab(IObjectCard& card, QWidget* parent)
    : TObjectCardTab(card, parent), FDialogs(&ModalDialogRunner<TEventDescriptionFrm>()) {
    setObjectName(QStringLiteral("NoLangEventDescriptionsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("EventsDbg"));
    FGrid->setModel(&FPart);
    // Has to come before the selection mode below: it sets single selection itself and would undo
    // the extended one.
    PaintCardGrid(FGrid);
    // Delete takes every chosen row.
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGrid->horizontalHeader()->setSectionsClickable(true);
    FGrid->setColumnWidth(TEventDescriptionsPart::EventCodeColumn, 90);
    FGrid->setColumnWidth(TEventDescriptionsPart::NameColumn, 180);
    FGrid->setColumnWidth(TEventDescriptionsPart::REventCodeColumn, 90);
    FGrid->setColumnWidth(TEventDescriptionsPart::RNameColumn, 180);
    // Lets eventFilter see the grid's key presses before the grid handles them.
    FGrid->installEventFilter(this);
    FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    FDeleteAll = new QAction(Tr(QStringLiteral("deleteAll")), FGrid);
    FDeleteAll->setObjectName(QStringLiteral("deleteAllPmi"));
    FGrid->addAction(FDeleteAll);
    layout->addWidget(FGrid, 1);

    // New and Copy may be on while Change and Delete are off.
    auto* buttons = new TPageButtonRow(QStringLiteral("NoLangEventsBtnsPnl"), this);
    FNew = buttons->Add("NewBt1", Tr(QStringLiteral("New")), 1);
    FCopy = buttons->Add("CopyBt1", Tr(QStringLiteral("Copy")), 1);
    FChange = buttons->Add("ChangeBt1", Tr(QStringLiteral("Change")), 2);
    FDelete = buttons->Add("DeleteBt1", Tr(QStringLiteral("Delete")), 2);
    buttons->Finish();
    layout->addWidget(buttons);

    connect(FNew, &QPushButton::clicked, this, &TEventDescriptionsTab::NewBt1Click);
    connect(FCopy, &QPushButton::clicked, this, &TEventDescriptionsTab::CopyBt1Click);
    connect(FChange, &QPushButton::clicked, this, &TEventDescriptionsTab::ChangeBt1Click);
    connect(FGrid, &QTableView::doubleClicked, this, [this] {
        if (FChange->isEnabled())
            ChangeBt1Click();
    });
    connect(FDelete, &QPushButton::clicked, this, &TEventDescriptionsTab::DeleteBt1Click);
    connect(FDeleteAll, &QAction::triggered, this, &TEventDescriptionsTab::deleteAllPmiClick);
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TEventDescriptionsTab::EventsDbgHeaderClick);
    // A Cancel or an Apply gives the list back as stored.
    connect(&FPart, &QAbstractItemModel::modelReset, this, &TEventDescriptionsTab::ButtonsRefresh);
    // The session gets the address of a member, so the tab stays the owner of the part.
    Card.Session().AddPart(&FPart);
}

// A null argument brings back the modal runner, so FDialogs can be dereferenced in ShowEditor
// without a check.
void TEventDescriptionsTab::SetDialogs(IDialogRunner<TEventDescriptionFrm>* dialogs) {
    FDialogs = dialogs ? dialogs : &ModalDialogRunner<TEventDescriptionFrm>();
}

// Gives 0 for a row not yet written, which Load takes as having no stored descriptions; the editor
// and the copy dialog are handed -1 instead.
qint64 TEventDescriptionsTab::RowId() const {
    const TObjectRow& row = Card.Session().Row();
    return row.IsNew() ? 0 : row.Id();
}

// Looks the controls up by object name under the parent widget. Once the check box is found, later
// calls return at once, which keeps its signal from being connected a second time for each object
// shown.
void TEventDescriptionsTab::FindTemplateControls() {
    if (FUseTemplate || !parentWidget())
        return;
    QWidget* page = parentWidget();
    FUseTemplate = page->findChild<QCheckBox*>(QStringLiteral("UseDataChk"));
    FTemplates = page->findChild<QComboBox*>(QStringLiteral("EventExamplesCmb"));
    FTemplateInfo = page->findChild<QPushButton*>(QStringLiteral("ExampleInfoBtn"));
    // The clicked signal, like activated on the list below, comes only from the operator's action,
    // not from setChecked or setCurrentIndex, so ShowTemplate does not start an edit.
    if (FUseTemplate)
        connect(FUseTemplate, &QCheckBox::clicked, this, &TEventDescriptionsTab::UseDataChkClick);
    if (FTemplates)
        connect(FTemplates, &QComboBox::activated, this,
                &TEventDescriptionsTab::EventExamplesCmbClick);
    if (FTemplateInfo)
        connect(FTemplateInfo, &QPushButton::clicked, this,
                &TEventDescriptionsTab::ExampleInfoBtnClick);
}

// Rows of the previous object are dropped here, but the new ones are read only when LoadPage runs.
void TEventDescriptionsTab::ObjectShown() {
    FindTemplateControls();
    FPart.Forget();
    ShowTemplate();
}

// The loading flag is put back to its earlier value instead of false, so a load already under way
// around this call is not ended early. While it is set, the template handlers ignore their
// signals. The list is filled before ShowTemplate, which looks the row's template up among its
// items.
void TEventDescriptionsTab::LoadPage(bool) {
    const bool loading = Card.IsLoading();
    Card.SetLoading(true);
    FillTemplates();
    ShowTemplate();
    sql::Connection* db = Card.Session().Connection();
    // The operator's pending rows stay as they are until Apply or Cancel.
    if (db && !FPart.HasChanges())
        FPart.Load(*db, RowId());
    // A grid without a current row gets the first one, so that Change and Delete have something to
    // act on.
    if (!FGrid->currentIndex().isValid() && FPart.rowCount() > 0)
        Select(FPart.KeyAt(0));
    Card.SetLoading(loading);
    ButtonsRefresh();
}

// Item 0 is always the empty one with null data, meaning no template; it is there even when the
// connection is missing and no names can be read.
void TEventDescriptionsTab::FillTemplates() {
    if (!FTemplates)
        return;
    const QSignalBlocker block(FTemplates);
    FTemplates->clear();
    FTemplates->addItem(QString(), QVariant());
    sql::Connection* db = Card.Session().Connection();
    if (!db)
        return;
    const sql::ResultSet rs = db->queryFirst(QStringLiteral("SELECT * FROM eventsexamples"), {},
                                             {}, QStringLiteral("MSEventsExamplesQuery"));
    for (int row = 0; row < rs.rowCount(); ++row)
        FTemplates->addItem(rs.value(row, QStringLiteral("name")).toString(),
                            rs.value(row, QStringLiteral("id")).toLongLong());
}

// Sets the controls from the row without writing anything back. With "Yes" and id 7 the box is
// checked and the item whose data is 7 becomes current; if no item has 7, findData gives -1 and
// qMax turns it into 0, the empty item.
void TEventDescriptionsTab::ShowTemplate() {
    if (!FUseTemplate || !FTemplates)
        return;
    const TObjectRow& row = Card.Session().Row();
    const bool use = !row.IsEmpty() && row.Text(UseTemplateField) == QLatin1String("Yes");
    const QVariant chosen = row.IsEmpty() ? QVariant() : row.Value(TemplateField);
    {
        const QSignalBlocker blockBox(FUseTemplate);
        const QSignalBlocker blockList(FTemplates);
        FUseTemplate->setChecked(use);
        const int at = chosen.isNull() ? 0 : FTemplates->findData(chosen.toLongLong());
        FTemplates->setCurrentIndex(qMax(at, 0));
    }
    TControlStateGroup* states = Card.ControlStates();
    // The list can be used only while the box is checked and is itself enabled.
    if (states) {
        TControlStateGroup::SetEnabled(states->FindGroup(FTemplates),
                                       use && FUseTemplate->isEnabled());
    }
}

void TEventDescriptionsTab::ButtonsRefresh() {
    if (TControlStateGroup* states = Card.ControlStates())
        states->FollowNew(FNew, FChange, FPart.Loaded() && FPart.rowCount() > 0);
}

// Returns 0 when no row is current; callers test for that before they act.
qint64 TEventDescriptionsTab::CurrentKey() const {
    const QModelIndex current = FGrid->currentIndex();
    return current.isValid() ? FPart.KeyAt(current.row()) : 0;
}

// Selects the whole row, because DeleteBt1Click collects its keys with selectedRows, which reports
// only fully selected rows. A key that is not listed leaves the selection as it was.
void TEventDescriptionsTab::Select(qint64 key) {
    const int line = FPart.LineOf(key);
    if (line >= 0)
        FGrid->selectionModel()->setCurrentIndex(
            FPart.index(line, TEventDescriptionsPart::EventCodeColumn),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Returns false without opening anything when there is no connection or the rows are not loaded.
// The click handlers begin the card's edit before calling it, since mending pairs already changes
// pending rows.
bool TEventDescriptionsTab::ShowEditor(qint64 key) {
    sql::Connection* db = Card.Session().Connection();
    if (!db || !FPart.Loaded())
        return false;
    const qint64 objectId = RowId();
    // Broken pairs are mended first; the mends wait for Apply with the rest.
    if (FPart.RepairPairs() && key)
        Select(key);
    TCardKeeper keeper(Card, FPart, objectId);
    // Receives the key of the saved main row, so that the grid can move to it after OK.
    qint64 saved = 0;
    if (!EditEventDescription(*FDialogs, *db, keeper, {objectId > 0 ? objectId : -1, -1}, key,
                              Card.Operator().Boxes(), this, &saved))
        return false;
    Select(saved);
    ButtonsRefresh();
    return true;
}

void TEventDescriptionsTab::NewBt1Click() {
    // A button its group keeps off does nothing, however it was pressed.
    if (!FNew->isEnabled() || !Card.BeginEdit())
        return;
    ShowEditor(0);
}

// A zero key must stop here: passed on to ShowEditor it would open a new pair instead of a change.
void TEventDescriptionsTab::ChangeBt1Click() {
    const qint64 key = CurrentKey();
    if (!FChange->isEnabled() || !key || !Card.BeginEdit())
        return;
    ShowEditor(key);
}

// BeginEdit stands last in the condition, so a disabled button, a missing connection or unloaded
// rows do not start an edit. Leaving the dialog without a copy changes no rows, but the edit stays
// begun.
void TEventDescriptionsTab::CopyBt1Click() {
    sql::Connection* db = Card.Session().Connection();
    if (!FCopy->isEnabled() || !db || !FPart.Loaded() || !Card.BeginEdit())
        return;
    IEventDescriptionTemplates* templates = Templates.Get();
    if (!templates)
        return;
    const qint64 objectId = RowId();
    const std::optional<TDescriptionCopy> copy = templates->ChooseDescriptionCopy(
        *db, FPart.Rows(), {objectId > 0 ? objectId : -1, -1}, this);
    if (!copy)
        return;
    // Remembered by key, not by line, because the copied rows can shift the lines. If the row
    // itself is gone afterwards, Select does nothing.
    const qint64 current = CurrentKey();
    // The copied rows wait for Apply with the operator's other changes.
    FPart.ApplyCopy(*copy);
    if (current)
        Select(current);
    else if (FPart.rowCount() > 0)
        Select(FPart.KeyAt(0));
    ButtonsRefresh();
}

void TEventDescriptionsTab::DeleteBt1Click() {
    if (!FDelete->isEnabled())
        return;
    // The edit starts before the question: No leaves the card in edit mode.
    if (!Card.BeginEdit())
        return;
    if (ShowMessageBox(Card.Operator().Boxes(),
                       Tr(QStringLiteral("Ar tikrai norite ištrinti šį ivyki?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    // Keys are gathered before anything is removed, as line numbers stop being valid then. With no
    // full row selected the current one is taken.
    QList<qint64> keys;
    for (const QModelIndex& index : FGrid->selectionModel()->selectedRows())
        keys << FPart.KeyAt(index.row());
    if (keys.isEmpty() && CurrentKey())
        keys << CurrentKey();
    if (keys.isEmpty())
        return;
    const int first = FPart.LineOf(keys.first());
    FPart.RemoveWithPartners(keys);
    if (FPart.rowCount() > 0)
        Select(FPart.KeyAt(qBound(0, first, FPart.rowCount() - 1)));
    ButtonsRefresh();
}

// Checks the operator's right itself instead of relying on a button's state. Unlike DeleteBt1Click
// it asks before the edit begins, so answering No leaves the card's mode as it was.
void TEventDescriptionsTab::deleteAllPmiClick() {
    // Without the right nothing happens at all: no question, no edit.
    if (!Card.Operator().HasPermission(opChangeObjectsSettings) || Card.IsReadOnlyCard() ||
        !FPart.Loaded())
        return;
    if (ShowMessageBoxFor(Card.Operator().Boxes(), Tr(QStringLiteral("areYouSureDeleteAllDesc")),
                          miConfirm, mbYes | mbNo, this) != mrYes)
        return;
    if (!Card.BeginEdit())
        return;
    FPart.RemoveAll();
    ButtonsRefresh();
}

// Sorting works only while Change is enabled. The current description is found again by key, as
// its line may differ in the new order.
void TEventDescriptionsTab::EventsDbgHeaderClick(int column) {
    if (!FChange->isEnabled())
        return;
    const qint64 current = CurrentKey();
    FPart.HeaderClick(column);
    if (current)
        Select(current);
}

// By the time this runs the click has already turned the box, so a refused edit calls ShowTemplate
// to bring it back to the row's value.
void TEventDescriptionsTab::UseDataChkClick() {
    TObjectRow& row = Card.Session().Row();
    if (Card.IsLoading() || row.IsEmpty())
        return;
    if (!Card.BeginEdit()) {
        ShowTemplate();
        return;
    }
    const bool use = FUseTemplate->isChecked();
    Card.Session().SetValue(UseTemplateField, use ? QStringLiteral("Yes") : QStringLiteral("No"));
    // A template given up is forgotten: checking the box again starts with none chosen.
    if (!use && !row.Value(TemplateField).isNull()) {
        Card.Session().SetValue(TemplateField, QVariant());
        const QSignalBlocker block(FTemplates);
        FTemplates->setCurrentIndex(0);
    }
    if (TControlStateGroup* states = Card.ControlStates())
        TControlStateGroup::SetEnabled(states->FindGroup(FTemplates),
                                       use && FUseTemplate->isEnabled());
}

// Stores the chosen item's id; the empty item 0 has null data and so clears the field. A refused
// edit puts the list back to the row's template.
void TEventDescriptionsTab::EventExamplesCmbClick(int index) {
    if (Card.IsLoading() || Card.Session().Row().IsEmpty())
        return;
    if (!Card.BeginEdit()) {
        ShowTemplate();
        return;
    }
    const QVariant id = FTemplates->itemData(index);
    Card.Session().SetValue(TemplateField, id.isNull() ? QVariant() : id);
}

// Only shows the template chosen in the list, so no edit is begun. The empty item has null data
// and ends in the message.
void TEventDescriptionsTab::ExampleInfoBtnClick() {
    if (!FTemplates || FTemplates->currentData().isNull()) {
        ShowPlainMessage(Card.Operator().Boxes(), Tr(QStringLiteral("ExampleNotChosen")));
        return;
    }
    sql::Connection* db = Card.Session().Connection();
    if (!db)
        return;
    if (IEventDescriptionTemplates* templates = Templates.Get())
        templates->ShowEventTemplate(*db, FTemplates->currentData().toLongLong(), this);
}

// The key press is consumed even while Change is off; otherwise the grid would carry out its own
// select-all.
bool TEventDescriptionsTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+A takes every row, for Delete, while the rows may be changed.
        if (key->matches(QKeySequence::SelectAll)) {
            if (FChange->isEnabled())
                FGrid->selectAll();
            return true;
        }
    }
    return TObjectCardTab::eventFilter(watched, event);
}
