/*
 * Runs the dialog in which an object's guard-state changes are listed, added, altered and removed.
 * The editors below the grid work directly on the shared schedule part: selecting a row fills them
 * through UpdateControls, and touching them sends the values back through EditorsChanged. Each
 * edit resets the model, which drops the grid's current row, so the methods select it again by
 * key. ShowObjectStateFlow surrounds the dialog with a snapshot of the rows, restores it unless
 * the operator accepts, and tells the caller whether anything differs.
 */
#include "ObjectStateFlowFrm.h"

#include "GuardStateSchedule.h"
#include "Language.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

TObjectStateFlowFrm::TObjectStateFlowFrm(TObjectStateFlowPart& part, sql::Connection* db,
                                         QWidget* parent)
    : QDialog(parent), FPart(part), FDb(db) {
    setObjectName(QStringLiteral("ObjectStateFlowFrm"));
    setWindowTitle(QStringLiteral("ObjectStateFlow"));
    auto* layout = new QVBoxLayout(this);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("StateFlowGrd"));
    FGrid->setModel(&FPart);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setSectionResizeMode(TObjectStateFlowPart::TimeColumn,
                                                    QHeaderView::ResizeToContents);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(FGrid, 1);

    auto* editors = new QWidget(this);
    editors->setObjectName(QStringLiteral("StateFlowEditPnl"));
    auto* grid = new QGridLayout(editors);
    grid->setContentsMargins(0, 0, 0, 0);
    FDateLab = new QLabel(QStringLiteral("Date"), editors);
    FDateLab->setObjectName(QStringLiteral("DateLab"));
    FDate = new QDateEdit(editors);
    FDate->setObjectName(QStringLiteral("DateEdt"));
    FDate->setCalendarPopup(true);
    FDate->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    FTime = new QTimeEdit(editors);
    FTime->setObjectName(QStringLiteral("TimeEdt"));
    FTime->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    FStateLab = new QLabel(QStringLiteral("State"), editors);
    FStateLab->setObjectName(QStringLiteral("StateLab"));
    FState = new QComboBox(editors);
    FState->setObjectName(QStringLiteral("StateCmb"));
    FState->setProperty("tag", 4);
    // The state is stored as item data and looked up with findData, so the code does not depend on
    // the order of the items.
    for (int state : {gsNormal, gsSpecial, gsUnguarded})
        FState->addItem(GuardStateText(state), state);
    grid->addWidget(FDateLab, 0, 0);
    grid->addWidget(FDate, 0, 1);
    grid->addWidget(FTime, 0, 2);
    grid->addWidget(FStateLab, 1, 0);
    grid->addWidget(FState, 1, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    layout->addWidget(editors);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("StateFlowButtonsPnl"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 4, 0, 0);
    const auto button = [&](const char* name, const char* key) {
        auto* b = new QPushButton(QLatin1String(key), buttons);
        b->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default, and Enter in an editor would otherwise press one
        // of them.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    FAdd = button("AddBtn", "Add");
    FRemove = button("RemoveBtn", "Remove");
    row->addStretch(1);
    FOk = button("OkBtn", "Ok");
    FCancel = button("CancelBtn", "Cancel");
    layout->addWidget(buttons);
    TranslateForm(this);
    resize(420, 360);

    connect(FAdd, &QPushButton::clicked, this, &TObjectStateFlowFrm::AddBtnClick);
    connect(FRemove, &QPushButton::clicked, this, &TObjectStateFlowFrm::RemoveBtnClick);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The selection model exists only once setModel has run, so this connection has to come after
    // it.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TObjectStateFlowFrm::UpdateControls);
    connect(FDate, &QDateEdit::dateChanged, this, &TObjectStateFlowFrm::EditorsChanged);
    connect(FTime, &QTimeEdit::timeChanged, this, &TObjectStateFlowFrm::EditorsChanged);
    connect(FState, &QComboBox::activated, this, &TObjectStateFlowFrm::EditorsChanged);
    // Starts on the last row, which is the latest change because the rows are ordered by time.
    if (FPart.rowCount() > 0)
        Select(FPart.KeyAt(FPart.rowCount() - 1));
    // Needed for an empty schedule, where no row is selected and the editors must be disabled.
    UpdateControls();
}

qint64 TObjectStateFlowFrm::CurrentKey() const {
    const QModelIndex current = FGrid->currentIndex();
    return current.isValid() ? FPart.KeyAt(current.row()) : 0;
}

// A model reset clears the current index without emitting currentRowChanged, so the controls are
// refreshed explicitly, even when the key is not found.
void TObjectStateFlowFrm::Select(qint64 key) {
    const int row = FPart.RowOf(key);
    if (row >= 0)
        FGrid->setCurrentIndex(FPart.index(row, TObjectStateFlowPart::TimeColumn));
    UpdateControls();
}

void TObjectStateFlowFrm::UpdateControls() {
    const TScheduleRow* row = FPart.Row(CurrentKey());
    const bool editable = row && row->Editable();
    // Setting the date or time emits the same signals as typing. Without the flag, moving from a
    // row on the 1st at 08:00 to one on the 5th at 17:30 would fire after setDate and store the
    // 5th at 08:00 in the second row.
    FShowing = true;
    if (row) {
        FDate->setDate(row->Time.date());
        FTime->setTime(row->Time.time());
        FState->setCurrentIndex(FState->findData(row->Status));
    }
    FShowing = false;
    // Rows of the server's kinds can be selected and read, but their editors and Remove stay
    // disabled. Add does not depend on the selection.
    for (QWidget* control : std::initializer_list<QWidget*>{FDateLab, FDate, FTime, FStateLab,
                                                            FState, FRemove})
        control->setEnabled(editable);
}

void TObjectStateFlowFrm::EditorsChanged() {
    if (FShowing)
        return;
    const qint64 key = CurrentKey();
    // A row whose state is not among the three leaves the combo without a current item; gsNormal
    // is used then.
    const int status = FState->currentData().isValid() ? FState->currentData().toInt() : gsNormal;
    // A new time can move the row in the sorted list, so it is found again by key. The refresh
    // this causes runs under FShowing and does not come back here.
    if (FPart.Change(key, QDateTime(FDate->date(), FTime->time()), status))
        Select(key);
}

// Acts on the current row, so one must be selected first. A status not in the combo is ignored.
void TObjectStateFlowFrm::SetCurrentStatus(int status) {
    const int index = FState->findData(status);
    if (index < 0)
        return;
    FState->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the change is passed on by hand.
    EditorsChanged();
}

void TObjectStateFlowFrm::AddBtnClick() {
    // The server compares the schedule with its own clock.
    QDateTime now = DatabaseNow(FDb);
    // Drops the fraction of a second, which the editor and the list do not show: 10:15:42.870
    // becomes 10:15:42.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    Select(FPart.Add(now, gsNormal));
}

void TObjectStateFlowFrm::RemoveBtnClick() {
    const qint64 key = CurrentKey();
    // Read before the removal, after which the key no longer has a position.
    const int row = FPart.RowOf(key);
    if (!FPart.Remove(key))
        return;
    // The selection stays at the same position or falls back to the new last row. With five rows,
    // removing index 1 selects index 1 again; removing index 4 selects min(4, 3) = 3.
    if (FPart.rowCount() > 0)
        Select(FPart.KeyAt(qMin(row, FPart.rowCount() - 1)));
    UpdateControls();
}

namespace {

// The row's own comparison leaves out the key, so it is checked here too: removing a row and
// adding one with the same time and state counts as a change.
bool SameRows(const QList<TScheduleRow>& a, const QList<TScheduleRow>& b) {
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].Key != b[i].Key || !(a[i] == b[i]))
            return false;
    return true;
}

} // namespace

bool ShowObjectStateFlow(IDialogRunner<TObjectStateFlowFrm>& runner, TObjectStateFlowPart& part,
                         sql::Connection* db, int presetState, QWidget* owner) {
    // What Cancel gives back: the rows as they stood when the dialog opened.
    const TPendingRows<TScheduleRow> snapshot = part.Rows();
    bool accepted = false;
    try {
        // Lives only inside the try block, so the dialog and its grid are gone before the rows are
        // put back, after a cancel as well as after an exception.
        TObjectStateFlowFrm dialog(part, db, owner);
        // The preset is added as a pending row at the present time, so accepting at once already
        // counts as a change, and Cancel takes it away again.
        if (presetState >= 0) {
            dialog.AddBtnClick();
            dialog.SetCurrentStatus(presetState);
        }
        runner.Run(dialog);
        accepted = dialog.result() == QDialog::Accepted;
    } catch (...) {
        part.SetRows(snapshot);
        throw;
    }
    if (!accepted) {
        part.SetRows(snapshot);
        return false;
    }
    // Accepting is not enough: a time moved and then moved back gives false, and the caller starts
    // no edit.
    return !SameRows(snapshot.Rows(), part.Rows().Rows());
}
