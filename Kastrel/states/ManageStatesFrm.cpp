/*
 * Lets the operator edit the driver states in two grids, built-in and custom, and writes the
 * differences to the database on save. LoadStates puts every row both into a snapshot map by id
 * and into a grid's list; the grids change only the lists. SaveStates opens a transaction and
 * calls Write, which finds inserts, updates and deletes by holding the lists against the
 * snapshots. FChanged tells whether rows were written, so it is set after the commit and cleared
 * by done on other ways out. LoadStates has to run before editing, as the constructor fills
 * neither list.
 */
#include "ManageStatesFrm.h"
#include "ui_ManageStatesFrm.h"

#include "ManagerContext.h"
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "MaskedEditColumn.h"
#include "Pictures.h"
#include "sql/Connection.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>

#include <stdexcept>

const QColor StatesListModel::ReadOnlyColor(224, 224, 224);

namespace {

// The built-in states' names are translated by the model (PropertyValue).
QList<ListProperty<DriverState>> StateProperties(bool defaults) {
    using P = ListProperty<DriverState>;
    // A typed null pointer lets the conditional expressions below pair it with a lambda, which
    // converts to the same function type; a bare nullptr would not compile there.
    void (*const none)(DriverState&, const QVariant&) = nullptr;
    // Built-in states have no setter for name and priority. ID and StoredName have none in either
    // list and stay hidden; StoredName keeps the keyword where the Name column shows its
    // translation.
    return {
        P{QStringLiteral("Name"), [](const DriverState& s) -> QVariant { return s.Name; },
          defaults ? none : [](DriverState& s, const QVariant& v) { s.Name = v.toString(); }},
        P{QStringLiteral("Priority"),
          [](const DriverState& s) -> QVariant {
              return s.Priority.isEmpty() ? QStringLiteral("1") : s.Priority;
          },
          defaults ? none : [](DriverState& s, const QVariant& v) { s.Priority = v.toString(); }},
        P{QStringLiteral("Color"), [](const DriverState&) { return QVariant(); }, none},
        P{QStringLiteral("Text"), [](const DriverState& s) -> QVariant { return s.Text; },
          [](DriverState& s, const QVariant& v) { s.Text = v.toString(); }},
        P{QStringLiteral("Time"), [](const DriverState& s) -> QVariant { return s.Time; },
          [](DriverState& s, const QVariant& v) { s.Time = v.toString(); }},
        P{QStringLiteral("ID"), [](const DriverState& s) -> QVariant { return s.ID; }, none},
        P{QStringLiteral("StoredName"), [](const DriverState& s) -> QVariant { return s.Name; },
          none},
    };
}

// The "Color" cell shows the priority's colour, also while its row is selected.
class ColorCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
    }
};

// "Priority" of a custom state: a choice of 1 to 5, taken at once.
class PriorityDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        // Filled before the connect, because adding items to an empty box selects the first one
        // and would otherwise signal a choice the operator did not make.
        box->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4"), QStringLiteral("5")});
        // A choice is committed at once, so the model has it without waiting for the editor to
        // close. The const_cast is needed because createEditor is const and the signal is not.
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, box] { emit const_cast<PriorityDelegate*>(this)->commitData(box); });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // Without the blocker, showing the stored value would count as a choice and be written
        // straight back.
        const QSignalBlocker blocker(box);
        // A value outside 1 to 5 is not found, gives -1 and selects "1"; the model keeps its own
        // value until something is committed.
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

// A state that a driver is in cannot go: the driver would be left in a state that is not there.
class StateInUse : public std::runtime_error {
public:
    // Name is the stored name for the operator's message; the base text only reaches the log.
    explicit StateInUse(const QString& name)
        : std::runtime_error("A driver is in this state."), Name(name) {}
    QString Name;
};

void SetUpGrid(QTableView* grid, StatesListModel* model, bool defaults, QObject* owner) {
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setColumnHidden(StatesListModel::IdCol, true);
    grid->setColumnHidden(StatesListModel::StoredNameCol, true);
    // A view does not own the delegates set on it, so they get the owner as parent and are deleted
    // with it.
    grid->setItemDelegateForColumn(StatesListModel::ColorCol, new ColorCellDelegate(owner));
    grid->setItemDelegateForColumn(StatesListModel::TimeCol, new MaskedEditColumn(owner));
    // The built-in grid opens an editor on moving to a cell, clicking a selected one or
    // double-clicking, but not on typing. It needs no PriorityDelegate, since its priorities are
    // fixed.
    if (defaults) {
        grid->setEditTriggers(QAbstractItemView::CurrentChanged |
                              QAbstractItemView::SelectedClicked |
                              QAbstractItemView::DoubleClicked);
    } else {
        grid->setItemDelegateForColumn(StatesListModel::PriorityCol, new PriorityDelegate(owner));
        grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    }
}

} // namespace

// ---- StatesListModel ----------------------------------------------------------------------------

StatesListModel::StatesListModel(ManagerContext& context, bool defaults, QObject* parent)
    : SortableBindingList<DriverState>(StateProperties(defaults), parent), FContext(context),
      FDefaults(defaults) {}

QVariant StatesListModel::PropertyValue(const DriverState& item, int column) const {
    // Only the shown value is translated; the item keeps its keyword, so the comparison with the
    // snapshot is not disturbed.
    if (FDefaults && column == NameCol)
        return FContext.Text(item.Name);
    return SortableBindingList<DriverState>::PropertyValue(item, column);
}

// Of a built-in state only the times of states 2 to 4 and the text of state 5 change.
bool StatesListModel::CanEdit(const QModelIndex& index) const {
    // Color is worked out from the priority, and the columns from IdCol on are hidden, so they are
    // closed in both lists.
    if (!index.isValid() || index.column() == ColorCol || index.column() >= IdCol)
        return false;
    if (!FDefaults)
        return true;
    const int id = At(index.row()).ID;
    return (index.column() == TimeCol && id >= 2 && id <= 4) ||
           (index.column() == TextCol && id == 5);
}

QVariant StatesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole) {
        // The colour is worked out at each request, so a changed priority needs no second value to
        // be kept in step.
        if (index.column() == ColorCol)
            return DriverState::ColorByPriority(At(index.row()).PriorityValue());
        return CanEdit(index) ? QColor(Qt::white) : ReadOnlyColor;
    }
    return SortableBindingList<DriverState>::data(index, role);
}

Qt::ItemFlags StatesListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (CanEdit(index))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant StatesListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const QVariant name = SortableBindingList<DriverState>::headerData(section, orientation, role);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return name;
    return FContext.Text(QStringLiteral("manageStatesFrm.%1Col").arg(name.toString()));
}

// ---- ManageStatesFrm ----------------------------------------------------------------------------

ManageStatesFrm::ManageStatesFrm(ManagerContext& context, Questions* questions, QWidget* parent)
    : QDialog(parent), FContext(context),
      FOwnQuestions(questions ? nullptr
                              : std::make_unique<MessageBoxQuestions>(this, QMessageBox::Question,
                                                                      QMessageBox::Warning)),
      FQuestions(questions ? questions : FOwnQuestions.get()),
      ui(std::make_unique<Ui::ManageStatesFrm>()),
      FDefaults(new StatesListModel(context, true, this)),
      FCustoms(new StatesListModel(context, false, this)) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("manageStatesFrm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->newBtn->setIcon(Pictures::Icon(QStringLiteral("marker_add")));
    ui->deleteBtn->setIcon(Pictures::Icon(QStringLiteral("marker_minus")));
    ui->saveBtn->setIcon(Pictures::Icon(QStringLiteral("save")));
    SetUpGrid(ui->defaultStatesGrd, FDefaults, true, this);
    SetUpGrid(ui->customStatesGrd, FCustoms, false, this);
    connect(ui->newBtn, &QPushButton::clicked, this, &ManageStatesFrm::AddState);
    connect(ui->deleteBtn, &QPushButton::clicked, this, &ManageStatesFrm::DeleteState);
    // A failed save leaves the dialog open with the edits; only a committed one closes it as
    // accepted.
    connect(ui->saveBtn, &QPushButton::clicked, this, [this] {
        if (SaveStates())
            accept();
    });
    connect(ui->cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ui->deleteBtn->setEnabled(false);
}

ManageStatesFrm::~ManageStatesFrm() = default;

void ManageStatesFrm::LoadStates() {
    FContext.Log(QStringLiteral("Loading state list."));
    FDefaultSnapshot.clear();
    FCustomSnapshot.clear();
    QList<DriverState> defaults, customs;
    try {
        const auto db = ManagerDatabase::OpenForWindow(FContext);
        const sql::ResultSet rows = db->queryFirst(ManagerQueries::Query_GetStates);
        for (int row = 0; row < rows.rowCount(); ++row) {
            const DriverState state(rows.value(row, QStringLiteral("ID")).toInt(),
                                    rows.value(row, QStringLiteral("Name")).toString(),
                                    rows.value(row, QStringLiteral("Priority")).toInt(),
                                    rows.value(row, QStringLiteral("Text")).toString(),
                                    rows.value(row, QStringLiteral("Time")).toInt());
            if (DriverState::IsDefault(state.ID)) {
                FDefaultSnapshot.insert(state.ID, state);
                defaults << state.Copy();
            } else {
                FCustomSnapshot.insert(state.ID, state);
                customs << state.Copy();
            }
        }
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured while trying to load state list. ") +
                     QString::fromUtf8(e.what()));
    }
    // A built-in state without a row gets its defaults in the list but not in the snapshot; that
    // gap is what makes Write insert it, even if the operator changed nothing.
    for (int id = DriverState::FirstDefaultId; id <= DriverState::LastDefaultId; ++id)
        if (!FDefaultSnapshot.contains(id))
            defaults << DriverState::DefaultState(id);
    FDefaults->SetItems(defaults);
    FCustoms->SetItems(customs);
    ui->deleteBtn->setEnabled(!customs.isEmpty());
}

void ManageStatesFrm::AddState() {
    // ID 0 marks a row not yet stored: Write finds no snapshot under it and inserts the row.
    // Several new rows may share it.
    FCustoms->Add(
        DriverState(0, QString(), QStringLiteral("1"), QString(), MaskedEditColumn::DefaultValue));
}

void ManageStatesFrm::DeleteState() {
    const QModelIndex current = ui->customStatesGrd->currentIndex();
    if (!current.isValid())
        return;
    if (!FQuestions->AskYesNo(FContext.Text(QStringLiteral("deleteStateConfirm")),
                              FContext.Text(QStringLiteral("delete"))))
        return;
    // The row leaves only the working list; the database row goes when Write misses its id, so
    // Cancel undoes the deletion. The view's row is the list's index, as no proxy model lies
    // between.
    FCustoms->RemoveAt(current.row());
}

namespace {
// A built-in state as it is always written: its keyword and fixed priority, the operator's
// text only for state 5, the operator's time only for states 2 to 4.
sql::Params DefaultParams(const DriverState& s) {
    // The priorities below repeat the rule in DriverState::DefaultState, so both must change
    // together. State 4 with "00:05:00" writes 300 seconds; state 1 writes 0 whatever its row
    // holds.
    const bool timed = s.ID >= 2 && s.ID <= 4;
    return {{QStringLiteral("StateID"), s.ID},
            {QStringLiteral("Name"), DriverState::DefaultName(s.ID)},
            {QStringLiteral("Priority"), s.ID == 1 ? 1 : 5},
            {QStringLiteral("Text"), s.ID == 5 ? s.Text : QString()},
            {QStringLiteral("Time"), timed ? DriverState::TimeToInt(s.Time) : 0}};
}

sql::Params CustomParams(const DriverState& s) {
    // Carries no id: an insert leaves the number to the database, and an update adds StateID
    // itself.
    return {{QStringLiteral("Name"), s.Name},
            {QStringLiteral("Priority"), s.PriorityValue()},
            {QStringLiteral("Text"), s.Text},
            {QStringLiteral("Time"), DriverState::TimeToInt(s.Time)}};
}
} // namespace

// Compares the working lists with the rows as loaded and writes the differences.
void ManageStatesFrm::Write(sql::Connection& db, bool& wrote) {
    using Q = ManagerQueries;
    QList<DriverState> missing, defaultUpdates, customUpdates, customInserts;
    QList<int> customDeletes;
    for (const DriverState& s : FDefaults->Items()) {
        // An id outside the snapshot had no row at loading. For the rest operator== compares the
        // texts as they stand: "0:10:00" against "00:10:00" causes an update, though both mean 600
        // seconds.
        if (!FDefaultSnapshot.contains(s.ID))
            missing << s;
        else if (!(s == FDefaultSnapshot.value(s.ID)))
            defaultUpdates << s;
    }
    QSet<int> kept;
    for (const DriverState& s : FCustoms->Items()) {
        kept.insert(s.ID);
        if (!FCustomSnapshot.contains(s.ID))
            customInserts << s;
        else if (!(s == FCustomSnapshot.value(s.ID)))
            customUpdates << s;
    }
    for (auto it = FCustomSnapshot.cbegin(); it != FCustomSnapshot.cend(); ++it)
        if (!kept.contains(it.key()))
            customDeletes << it.key();

    if (!missing.isEmpty()) {
        FContext.Log(QStringLiteral("Missing default state cout: %1").arg(missing.size()));
        // The flag is set ahead of the statements, but SaveStates reads it only after the commit,
        // so a failed write announces nothing.
        wrote = true;
        // The switch lets SQL Server take the fixed ids 1 to 5 in place of numbers of its own. It
        // belongs to the session and is not undone by a rollback, so the catch turns it off before
        // passing the error on.
        db.exec(Q::IdentityInsert_States(true));
        try {
            for (const DriverState& s : missing)
                db.exec(Q::Query_InsertDefaultState, DefaultParams(s));
        } catch (...) {
            db.exec(Q::IdentityInsert_States(false));
            throw;
        }
        db.exec(Q::IdentityInsert_States(false));
    }
    if (!defaultUpdates.isEmpty()) {
        FContext.Log(QStringLiteral("Number of default states to be updated: %1")
                         .arg(defaultUpdates.size()));
        wrote = true;
        for (const DriverState& s : defaultUpdates)
            db.exec(Q::Query_UpdateState, DefaultParams(s));
    }
    if (!customUpdates.isEmpty()) {
        FContext.Log(
            QStringLiteral("Number of custom states to be updated: %1").arg(customUpdates.size()));
        wrote = true;
        for (const DriverState& s : customUpdates) {
            sql::Params params = CustomParams(s);
            params.insert(QStringLiteral("StateID"), s.ID);
            db.exec(Q::Query_UpdateState, params);
        }
    }
    if (!customInserts.isEmpty()) {
        FContext.Log(
            QStringLiteral("Number of custom states to be inserted: %1").arg(customInserts.size()));
        wrote = true;
        for (const DriverState& s : customInserts)
            db.exec(Q::Query_InsertState, CustomParams(s));
    }
    if (!customDeletes.isEmpty()) {
        FContext.Log(
            QStringLiteral("Number of custom states to be deleted: %1").arg(customDeletes.size()));
        wrote = true;
        for (int id : customDeletes) {
            // Checked inside the transaction and after the other writes, so a driver in one of
            // these states stops the whole save: the throw makes SaveStates roll back the inserts
            // and updates as well.
            const sql::ResultSet drivers =
                db.queryFirst(Q::Query_CountDriversInState, {{QStringLiteral("StateID"), id}});
            if (!drivers.isEmpty() && drivers.value(0, 0).toInt() > 0)
                throw StateInUse(FCustomSnapshot.value(id).Name);
            db.exec(Q::Query_DeleteState, {{QStringLiteral("StateId"), id}});
        }
    }
}

// One transaction: on any failure nothing is written and the dialog keeps the operator's edits.
bool ManageStatesFrm::SaveStates() {
    FContext.Log(QStringLiteral("Saving states."));
    // An edit still open in a grid belongs to the save.
    for (QTableView* grid : {ui->defaultStatesGrd, ui->customStatesGrd})
        if (QWidget* editor = grid->indexWidget(grid->currentIndex()))
            grid->itemDelegateForIndex(grid->currentIndex())
                ->setModelData(editor, grid->model(), grid->currentIndex());
    // Declared outside the try, so that the handler can roll back on the same connection; it is
    // still null if opening failed.
    std::unique_ptr<sql::Connection> db;
    try {
        db = ManagerDatabase::OpenForWindow(FContext);
        db->exec(QStringLiteral("BEGIN TRANSACTION SaveStates"));
        db->queryFirst(ManagerQueries::LockTable_States);
        bool wrote = false;
        Write(*db, wrote);
        db->exec(QStringLiteral("COMMIT TRANSACTION SaveStates"));
        // A save without differences commits an empty transaction and leaves FChanged false, yet
        // returns true, so the dialog closes as accepted.
        FChanged = wrote;
        return true;
    } catch (const std::exception& e) {
        if (db && db->isOpen()) {
            try {
                // SQL Server may already have ended the transaction after an error, and a rollback
                // without one would itself fail.
                if (db->transactionCount() > 0)
                    db->exec(QStringLiteral("ROLLBACK TRANSACTION SaveStates"));
            } catch (...) {
                // the connection goes with the failure; nothing was committed
            }
        }
        FContext.Log(QStringLiteral("Error occured while saving states. ") +
                     QString::fromUtf8(e.what()));
        // The log gets each failure; a state in use is also shown to the operator by name.
        if (const auto* inUse = dynamic_cast<const StateInUse*>(&e))
            FQuestions->ShowError(
                FormatText(FContext.Text(QStringLiteral("stateInUse")), {inUse->Name}),
                FContext.Text(QStringLiteral("Error")));
        return false;
    }
}

// Any close but a successful save leaves nothing to announce.
void ManageStatesFrm::done(int result) {
    // accept, reject and the window's close button all end here, so a flag left by an earlier save
    // cannot outlast a cancelled run.
    if (result != QDialog::Accepted)
        FChanged = false;
    QDialog::done(result);
}
