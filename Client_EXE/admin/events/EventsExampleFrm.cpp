/*
 * Edits one event-description template in memory and writes it back as a whole. Load fills FEdit,
 * ShowRows rebuilds the grid from FEdit.Rows, and the new, change, delete and copy handlers alter
 * those rows, then redraw and call SetChanged. The description editor receives the dialog itself
 * as its keeper, so its reads and saves land in the same rows. Save() hands a copy of FEdit to
 * SaveEventTemplate, and EditEventsExample drives the sequence: construct, Load, run, then tell
 * the server if the dialog was accepted.
 */
#include "EventsExampleFrm.h"
#include "ui_EventsExampleFrm.h"

#include "ConnectionsModule.h"
#include "EventDescriptionsPart.h"
#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "WheelRows.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// Sorting compares this role instead of the shown text, and the row key sits in a role of its own,
// so neither disturbs what the operator sees.
constexpr int SortRole = Qt::UserRole + 1;
constexpr int KeyRole = Qt::UserRole + 2;

// Indexed by TColumn, so the order here must follow the enum; each entry passes through Tr before
// it becomes a header.
const char* const Captions[TEventsExampleFrm::ColumnCount] = {
    "eventcode", "name", "reactionname", "window", "sound", "SendSMS", "smsname", "SendViaTCP"};

QStandardItem* Cell(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    // The upper-cased copy makes sorting ignore case: "abc" and "ABC" get the same sort value
    // while the cell still shows the text as given.
    item->setData(text.toUpper(), SortRole);
    return item;
}

// An ascending sort puts the "+" rows first, because '+' has a lower character code than '-'.
QString PlusMinus(bool on) {
    return on ? QStringLiteral("+") : QStringLiteral("-");
}

QString YesNoText(bool on) {
    return Tr(on ? QStringLiteral("Yes") : QStringLiteral("No"));
}

} // namespace

// View-only overrides the operator's right: canChange true with viewOnly true still gives
// FCanChange false, and every later check asks FCanChange alone. The connection and both runners
// are kept as references, so they must outlive the dialog.
TEventsExampleFrm::TEventsExampleFrm(sql::Connection& db, IOperatorMessages* boxes,
                                     bool canChange, bool viewOnly,
                                     IDialogRunner<TEventDescriptionFrm>& descriptions,
                                     IDialogRunner<TEventsCopyFrm>& copies, QWidget* parent)
    : QDialog(parent), ui(new Ui::TEventsExampleFrm), FDb(db), FBoxes(boxes),
      FCanChange(canChange && !viewOnly), FViewOnly(viewOnly), FDescriptions(descriptions),
      FCopies(copies) {
    ui->setupUi(this);
    FModel = new QStandardItemModel(0, ColumnCount, this);
    FModel->setSortRole(SortRole);
    for (int c = 0; c < ColumnCount; ++c) {
        FModel->setHeaderData(c, Qt::Horizontal, Tr(QLatin1String(Captions[c])));
        // The first click on a column sorts it ascending, the next descending, and so on.
        FModel->setHeaderData(c, Qt::Horizontal, int(Qt::AscendingOrder),
                              Qt::InitialSortOrderRole);
    }
    ui->EventsGrd->setModel(FModel);
    QHeaderView* header = ui->EventsGrd->horizontalHeader();
    // Section -1 means no sort column. Enabling sorting sorts at once by the header's current
    // section, so without this the rows would not start in the order of FEdit.Rows.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    ui->EventsGrd->setSortingEnabled(true);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for the whole header, which would otherwise set this column back to
    // ResizeToContents; it also needs the model in place, since the section has to exist.
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    WheelMovesCurrentRow(ui->EventsGrd);
    ui->NameEdt->setMaxLength(EventTemplateNameLength);
    ui->NameEdt->setReadOnly(FViewOnly);
    // View-only leaves the box enabled but read-only, so the name can still be selected and
    // copied; an operator merely lacking the right gets it disabled.
    ui->NameEdt->setEnabled(FViewOnly || FCanChange);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TEventsExampleFrm::NewBtnClick);
    connect(ui->ChangeBtn, &QPushButton::clicked, this, &TEventsExampleFrm::ChangeBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TEventsExampleFrm::DeleteBtnClick);
    connect(ui->CopyBtn, &QPushButton::clicked, this, &TEventsExampleFrm::CopyBtnClick);
    // A double click obeys the Change button's state, so it opens nothing when the operator may
    // not change the template.
    connect(ui->EventsGrd, &QTableView::doubleClicked, this, [this] {
        if (ui->ChangeBtn->isEnabled())
            ChangeBtnClick();
    });
    connect(ui->NameEdt, &QLineEdit::textEdited, this, &TEventsExampleFrm::SetChanged);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TEventsExampleFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TEventsExampleFrm::reject);
}

TEventsExampleFrm::~TEventsExampleFrm() {
    delete ui;
}

// Replaces whatever the dialog held. FNames has to be read before ShowRows, which looks up
// reaction and message names in it. Exceptions from the reads go to the caller.
void TEventsExampleFrm::Load(qint64 templateId) {
    // While this is set SetChanged does nothing, so filling the form never counts as an operator's
    // change.
    FLoading = true;
    FEdit = TEventTemplateEdit();
    FEdit.Id = templateId;
    FNames = ReadDescriptionNames(FDb);
    if (templateId > 0) {
        FEdit.Name = ReadEventTemplateName(FDb, templateId);
        FEdit.Rows.Load(ReadTemplateDescriptions(FDb, templateId));
    }
    ui->NameEdt->setText(FEdit.Name);
    ShowRows(0);
    FChanged = false;
    FLoading = false;
    UpdateButtons();
}

qint64 TEventsExampleFrm::CurrentKey() const {
    const QModelIndex current = ui->EventsGrd->currentIndex();
    // Only the code cell carries KeyRole, so the key is taken from that column whichever cell of
    // the row is current.
    return current.isValid()
               ? FModel->item(current.row(), CodeColumn)->data(KeyRole).toLongLong()
               : 0;
}

// When no row has the key, the current row stays as it is; ShowRows relies on this for its
// fallback to the first row.
void TEventsExampleFrm::Select(qint64 key) {
    for (int r = 0; r < FModel->rowCount(); ++r)
        if (FModel->item(r, CodeColumn)->data(KeyRole).toLongLong() == key) {
            ui->EventsGrd->setCurrentIndex(FModel->index(r, CodeColumn));
            return;
        }
}

// Rebuilds the grid from FEdit.Rows and makes currentKey's row current, or the first row when that
// key is not listed. Call it after every change to FEdit.Rows, because the model holds only copied
// texts and keys.
void TEventsExampleFrm::ShowRows(qint64 currentKey) {
    // The rows keep the order the operator chose by a header click.
    QHeaderView* header = ui->EventsGrd->horizontalHeader();
    const int sortColumn = header->sortIndicatorSection();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    ui->EventsGrd->setSortingEnabled(false);
    FModel->removeRows(0, FModel->rowCount());
    // The restore rows go with their events; the list shows the events.
    for (const TEventDescription& row : FEdit.Rows.Rows()) {
        if (row.IsRestoreEvent)
            continue;
        QList<QStandardItem*> line;
        line << Cell(UnderscoresToQuestionMarks(row.EventCode())) << Cell(row.Name)
             << Cell(FNames.Reaction(row.Reaction)) << Cell(PlusMinus(row.Window))
             << Cell(PlusMinus(row.Sound)) << Cell(YesNoText(row.SendSMS))
             << Cell(FNames.Message(row.SMSid)) << Cell(YesNoText(!row.TcpHosts.isEmpty()));
        // The key ties the grid row to its entry in FEdit.Rows; grid positions cannot do that,
        // since sorting moves rows and restore rows are left out.
        line[CodeColumn]->setData(row.Key, KeyRole);
        FModel->appendRow(line);
    }
    ui->EventsGrd->setSortingEnabled(true);
    // Before any header click the section is -1, the sort is skipped and the rows keep the order
    // of FEdit.Rows.
    if (sortColumn >= 0 && sortColumn < ColumnCount)
        FModel->sort(sortColumn, order);
    if (FModel->rowCount() > 0) {
        // The first row is chosen beforehand so that a current row exists even if Select finds
        // nothing, as after a deletion with key 0.
        ui->EventsGrd->setCurrentIndex(FModel->index(0, CodeColumn));
        Select(currentKey);
    }
    UpdateButtons();
}

// Derives every button from the right, the row count and FChanged, so it must run again whenever
// one of them changes.
void TEventsExampleFrm::UpdateButtons() {
    const bool rows = FModel->rowCount() > 0;
    ui->NewBtn->setEnabled(FCanChange);
    ui->CopyBtn->setEnabled(FCanChange);
    ui->ChangeBtn->setEnabled(FCanChange && rows);
    ui->DeleteBtn->setEnabled(FCanChange && rows);
    ui->OkBtn->setEnabled(FCanChange && FChanged);
}

void TEventsExampleFrm::SetChanged() {
    if (FLoading || !FCanChange)
        return;
    FChanged = true;
    UpdateButtons();
}

// Returns a copy, so edits made to it do not reach FEdit.Rows until they come back through Save
// with a TEventDescriptionSave.
std::optional<TEventDescription> TEventsExampleFrm::Row(qint64 key) {
    const TEventDescription* row = FEdit.Rows.Find(key);
    return row ? std::optional<TEventDescription>(*row) : std::nullopt;
}

// Searches the rows held in memory, so descriptions added but not yet stored are found too.
QList<TEventDescription> TEventsExampleFrm::RowsWithCode(const QString& c, const QString& v,
                                                         const QString& z,
                                                         const QList<qint64>& except) {
    return TEventDescriptionsPart::RowsWithCode(FEdit.Rows.Rows(), c, v, z, except);
}

bool TEventsExampleFrm::ForwardCycle(const TEventDescriptionSave& save, bool restoreRow) {
    // A template's rows are no object's: only the target's own forwards can close a circle.
    if (save.Main.ForwardedObjectId.isNull())
        return true;
    // The target object is taken from save.Main in both cases; restoreRow only selects which of
    // the two rows is checked against it.
    return ForwardedEventCycle(FDb, save.Main.ForwardedObjectId.toLongLong(),
                               restoreRow ? save.Restore : save.Main);
}

// Throws instead of returning a failure value, since the result is a key. Only FEdit.Rows changes
// here; the database is written by the other Save().
qint64 TEventsExampleFrm::Save(const TEventDescriptionSave& save) {
    if (!FCanChange)
        throw std::runtime_error("the template can only be looked at");
    return TEventDescriptionsPart::ApplySave(FEdit.Rows, save);
}

// Key 0 opens the editor for a new description. Mended pairs stay, and leave the template marked
// as changed, even if the editor is then cancelled.
void TEventsExampleFrm::EditDescription(qint64 key) {
    // Broken pairs are mended first; the mends are written with the template.
    if (TEventDescriptionsPart::RepairPairs(FEdit.Rows)) {
        ShowRows(key);
        SetChanged();
    }
    qint64 saved = 0;
    if (!EditEventDescription(FDescriptions, FDb, *this, Owner(), key, FBoxes, this, &saved))
        return;
    ShowRows(saved);
    SetChanged();
}

// The click handlers are public and can be called without a click, so they check the button's
// state themselves.
void TEventsExampleFrm::NewBtnClick() {
    if (ui->NewBtn->isEnabled())
        EditDescription(0);
}

void TEventsExampleFrm::ChangeBtnClick() {
    const qint64 key = CurrentKey();
    // Without the key check a missing current row would give key 0, and EditDescription would
    // start a new description instead.
    if (ui->ChangeBtn->isEnabled() && key)
        EditDescription(key);
}

void TEventsExampleFrm::DeleteBtnClick() {
    const qint64 key = CurrentKey();
    if (!ui->DeleteBtn->isEnabled() || !key)
        return;
    if (ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar tikrai norite ištrinti šį įvykį?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    // The restore goes with its event.
    TEventDescriptionsPart::RemoveWithPartners(FEdit.Rows, {key});
    ShowRows(0);
    SetChanged();
}

void TEventsExampleFrm::CopyBtnClick() {
    if (!ui->CopyBtn->isEnabled())
        return;
    const std::optional<TDescriptionCopy> copy =
        ShowEventsCopy(FCopies, FDb, FBoxes, FEdit.Rows.Rows(), Owner(), this);
    if (!copy)
        return;
    // Taken before ShowRows empties the model, which would lose the current row.
    const qint64 current = CurrentKey();
    // The copied rows are the template's like any other: OK writes them, Cancel forgets them.
    TEventDescriptionsPart::ApplyCopy(FEdit.Rows, *copy);
    ShowRows(current);
    SetChanged();
}

// Returns true only after the write succeeded. A name of blanks alone trims to empty and is
// refused before anything is sent.
bool TEventsExampleFrm::Save() {
    if (!FCanChange)
        return false;
    const QString name = ui->NameEdt->text().trimmed();
    if (name.isEmpty()) {
        ShowPlainMessage(FBoxes, Tr(QStringLiteral("Iveskite pavadinimą")));
        ui->NameEdt->setFocus();
        return false;
    }
    // The write works on a copy, so a failure leaves FEdit and FChanged untouched and the operator
    // can press OK again.
    TEventTemplateEdit edit = FEdit;
    edit.Name = name;
    QList<qint64> deleted;
    try {
        edit.Id = SaveEventTemplate(FDb, edit, &deleted);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Event descriptions] The template was not stored: ") + error);
        ShowMessageBox(FBoxes, error, Tr(QStringLiteral("error")), miError, this, mbOk);
        return false;
    }
    // EditEventsExample reads the id and the deleted list after the dialog closes, so both must be
    // set before accept().
    FEdit.Id = edit.Id;
    FEdit.Name = name;
    FDeleted = deleted;
    FChanged = false;
    UpdateButtons();
    return true;
}

void TEventsExampleFrm::OkBtnClick() {
    if (Save())
        accept();
}

void TEventsExampleFrm::reject() {
    // A second Escape or close while the question is open would otherwise ask it again on top of
    // the first.
    if (FAsking)
        return;
    if (FChanged && FCanChange) {
        FAsking = true;
        const int answer =
            ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar išsaugoti pakeitimus?")),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo);
        FAsking = false;
        if (answer == mrYes) {
            // Yes ends in accept(), so the caller sees the same result as after OK and tells the
            // server. If Save() fails, for example on an empty name, the dialog stays open.
            if (Save())
                accept();
            return;
        }
        // Only an explicit No discards the changes; any other answer returns to the dialog.
        if (answer != mrNo)
            return;
    }
    QDialog::reject();
}

bool EditEventsExample(sql::Connection& db, TConnectionsModule* module, qint64 templateId,
                       IOperatorMessages* boxes, bool canChange, bool viewOnly,
                       const TEventTemplateDialogs& dialogs, QWidget* owner,
                       qint64* storedId) {
    // Each runner left null falls back to the modal one, so callers fill in only those they want
    // to replace.
    TEventsExampleFrm dialog(
        db, boxes, canChange, viewOnly,
        dialogs.Description ? *dialogs.Description : ModalDialogRunner<TEventDescriptionFrm>(),
        dialogs.Copy ? *dialogs.Copy : ModalDialogRunner<TEventsCopyFrm>(), owner);
    TranslateForm(&dialog);
    // The template is read before the dialog is shown, so a failed read gives a logged message and
    // false, never an empty form.
    try {
        dialog.Load(templateId);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Event descriptions] The template was not read: ") + error);
        ShowMessageBox(boxes, error, Tr(QStringLiteral("error")), miError, owner, mbOk);
        return false;
    }
    (dialogs.Template ? *dialogs.Template : ModalDialogRunner<TEventsExampleFrm>()).Run(dialog);
    if (dialog.result() != QDialog::Accepted || viewOnly)
        return false;
    // Written only on this path; a cancelled or failed edit leaves the caller's value as it was.
    if (storedId)
        *storedId = dialog.TemplateId();
    // Told only once the template is stored.
    if (module) {
        for (qint64 id : dialog.Deleted())
            module->SendRemoveEventDescriptionExample(id);
        if (templateId > 0)
            module->SendReloadEventDescriptionExample(templateId);
    }
    return true;
}
