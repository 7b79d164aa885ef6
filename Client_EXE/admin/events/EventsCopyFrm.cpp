/*
 * Lets the operator pick an object or a template, shows its event descriptions and builds a copy
 * of them for the target. Fill reads the possible sources, ShowObjects or ShowTemplates puts them
 * in the lists, and a choice in either list ends in ShowSource, which reads the descriptions into
 * FSource and fills the grid. OkBtnClick makes the copy from FSource and FTarget and writes
 * nothing to the database. ShowEventsCopy ties this together: it creates the dialog, fills it,
 * runs it and returns the copy or nothing.
 */
#include "EventsCopyFrm.h"
#include "ui_EventsCopyFrm.h"

#include "EventTemplates.h"
#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "WheelRows.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>

namespace {

const QString Component = QStringLiteral("MSEventsCopyQuery");
// Cells keep their sort key in a role of their own, apart from what they show.
constexpr int SortRole = Qt::UserRole + 1;

// Indexed by TColumn, so the captions have to stay in the order of that enum.
const char* const Captions[TEventsCopyFrm::ColumnCount] = {"eventcode", "name", "reactionname",
                                                           "window", "sound"};

QStandardItem* TextCell(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    // The upper-case key makes sorting ignore case: "alarm" comes before "Zone", although a plain
    // comparison puts capitals first.
    item->setData(text.toUpper(), SortRole);
    return item;
}

QStandardItem* CheckCell(bool on) {
    auto* item = new QStandardItem;
    item->setEditable(false);
    item->setCheckable(false);
    // Setting the check state makes the view draw a box, while the item stays not checkable, so a
    // click does not change it. The key of 0 or 1 puts unchecked rows first when ascending.
    item->setData(on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    item->setData(on ? 1 : 0, SortRole);
    return item;
}

} // namespace

TEventsCopyFrm::TEventsCopyFrm(sql::Connection& db, IOperatorMessages* boxes,
                               const QList<TEventDescription>& target,
                               const TEventDescriptionOwner& owner, QWidget* parent)
    : QDialog(parent), ui(new Ui::TEventsCopyFrm), FDb(db), FBoxes(boxes), FTarget(target),
      FOwner(owner) {
    ui->setupUi(this);
    FModel = new QStandardItemModel(0, ColumnCount, this);
    FModel->setSortRole(SortRole);
    for (int c = 0; c < ColumnCount; ++c) {
        FModel->setHeaderData(c, Qt::Horizontal, Tr(QLatin1String(Captions[c])));
        // The first click on a column sorts it ascending, the next descending.
        FModel->setHeaderData(c, Qt::Horizontal, int(Qt::AscendingOrder),
                              Qt::InitialSortOrderRole);
    }
    ui->EventsGrd->setModel(FModel);
    QHeaderView* header = ui->EventsGrd->horizontalHeader();
    // Switching sorting on sorts at once by the indicator's column; -1 means no column, so the
    // rows keep the order in which they were added.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    ui->EventsGrd->setSortingEnabled(true);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    WheelMovesCurrentRow(ui->EventsGrd);
    // A radio button also sends `toggled` when it goes off. Acting on the button that goes on
    // fills the lists once for each switch.
    connect(ui->CopyFromObjectRbt, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ShowObjects();
    });
    connect(ui->CopyFromTemplateRbt, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ShowTemplates();
    });
    connect(ui->SourceCmb, &QComboBox::currentIndexChanged, this, &TEventsCopyFrm::SourceChosen);
    connect(ui->NumberCmb, &QComboBox::currentIndexChanged, this, &TEventsCopyFrm::NumberChosen);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TEventsCopyFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // OK stays off until ShowSource has found descriptions to copy.
    ui->OkBtn->setEnabled(false);
}

TEventsCopyFrm::~TEventsCopyFrm() {
    delete ui;
}

// An error from reading the objects or the templates passes to the caller. Reading the first
// source's descriptions comes at the end and is handled inside ShowSource.
void TEventsCopyFrm::Fill() {
    FObjects.clear();
    FByNumber.clear();
    const sql::ResultSet objects = FDb.queryFirst(
        QStringLiteral("SELECT id, name, REPLACE(receivernr + '-' + linenr + '-' + "
                       "dbo.Hex(objectid) + '-' + dbo.Hex(subgroup), '_', '?') FROM objects "
                       "ORDER BY receivernr, linenr, objectid, subgroup, id"),
        {}, {}, Component);
    for (int r = 0; r < objects.rowCount(); ++r)
        FByNumber << TChoice{objects.value(r, 0).toLongLong(),
                             objects.value(r, 1).toString().trimmed(),
                             objects.value(r, 2).toString().trimmed()};
    FObjects = FByNumber;
    // The sort is stable and starts from the number order, so objects with the same name stay
    // ordered by number. FByNumber itself keeps the order of the query.
    std::stable_sort(FObjects.begin(), FObjects.end(), [](const TChoice& a, const TChoice& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    FTemplates.clear();
    for (const TEventTemplate& t : ReadEventTemplates(FDb))
        FTemplates << TChoice{t.Id, t.Name, QString()};
    if (ui->CopyFromTemplateRbt->isChecked())
        ShowTemplates();
    else
        ShowObjects();
}

// SourceChosen and ShowSource ask the template radio button, not this list, what kind of id they
// have. This has to run with that button off, or an object's id would be read as a template's.
void TEventsCopyFrm::ShowObjects() {
    FFilling = true;
    {
        // The first item added to an empty combo box becomes current and would signal a choice;
        // the blockers keep that from reading a source while the lists are half filled.
        const QSignalBlocker names(ui->SourceCmb);
        const QSignalBlocker numbers(ui->NumberCmb);
        ui->SourceCmb->clear();
        ui->NumberCmb->clear();
        for (const TChoice& c : std::as_const(FObjects))
            ui->SourceCmb->addItem(c.Name, c.Id);
        for (const TChoice& c : std::as_const(FByNumber))
            ui->NumberCmb->addItem(c.Number, c.Id);
        ui->SourceCmb->setCurrentIndex(FObjects.isEmpty() ? -1 : 0);
    }
    ui->NumberCmb->setVisible(true);
    // Cleared before the call below, because SourceChosen returns at once while it is set. That
    // one call then reads the first source, or clears the grid when the index is -1.
    FFilling = false;
    SourceChosen(ui->SourceCmb->currentIndex());
}

void TEventsCopyFrm::ShowTemplates() {
    // Works as ShowObjects does, but leaves the number list empty; it expects the template radio
    // button to be on.
    FFilling = true;
    {
        const QSignalBlocker names(ui->SourceCmb);
        const QSignalBlocker numbers(ui->NumberCmb);
        ui->SourceCmb->clear();
        ui->NumberCmb->clear();
        for (const TChoice& c : std::as_const(FTemplates))
            ui->SourceCmb->addItem(c.Name, c.Id);
        ui->SourceCmb->setCurrentIndex(FTemplates.isEmpty() ? -1 : 0);
    }
    // A template has no number.
    ui->NumberCmb->setVisible(false);
    FFilling = false;
    SourceChosen(ui->SourceCmb->currentIndex());
}

bool TEventsCopyFrm::ChooseSource(qint64 id) {
    const int at = ui->SourceCmb->findData(id);
    if (at < 0)
        return false;
    ui->SourceCmb->setCurrentIndex(at);
    // A combo box sends no signal when the index is already current, so the direct call makes sure
    // the source is read in that case too.
    SourceChosen(at);
    return true;
}

// 0 stands for no choice; ShowSource reads nothing for it.
qint64 TEventsCopyFrm::SourceId() const {
    const QVariant id = ui->SourceCmb->currentData();
    return id.isValid() ? id.toLongLong() : 0;
}

void TEventsCopyFrm::SourceChosen(int index) {
    if (FFilling)
        return;
    // The number list follows the name list, and the other way round.
    if (!ui->CopyFromTemplateRbt->isChecked() && index >= 0) {
        // The lists are ordered differently, so the partner is found by id: an object first by
        // name may be fifth by number. The blocker stops NumberChosen from answering and reading
        // the same source again.
        const QSignalBlocker block(ui->NumberCmb);
        ui->NumberCmb->setCurrentIndex(ui->NumberCmb->findData(ui->SourceCmb->itemData(index)));
    }
    ShowSource();
}

void TEventsCopyFrm::NumberChosen(int index) {
    // An index of -1 means the number list has no choice, and the name list then keeps its own.
    if (FFilling || index < 0)
        return;
    {
        const QSignalBlocker block(ui->SourceCmb);
        ui->SourceCmb->setCurrentIndex(ui->SourceCmb->findData(ui->NumberCmb->itemData(index)));
    }
    ShowSource();
}

void TEventsCopyFrm::ShowSource() {
    const qint64 id = SourceId();
    // Cleared before reading, so a failed read leaves an empty grid and OK disabled instead of the
    // previous source's rows.
    FSource.clear();
    try {
        if (id > 0)
            FSource = ui->CopyFromTemplateRbt->isChecked() ? ReadTemplateDescriptions(FDb, id)
                                                           : ReadObjectDescriptions(FDb, id);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Event descriptions] The source was not read: ") + error);
        ShowMessageBox(FBoxes, error, Tr(QStringLiteral("error")), miError, this, mbOk);
    }
    // In the order of their range's start, as a number.
    QList<TEventDescription> rows = FSource;
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.ValueFrom.toLongLong() < b.ValueFrom.toLongLong();
    });
    TDescriptionNames names;
    try {
        names = ReadDescriptionNames(FDb);
    } catch (const std::exception&) {
        // The names are only shown; the rows are listed without them.
    }
    // Sorting is off while the rows change, and the indicator is cleared before it is switched on
    // again. A column chosen for the previous source would otherwise sort the new rows at once and
    // undo the order by range start.
    ui->EventsGrd->setSortingEnabled(false);
    ui->EventsGrd->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FModel->removeRows(0, FModel->rowCount());
    for (const TEventDescription& row : std::as_const(rows)) {
        QList<QStandardItem*> line;
        // The cells have to follow the order of TColumn, as the captions do. appendRow hands them
        // to the model, which deletes them in removeRows.
        line << TextCell(UnderscoresToQuestionMarks(row.EventCode())) << TextCell(row.Name)
             << TextCell(names.Reaction(row.Reaction)) << CheckCell(row.Window)
             << CheckCell(row.Sound);
        FModel->appendRow(line);
    }
    ui->EventsGrd->setSortingEnabled(true);
    ui->OkBtn->setEnabled(!rows.isEmpty());
}

void TEventsCopyFrm::OkBtnClick() {
    if (FSource.isEmpty())
        return;
    if (ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar tikrai norite kopijuoti šiuos įvykius?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes) {
        // Nothing was copied: the caller is told so.
        reject();
        return;
    }
    // The copy is built against the target rows given to the constructor and stored before accept,
    // so it is there when the caller sees the dialog accepted. After a refusal FCopy stays empty.
    FCopy = CopyEventDescriptions(FSource, FTarget, FOwner.ObjectId, FOwner.ExampleId);
    accept();
}

// An empty result covers three cases: the sources could not be read, the operator cancelled, or
// the operator answered No. The error message appears in the first one, and the dialog is then not
// run.
std::optional<TDescriptionCopy> ShowEventsCopy(IDialogRunner<TEventsCopyFrm>& dialogs,
                                               sql::Connection& db, IOperatorMessages* boxes,
                                               const QList<TEventDescription>& target,
                                               const TEventDescriptionOwner& owner,
                                               QWidget* parent) {
    TEventsCopyFrm dialog(db, boxes, target, owner, parent);
    TranslateForm(&dialog);
    try {
        dialog.Fill();
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Event descriptions] The copy sources were not read: ") + error);
        ShowMessageBox(boxes, error, Tr(QStringLiteral("error")), miError, parent, mbOk);
        return std::nullopt;
    }
    dialogs.Run(dialog);
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    // Returned by value, so the copy outlives the local dialog that holds it.
    return dialog.Copy();
}
