#pragma once

#include "DialogRunner.h"
#include "TableEditRows.h"

#include <QDialog>
#include <QMap>

#include <memory>

class IOperatorMessages;
class QTableView;
class TTableEditFrm;
class TTableEditModel;

namespace Ui {
class TableEditFrm;
}

// What the sub-table button does when it opens no detail editor: the caller's own action on the
// editor's current row (opening a link, say).
class ITableEditSubTable {
public:
    virtual ~ITableEditSubTable() = default;
    virtual void SubTable(TTableEditFrm& editor) = 0;
};

// One editing dialog for any small table of the station (cities with their streets, installers,
// hyperlinks ...): a grid with Add and Delete, set up by the caller with a description. The
// operator's changes are kept in the editor's rows while he works; OK writes them in one short
// transaction, or hands them back to the caller when the editor holds its changes for an edit
// of its own. Cancel forgets them. No lock is held while the dialog is shown.
class TTableEditFrm : public QDialog {
    Q_OBJECT
public:
    TTableEditFrm(sql::Connection& db, IOperatorMessages* boxes, QWidget* parent = nullptr);
    ~TTableEditFrm() override;

    // ---- the description ----
    // The form's name: it names the caption's key and the transaction.
    void SetName(const QString& name);
    void SetSelectSQL(const QString& text) { FHow.SelectSQL = text; }
    void SetTableName(const QString& table) { FHow.Table = table; }
    void SetInUseCountSQL(const QString& text) { FHow.InUseCountSQL = text; }
    void SetDeleteSQL(const QString& text) { FHow.DeleteSQL = text; }
    void SetDuplicateCheckSQL(const QString& text) { FHow.DuplicateCheckSQL = text; }
    void SetRequireAllFields(bool value) { FHow.RequireAllFields = value; }
    void SetHiddenFields(const QString& fields) { FHow.SetHiddenFields(fields); }
    void SetMasterKeyField(const QString& field) { FHow.MasterKeyField = field; }
    void SetMask(const QString& field, const QString& expression) {
        FHow.Masks.insert(field.toLower(), expression);
    }
    void SetLookup(const QString& field, const QString& select) {
        FHow.Lookups << TTableEditLookup{field, select};
    }
    void SetDescription(const TTableEditDescription& how);
    const TTableEditDescription& Description() const { return FHow; }
    // The select's parameter, and the master key field's value in new rows.
    void SetMasterId(const QVariant& id) { FMasterId = id; }
    QVariant MasterId() const { return FMasterId; }
    // An operator without the editing right: the grid is read-only, Add and Delete are off.
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool IsReadOnly() const { return FReadOnly; }
    // A detail editor (owned) opened by the sub-table button for the current row, run with
    // the runner given (the modal one when none).
    void SetDetailForm(TTableEditFrm* detail, IDialogRunner<TTableEditFrm>* runner = nullptr);
    TTableEditFrm* DetailForm() const { return FDetail.get(); }
    // The sub-table button calls the handler instead, under the component name given.
    void SetOnSubTable(ITableEditSubTable* handler, const QString& buttonName = {});

    // ---- the rows ----
    // The editor works on these rows (rather than reading its select) and OK hands them back
    // through Rows() instead of writing them.
    void UseRows(const TTableEditRows& rows);
    // OK keeps the changes for the caller (Rows()) instead of writing them.
    void SetHoldChanges(bool value) { FHold = value; }
    const TTableEditRows& Rows() const { return FRows; }

    // Shows the editor through the runner; True when the operator confirmed with OK.
    bool Execute(IDialogRunner<TTableEditFrm>& runner);

    // ---- what the operator does ----
    void AddBtnClick();
    void DeleteBtnClick();
    void SubTableBtnClick();
    void OkBtnClick();
    // Stores the row being edited; False (the operator told why) when it is refused.
    bool PostRow();
    // The grid's current row (-1: none) and a field of it.
    int CurrentRow() const;
    QVariant CurrentValue(const QString& field) const;
    // Makes the row and the field's cell the current one.
    void SetCurrent(int row, const QString& field = {});
    // Types a value into a cell of the current row, as the grid's editor does.
    bool SetCurrentValue(const QString& field, const QVariant& value);
    QTableView* Grid() const;
    bool IsColumnHidden(const QString& field) const;

private:
    bool Prepare();
    void Layout();
    void UpdateButtons();
    void CurrentRowChanged(int current);
    void RowEdited(int row);
    // Writes the changes (with the details') in one transaction; False (told) on failure.
    bool WriteChanges();
    void Tell(const QString& key, const QString& argument = {});

    Ui::TableEditFrm* ui;
    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    TTableEditDescription FHow;
    TTableEditRows FRows;
    TTableEditModel* FModel;
    QVariant FMasterId;
    bool FReadOnly = false;
    bool FRowsGiven = false;
    bool FHold = false;
    std::unique_ptr<TTableEditFrm> FDetail;
    IDialogRunner<TTableEditFrm>* FDetailRunner = nullptr;
    // The details' changes by the master row's id, written with this editor's.
    QMap<qint64, TTableEditRows> FDetailRows;
    ITableEditSubTable* FOnSubTable = nullptr;
    // The row being edited or inserted, and what it held before.
    int FEditRow = -1;
    bool FEditNew = false;
    QVariantList FEditBefore;
    bool FMovingBack = false;
    bool FWheelMovesRows = false;

    friend class TTableEditModel;
};
