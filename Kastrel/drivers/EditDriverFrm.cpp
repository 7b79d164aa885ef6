/*
 * Shows one driver in a modal form and hands the changes back only when they pass the checks.
 * Prepare must run first: it remembers the caller's record, copies it into FCopy and fills the
 * controls, and LoadLists then reads the regions and zones from the database and ticks those the
 * copy names. Save goes the other way, from the controls into FCopy and, after the checks, from
 * FCopy into the caller's record. FZonesRead and FRegionsRead link the two steps: ticks count only
 * when their list was read to the end.
 */
#include "EditDriverFrm.h"

#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "Pictures.h"
#include "Questions.h"
#include "sql/Connection.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A list of ticked names: the tick, the name (read-only), the hidden id.
QTableView* TickList(QWidget* parent, const char* name, QStandardItemModel* model) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    // The model has to be set before the header calls below, since they address columns 0 and 1,
    // which exist only once the view has a model. The missing edit triggers keep the texts from
    // being edited, while a click on a checkable item still changes its tick.
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->setColumnHidden(2, true);
    return grid;
}

void AddRow(QStandardItemModel* model, int id, const QString& name, bool ticked) {
    auto* tick = new QStandardItem;
    tick->setCheckable(true);
    tick->setEditable(false);
    tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    auto* text = new QStandardItem(name);
    text->setEditable(false);
    // The id travels as text in column 2, where LoadLists and Save read it back; the three items
    // must stay in the order tick, name, id.
    model->appendRow({tick, text, new QStandardItem(QString::number(id))});
}

} // namespace

EditDriverFrm::EditDriverFrm(ManagerContext& context, Questions* questions, QWidget* parent)
    : QDialog(parent), FContext(context),
      FOwnQuestions(std::make_unique<MessageBoxQuestions>(this, QMessageBox::Question,
                                                          QMessageBox::Critical)),
      FName(new QLineEdit(this)), FPassword(new QLineEdit(this)), FActive(new QCheckBox(this)),
      FObject(new QLineEdit(this)), FZones(new QStandardItemModel(0, 3, this)),
      FRegions(new QStandardItemModel(0, 3, this)) {
    // A passed-in Questions is not owned and has to outlive the dialog; without one the dialog
    // uses its own message boxes.
    FQuestions = questions ? questions : FOwnQuestions.get();
    setObjectName(QStringLiteral("EditDriverFrm"));
    setWindowTitle(QStringLiteral("Driver"));
    resize(460, 560);
    FName->setObjectName(QStringLiteral("nameTxt"));
    FName->setMaxLength(50);
    FPassword->setObjectName(QStringLiteral("passwordTxt"));
    FPassword->setMaxLength(20);
    FPassword->setEchoMode(QLineEdit::Password);
    FActive->setObjectName(QStringLiteral("activeChk"));
    FActive->setText(QStringLiteral("Active"));
    FObject->setObjectName(QStringLiteral("objectTxt"));
    // Exactly the longest normal form: 2 digits, 1, 6 and 2 with three hyphens make 14, as in
    // "FF-F-FFFFFF-FF".
    FObject->setMaxLength(14);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    form->addRow(label("nameLab", QStringLiteral("Name")), FName);
    form->addRow(label("passwordLab", QStringLiteral("Password")), FPassword);
    form->addRow(QString(), FActive);
    auto* objectRow = new QHBoxLayout;
    objectRow->addWidget(FObject);
    objectRow->addWidget(label("objectHintLab", QStringLiteral("(eg. 12-3-4567)")));
    form->addRow(label("objectLab", QStringLiteral("Object")), objectRow);
    layout->addLayout(form);
    FZones->setHorizontalHeaderLabels({QString(), QStringLiteral("Zone"), QStringLiteral("ID")});
    FRegions->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Region"), QStringLiteral("ID")});
    layout->addWidget(TickList(this, "zonesGrd", FZones));
    layout->addWidget(TickList(this, "regionsGrd", FRegions));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(Pictures::Icon(QStringLiteral("save")), QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("saveBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only declares Questions, and destroying FOwnQuestions needs the
// complete type.
EditDriverFrm::~EditDriverFrm() = default;

void EditDriverFrm::SetTitle(const QString& key) {
    setWindowTitle(FContext.Text(key));
}

void EditDriverFrm::Prepare(KastrelDriverRecord* driver) {
    FContext.Translation().TranslateWindow(this);
    FZones->setHorizontalHeaderLabels(
        {QString(), FContext.Text(QStringLiteral("zoneCol")), QStringLiteral("ID")});
    FRegions->setHorizontalHeaderLabels(
        {QString(), FContext.Text(QStringLiteral("regionCol")), QStringLiteral("ID")});
    FDriver = driver;
    // The pointer is dereferenced at once, so it must not be null, and the record has to stay
    // where it is until the dialog is done, because Save writes through it. The copy must be made
    // before LoadLists, which takes the ticks from it.
    FCopy = *driver;
    FName->setText(FCopy.Name);
    FPassword->setText(FCopy.Password);
    FActive->setChecked(FCopy.Active);
    FObject->setText(FCopy.ObjectNumber);
    LoadLists();
}

// A list that cannot be read stays empty or holds what was read.
void EditDriverFrm::LoadLists() {
    FRegions->setRowCount(0);
    FZones->setRowCount(0);
    // Cleared before anything can fail, so that on every early exit Save keeps the ids already in
    // FCopy instead of taking an empty list for "nothing ticked".
    FZonesRead = FRegionsRead = false;
    std::unique_ptr<sql::Connection> db;
    try {
        db = ManagerDatabase::Open(FContext.DatabaseConnection());
    } catch (const std::exception&) {
        FContext.SQLServerState(false);
        return;
    }
    try {
        const sql::ResultSet regions = db->queryFirst(ManagerQueries::Query_LoadRegionList);
        for (int row = 0; row < regions.rowCount(); ++row) {
            const int id = regions.value(row, QStringLiteral("Id")).toInt();
            AddRow(FRegions, id, regions.value(row, QStringLiteral("Name")).toString(),
                   FCopy.Regions.contains(id));
        }
        // Set only after the last row: if reading breaks off halfway, the rows stay visible but
        // their ticks are not saved. Zones have their own try block, so a failure here does not
        // stop them.
        FRegionsRead = true;
    } catch (const std::exception&) {
    }
    try {
        const sql::ResultSet zones = db->queryFirst(ManagerQueries::Query_LoadZoneList);
        for (int row = 0; row < zones.rowCount(); ++row)
            AddRow(FZones, zones.value(row, QStringLiteral("Id")).toInt(),
                   zones.value(row, QStringLiteral("Name")).toString(), false);
        FZonesRead = true;
    } catch (const std::exception&) {
    }
    // Zones are ticked in a second pass, by the hidden id. This also runs over a partly read list;
    // an id without a row is passed over.
    for (int id : std::as_const(FCopy.Zones))
        for (int row = 0; row < FZones->rowCount(); ++row)
            if (FZones->item(row, 2)->text().toInt() == id) {
                FZones->item(row, 0)->setCheckState(Qt::Checked);
                break;
            }
}

bool EditDriverFrm::Save() {
    FCopy.Name = FName->text();
    FCopy.Password = FPassword->text();
    FCopy.Active = FActive->isChecked();
    // An unchanged name is not tested, so a driver can be saved again under the name it came with.
    // The controls have only gone into FCopy so far, which a failed check may leave half updated:
    // the next Save reads them anew.
    if (FDriver && FCopy.Name != FDriver->Name && FNameCheck &&
        FNameCheck->IsDuplicate(FCopy.ID, FCopy.Name)) {
        FQuestions->ShowError(
            FContext.Translation().TranslateLines(QStringLiteral("failSaveDriver_DuplicateName")),
            FContext.Text(QStringLiteral("duplicateName")));
        FName->setFocus();
        return false;
    }
    const std::optional<QString> number = KastrelDrivers::NormalObjectNumber(FObject->text());
    if (!number) {
        FQuestions->ShowError(
            FContext.Translation().TranslateLines(QStringLiteral("failSaveDriver_InvalidObjectNr")),
            FContext.Text(QStringLiteral("badObjectNr")));
        FObject->setFocus();
        return false;
    }
    FCopy.ObjectNumber = *number;
    // The box shows the normal form too: "12-3-4567" becomes "12-3-4567-0".
    FObject->setText(*number);
    if (FZonesRead) {
        // Rebuilt from the ticks in row order. That order does not matter to the record's
        // equality, which compares the ids as sets.
        FCopy.Zones.clear();
        for (int row = 0; row < FZones->rowCount(); ++row)
            if (FZones->item(row, 0)->checkState() == Qt::Checked)
                FCopy.Zones << FZones->item(row, 2)->text().toInt();
    }
    if (FRegionsRead) {
        FCopy.Regions.clear();
        QStringList regionNames;
        for (int row = 0; row < FRegions->rowCount(); ++row)
            if (FRegions->item(row, 0)->checkState() == Qt::Checked) {
                FCopy.Regions << FRegions->item(row, 2)->text().toInt();
                regionNames << FRegions->item(row, 1)->text();
            }
        // The same form as the list loads it, so that an unchanged driver stays unchanged.
        FCopy.Region = KastrelDrivers::RegionText(regionNames);
    }
    // FDriver is null until Prepare has run; the dialog then closes with OK without handing
    // anything back.
    if (FDriver)
        *FDriver = FCopy;
    accept();
    return true;
}
