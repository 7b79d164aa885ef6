#pragma once
// The drivers dialog: the list of patrol drivers, added and changed through the driver editor,
// written by Save in one transaction. Nothing reaches the database before Save; a save that
// fails writes nothing and keeps the dialog open with the edits.

#include "DriverRecords.h"
#include "EditDriverFrm.h"

#include <QDialog>
#include <QHash>

class ManagerContext;
class Questions;
class QPushButton;
class QStandardItemModel;
class QTableView;

// Runs the driver editor for the dialog: shown modally unless a test answers in its place.
class DriverEditorRunner {
public:
    virtual ~DriverEditorRunner() = default;
    // True when the editor ended with OK.
    virtual bool Run(EditDriverFrm& editor) = 0;
};

class ManageDriversFrm : public QDialog, private DriverNameCheck {
    Q_OBJECT
public:
    ManageDriversFrm(ManagerContext& context, Questions* questions, QWidget* parent = nullptr);
    ~ManageDriversFrm() override;

    void LoadList();
    void SetEditorRunner(DriverEditorRunner* runner) { FRunner = runner; }

    void AddDriver();
    void EditDriver();
    void RemoveDriver();
    // Writes every difference in one transaction and closes with OK; false (nothing written,
    // the dialog open) when it failed.
    bool SaveDrivers();
    // Whether the last save wrote a driver row.
    bool Changed() const { return FChanged; }

    const QList<KastrelDriverRecord>& Drivers() const { return FDrivers; }
    QTableView* Grid() const { return FGrid; }

    bool IsDuplicate(int id, const QString& name) const override {
        return KastrelDrivers::IsDuplicateName(FDrivers, id, name);
    }

protected:
    void done(int result) override;

private:
    void ShowDrivers();
    int SelectedRow() const;
    bool RunEditor(KastrelDriverRecord* driver, const QString& titleKey);

    ManagerContext& FContext;
    Questions* FQuestions;
    std::unique_ptr<Questions> FOwnQuestions;
    DriverEditorRunner* FRunner = nullptr;
    QHash<int, KastrelDriverRecord> FSnapshot;
    QList<KastrelDriverRecord> FDrivers;
    bool FChanged = false;
    QTableView* FGrid;
    QStandardItemModel* FModel;
    QPushButton* FEdit;
    QPushButton* FDelete;
};
