#pragma once
// The driver editor: name, password (never shown), active flag, object number, zones and
// regions of one driver. It edits a copy; the caller's record takes the copy only when Save
// passes the checks (a duplicate name, an object number that is none).

#include "DriverRecords.h"

#include <QDialog>

#include <functional>

class ManagerContext;
class Questions;
class QCheckBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;

// The duplicate-name test the editor asks (driver id, name) -> duplicate.
class DriverNameCheck {
public:
    virtual ~DriverNameCheck() = default;
    virtual bool IsDuplicate(int id, const QString& name) const = 0;
};

class EditDriverFrm : public QDialog {
    Q_OBJECT
public:
    EditDriverFrm(ManagerContext& context, Questions* questions, QWidget* parent = nullptr);
    ~EditDriverFrm() override;

    // Keeps the record, makes the working copy and fills the controls and both lists.
    void Prepare(KastrelDriverRecord* driver);
    void SetTitle(const QString& key);
    void SetNameCheck(const DriverNameCheck* check) { FNameCheck = check; }

    // The checks, then the record takes the copy and the dialog closes with OK; false (the
    // dialog open, the record untouched) when a check failed.
    bool Save();

    QLineEdit* NameBox() const { return FName; }
    QLineEdit* PasswordBox() const { return FPassword; }
    QCheckBox* ActiveBox() const { return FActive; }
    QLineEdit* ObjectBox() const { return FObject; }
    QStandardItemModel* ZoneList() const { return FZones; }
    QStandardItemModel* RegionList() const { return FRegions; }

private:
    void LoadLists();

    ManagerContext& FContext;
    Questions* FQuestions;
    std::unique_ptr<Questions> FOwnQuestions;
    const DriverNameCheck* FNameCheck = nullptr;
    KastrelDriverRecord* FDriver = nullptr;
    KastrelDriverRecord FCopy;
    QLineEdit* FName;
    QLineEdit* FPassword;
    QCheckBox* FActive;
    QLineEdit* FObject;
    QStandardItemModel* FZones;
    QStandardItemModel* FRegions;
    // A list that could not be read leaves the driver's ids of it as they were.
    bool FZonesRead = false;
    bool FRegionsRead = false;
};
