// The object card: its pages, showing a row, which controls may be used, and the start of an
// edit. Apply and Cancel are in ObjectFraApply.cpp, the main data page in ObjectMainDataTab.cpp.
#include "ObjectFra.h"
#include "ui_ObjectFra.h"

#include "ContactPersonsTab.h"
#include "DisabledEventsTab.h"
#include "DriverReactionTimesTab.h"
#include "EventDescriptionsTab.h"
#include "GeneratedEventsTab.h"
#include "GuardStateTab.h"
#include "Helpers.h"
#include "HyperLinkFram.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "NotesRichText.h"
#include "ObjectCardStates.h"
#include "ObjectHistoryTab.h"
#include "ObjectNotesTab.h"
#include "ObjectPermissions.h"
#include "ObjectPicturesTab.h"
#include "ObjectTestTab.h"
#include "ObjectZonesTab.h"
#include "OpenCloseTab.h"
#include "PrintOptionsFrm.h"
#include "ProgramLog.h"
#include "RichTextDocument.h"
#include "Session.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

// The operator's session is kept by reference, not copied, so it has to outlive the card. The
// order below matters: the form comes first, then the pages' contents, then the control state
// groups.
TObjectFra::TObjectFra(const TSession& session, QWidget* parent)
    : QWidget(parent), ui(new Ui::TObjectFra), FOperator(session) {
    ui->setupUi(this);
    // The two pages nothing shows.
    for (QWidget* page : {ui->GroupsNamesSht, ui->GroupableEventsSHT})
        ui->ObjectPageControl->setTabVisible(ui->ObjectPageControl->indexOf(page), false);
    // Three empty entries hold the places; ShowObjectFrm sets their texts by index 0 to 2, so the
    // items must exist before a row is shown.
    ui->ObjectStateCmb->addItems({QString(), QString(), QString()});
    BindEditors();
    FSession.AddPart(&FTypes);
    new TRichTextKeys(ui->NotesRichEdit);
    // When BeginEdit refuses the change, the stored notes are loaded again, which takes back what
    // was typed. LoadNotesText raises Loading meanwhile, so the textChanged it causes does not
    // come back in here.
    connect(ui->NotesRichEdit, &QTextEdit::textChanged, this, [this] {
        if (!Loading && FNotesLoaded && !BeginEdit())
            LoadNotesText();
    });
    // The non-null sender tells the pages that the operator switched to them; ShowObjectFrm passes
    // nullptr instead.
    connect(ui->ObjectPageControl, &QTabWidget::currentChanged, this,
            [this] { ObjectPageControlChange(ui->ObjectPageControl); });
    // The lambda drops the checked flag that clicked carries; connected directly, it would arrive
    // as ApplyBtnClick's automatic argument.
    connect(ui->ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TObjectFra::CancelBtnClick);
    connect(ui->PrintBtn, &QPushButton::clicked, this,
            [this] { NotesPrintBtnClick(ui->NotesRichEdit, this, FOperator.Boxes()); });
    // The pages' contents are made before the groups, which are built over them.
    AddTab(ui->TestSht, new TObjectTestTab(*this));
    AddTab(ui->CorrespPersonsSht, new TContactPersonsTab(*this));
    AddTab(ui->zoneListSht, new TObjectZonesTab(*this));
    AddTab(ui->SchemesSht, new TObjectPicturesTab(*this));
    // Two tabs share the events page, so the order of their AddTab calls is their order from top
    // to bottom.
    auto* guardState = new TGuardStateTab(*this, ui->Panel14);
    AddTab(ui->EventsSht, guardState);
    FEventDescriptions = new TEventDescriptionsTab(*this);
    AddTab(ui->EventsSht, FEventDescriptions);
    // The guard-state header keeps its height; the descriptions take the rest of the page.
    static_cast<QBoxLayout*>(ui->EventsSht->layout())->setStretchFactor(guardState, 0);
    // The pictures and the notes pages list the row's links: one list, kept by the first.
    auto* links = new ThyperLinkFram(*this, QStringLiteral("hyperLinkFram1"),
                                     QStringLiteral("MainSubSchemes"));
    AddTab(ui->SchemesSht, links);
    AddTab(ui->OpenCloseSht, new TOpenCloseTab(*this));
    AddTab(ui->MoreNotesSht, new ThyperLinkFram(*this, QStringLiteral("hyperLinkFram2"),
                                                QStringLiteral("MainSubMoreNotes"), links));
    AddTab(ui->HistorySht, new TObjectHistoryTab(*this));
    AddTab(ui->ObjectNotesSht, new TObjectNotesTab(*this));
    AddTab(ui->GenerateEventSht, new TGeneratedEventsTab(*this));
    AddTab(ui->driverReactionTimeSht, new TDriverReactionTimesTab(*this));
    AddTab(ui->DisabledEventsSht, new TDisabledEventsTab(*this));
    ProgramLog(QStringLiteral("Begin control state group creation."));
    FControlStates = TControlStateGroup::CreateRoot(ui->ObjectPageControl);
    ProgramLog(QStringLiteral("Finished control state group creation."));
}

TObjectFra::~TObjectFra() {
    // This frees the form structure, not the widgets: those are children of the card and go in the
    // QWidget destructor, after the card's own members. A tab's destructor therefore must not
    // reach back into the form, the session or the control groups.
    delete ui;
}

QTabWidget* TObjectFra::ObjectPageControl() const {
    return ui->ObjectPageControl;
}

QWidget* TObjectFra::ObjectCardButtonsPnl() const {
    return ui->ObjectCardButtonsPnl;
}

// The page must already have a layout. The tab is made a child of the page because TabsOf finds a
// page's contents by their parent. Stretch 1 lets the tab take the free height; it is set only on
// box layouts.
void TObjectFra::AddTab(QWidget* page, TObjectCardTab* tab) {
    tab->setParent(page);
    page->layout()->addWidget(tab);
    if (auto* box = qobject_cast<QBoxLayout*>(page->layout()))
        box->setStretchFactor(tab, 1);
    FTabs << tab;
}

// Keeps the order of the AddTab calls: for the events page it gives the guard state, then the
// descriptions.
QList<TObjectCardTab*> TObjectFra::TabsOf(const QWidget* page) const {
    QList<TObjectCardTab*> tabs;
    for (TObjectCardTab* tab : FTabs)
        if (tab->parentWidget() == page)
            tabs << tab;
    return tabs;
}

void TObjectFra::ObjectFraAllBtnsRefresh() {
    for (TObjectCardTab* tab : FTabs)
        tab->ButtonsRefresh();
}

// Searches all descendants of the page control by object name, and gives nullptr when none
// matches.
QWidget* TObjectFra::Page(const QString& name) const {
    return ui->ObjectPageControl->findChild<QWidget*>(name);
}

void TObjectFra::BindEditors() {
    InitMainDataTab();
    // The field each editor is bound to (the object copy offers it).
    for (const auto& [editor, field] : BoundControls())
        if (editor)
            editor->setProperty("fieldOrigin", QStringLiteral("dbo.objects.") + field);
}

// Filling an editor fires its change handlers; with Loading set, BeginEdit refuses them and no
// edit starts. The former value is put back rather than false, because EditObject and AddNewObject
// call this while they are still loading themselves.
void TObjectFra::FillEditors() {
    const bool loading = Loading;
    Loading = true;
    FillMainData();
    Loading = loading;
}

// ---------------------------------------------------------------- showing a row

bool TObjectFra::ShowObjectFrm(const QString& id, bool readOnly, const QString& receiverNr,
                               const QString& lineNr, const QString& objectId,
                               const QString& subgroup, const QString& mainSubId, int) {
    // Another row never takes the card while this one's changes are unsaved.
    if (!ConfirmLeave())
        return false;
    // Up to here nothing of the card was touched, so a refused leave keeps the old row with its id
    // and rights.
    if (!id.isEmpty())
        ObjectIdText = id;
    // Set before the row is loaded, since BeginEdit and RefreshStates both read it.
    ReadOnlyCard = readOnly;
    const bool mayChange = FOperator.HasPermission(opChangeObjectsSettings) && !ReadOnlyCard;
    ui->CopyBtn->setEnabled(mayChange);
    // Printing asks for either permission and, unlike copying, stays possible on a read-only card.
    ui->PrintBtn->setEnabled(FOperator.HasPermission(opChangeObjectsSettings) ||
                             FOperator.HasPermission(opChangeObjectsBigNotes));
    Init();
    Applying = false;
    ui->ApplyBtn->show();
    ui->FinishBtn->hide();
    if (EditMode()) {
        // An edit without changes left (a refused one) ends with the row it belonged to.
        FSession.Discard();
        emit DeskEnableRequested(true);
    }
    ui->ObjectStateCmb->setItemText(0, Tr(QStringLiteral("NormalObjectState")));
    ui->ObjectStateCmb->setItemText(1, Tr(QStringLiteral("SpecialObjectState")));
    ui->ObjectStateCmb->setItemText(2, Tr(QStringLiteral("UnguardedObjectState")));
    if (!id.isEmpty()) {
        LastObjectId = id;
        EditObject(id);
    } else {
        AddNewObject(receiverNr, lineNr, objectId, subgroup, mainSubId);
        LastObjectId.clear();
    }
    // Has to follow the load and precede RefreshStates, which picks the control groups by this
    // flag.
    IsMainSubgroup = FSession.Row().Text(QStringLiteral("mainsubgroup")) == QLatin1String("Yes");
    RefreshStates();
    // Asked again because AddNewObject starts an edit: with a new row Copy stays off until the
    // edit ends, while an existing row gets it back if the rights allow.
    ui->CopyBtn->setEnabled(mayChange && !EditMode());
    LayoutStateBoxes();
    TypesChanged = false;
    // Every tab hears of the new row first; then the active page reads its lists for it. The other
    // pages read theirs when they are opened.
    for (TObjectCardTab* tab : FTabs)
        tab->ObjectShown();
    ObjectPageControlChange(nullptr);
    return true;
}

// Works in two passes: SetStates locks the card for an operator without the general permission,
// then the permission pass opens what his other rights cover. Reversed, the lock would close those
// areas again. A read-only card skips the second pass, so no right reopens it.
void TObjectFra::RefreshStates() {
    SetStates(!FOperator.HasPermission(opChangeObjectsSettings) || ReadOnlyCard);
    // An operator without "Change objects settings" keeps the areas his other rights allow.
    const QVariant example = FSession.Row().Value(QStringLiteral("assignedeventexampleid"));
    // Template id 0 counts as assigned; NULL and negative values such as -1 mean no template.
    const bool hasTemplate = !example.isNull() && example.toInt() >= 0;
    if (FOperator.LoggedIn() && !FOperator.HasPermission(opChangeObjectsSettings) && !ReadOnlyCard)
        TObjectCardStates(*FControlStates).PermissionPass(hasTemplate, FOperator);
    // The events page's header is always live; its controls follow their groups.
    ui->Panel14->setEnabled(true);
    UpdateInternalNumberEditors();
}

// Without an edit or without changes nobody is asked. Any answer but Yes keeps the edit. After Yes
// the result is that of Apply, so a save that is refused also keeps the card on its row.
bool TObjectFra::ConfirmLeave() {
    if (!EditMode() || !IsModified())
        return true;
    if (ShowMessageBox(FOperator.Boxes(), Tr(QStringLiteral("AskSaveObjectChanges")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return false;
    return ApplyBtnClick();
}

void TObjectFra::Init() {
    setEnabled(true);
    OpenLookups();
    SetModified(false);
    ui->OkBtn->setEnabled(false);
    // AddNewObject calls BeginEdit right after this, and that would be refused if Loading were
    // still set.
    Loading = false;
}

// Loading stays set from the first read to the last editor, so showing a row is not taken for an
// edit. The connection must be set beforehand.
void TObjectFra::EditObject(const QString& id) {
    Loading = true;
    try {
        FSession.Load(id.toLongLong());
        FTypes.Load(*FSession.Connection(), id.toLongLong());
    } catch (...) {
        // Without this reset a failed read would leave Loading on and BeginEdit would refuse every
        // later change.
        Loading = false;
        throw;
    }
    LoadNotesText();
    FillEditors();
    SetModified(false);
    ui->OkBtn->setEnabled(false);
    ui->ApplyBtn->setEnabled(false);
    ui->CancelBtn->setEnabled(false);
    Loading = false;
}

void TObjectFra::AddNewObject(const QString& receiverNr, const QString& lineNr,
                              const QString& objectId, const QString& subgroup,
                              const QString& mainSubId) {
    // The new row waits in the edit; Apply writes it under the table lock in its own short
    // transaction.
    BeginEdit();
    Loading = true;
    FSession.StartNew(receiverNr, lineNr, objectId, subgroup, mainSubId);
    FSession.Begin();
    // The new row has no id until Apply writes it, so the types are read for -1.
    FTypes.Load(*FSession.Connection(), -1);
    ObjectIdText.clear();
    LoadNotesText();
    FillEditors();
    // A new row counts as changed from the start: Apply is live before anything is typed, and
    // leaving the card asks first.
    SetModified(true);
    UpdateButtons();
    ui->OkBtn->setEnabled(false);
    Loading = false;
    ui->ObjectPageControl->setCurrentWidget(ui->MainDataSht);
}

// ---------------------------------------------------------------- the edit

bool TObjectFra::BeginEdit() {
    // Callers must check the result and show the stored value again on False, as the notes editor
    // does.
    if (EditBlocked || SuppressEdit || Loading || ReadOnlyCard)
        return false;
    // Read before SetModified below, so that the desk is disabled once, at the first change, and
    // not at each later one.
    const bool wasModified = IsModified();
    FSession.Begin();
    if (!wasModified)
        emit DeskEnableRequested(false);
    SetModified(true);
    ui->CopyBtn->setEnabled(false);
    UpdateButtons();
    return true;
}

// A blocked edit ignores True, but False gets through, so the flag can be cleared at any time.
void TObjectFra::SetModified(bool value) {
    if (value && EditBlocked)
        return;
    FModified = value;
}

void TObjectFra::UpdateButtons() {
    ui->ApplyBtn->setEnabled(IsModified());
    ui->CancelBtn->setEnabled(IsModified());
}

// Uses the stored IsMainSubgroup, which must already belong to the row shown.
void TObjectFra::SetStates(bool readOnly) {
    TObjectCardStates(*FControlStates).SetStates(readOnly, IsMainSubgroup);
}

void TObjectFra::EnableAllControlGroups(TControlStateGroup* group) {
    TObjectCardStates(*FControlStates).EnableAllControlGroups(group);
}

void TObjectFra::SetButtonState(QAbstractButton* button, bool enabled, bool forced) {
    TObjectCardStates::SetButtonState(button, enabled, forced);
}

void TObjectFra::ObjectPageControlChange(QWidget* sender) {
    // The active page reads its lists each time it is shown, and again after a row was shown,
    // applied or cancelled.
    for (TObjectCardTab* tab : TabsOf(ui->ObjectPageControl->currentWidget()))
        tab->LoadPage(sender != nullptr);
    for (TObjectCardTab* tab : FTabs)
        tab->AnyPageChanged();
}

void TObjectFra::StoreNotesText() {
    // Only an edited document is written: the stored form keeps whatever formatting it has.
    if (!ui->NotesRichEdit->document()->isModified())
        return;
    const QByteArray stored = FSession.Row().Value(QStringLiteral("NotesText")).toByteArray();
    const QByteArray notes = NotesTextToStore(stored, *ui->NotesRichEdit->document());
    // Equal bytes leave the field alone. A NULL column reads as an empty array, so notes that are
    // still empty do not turn NULL into an empty value.
    if (notes != stored)
        FSession.SetValue(QStringLiteral("NotesText"), notes);
}

void TObjectFra::LoadNotesText() {
    const bool loading = Loading;
    Loading = true;
    FNotesLoaded = false;
    try {
        RichTextToDocument(FSession.Row().Value(QStringLiteral("NotesText")).toByteArray(),
                           *ui->NotesRichEdit->document());
    } catch (...) {
        // Notes that cannot be read show as empty instead of stopping the card. As the document is
        // then marked unmodified, StoreNotesText leaves the stored bytes alone unless the operator
        // edits the text.
        ui->NotesRichEdit->clear();
    }
    // Loading the text itself marks the document modified, so the mark is cleared after it.
    ui->NotesRichEdit->document()->setModified(false);
    FNotesLoaded = true;
    Loading = loading;
}

// The tabs of the active page are asked first, and the first that takes the wheel ends the search.
// The main page's scroll box moves only while the pointer is over it.
bool TObjectFra::OfferWheel(QWheelEvent* wheel) {
    for (TObjectCardTab* tab : TabsOf(ui->ObjectPageControl->currentWidget()))
        if (tab->isVisible() && tab->OfferWheel(wheel))
            return true;
    if (ui->ObjectPageControl->currentWidget() != ui->MainDataSht || !ui->ClientScr->isVisible())
        return false;
    const QPoint at = ui->ClientScr->mapFromGlobal(wheel->globalPosition().toPoint());
    if (!ui->ClientScr->rect().contains(at))
        return false;
    QScrollBar* bar = ui->ClientScr->verticalScrollBar();
    // One wheel event moves a fixed 10, whatever its angle: from 40, an angle of -120 gives 50 and
    // +120 gives 30. The scroll bar keeps the value within its range, and the event counts as
    // taken even at the end.
    bar->setValue(bar->value() + (wheel->angleDelta().y() < 0 ? 10 : -10));
    ui->ClientScr->viewport()->update();
    return true;
}
