/*
 * Edits one template in memory and writes it in one go. Load reads the name and the rules into
 * FEdit, ShowRules rebuilds the grid from FEdit.Rules, and a row carries its rule's key so that
 * CurrentRule and Rules find the rule again after sorting. The rule dialog calls back into
 * PairTaken and Post, which work on FEdit, so nothing reaches the database until Save hands over a
 * copy of it. FChanged decides whether OK and Cancel are enabled and whether closing asks a
 * question. Load has to run before the dialog is shown.
 */
#include "GroupableEventsExampleFrm.h"
#include "ui_GroupableEventsExampleFrm.h"

#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "WheelRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// The order is shared with ColumnKeys and with the cells ShowRules appends; a column moved here
// must be moved in both.
enum Column {
    cName,
    cFirstClass,
    cFirstZone,
    cFirstValue,
    cSecondClass,
    cSecondZone,
    cSecondValue,
    cInterval,
    ColumnCount
};

// Translation keys of the titles, in Column order. The array is sized by ColumnCount, so a column
// added without a key still compiles and leaves a null pointer here.
const char* const ColumnKeys[ColumnCount] = {
    "name",       "FirstClasificator", "FirstZone", "FirstValue", "SecondClasificator",
    "SecondZone", "SecondValue",       "Interv"};

// Not editable, so a double click opens the rule dialog and not an editor inside the grid.
QStandardItem* Cell(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

TGroupableEventsExampleFrm::TGroupableEventsExampleFrm(sql::Connection& db,
                                                       IOperatorMessages* boxes, bool canChange,
                                                       IDialogRunner<TNewGroupableEventFrm>& rules,
                                                       QWidget* parent)
    : QDialog(parent), ui(new Ui::TGroupableEventsExampleFrm), FDb(db), FBoxes(boxes),
      FCanChange(canChange), FRuleDialogs(rules) {
    ui->setupUi(this);
    FModel = new QStandardItemModel(0, ColumnCount, this);
    QStringList titles;
    for (const char* key : ColumnKeys)
        titles << Tr(QLatin1String(key));
    FModel->setHorizontalHeaderLabels(titles);
    ui->RulesGrd->setModel(FModel);
    // The rules come in the order they were made; a click on a column title sorts by it,
    // alternately ascending and descending.
    QHeaderView* header = ui->RulesGrd->horizontalHeader();
    // Enabling sorting sorts at once by the header's current indicator; section -1 set beforehand
    // leaves the rows as they were appended.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    ui->RulesGrd->setSortingEnabled(true);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for the whole header, which would otherwise overwrite the stretch of
    // the name column.
    header->setSectionResizeMode(cName, QHeaderView::Stretch);
    WheelMovesCurrentRow(ui->RulesGrd);
    ui->NameEdt->setMaxLength(GroupableNameLength);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TGroupableEventsExampleFrm::NewBtnClick);
    connect(ui->ChangeBtn, &QPushButton::clicked, this,
            &TGroupableEventsExampleFrm::ChangeBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this,
            &TGroupableEventsExampleFrm::DeleteBtnClick);
    connect(ui->RulesGrd, &QTableView::doubleClicked, this, [this] {
        if (ui->ChangeBtn->isEnabled())
            ChangeBtnClick();
    });
    // A new name is a change of the template like any other.
    connect(ui->NameEdt, &QLineEdit::textEdited, this, &TGroupableEventsExampleFrm::SetChanged);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TGroupableEventsExampleFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TGroupableEventsExampleFrm::reject);
    ui->NameEdt->setEnabled(FCanChange);
}

TGroupableEventsExampleFrm::~TGroupableEventsExampleFrm() {
    delete ui;
}


// FEdit is replaced whole, so rules and deleted ids of an earlier template do not carry over. With
// id 0 nothing is read.
void TGroupableEventsExampleFrm::Load(qint64 templateId) {
    FLoading = true;
    FEdit = TGroupableTemplateEdit();
    FEdit.Id = templateId;
    if (templateId > 0) {
        FEdit.Name = ReadGroupableTemplateName(FDb, templateId);
        FEdit.Rules = ReadGroupableRules(FDb, 0, templateId);
    }
    ui->NameEdt->setText(FEdit.Name);
    ShowRules(0);
    // Cleared before the last UpdateButtons so that OK and Cancel start disabled; the call inside
    // ShowRules still saw the old value.
    FChanged = false;
    FLoading = false;
    UpdateButtons();
}

// FEdit.Rules keeps its own order whatever the grid is sorted by, so the rows are walked and their
// keys looked up.
QList<TGroupableRule> TGroupableEventsExampleFrm::Rules() const {
    QList<TGroupableRule> rules;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const qint64 key = FModel->item(row, cName)->data(Qt::UserRole).toLongLong();
        for (const TGroupableRule& rule : FEdit.Rules)
            if (rule.Key == key)
                rules << rule;
    }
    return rules;
}

TGroupableRule TGroupableEventsExampleFrm::CurrentRule() const {
    const QModelIndex current = ui->RulesGrd->currentIndex();
    if (!current.isValid())
        return {};
    // The row number is no index into FEdit.Rules once a column is sorted; the key is what links
    // the two.
    const qint64 key = FModel->item(current.row(), cName)->data(Qt::UserRole).toLongLong();
    for (const TGroupableRule& rule : FEdit.Rules)
        if (rule.Key == key)
            return rule;
    return {};
}

void TGroupableEventsExampleFrm::ShowRules(qint64 currentKey) {
    // Switching sorting off and on again makes the view sort the new rows by the chosen column.
    // Without it they would stay in FEdit order under a header that shows a sort arrow.
    ui->RulesGrd->setSortingEnabled(false);
    FModel->removeRows(0, FModel->rowCount());
    for (const TGroupableRule& rule : FEdit.Rules) {
        QList<QStandardItem*> row;
        row << Cell(rule.Name) << Cell(UnderscoresToQuestionMarks(rule.FirstClass))
            << Cell(UnderscoresToQuestionMarks(rule.FirstZone))
            << Cell(UnderscoresToQuestionMarks(rule.FirstValue))
            << Cell(UnderscoresToQuestionMarks(rule.SecondClass))
            << Cell(UnderscoresToQuestionMarks(rule.SecondZone))
            << Cell(UnderscoresToQuestionMarks(rule.SecondValue));
        // Stored as a number, not as text, so the column sorts 20 before 100; as text "100" would
        // come first.
        auto* interval = Cell(QString());
        interval->setData(rule.Interval, Qt::DisplayRole);
        row << interval;
        row[cName]->setData(rule.Key, Qt::UserRole);
        FModel->appendRow(row);
    }
    ui->RulesGrd->setSortingEnabled(true);
    // Searched after sorting, since that moves the rows. A key that is not listed, such as the 0
    // from Load and DeleteBtnClick, falls back to the first row, and an empty list to none. With
    // rows keyed 12 and -1, currentKey -1 chooses row 1.
    int chosen = FModel->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < FModel->rowCount(); ++r)
        if (FModel->item(r, cName)->data(Qt::UserRole).toLongLong() == currentKey)
            chosen = r;
    if (chosen >= 0)
        ui->RulesGrd->setCurrentIndex(FModel->index(chosen, cName));
    UpdateButtons();
}

void TGroupableEventsExampleFrm::UpdateButtons() {
    const bool rows = FModel->rowCount() > 0;
    ui->NewBtn->setEnabled(FCanChange);
    ui->ChangeBtn->setEnabled(FCanChange && rows);
    ui->DeleteBtn->setEnabled(FCanChange && rows);
    ui->OkBtn->setEnabled(FCanChange && FChanged);
    // Cancel is enabled by a change alone; an unchanged dialog is left by Escape or the close box.
    ui->CancelBtn->setEnabled(FChanged);
}

void TGroupableEventsExampleFrm::SetChanged() {
    if (FLoading)
        return;
    FChanged = true;
    UpdateButtons();
}

// Compares with the rules held here, unsaved ones included and deleted ones already gone. The key
// test keeps an edited rule from colliding with itself; a new rule still has key 0 and is compared
// with the whole list.
bool TGroupableEventsExampleFrm::PairTaken(const TGroupableRule& rule) {
    for (const TGroupableRule& other : FEdit.Rules)
        if (other.Key != rule.Key && other.SamePair(rule))
            return true;
    return false;
}

void TGroupableEventsExampleFrm::Post(TGroupableRule& rule) {
    // New rules get -1, -2 and so on, which cannot meet a positive key. The key goes back through
    // the reference, so the rule dialog and then EditRule know which row to select.
    if (rule.Key == 0)
        rule.Key = FNextKey--;
    // A known key is replaced in place and keeps its position; an unknown one is appended.
    for (TGroupableRule& kept : FEdit.Rules) {
        if (kept.Key == rule.Key) {
            kept = rule;
            return;
        }
    }
    FEdit.Rules << rule;
}

void TGroupableEventsExampleFrm::EditRule(TGroupableRule rule) {
    // On OK the rule is already in FEdit through Post, so what remains is to redraw the grid and
    // mark the template changed.
    if (!EditGroupableEvent(FRuleDialogs, rule, *this, FBoxes, !FCanChange, this))
        return;
    ShowRules(rule.Key);
    SetChanged();
}

void TGroupableEventsExampleFrm::NewBtnClick() {
    if (!FCanChange)
        return;
    TGroupableRule rule;
    rule.FirstClass = rule.SecondClass = QStringLiteral("_");
    rule.FirstZone = rule.FirstValue = rule.SecondZone = rule.SecondValue = QStringLiteral("___");
    rule.TemplateId = FEdit.Id;
    EditRule(rule);
}

void TGroupableEventsExampleFrm::ChangeBtnClick() {
    const TGroupableRule rule = CurrentRule();
    if (rule.Key != 0)
        EditRule(rule);
}

void TGroupableEventsExampleFrm::DeleteBtnClick() {
    const TGroupableRule rule = CurrentRule();
    if (!FCanChange || rule.Key == 0)
        return;
    if (ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar tikrai norite ištrinti šią įvykių porą ?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    // The rule is a copy, so its key stays valid while the list shrinks. A stored rule also leaves
    // its id for Save to delete; one added since loading has no stored row and simply disappears.
    FEdit.Rules.removeIf([&](const TGroupableRule& r) { return r.Key == rule.Key; });
    if (rule.Id > 0)
        FEdit.DeletedRuleIds << rule.Id;
    ShowRules(0);
    SetChanged();
}

bool TGroupableEventsExampleFrm::Save() {
    if (!FCanChange)
        return false;
    if (ui->NameEdt->text().trimmed().isEmpty()) {
        ShowPlainMessage(FBoxes, Tr(QStringLiteral("Iveskite pavadinimą")));
        ui->NameEdt->setFocus();
        return false;
    }
    // The write works on a copy, so a failure leaves FEdit and FChanged as they were and the
    // operator can try again. After success the copy is taken over with whatever the write set in
    // it, and TemplateId reads from that.
    TGroupableTemplateEdit edit = FEdit;
    edit.Name = ui->NameEdt->text().trimmed();
    try {
        SaveGroupableTemplate(FDb, edit);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Groupable events] The template was not stored: ") + error);
        ShowMessageBox(FBoxes, error, Tr(QStringLiteral("error")), miError, this, mbOk);
        return false;
    }
    FEdit = edit;
    FChanged = false;
    return true;
}

void TGroupableEventsExampleFrm::OkBtnClick() {
    if (Save())
        accept();
}

// The question box runs its own event loop, so FAsking stops a second Escape from asking again.
// Yes closes the dialog if Save succeeds, No drops the changes, and another answer keeps the
// dialog open.
void TGroupableEventsExampleFrm::reject() {
    if (FAsking)
        return;
    if (FChanged && FCanChange) {
        FAsking = true;
        const int answer =
            ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar išsaugoti pakeitimus?")),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo);
        FAsking = false;
        if (answer == mrYes) {
            if (Save())
                accept();
            return;
        }
        if (answer != mrNo)
            return;
    }
    QDialog::reject();
}

// The outcome is read from the dialog's result, not from the runner. An error while loading passes
// on to the caller before anything is shown.
bool EditGroupableEventsExample(sql::Connection& db, qint64 templateId, IOperatorMessages* boxes,
                                bool canChange, IDialogRunner<TGroupableEventsExampleFrm>& dialogs,
                                IDialogRunner<TNewGroupableEventFrm>& rules, QWidget* owner) {
    TGroupableEventsExampleFrm dialog(db, boxes, canChange, rules, owner);
    TranslateForm(&dialog);
    dialog.Load(templateId);
    dialogs.Run(dialog);
    return dialog.result() == QDialog::Accepted;
}
