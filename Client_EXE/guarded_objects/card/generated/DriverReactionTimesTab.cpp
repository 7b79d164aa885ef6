/*
 * Lists the ranges of FPart in a grid and edits the current one in the editors below. FCurrentKey
 * names that range rather than a row number, because model resets drop the grid's current row. An
 * operator's change asks Card.BeginEdit first and then goes to FPart; if the edit is refused, the
 * editors of an existing range are filled again from the stored values. Most changes in FPart
 * reset the model, which leads back through Select and ShowCurrent to the editors.
 */
#include "DriverReactionTimesTab.h"

#include "ControlStateGroup.h"
#include "CardGrid.h"
#include "Language.h"
#include "ObjectEditSession.h"
#include "ObjectTestTab.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

TDriverReactionTimesTab::TDriverReactionTimesTab(IObjectCard& card, QWidget* parent)
    : TObjectCardTab(card, parent) {
    setObjectName(QStringLiteral("NoLangDriverReactionTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("driverReactionTimesGr1"));
    FGrid->setModel(&FPart);
    PaintCardGrid(FGrid);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FGrid->horizontalHeader()->setSectionResizeMode(TDriverReactionTimesPart::NameColumn,
                                                    QHeaderView::Stretch);
    layout->addWidget(FGrid, 1);

    // The current range's editors below the list.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("NoLangDriverRangeEditPnl"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 4, 0, 0);
    // Labels are collected in FLabels so that Translate and UpdateRangeControls can treat them
    // together; their names also supply the translation keys.
    const auto label = [&](const char* name) {
        auto* l = new QLabel(panel);
        l->setObjectName(QLatin1String(name));
        FLabels << l;
        return l;
    };
    // The editor names are the ones FirstRefused reports for a refused value, so both places have
    // to change together.
    const auto timeEditor = [&](const char* name) {
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QLatin1String(name));
        // Hours, minutes and seconds; whatever is typed stays until Apply checks it.
        edit->setInputMask(QStringLiteral("99:99:99;_"));
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 16);
        return edit;
    };
    FName = new QLineEdit(panel);
    FName->setObjectName(QStringLiteral("rangeNameEdt"));
    FName->setMaxLength(TDriverReactionTimesPart::NameLength);
    grid->addWidget(label("rangeNameLab"), 0, 0);
    grid->addWidget(FName, 0, 1, 1, 4);
    FStart = timeEditor("rangeStartEdt");
    grid->addWidget(label("rangeStartLab"), 1, 0);
    grid->addWidget(FStart, 1, 1);
    FEnd = timeEditor("rangeEndEdt");
    grid->addWidget(label("rangeEndLab"), 1, 2);
    grid->addWidget(FEnd, 1, 3);
    FReaction = new TClampSpinBox(panel);
    FReaction->setObjectName(QStringLiteral("reactionTimeEdt"));
    // The same limit is checked in FirstRefused, which also covers values that came from the
    // database and not through this box.
    FReaction->SetRange(0, TDriverReactionTimesPart::MaxReactionTime);
    grid->addWidget(label("reactionTimeLab"), 2, 0);
    grid->addWidget(FReaction, 2, 1);
    FDefault = new QCheckBox(panel);
    FDefault->setObjectName(QStringLiteral("defaultChk"));
    grid->addWidget(FDefault, 2, 2, 1, 2);
    grid->setColumnStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    FNew = new QPushButton(panel);
    FNew->setObjectName(QStringLiteral("newRangeBtn"));
    FDelete = new QPushButton(panel);
    FDelete->setObjectName(QStringLiteral("deleteRangeBtn"));
    buttons->addWidget(FNew);
    buttons->addWidget(FDelete);
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 0, 1, 5);
    layout->addWidget(panel);

    connect(FNew, &QPushButton::clicked, this, &TDriverReactionTimesTab::newRangeBtnClick);
    connect(FDelete, &QPushButton::clicked, this, &TDriverReactionTimesTab::deleteRangeBtnClick);
    // The signals clicked and textEdited come only from the operator, not from setChecked or
    // setText. The spin box's valueChanged also comes from setValue, which is why ShowCurrent
    // blocks it.
    connect(FDefault, &QCheckBox::clicked, this, &TDriverReactionTimesTab::defaultChkClick);
    for (QLineEdit* edit : {FName, FStart, FEnd})
        connect(edit, &QLineEdit::textEdited, this, &TDriverReactionTimesTab::EditorChanged);
    connect(FReaction, &QSpinBox::valueChanged, this, &TDriverReactionTimesTab::EditorChanged);
    // This must follow setModel, which gives the grid a new selection model; a connection to the
    // former one would never report the rows shown here.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                FCurrentKey = current.isValid() ? FPart.KeyAt(current.row()) : 0;
                ShowCurrent();
            });
    // A click on a range takes the operator to its name.
    connect(FGrid, &QTableView::clicked, this, [this] {
        if (!Shared() && FName->isEnabled())
            FName->setFocus();
    });
    // A Cancel, an Apply or a reading shows the list anew: the same range stays current.
    connect(&FPart, &QAbstractItemModel::modelReset, this, [this] { Select(FPart.KeyNow(FCurrentKey)); });
    Card.Session().AddPart(&FPart);
    Translate();
    UpdateRangeControls();
}

void TDriverReactionTimesTab::Translate() {
    // The last three letters are cut off to get the translation key: "rangeNameLab" becomes
    // "rangeName".
    for (QLabel* l : std::as_const(FLabels))
        l->setText(Tr(l->objectName().chopped(3)));
    FDefault->setText(Tr(QStringLiteral("default")));
    FNew->setText(Tr(QStringLiteral("newRange")));
    FDelete->setText(Tr(QStringLiteral("deleteRange")));
}

// Returns 0 for an empty or unsaved row, the value for which Load reads nothing.
qint64 TDriverReactionTimesTab::RowId() const {
    const TObjectRow& row = Card.Session().Row();
    return row.IsEmpty() || row.IsNew() ? 0 : row.Id();
}

bool TDriverReactionTimesTab::Shared() const {
    return FSharingBox && FSharingBox->isChecked();
}

// A card without control groups, or a control outside them, counts as allowed; otherwise the
// control's group decides.
bool TDriverReactionTimesTab::GroupsAllow(const QWidget* control) const {
    TControlStateGroup* states = Card.ControlStates();
    if (!states)
        return true;
    const TControlStateGroup* group = states->FindGroup(control);
    return !group || TControlStateGroup::IsChainEnabled(group);
}

void TDriverReactionTimesTab::ObjectShown() {
    // The box belongs to the parent page, not to this tab, so it is looked for when an object is
    // shown. Once found it is kept, which also keeps the handler from being connected twice.
    if (!FSharingBox && parentWidget()) {
        FSharingBox = parentWidget()->findChild<QCheckBox*>(QStringLiteral("UseMainSubgroupC11"));
        // After the card's own handler, which switches the page's groups.
        if (FSharingBox)
            connect(FSharingBox, &QCheckBox::clicked, this, [this] { ShowCurrent(); });
    }
    // Cleared before Forget, whose model reset runs Select at once and would otherwise look for a
    // range of the previous object.
    FCurrentKey = 0;
    FPart.Forget();
    UpdateRangeControls();
}

void TDriverReactionTimesTab::LoadPage(bool) {
    Translate();
    sql::Connection* db = Card.Session().Connection();
    // The operator's pending ranges stay as they are until Apply or Cancel.
    if (db && !FPart.HasChanges() && !Card.Session().Row().IsEmpty()) {
        // An unmodified card reads the ranges at each call and so picks up changes made elsewhere.
        // A modified card keeps its list unless it was never read or belongs to another row id, as
        // when a new row has just received its id.
        if (!FPart.Loaded() || FPart.ObjectId() != RowId() || !Card.IsModified())
            FPart.Load(*db, RowId());
    }
    if (!FCurrentKey && FPart.rowCount() > 0)
        Select(FPart.KeyAt(0));
    ShowCurrent();
}

void TDriverReactionTimesTab::Select(qint64 key) {
    int row = FPart.RowOf(key);
    // An unknown key falls back to the first range: after a first reading the key is 0, so row 0
    // becomes current.
    if (row < 0 && FPart.rowCount() > 0)
        row = 0;
    if (row < 0) {
        FCurrentKey = 0;
        FGrid->setCurrentIndex(QModelIndex());
    } else {
        // The key is set here as well as in the currentRowChanged handler, because the grid sends
        // no signal when its current row stays the same.
        FCurrentKey = FPart.KeyAt(row);
        FGrid->setCurrentIndex(FPart.index(row, TDriverReactionTimesPart::NameColumn));
    }
    ShowCurrent();
}

void TDriverReactionTimesTab::ShowCurrent() {
    const TReactionRange* range = FPart.Range(FCurrentKey);
    // Without this flag and the blocker, filling the spin box could reach EditorChanged while the
    // editors hold a mix of two ranges, and write that mix into the current one.
    FFilling = true;
    {
        const QSignalBlocker blockReaction(FReaction);
        FName->setText(range ? range->Name : QString());
        FStart->setText(range ? range->Start : QString());
        FEnd->setText(range ? range->End : QString());
        FReaction->setValue(range ? range->ReactionTime : 0);
        // With the main subgroup's ranges the box keeps what it showed.
        if (!Shared())
            FDefault->setChecked(range && range->IsDefault);
    }
    FFilling = false;
    UpdateRangeControls();
}

void TDriverReactionTimesTab::UpdateRangeControls() {
    // The page's and the panel's groups say whether the ranges may be changed on this card
    // (read-only, shared, the operator's rights); within the panel the rules below decide.
    if (TControlStateGroup* states = Card.ControlStates())
        TControlStateGroup::SetEnabled(states->FindGroup(FNew), true);
    // The group of New is switched on first because GroupsAllow reads the group states below. A
    // control then needs its group's consent as well as the rule for New or for the current range.
    const bool own = !Shared();
    FNew->setEnabled(own && FPart.Loaded() && GroupsAllow(FNew));
    const bool current = FPart.Range(FCurrentKey) != nullptr;
    for (QWidget* w : {static_cast<QWidget*>(FDelete), static_cast<QWidget*>(FName),
                       static_cast<QWidget*>(FStart), static_cast<QWidget*>(FEnd),
                       static_cast<QWidget*>(FReaction), static_cast<QWidget*>(FDefault)})
        w->setEnabled(own && current && GroupsAllow(w));
    for (QLabel* l : std::as_const(FLabels))
        l->setEnabled(own && current && GroupsAllow(FName));
}

void TDriverReactionTimesTab::EditorChanged() {
    if (FFilling || Card.IsLoading())
        return;
    const TReactionRange* range = FPart.Range(FCurrentKey);
    if (!range)
        return;
    if (!Card.BeginEdit()) {
        // The typed text is already in the editor, so the stored values are put back when the card
        // refuses the edit.
        ShowCurrent();
        return;
    }
    // Copying the stored range keeps its Id and Key, which the editors do not show.
    TReactionRange changed = *range;
    changed.Name = FName->text();
    changed.Start = FStart->text();
    changed.End = FEnd->text();
    changed.ReactionTime = FReaction->value();
    FPart.Change(FCurrentKey, changed);
}

void TDriverReactionTimesTab::newRangeBtnClick() {
    if (Shared() || !FPart.Loaded() || !Card.BeginEdit())
        return;
    // The reset inside Add has already selected the former range again, so the new one is selected
    // by the returned key.
    Select(FPart.Add());
    if (FName->isEnabled())
        FName->setFocus();
}

void TDriverReactionTimesTab::deleteRangeBtnClick() {
    const qint64 key = FCurrentKey;
    if (Shared() || !FPart.Range(key) || !Card.BeginEdit())
        return;
    // The row is taken before the removal, and the next range moves into it. Of three ranges,
    // deleting row 1 selects row 1 again, while deleting row 2 selects min(2, 1) = 1, the new last
    // one.
    const int row = FPart.RowOf(key);
    FCurrentKey = 0;
    FPart.Remove(key);
    Select(FPart.KeyAt(qMin(row, FPart.rowCount() - 1)));
}

void TDriverReactionTimesTab::defaultChkClick(bool checked) {
    // The key is copied because the model reset in SetDefault runs Select, which assigns
    // FCurrentKey.
    const qint64 key = FCurrentKey;
    if (Shared() || !FPart.Range(key))
        return;
    if (!Card.BeginEdit()) {
        // The box has already switched itself when clicked arrives, so a refused edit has to set
        // it back.
        ShowCurrent();
        return;
    }
    FPart.SetDefault(key, checked);
    Select(key);
}

void TDriverReactionTimesTab::InvalidShown(const TObjectInvalid&) {
    // The refused range is the one the editors show when the operator is told.
    if (const qint64 key = FPart.FirstRefused().Key)
        Select(key);
}
