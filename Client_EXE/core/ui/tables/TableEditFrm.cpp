/*
 * Edits a database table in a grid and keeps the changes in memory until OK. Prepare() loads the
 * rows and lookups, and the model reads and writes them in FRows. The first change to a row opens
 * an edit, which PostRow() has to check and close before the operator can move to another row, add
 * one, open the sub-table or press OK. OK then writes the master rows and any kept detail rows in
 * one transaction, unless the form holds its changes for the form that opened it.
 */
#include "TableEditFrm.h"
#include "ui_TableEditFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "WheelRows.h"

#include "sql/Error.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

// ---------------------------------------------------------------- the grid's model

class TTableEditModel : public QAbstractTableModel {
public:
    explicit TTableEditModel(TTableEditFrm& form) : QAbstractTableModel(&form), F(form) {}

    using TItems = QList<QPair<QVariant, QString>>;
    // Each item pairs the stored key with the text shown for it. The column numbers hold for the
    // loaded rows only, so Prepare() rebuilds the map.
    QHash<int, TItems> Lookups; // by column

    // Called after FRows has been replaced from outside the model; the empty reset makes the views
    // read everything again.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A table's cells have no children, so a valid parent has no rows.
        return parent.isValid() ? 0 : F.FRows.RowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(F.FRows.Columns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const QVariant value = F.FRows.Row(index.row()).Values.at(index.column());
        if (role == Qt::DisplayRole && Lookups.contains(index.column())) {
            // Keys are compared as text, so a number 5 matches a key "5". A null value or a key
            // missing from the list falls through and shows the raw value.
            for (const auto& [key, text] : Lookups.value(index.column()))
                if (!value.isNull() && key.toString() == value.toString())
                    return text;
        }
        return value;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The untranslated field name, which the delegate needs to find a column's mask.
        if (orientation == Qt::Horizontal && role == Qt::UserRole)
            return F.FRows.Columns().value(section);
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // The fields' captions are their names' translations.
        return Tr(F.FRows.Columns().value(section));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (!F.FReadOnly)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || F.FReadOnly || !index.isValid())
            return false;
        // Writing the same value again succeeds without opening an edit, so merely leaving an
        // editor does not make the row count as changed.
        if (F.FRows.Row(index.row()).Values.at(index.column()) == value)
            return true;
        // Must come before SetValue(): it copies the row's old values for a later undo.
        F.RowEdited(index.row());
        F.FRows.SetValue(index.row(), index.column(), value);
        emit dataChanged(index, index);
        return true;
    }
    void RemoveRow(int row) {
        beginRemoveRows({}, row, row);
        F.FRows.Remove(row);
        endRemoveRows();
    }
    void AppendRow() {
        // The new row's index is the count before appending: with 3 rows, row 3 is announced and
        // then added.
        const int row = F.FRows.RowCount();
        beginInsertRows({}, row, row);
        // The new row receives the master's key at once, which ties a detail row to its master.
        F.FRows.Append(F.FHow.MasterKeyField, F.FMasterId);
        endInsertRows();
    }

private:
    TTableEditFrm& F;
};

namespace {

// The cells' editors: a list for a lookup column, a masked line for a column with a mask.
class TTableEditDelegate : public QStyledItemDelegate {
public:
    TTableEditDelegate(const TTableEditModel& model, const TTableEditDescription& how,
                       QObject* parent)
        : QStyledItemDelegate(parent), FModel(model), FHow(how) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // A lookup wins over a mask when a column has both.
        if (FModel.Lookups.contains(index.column())) {
            auto* combo = new QComboBox(parent);
            for (const auto& [key, text] : FModel.Lookups.value(index.column()))
                combo->addItem(text, key);
            return combo;
        }
        const QString mask = FHow.Masks.value(Field(index));
        if (!mask.isEmpty()) {
            auto* edit = new QLineEdit(parent);
            // The group keeps alternatives together: the mask a|b becomes ^(?:a|b)$, whereas ^a|b$
            // would tie each anchor to one side only.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("^(?:") + mask + QStringLiteral(")$")), edit));
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The edit role gives the stored key; the display role would give the lookup's text.
            const QVariant key = index.data(Qt::EditRole);
            combo->setCurrentIndex(
                combo->findData(key.toString(), Qt::UserRole, Qt::MatchFixedString));
            if (combo->currentIndex() < 0)
                for (int i = 0; i < combo->count(); ++i)
                    if (combo->itemData(i).toString() == key.toString())
                        combo->setCurrentIndex(i);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Stores the key of the chosen entry, not its visible text.
            model->setData(index, combo->currentData(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    QString Field(const QModelIndex& index) const {
        // Lower-cased before the lookup, so the keys in Masks have to be in lower case to be
        // found.
        return FModel.headerData(index.column(), Qt::Horizontal, Qt::UserRole).toString().toLower();
    }
    const TTableEditModel& FModel;
    // A reference to the form's own description, so one set after construction applies to the
    // editors as well.
    const TTableEditDescription& FHow;
};

} // namespace

// ---------------------------------------------------------------- the form

TTableEditFrm::TTableEditFrm(sql::Connection& db, IOperatorMessages* boxes, QWidget* parent)
    : QDialog(parent), ui(new Ui::TableEditFrm), FDb(db), FBoxes(boxes),
      FModel(new TTableEditModel(*this)) {
    ui->setupUi(this);
    ui->DBGrid->setModel(FModel);
    ui->DBGrid->setItemDelegate(new TTableEditDelegate(*FModel, FHow, this));
    ui->DBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->DBGrid->verticalHeader()->hide();
    ui->SubTableBtn->hide();
    connect(ui->AddBtn, &QPushButton::clicked, this, &TTableEditFrm::AddBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TTableEditFrm::DeleteBtnClick);
    connect(ui->SubTableBtn, &QPushButton::clicked, this, &TTableEditFrm::SubTableBtnClick);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TTableEditFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TTableEditFrm::reject);
    // Connected after setModel(), because the view gets a new selection model there and a
    // connection to the earlier one would be lost.
    connect(ui->DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { CurrentRowChanged(current.row()); });
}

TTableEditFrm::~TTableEditFrm() {
    delete ui;
}

void TTableEditFrm::SetName(const QString& name) {
    setObjectName(name);
    FHow.Name = name;
}

void TTableEditFrm::SetDescription(const TTableEditDescription& how) {
    FHow = how;
    // An empty name keeps the present object name, which WriteChanges() uses to name the
    // transaction.
    if (!how.Name.isEmpty())
        setObjectName(how.Name);
    // The flag keeps the wheel handling from being installed twice when a description is set
    // again.
    if (how.WheelMovesRows && !FWheelMovesRows) {
        WheelMovesCurrentRow(ui->DBGrid);
        FWheelMovesRows = true;
    }
}

void TTableEditFrm::SetDetailForm(TTableEditFrm* detail, IDialogRunner<TTableEditFrm>* runner) {
    // The form takes over the detail editor and reuses it for each master row.
    FDetail.reset(detail);
    FDetailRunner = runner;
    // Passing the window flags keeps the detail a window of its own; setParent() without them
    // would embed it in this form.
    if (detail)
        detail->setParent(this, detail->windowFlags());
}

void TTableEditFrm::SetOnSubTable(ITableEditSubTable* handler, const QString& buttonName) {
    FOnSubTable = handler;
    if (!buttonName.isEmpty())
        ui->SubTableBtn->setObjectName(buttonName);
}

// Shows rows handed in instead of loading them. It also turns on holding, so OK accepts without
// writing to the database.
void TTableEditFrm::UseRows(const TTableEditRows& rows) {
    FRows = rows;
    FRowsGiven = true;
    FHold = true;
}

QTableView* TTableEditFrm::Grid() const {
    return ui->DBGrid;
}

bool TTableEditFrm::IsColumnHidden(const QString& field) const {
    const int c = FRows.Column(field);
    // A field that is not among the columns counts as hidden.
    return c < 0 || ui->DBGrid->isColumnHidden(c);
}

void TTableEditFrm::Tell(const QString& key, const QString& argument) {
    QString text = Tr(key);
    if (!argument.isEmpty())
        text.replace(QLatin1String("%s"), argument);
    ShowMessageBox(FBoxes, text, Tr(QStringLiteral("error")), miError, this, mbOk);
}

// ---------------------------------------------------------------- showing

bool TTableEditFrm::Execute(IDialogRunner<TTableEditFrm>& runner) {
    // When loading fails the operator has been told already and the dialog is never run.
    if (!Prepare())
        return false;
    runner.Run(*this);
    return result() == QDialog::Accepted;
}

// Gets the form ready for one showing and can be called again for the next. Rows come first, then
// lookups, since those are placed by column number, and then the reset that shows both.
bool TTableEditFrm::Prepare() {
    TranslateForm(this);
    setWindowTitle(Tr(FHow.Caption()));
    try {
        if (!FRowsGiven)
            FRows.Load(FDb, FHow.SelectSQL, FMasterId);
        FModel->Lookups.clear();
        for (const TTableEditLookup& lookup : std::as_const(FHow.Lookups)) {
            const int column = FRows.Column(lookup.Field);
            // A lookup for a field the query did not return is skipped.
            if (column < 0)
                continue;
            TTableEditModel::TItems items;
            const sql::ResultSet rs =
                FDb.queryFirst(lookup.SelectSQL, {}, {}, QStringLiteral("MSQuery"));
            // The lookup query must return the key in its first column and the text in its second.
            for (int r = 0; r < rs.rowCount(); ++r)
                items << qMakePair(rs.value(r, 0), rs.value(r, 1).toString());
            FModel->Lookups.insert(column, items);
        }
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TTableEditFrm: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FBoxes, QString::fromUtf8(e.what()));
        return false;
    }
    FModel->Reset();
    // Cleared before the first row is selected, so an edit left from an earlier showing is not
    // posted against the new rows.
    FEditRow = -1;
    // Hiding comes after the reset, when the header has its sections for the new columns.
    Layout();
    // The sub-table button: the detail editor's caption, or the handler's own name's.
    ui->SubTableBtn->setVisible(FDetail || FOnSubTable);
    if (FDetail)
        ui->SubTableBtn->setText(Tr(FDetail->Description().Caption()));
    ui->DBGrid->setEditTriggers(FReadOnly ? QAbstractItemView::NoEditTriggers
                                          : QAbstractItemView::DoubleClicked |
                                                QAbstractItemView::EditKeyPressed |
                                                QAbstractItemView::AnyKeyPressed);
    if (FRows.RowCount() > 0)
        SetCurrent(0);
    UpdateButtons();
    return true;
}

void TTableEditFrm::Layout() {
    const QStringList columns = FRows.Columns();
    for (int c = 0; c < columns.size(); ++c)
        ui->DBGrid->setColumnHidden(c, FHow.IsHidden(columns.at(c)));
}

void TTableEditFrm::UpdateButtons() {
    ui->AddBtn->setEnabled(!FReadOnly);
    // With no rows there is nothing to delete, whatever the read-only state.
    ui->DeleteBtn->setEnabled(!FReadOnly && FRows.RowCount() > 0);
    const int row = CurrentRow();
    // A detail belongs to a stored row; a handler acts on any current row.
    ui->SubTableBtn->setEnabled(row >= 0 && (FOnSubTable || !FRows.Row(row).IsNew()));
}

// ---------------------------------------------------------------- the rows

int TTableEditFrm::CurrentRow() const {
    const QModelIndex current = ui->DBGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QVariant TTableEditFrm::CurrentValue(const QString& field) const {
    return FRows.Value(CurrentRow(), field);
}

void TTableEditFrm::SetCurrent(int row, const QString& field) {
    int column = field.isEmpty() ? -1 : FRows.Column(field);
    // Without a known field the first visible column is used: with column 0 hidden and column 1
    // shown, the cursor goes to 1. If all are hidden it falls back to 0.
    for (int c = 0; column < 0 && c < FRows.Columns().size(); ++c)
        if (!ui->DBGrid->isColumnHidden(c))
            column = c;
    if (column < 0)
        column = 0;
    ui->DBGrid->setCurrentIndex(FModel->index(row, column));
}

bool TTableEditFrm::SetCurrentValue(const QString& field, const QVariant& value) {
    const int column = FRows.Column(field);
    const int row = CurrentRow();
    if (column < 0 || row < 0)
        return false;
    // Goes through the model, so a value set from code opens an edit just as typing does and is
    // refused when the form is read-only.
    return FModel->setData(FModel->index(row, column), value, Qt::EditRole);
}

void TTableEditFrm::RowEdited(int row) {
    // Only the first change to a row takes the copy; a second would overwrite the original values
    // with edited ones. It also keeps FEditNew true for a row just added.
    if (FEditRow == row)
        return;
    FEditRow = row;
    FEditNew = false;
    FEditBefore = FRows.Row(row).Values;
}

void TTableEditFrm::CurrentRowChanged(int current) {
    // Leaving a row stores it; a refused row keeps the grid on it.
    if (!FMovingBack && FEditRow >= 0 && current != FEditRow) {
        const int row = FEditRow;
        if (!PostRow()) {
            FMovingBack = true;
            SetCurrent(row);
            FMovingBack = false;
        }
    }
    UpdateButtons();
}

// Checks the row in edit and closes the edit. Nothing is written to the database here: the values
// already stand in FRows. With no open edit it succeeds at once; on false the edit stays open, so
// callers must stop.
bool TTableEditFrm::PostRow() {
    if (FEditRow < 0)
        return true;
    const int row = FEditRow;
    if (FHow.RequireAllFields) {
        // The row stays as typed; the operator learns which cell is missing.
        const QStringList columns = FRows.Columns();
        for (int c = 0; c < columns.size(); ++c) {
            // The operator cannot fill a hidden column, so an empty one does not block the row.
            if (ui->DBGrid->isColumnHidden(c))
                continue;
            const QVariant value = FRows.Row(row).Values.at(c);
            if (value.isNull() || value.toString().isEmpty()) {
                Tell(QStringLiteral("TableEditFieldEmpty"), Tr(columns.at(c)));
                FMovingBack = true;
                SetCurrent(row, columns.at(c));
                FMovingBack = false;
                return false;
            }
        }
    }
    try {
        // The check queries the database. If it throws, the row is refused like a duplicate,
        // because its uniqueness is not known.
        if (TableEditIsDuplicate(FDb, FHow, FRows, row)) {
            Tell(QStringLiteral("Duplicate"));
            return false;
        }
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TTableEditFrm.PostRow: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FBoxes, QString::fromUtf8(e.what()));
        return false;
    }
    FEditRow = -1;
    FEditNew = false;
    UpdateButtons();
    return true;
}

void TTableEditFrm::AddBtnClick() {
    // One edit is tracked at a time, so the open one has to be closed before a new row takes its
    // place.
    if (FReadOnly || !PostRow())
        return;
    FModel->AppendRow();
    const int row = FRows.RowCount() - 1;
    for (auto text = FHow.NewRowTexts.cbegin(); text != FHow.NewRowTexts.cend(); ++text)
        if (const int c = FRows.Column(text.key()); c >= 0) {
            // Written straight into the row, bypassing setData(), which would open an ordinary
            // edit and take a copy of the row. The view therefore has to be told by hand.
            FRows.Row(row).Values[c] = Tr(text.value());
            emit FModel->dataChanged(FModel->index(row, c), FModel->index(row, c));
        }
    // The new row is in edit from the start, so leaving it runs the checks even if nothing was
    // typed.
    FEditRow = row;
    FEditNew = true;
    // A new row has no earlier values to return to; Delete removes it instead.
    FEditBefore.clear();
    FMovingBack = true;
    SetCurrent(row);
    FMovingBack = false;
    UpdateButtons();
    ui->DBGrid->setFocus();
}

// Does one of three things: gives up an open edit, drops a row not yet stored without asking, or
// removes a stored row after the questions. The database is not changed until OK.
void TTableEditFrm::DeleteBtnClick() {
    const int row = CurrentRow();
    if (FReadOnly || row < 0)
        return;
    // Example: a stored cell changed from 5 to 7 goes back to 5 on the first Delete and the row
    // stays; a second Delete then asks about the row itself.
    if (row == FEditRow && !FEditNew) {
        // An edit of a stored row is given up, not the row.
        FRows.Row(row).Values = FEditBefore;
        FEditRow = -1;
        emit FModel->dataChanged(FModel->index(row, 0),
                                 FModel->index(row, FModel->columnCount() - 1));
        UpdateButtons();
        return;
    }
    if (row != FEditRow && !FRows.Row(row).IsNew()) {
        // An empty question means deleting without this confirmation; the in-use check below still
        // runs.
        if (!FHow.DeleteQuestion.isEmpty() &&
            ShowMessageBox(FBoxes, Tr(FHow.DeleteQuestion), Tr(QStringLiteral("Confirm")),
                           miConfirm, this, mbYes | mbNo) != mrYes)
            return;
        try {
            // The description's text may spell a line break as a backslash and an n, which is
            // turned into a real one here.
            const QString inUse = FHow.InUseQuestion.isEmpty()
                                      ? Tr(QStringLiteral("QuestionDeleteRecordInUse"))
                                      : Tr(FHow.InUseQuestion)
                                            .replace(QLatin1String("\\n"), QLatin1String("\n"));
            // Asked only when other records use the row, so a stored row can bring two questions.
            // Declining either leaves it in place.
            if (TableEditInUseCount(FDb, FHow, FRows.Row(row).Id) > 0 &&
                ShowMessageBox(FBoxes, inUse, Tr(QStringLiteral("Confirm")), miWarning, this,
                               mbYes | mbNo) != mrYes)
                return;
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("TTableEditFrm.Delete: ") + QString::fromUtf8(e.what()));
            ShowPlainMessage(FBoxes, QString::fromUtf8(e.what()));
            UpdateButtons();
            return;
        }
    }
    // Rows below the deleted one move up: with row 5 in edit and row 2 deleted, the edit is now in
    // row 4.
    if (row == FEditRow)
        FEditRow = -1;
    else if (FEditRow > row)
        --FEditRow;
    // A deleted master row takes its details' changes with it: its delete statements decide
    // what becomes of the detail rows.
    FDetailRows.remove(FRows.Row(row).Id.toLongLong());
    // Removing the current row makes the view pick another while the row numbers are shifting. The
    // flag keeps CurrentRowChanged() from posting an edit at that moment.
    FMovingBack = true;
    FModel->RemoveRow(row);
    FMovingBack = false;
    UpdateButtons();
}

void TTableEditFrm::SubTableBtnClick() {
    const int row = CurrentRow();
    // The current row must pass its checks before anything is opened on top of it.
    if (row < 0 || !PostRow())
        return;
    // A handler takes precedence over a detail editor when both are set.
    if (FOnSubTable) {
        FOnSubTable->SubTable(*this);
        return;
    }
    // Details are kept under the master's id, so a row not yet stored cannot have any.
    if (!FDetail || FRows.Row(row).IsNew())
        return;
    const qint64 id = FRows.Row(row).Id.toLongLong();
    FDetail->SetMasterId(id);
    FDetail->SetReadOnly(FReadOnly);
    // Makes the detail load from the database for this master. If its rows were accepted earlier
    // in this session, UseRows() brings those back instead, so unsaved detail changes show again.
    FDetail->FRowsGiven = false;
    if (FDetailRows.contains(id))
        FDetail->UseRows(FDetailRows.value(id));
    // The detail's OK must not write on its own; its rows go to the database together with this
    // form's.
    FDetail->SetHoldChanges(true);
    // Cancelling the detail keeps the rows from an earlier accepted showing, if there were any.
    if (FDetail->Execute(FDetailRunner ? *FDetailRunner : ModalDialogRunner<TTableEditFrm>()))
        FDetailRows.insert(id, FDetail->Rows());
}

void TTableEditFrm::OkBtnClick() {
    if (!PostRow())
        return;
    // A holding form accepts with its changes still in memory, for its opener to collect through
    // Rows(). A failed write keeps the dialog open with the changes in it.
    if (!FHold && !FReadOnly && !WriteChanges())
        return;
    accept();
}

bool TTableEditFrm::WriteChanges() {
    bool details = false;
    // Changed details alone are enough to write, even if no master row was touched.
    for (const TTableEditRows& rows : std::as_const(FDetailRows))
        details = details || rows.HasChanges();
    if (!FRows.HasChanges() && !details)
        return true;
    // The name goes into the SQL text between square brackets, so only letters, digits and
    // underscores are let through. A name such as "My table" falls back to TableEdit.
    static const QRegularExpression plain(QStringLiteral("^\\w+$"));
    const QString name =
        plain.match(objectName()).hasMatch() ? objectName() : QStringLiteral("TableEdit");
    try {
        // Inside a transaction already open on the connection, a save point of its own.
        const bool nested = FDb.transactionCount() > 0;
        FDb.exec((nested ? QStringLiteral("SAVE TRANSACTION [")
                         : QStringLiteral("BEGIN TRANSACTION [")) +
                 name + u']');
        try {
            // Master rows go first, then the details under their master's id. Details of deleted
            // masters were already dropped by DeleteBtnClick().
            FRows.Write(FDb, FHow, FMasterId);
            for (auto it = FDetailRows.begin(); it != FDetailRows.end(); ++it)
                if (FDetail)
                    it.value().Write(FDb, FDetail->Description(), it.key());
            // Inside an outer transaction the commit is left to whoever opened it.
            if (!nested)
                FDb.exec(QStringLiteral("COMMIT TRANSACTION [") + name + u']');
        } catch (...) {
            try {
                // Under an outer transaction the name is that of the save point, so only this
                // form's work is undone. The count is tested because the server may already have
                // ended the transaction, and a rollback without one is an error.
                FDb.exec(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION [") + name + u']');
            } catch (const std::exception& e) {
                // Logged only, so that the error which caused the rollback is the one rethrown and
                // shown.
                ProgramLog(QStringLiteral("TTableEditFrm rollback: ") +
                           QString::fromUtf8(e.what()));
            }
            throw;
        }
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TTableEditFrm.Write: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FBoxes, QString::fromUtf8(e.what()));
        return false;
    }
    // Reached only after the writes have gone through; after a failure the kept details remain for
    // another OK.
    FRows.Written();
    for (TTableEditRows& rows : FDetailRows)
        rows.Written();
    // The next showing of a detail then loads its rows from the database again.
    FDetailRows.clear();
    return true;
}
