/*
 * Lists the drivers, lets the user change them in memory and writes the differences to the
 * database in one transaction. LoadList fills two collections from one query: FSnapshot keeps the
 * records as read, by id, and FDrivers is the working list that adding, editing and removing
 * change. ShowDrivers rebuilds the grid from FDrivers after each such step, so a grid row is also
 * an index into that list. SaveDrivers compares the two collections to find what to update, insert
 * and delete. A record with ID 0 is new and gets its real id only during the save.
 */
#include "ManageDriversFrm.h"

#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "Pictures.h"
#include "Questions.h"
#include "sql/Connection.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order is shared by the header labels, the items appended in ShowDrivers and its table of
// widths; the model is created with five columns to match.
enum Column { NameColumn, ObjectColumn, RegionColumn, ActiveColumn, IdColumn };

// The usual way to run the editor, as a modal dialog. RunEditor uses it when FRunner is null;
// another runner can stand in its place and answer without exec.
struct ModalRunner final : DriverEditorRunner {
    bool Run(EditDriverFrm& editor) override { return editor.exec() == QDialog::Accepted; }
};

// A database null becomes an empty text, so the rest of the code handles one kind of "no value".
QString Text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

ManageDriversFrm::ManageDriversFrm(ManagerContext& context, Questions* questions, QWidget* parent)
    : QDialog(parent), FContext(context),
      FOwnQuestions(std::make_unique<MessageBoxQuestions>(this, QMessageBox::Question,
                                                          QMessageBox::Critical)),
      FGrid(new QTableView(this)), FModel(new QStandardItemModel(0, 5, this)),
      FEdit(new QPushButton(Pictures::Icon(QStringLiteral("car")), QStringLiteral("Edit"), this)),
      FDelete(new QPushButton(QStringLiteral("Delete"), this)) {
    // The same Questions object is handed on to the editor in RunEditor, so both dialogs ask and
    // report through it.
    FQuestions = questions ? questions : FOwnQuestions.get();
    setObjectName(QStringLiteral("manageDriversFrm"));
    setWindowTitle(QStringLiteral("Drivers"));
    resize(760, 460);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* add = new QPushButton(Pictures::Icon(QStringLiteral("car")), QStringLiteral("Add"), this);
    add->setObjectName(QStringLiteral("addDriverBtn"));
    FEdit->setObjectName(QStringLiteral("editDriverBtn"));
    FDelete->setObjectName(QStringLiteral("deleteDriverBtn"));
    FDelete->hide(); // nothing in the dialog shows it
    top->addWidget(add);
    top->addWidget(FEdit);
    top->addWidget(FDelete);
    top->addStretch();
    layout->addLayout(top);
    FGrid->setObjectName(QStringLiteral("driversGrd"));
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->hide();
    FGrid->setColumnHidden(IdColumn, true);
    layout->addWidget(FGrid);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* save = new QPushButton(Pictures::Icon(QStringLiteral("save")), QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("saveBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    bottom->addWidget(save);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(add, &QPushButton::clicked, this, &ManageDriversFrm::AddDriver);
    connect(FEdit, &QPushButton::clicked, this, &ManageDriversFrm::EditDriver);
    connect(FDelete, &QPushButton::clicked, this, &ManageDriversFrm::RemoveDriver);
    // EditDriver does not receive the clicked index; it works from the selected row, as it does
    // for the button.
    connect(FGrid, &QTableView::doubleClicked, this, &ManageDriversFrm::EditDriver);
    connect(save, &QPushButton::clicked, this, &ManageDriversFrm::SaveDrivers);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ManageDriversFrm::~ManageDriversFrm() = default;

// Both accept and reject end up here, as does closing the window, so FChanged can stay true only
// after an accepted save. SaveDrivers therefore sets it before it calls accept.
void ManageDriversFrm::done(int result) {
    if (result != QDialog::Accepted)
        FChanged = false;
    QDialog::done(result);
}

void ManageDriversFrm::ShowDrivers() {
    // Read before the rows are removed, because the selection goes with them.
    const int selected = SelectedRow();
    FModel->setRowCount(0);
    FModel->setHorizontalHeaderLabels(
        {FContext.Text(QStringLiteral("driverNameCol")), FContext.Text(QStringLiteral("driverObjectCol")),
         FContext.Text(QStringLiteral("driverRegionCol")), FContext.Text(QStringLiteral("driverActiveCol")),
         QStringLiteral("ID")});
    for (const KastrelDriverRecord& driver : std::as_const(FDrivers)) {
        auto* active = new QStandardItem;
        active->setCheckable(true);
        active->setCheckState(driver.Active ? Qt::Checked : Qt::Unchecked);
        FModel->appendRow({new QStandardItem(driver.Name), new QStandardItem(driver.ObjectNumber),
                           new QStandardItem(driver.Region), active,
                           new QStandardItem(QString::number(driver.ID))});
    }
    FGrid->setColumnHidden(IdColumn, true);
    // Relative widths 2, 1, 6, 1 of the dialog's width, the region taking what is left.
    QHeaderView* header = FGrid->horizontalHeader();
    // All columns are first made freely sizable, then the region column stretches. A stretched
    // column takes its width from the header, so the loop below leaves it out.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(RegionColumn, QHeaderView::Stretch);
    // At the initial width of 760 this gives 720: 144 for the name and 72 each for object and
    // active. The lower bound of 400 keeps the columns at 80 and 40 or more in a narrow window.
    const int width = std::max(this->width() - 40, 400);
    const int weights[] = {2, 1, 6, 1};
    for (int column : {NameColumn, ObjectColumn, ActiveColumn})
        FGrid->setColumnWidth(column, width * weights[column] / 10);
    // The selection is restored by position, not by driver: after a removal the next driver is
    // selected, and after removing the last row none is.
    if (selected >= 0 && selected < FDrivers.size())
        FGrid->selectRow(selected);
}

int ManageDriversFrm::SelectedRow() const {
    const QModelIndexList rows =
        FGrid->selectionModel() ? FGrid->selectionModel()->selectedRows() : QModelIndexList();
    // Callers use this directly as an index into FDrivers. That holds because the rows are
    // appended in list order and the grid is not sorted; sorting it would need a lookup by record
    // instead.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ManageDriversFrm::LoadList() {
    FContext.Log(QStringLiteral("Loading driver list."));
    // Both collections are emptied together, so that a failed load leaves no old records in one of
    // them for SaveDrivers to take as additions or removals.
    FSnapshot.clear();
    FDrivers.clear();
    std::unique_ptr<sql::Connection> db;
    try {
        db = ManagerDatabase::Open(FContext.DatabaseConnection());
    } catch (const std::exception& e) {
        FContext.SQLServerState(false);
        FContext.Log(QStringLiteral("Error occured: ") + QString::fromUtf8(e.what()));
        ShowDrivers();
        return;
    }
    try {
        const sql::ResultSet table = db->queryFirst(ManagerQueries::Query_GetDriverListForEditing);
        for (int row = 0; row < table.rowCount(); ++row) {
            const auto value = [&](const char* column) {
                return table.value(row, QLatin1String(column));
            };
            KastrelDriverRecord driver;
            driver.ID = value("Id").toInt();
            driver.Name = Text(value("Name"));
            driver.Region = Text(value("Region"));
            driver.Password = Text(value("Password"));
            driver.ObjectNumber = Text(value("Object"));
            driver.Active = value("Active").toInt() != 0;
            driver.Zones = KastrelDrivers::ParseIds(Text(value("Zones")));
            driver.Regions = KastrelDrivers::ParseIds(Text(value("Regions")));
            // Snapshot and working list get each record in the same step. If reading breaks off
            // later, the drivers not read are in neither, and a save does not take them for
            // deleted.
            FSnapshot.insert(driver.ID, driver);
            FDrivers << driver;
        }
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured: ") + QString::fromUtf8(e.what()));
    }
    ShowDrivers();
    FEdit->setEnabled(!FDrivers.isEmpty());
    FDelete->setEnabled(!FDrivers.isEmpty());
    FChanged = false;
}

bool ManageDriversFrm::RunEditor(KastrelDriverRecord* driver, const QString& titleKey) {
    EditDriverFrm editor(FContext, FQuestions, this);
    // Prepare stores the pointer and the editor writes through it when it is saved, so the record
    // must stay valid and in place until Run returns.
    editor.Prepare(driver);
    editor.SetTitle(titleKey);
    editor.SetNameCheck(this);
    ModalRunner modal;
    return (FRunner ? FRunner : &modal)->Run(editor);
}

void ManageDriversFrm::AddDriver() {
    FContext.Log(QStringLiteral("New button clicked."));
    // The record starts with ID 0 and joins the list only after the editor was accepted, so
    // cancelling leaves nothing to undo.
    KastrelDriverRecord driver;
    if (!RunEditor(&driver, QStringLiteral("NewDriver"))) {
        FContext.Log(QStringLiteral("Cancelled out from driver addition window."));
        return;
    }
    FContext.Log(QStringLiteral("New driver added."));
    FDrivers << driver;
    ShowDrivers();
}

void ManageDriversFrm::EditDriver() {
    const int row = SelectedRow();
    if (row < 0) {
        FQuestions->ShowError(FContext.Translation().TranslateLines(QStringLiteral("mustSelectDriver")),
                              FContext.Text(QStringLiteral("mustSelect")));
        return;
    }
    FContext.Log(QStringLiteral("Edit button clicked."));
    // The editor writes straight into the list element on its Save and leaves it untouched on
    // Cancel. Nothing may be added to or removed from FDrivers while it runs, since that could
    // move the element.
    if (RunEditor(&FDrivers[row], QStringLiteral("EditDriver")))
        FContext.Log(QStringLiteral("Driver changes confirmed."));
    else
        FContext.Log(QStringLiteral("Cancelled out from driver edit widnow."));
    ShowDrivers();
}

void ManageDriversFrm::RemoveDriver() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    const int id = FModel->item(row, IdColumn)->text().toInt();
    // Starts as false so that a failed connection or query refuses the removal, just as a driver
    // that is not free does. The query answers with a row when the driver may be removed.
    bool free = false;
    try {
        const auto db = ManagerDatabase::Open(FContext.DatabaseConnection());
        free = !db->queryFirst(ManagerQueries::Query_CheckIfDriverFreeAndOffline,
                               {{QStringLiteral("NavigatorDriver"), id}})
                    .isEmpty();
    } catch (const std::exception& e) {
        FContext.Log(
            QStringLiteral("Error occured while trying to check if driver is free and offline. ") +
            QString::fromUtf8(e.what()));
    }
    if (!free) {
        FQuestions->ShowError(
            FContext.Translation().TranslateLines(QStringLiteral("failDeleteDriver_Online")),
            FContext.Text(QStringLiteral("cannotDelete")));
        return;
    }
    if (!FQuestions->AskYesNo(
            FContext.Translation().TranslateLines(QStringLiteral("deleteDriverConfirm")),
            FContext.Text(QStringLiteral("RemoveDriver"))))
        return;
    FContext.Log(QStringLiteral("Delete button clicked."));
    // Only the working list changes here. The record is still in FSnapshot, and its absence from
    // FDrivers is what makes SaveDrivers delete it.
    FDrivers.removeAt(row);
    ShowDrivers();
}

bool ManageDriversFrm::SaveDrivers() {
    FContext.Log(QStringLiteral("Save button clicked."));
    // One zone or region link to add or delete. A new driver has no id yet when the links are
    // collected, so its place in the inserts list stands in until the inserts have run.
    struct Relation {
        int Driver; // the working list's index of a new driver when New
        int Id;
        bool New;
    };
    QList<KastrelDriverRecord> updates, inserts, deletes;
    QList<Relation> zoneDeletes, regionDeletes, zoneInserts, regionInserts;
    // Works by elimination: each stored driver found in the working list is taken out of this
    // copy, and what remains was removed. With 4, 7 and 9 in the snapshot and 4 unchanged, 7
    // renamed and one new driver in the list, 7 is updated, one record is inserted and 9 is
    // deleted.
    QHash<int, KastrelDriverRecord> left = FSnapshot;
    for (const KastrelDriverRecord& driver : std::as_const(FDrivers)) {
        if (driver.ID == 0) {
            // Taken before the append, so it is the position the record is about to get: 0 for the
            // first new driver.
            const int index = int(inserts.size());
            inserts << driver;
            for (int zone : driver.Zones)
                zoneInserts << Relation{index, zone, true};
            for (int region : driver.Regions)
                regionInserts << Relation{index, region, true};
            continue;
        }
        // An id without a snapshot record has nothing to be compared with and is not written.
        if (!left.contains(driver.ID))
            continue;
        const KastrelDriverRecord before = left.take(driver.ID);
        if (before == driver)
            continue;
        updates << driver;
        // Only the difference is written: zones 1 and 2 before and 2 and 5 now give one delete for
        // 1 and one insert for 5, while 2 is not touched.
        if (!driver.ZoneEquals(before.Zones)) {
            for (int zone : before.Zones)
                if (!driver.Zones.contains(zone))
                    zoneDeletes << Relation{driver.ID, zone, false};
            for (int zone : driver.Zones)
                if (!before.Zones.contains(zone))
                    zoneInserts << Relation{driver.ID, zone, false};
        }
        if (!driver.RegionEquals(before.Regions)) {
            for (int region : before.Regions)
                if (!driver.Regions.contains(region))
                    regionDeletes << Relation{driver.ID, region, false};
            for (int region : driver.Regions)
                if (!before.Regions.contains(region))
                    regionInserts << Relation{driver.ID, region, false};
        }
    }
    deletes = left.values();
    // Links need no test of their own: a changed id list makes the records unequal, so its driver
    // is already among the updates.
    const bool writes = !updates.isEmpty() || !inserts.isEmpty() || !deletes.isEmpty();

    std::unique_ptr<sql::Connection> db;
    try {
        db = ManagerDatabase::Open(FContext.DatabaseConnection());
    } catch (const std::exception& e) {
        // The dialog stays open with the working list as it was, so the user can save again.
        FContext.SQLServerState(false);
        FContext.Log(QStringLiteral("Error occured: ") + QString::fromUtf8(e.what()));
        FQuestions->ShowError(FContext.Translation().TranslateLines(QStringLiteral("failSaveDrivers")),
                              FContext.Text(QStringLiteral("Error")));
        return false;
    }
    try {
        // From here to the commit everything runs on this one connection, and any exception leads
        // to the rollback below. The transaction is also opened when there is nothing to write.
        db->exec(QStringLiteral("BEGIN TRANSACTION SavingDriverList"));
        db->queryFirst(ManagerQueries::LockTable_Drivers);
        FContext.Log(QStringLiteral("Number of drivers to update: %1").arg(updates.size()));
        // The region text is not sent; changed zones and regions are written as links further
        // down.
        for (const KastrelDriverRecord& d : std::as_const(updates))
            db->exec(ManagerQueries::Query_UpdateDriver,
                     {{QStringLiteral("Name"), d.Name},
                      {QStringLiteral("Password"), d.Password},
                      {QStringLiteral("Active"), d.Active ? 1 : 0},
                      {QStringLiteral("DriverID"), d.ID},
                      {QStringLiteral("ObjectNumber"), d.ObjectNumber}});
        // Each new driver's relations carry the id its insert was given.
        FContext.Log(QStringLiteral("Number of drivers to be inserted: %1").arg(inserts.size()));
        // Runs parallel to inserts: position n holds the id of the n-th new driver. The ids are
        // not copied into FDrivers, whose new records keep ID 0, so a save repeated after a
        // rollback inserts them again.
        QList<int> newIds;
        for (const KastrelDriverRecord& d : std::as_const(inserts)) {
            db->exec(ManagerQueries::Query_InsertDriver,
                     {{QStringLiteral("Name"), d.Name},
                      {QStringLiteral("Password"), d.Password},
                      {QStringLiteral("Active"), d.Active ? 1 : 0},
                      {QStringLiteral("ObjectNumber"), d.ObjectNumber}});
            // Has to follow its own insert directly and on the same connection, because the server
            // reports only the last identity value generated.
            const QVariant id = db->queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() AS id"))
                                    .value(0, QStringLiteral("id"));
            // Without a usable id the driver's links could not be attached, so the whole save is
            // given up and rolled back.
            if (id.isNull() || id.toInt() <= 0)
                throw std::runtime_error("the new driver's id could not be read back");
            newIds << id.toInt();
        }
        // If two new drivers got the ids 31 and 32, a link with index 1 resolves to 32; a stored
        // driver's link already carries its id. Valid only after the insert loop has filled
        // newIds.
        const auto driverOf = [&newIds](const Relation& r) { return r.New ? newIds.at(r.Driver) : r.Driver; };
        FContext.Log(QStringLiteral("Number of drivers to be deleted: %1").arg(deletes.size()));
        // Adds the links of the deleted drivers to the two delete lists, so this loop must come
        // before those lists are counted and run. The links are taken from the snapshot record, as
        // it was loaded.
        for (const KastrelDriverRecord& d : std::as_const(deletes)) {
            db->exec(ManagerQueries::Query_DeleteDriver, {{QStringLiteral("Id"), d.ID}});
            // Its zone and region rows go with it.
            for (int zone : d.Zones)
                zoneDeletes << Relation{d.ID, zone, false};
            for (int region : d.Regions)
                regionDeletes << Relation{d.ID, region, false};
        }
        FContext.Log(QStringLiteral("Number of zone relations to be deleted: %1").arg(zoneDeletes.size()));
        for (const Relation& r : std::as_const(zoneDeletes))
            db->exec(ManagerQueries::Query_DeleteZoneRelation,
                     {{QStringLiteral("DriverID"), driverOf(r)}, {QStringLiteral("ZoneID"), r.Id}});
        FContext.Log(
            QStringLiteral("Number of region relations to be deleted: %1").arg(regionDeletes.size()));
        for (const Relation& r : std::as_const(regionDeletes))
            db->exec(ManagerQueries::Query_DeleteRegionRelation,
                     {{QStringLiteral("DriverID"), driverOf(r)}, {QStringLiteral("RegionID"), r.Id}});
        FContext.Log(QStringLiteral("Number of zone relations to be added: %1").arg(zoneInserts.size()));
        // Holds links of stored and new drivers alike; driverOf gives each the right id.
        for (const Relation& r : std::as_const(zoneInserts))
            db->exec(ManagerQueries::Query_InsertZoneRelation,
                     {{QStringLiteral("DriverID"), driverOf(r)}, {QStringLiteral("ZoneId"), r.Id}});
        FContext.Log(
            QStringLiteral("Number of region relations to be added: %1").arg(regionInserts.size()));
        for (const Relation& r : std::as_const(regionInserts))
            db->exec(ManagerQueries::Query_InsertRegionRelation,
                     {{QStringLiteral("DriverID"), driverOf(r)}, {QStringLiteral("RegionID"), r.Id}});
        db->exec(QStringLiteral("COMMIT TRANSACTION SavingDriverList"));
    } catch (const std::exception& e) {
        // The rollback has its own try block so that a failure in it cannot hide the first error,
        // which is the one logged below.
        try {
            // SQL Server may already have ended the transaction itself after an error, and a
            // rollback without an open transaction would be an error of its own.
            if (db->isOpen() && db->transactionCount() > 0)
                db->exec(QStringLiteral("ROLLBACK TRANSACTION SavingDriverList"));
        } catch (...) {
            // the connection goes with the failure; nothing was committed
        }
        FContext.Log(QStringLiteral("Error occured: ") + QString::fromUtf8(e.what()));
        FQuestions->ShowError(FContext.Translation().TranslateLines(QStringLiteral("failSaveDrivers")),
                              FContext.Text(QStringLiteral("Error")));
        return false;
    }
    // An accepted save that found no differences leaves this false. It must be set before accept,
    // which runs through done.
    FChanged = writes;
    accept();
    return true;
}
