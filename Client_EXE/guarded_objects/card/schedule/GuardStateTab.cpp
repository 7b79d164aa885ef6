/*
 * Connects the guard-state controls of the card to the schedule part and its dialog. Showing an
 * object forgets the old schedule, and loading the page reads the new one through LoadSchedule.
 * Both the button and a pick in the combo lead to OpenSchedule, which runs the dialog on FPart and
 * starts the card's edit only if the rows came back different. The next-change label is read from
 * the database, so it follows an edit only once the part signals that it was written.
 */
#include "GuardStateTab.h"

#include "Language.h"
#include "ObjectEditSession.h"
#include "ProgramLog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TGuardStateTab::TGuardStateTab(IObjectCard& card, QWidget* area, QWidget* parent)
    : TObjectCardTab(card, parent), FDialogs(&ModalDialogRunner<TObjectStateFlowFrm>()) {
    setObjectName(QStringLiteral("guardStatePnl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The controls are found by object name. One that is missing stays null, and its uses are
    // guarded by checks.
    if (area) {
        layout->addWidget(area);
        FState = area->findChild<QComboBox*>(QStringLiteral("ObjectStateCmb"));
        FEdit = area->findChild<QPushButton*>(QStringLiteral("EditStateFlowBtn"));
        FNext = area->findChild<QLabel*>(QStringLiteral("NextStateConversionLab"));
        FCaption = area->findChild<QLabel*>(QStringLiteral("ObjectStatusLab"));
    }
    // The combo as wide as its longest state.
    if (FState)
        FState->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addStretch(1);
    // QComboBox emits activated only for a pick by the user, so setCurrentIndex in ShowRowState
    // does not open the dialog.
    if (FState)
        connect(FState, &QComboBox::activated, this, &TGuardStateTab::ObjectStateCmbCloseUp);
    if (FEdit)
        connect(FEdit, &QPushButton::clicked, this, &TGuardStateTab::EditStateFlowBtnClick);
    connect(&FPart, &TObjectStateFlowPart::ScheduleWritten, this,
            &TGuardStateTab::RefreshNextChange);
    Card.Session().AddPart(&FPart);
}

void TGuardStateTab::SetDialogs(IDialogRunner<TObjectStateFlowFrm>* dialogs) {
    FDialogs = dialogs ? dialogs : &ModalDialogRunner<TObjectStateFlowFrm>();
}

// A row not yet stored gives 0, which Load answers with an empty schedule.
qint64 TGuardStateTab::RowId() const {
    const TObjectRow& row = Card.Session().Row();
    return row.IsNew() ? 0 : row.Id();
}

void TGuardStateTab::ObjectShown() {
    // The area names the state as the card's state boxes do.
    if (FCaption)
        FCaption->setText(Tr(QStringLiteral("GuardState")));
    FPart.Forget();
    RefreshNextChange();
}

void TGuardStateTab::LoadPage(bool) {
    LoadSchedule();
    RefreshNextChange();
}

void TGuardStateTab::LoadSchedule() {
    sql::Connection* db = Card.Session().Connection();
    // The operator's pending changes stay as they are until Apply or Cancel.
    if (!db || FPart.HasChanges())
        return;
    // The rows in memory are kept only when they belong to this row and the card is being edited;
    // otherwise they are read again, so changes made elsewhere show up.
    if (!FPart.Loaded() || FPart.ObjectId() != RowId() || !Card.IsModified())
        FPart.Load(*db, RowId());
}

void TGuardStateTab::RefreshNextChange() {
    if (!FNext)
        return;
    QString text;
    sql::Connection* db = Card.Session().Connection();
    if (db && db->isOpen() && RowId() > 0) {
        try {
            text = NextStateChangeText(*db, RowId());
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("[OBJECTS] The next guard-state change could not be read: ") +
                       QString::fromUtf8(e.what()));
        }
    }
    // With no stored row, no open connection or a failed query the text is empty, so no earlier
    // object's change stays visible.
    FNext->setText(text);
}

void TGuardStateTab::ShowRowState() {
    if (!FState)
        return;
    const QVariant state = Card.Session().Row().Value(QStringLiteral("reacttoeachevent"));
    // The state value serves as the combo index, so state 2 selects the third item; a null state
    // selects nothing.
    FState->setCurrentIndex(state.isNull() ? -1 : state.toInt());
}

void TGuardStateTab::EditStateFlowBtnClick() {
    // A negative preset opens the list without adding a row.
    OpenSchedule(-1);
}

void TGuardStateTab::ObjectStateCmbCloseUp(int index) {
    if (Card.IsLoading())
        return;
    // The state shown stays the row's until the server changes it at the scheduled time.
    ShowRowState();
    OpenSchedule(index);
}

void TGuardStateTab::OpenSchedule(int presetState) {
    if (Card.IsReadOnlyCard() || Card.IsLoading())
        return;
    LoadSchedule();
    // Taken after LoadSchedule, which may replace the rows, and before the dialog, which edits
    // FPart directly. It is needed when the operator accepts but BeginEdit refuses.
    const TPendingRows<TScheduleRow> before = FPart.Rows();
    bool changed = false;
    try {
        changed = ShowObjectStateFlow(*FDialogs, FPart, Card.Session().Connection(), presetState,
                                      this);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[OBJECTS] The guard-state schedule failed: ") +
                   QString::fromUtf8(e.what()));
        // ShowObjectStateFlow has already put the rows back before the exception arrives here.
        return;
    }
    // The edit starts with the first change; a card that may not be edited keeps none.
    if (changed && !Card.BeginEdit())
        FPart.SetRows(before);
}
