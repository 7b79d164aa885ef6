#pragma once
// The states dialog: the built-in driver states (only their times and the completion text can
// change) and the station's own states, edited on working copies and written in one
// transaction on Save.

#include "DriverState.h"
#include "Questions.h"
#include "SortableBindingList.h"

#include <QDialog>
#include <QMap>

#include <memory>

class ManagerContext;
namespace Ui {
class ManageStatesFrm;
}
namespace sql {
class Connection;
}

// The rows of one of the dialog's grids.
class StatesListModel : public SortableBindingList<DriverState> {
public:
    enum Column { NameCol, PriorityCol, ColorCol, TextCol, TimeCol, IdCol, StoredNameCol };
    StatesListModel(ManagerContext& context, bool defaults, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static const QColor ReadOnlyColor;

protected:
    QVariant PropertyValue(const DriverState& item, int column) const override;

private:
    bool CanEdit(const QModelIndex& index) const;
    ManagerContext& FContext;
    bool FDefaults;
};

class ManageStatesFrm : public QDialog {
    Q_OBJECT
public:
    // Without `questions` the dialog asks with message boxes.
    explicit ManageStatesFrm(ManagerContext& context, Questions* questions = nullptr,
                             QWidget* parent = nullptr);
    ~ManageStatesFrm() override;

    // Reads the states; the opener calls it before showing the dialog.
    void LoadStates();
    // True after a save that wrote something.
    bool Changed() const { return FChanged; }

    StatesListModel& DefaultStates() { return *FDefaults; }
    StatesListModel& CustomStates() { return *FCustoms; }
    Ui::ManageStatesFrm& Form() { return *ui; }

    void AddState();    // "New"
    void DeleteState(); // "Delete": the selected custom state, after the operator agrees
    bool SaveStates();  // "Save": true when written (the dialog then closes with OK)

    void done(int result) override;

private:
    void Write(sql::Connection& db, bool& wrote);

    ManagerContext& FContext;
    std::unique_ptr<Questions> FOwnQuestions;
    Questions* FQuestions;
    std::unique_ptr<Ui::ManageStatesFrm> ui;
    StatesListModel* FDefaults;
    StatesListModel* FCustoms;
    QMap<int, DriverState> FDefaultSnapshot;
    QMap<int, DriverState> FCustomSnapshot;
    bool FChanged = false;
};
