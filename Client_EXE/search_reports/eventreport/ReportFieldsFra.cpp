/*
 * Lets the user choose, order and size the fields of the printed report and, separately, of the
 * saved file. Each purpose has a pair of lists, offered and chosen, and a field is a list item
 * that moves between the two, so the chosen list's order is the column order. Widths live apart
 * from the items in FAllFields, one per key, and so are shared by both purposes.
 * GenerateFieldsList must run before LoadDefaultFieldsAndRemoveTheSame, which moves the items it
 * created. StoreFields writes both choices and all widths back as settings.
 */
#include "ReportFieldsFra.h"
#include "ui_ReportFieldsFra.h"

#include "ColumnLayout.h"
#include "Language.h"
#include "PrepareReportData.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"

#include <QMouseEvent>

#include <algorithm>

#include <stdexcept>

namespace {

// The item's text is the translated name, so the untranslated key is kept under this role;
// lookups, storage and the query fields go by the key.
constexpr int KeyRole = Qt::UserRole;

// A null item gives an empty key, which ShowFieldInFocus treats as no field.
QString KeyOf(const QListWidgetItem* item) {
    return item ? item->data(KeyRole).toString() : QString();
}

// A stored list; a damaged one reads as empty (and is logged) rather than stopping the window.
QList<TTmpObject> ReadList(sql::Connection* connection, const QString& login,
                           const QString& title) {
    QString text;
    // A setting that cannot be read gives an empty list without a log entry; only text that fails
    // to parse is logged.
    if (!GetVariable(title, text, false, login, connection))
        return {};
    try {
        return ParseColumnsLayout(text);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Reports] The setting %1 is damaged: %2")
                       .arg(title, QString::fromUtf8(e.what())));
        return {};
    }
}

} // namespace

TReportFieldsFra::TReportFieldsFra(QWidget* parent)
    : QWidget(parent), ui(new Ui::TReportFieldsFra) {
    ui->setupUi(this);
    ui->ChoosedFieldLengthSpn->setRange(MinWidth, MaxWidth);
    const struct {
        QAbstractButton* button;
        QListWidget* from;
        QListWidget* to;
        bool all;
    } moves[] = {
        {ui->MoveRightBtn, ui->ItemsListBox, ui->SelectedFieldsListBox, false},
        {ui->MoveAllRightBtn, ui->ItemsListBox, ui->SelectedFieldsListBox, true},
        {ui->MoveLeftBtn, ui->SelectedFieldsListBox, ui->ItemsListBox, false},
        {ui->MoveAllLeftBtn, ui->SelectedFieldsListBox, ui->ItemsListBox, true},
        {ui->MoveSaveRightBtn, ui->ItemsSaveListBox, ui->SelectedFieldsSaveListBox, false},
        {ui->MoveAllSaveRightBtn, ui->ItemsSaveListBox, ui->SelectedFieldsSaveListBox, true},
        {ui->MoveSaveLeftBtn, ui->SelectedFieldsSaveListBox, ui->ItemsSaveListBox, false},
        {ui->MoveAllSaveLeftBtn, ui->SelectedFieldsSaveListBox, ui->ItemsSaveListBox, true},
    };
    // The lambda copies the pointers and the flag, because both the table and the loop variable
    // are gone by the time a button is clicked.
    for (const auto& m : moves)
        connect(m.button, &QAbstractButton::clicked, this,
                [this, from = m.from, to = m.to, all = m.all] { MoveItems(from, to, all); });
    for (QListWidget* list : {ui->ItemsListBox, ui->SelectedFieldsListBox, ui->ItemsSaveListBox,
                              ui->SelectedFieldsSaveListBox}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Clicking the item that is already current in its list does not change the current row,
        // so the click is handled as well; otherwise switching between lists could leave the other
        // list's field shown.
        connect(list, &QListWidget::itemClicked, this, [this] { ShowFieldInFocus(); });
        connect(list, &QListWidget::currentRowChanged, this, [this] { ShowFieldInFocus(); });
    }
    // Mouse events of a list widget arrive at its viewport, so a filter on the list itself would
    // not see the drag.
    for (QListWidget* list : {ui->SelectedFieldsListBox, ui->SelectedFieldsSaveListBox})
        list->viewport()->installEventFilter(this);
    connect(ui->ChoosedFieldLengthSpn, &QSpinBox::valueChanged, this,
            &TReportFieldsFra::WidthChanged);
    connect(ui->BackBtn, &QAbstractButton::clicked, this, &TReportFieldsFra::BackBtnClick);
    ShowFieldInFocus();
}

TReportFieldsFra::~TReportFieldsFra() {
    delete ui;
}

QListWidget* TReportFieldsFra::ItemsList() const {
    return ui->ItemsListBox;
}
QListWidget* TReportFieldsFra::SelectedList() const {
    return ui->SelectedFieldsListBox;
}
QListWidget* TReportFieldsFra::ItemsSaveList() const {
    return ui->ItemsSaveListBox;
}
QListWidget* TReportFieldsFra::SelectedSaveList() const {
    return ui->SelectedFieldsSaveListBox;
}

// The item belongs to no list yet; the caller has to add it to one, which then owns it.
QListWidgetItem* TReportFieldsFra::NewItem(const QString& key) const {
    auto* item = new QListWidgetItem(Tr(key));
    item->setData(KeyRole, key);
    return item;
}

// Builds the width table in two passes: stored entries first, with widths forced into the allowed
// range and the first of any duplicates kept, then each offered field still lacking an entry, at
// DefaultWidth. Each offered field then gets two separate items, since one item can belong to only
// one list.
void TReportFieldsFra::GenerateFieldsList() {
    FAllFields.clear();
    FFocused.clear();
    ui->ItemsListBox->clear();
    ui->ItemsSaveListBox->clear();
    // Stored entries of fields no longer offered stay in the table and are stored again.
    for (const TTmpObject& stored : ReadList(Connection, Login, QStringLiteral("AllReportFields")))
        if (!stored.Text.isEmpty() &&
            std::none_of(FAllFields.begin(), FAllFields.end(),
                         [&](const TReportField& f) { return f.Key == stored.Text; }))
            FAllFields.append({stored.Text, qBound(MinWidth, stored.Value, MaxWidth)});
    for (const QString& key : ReportFieldKeys())
        if (std::none_of(FAllFields.begin(), FAllFields.end(),
                         [&](const TReportField& f) { return f.Key == key; }))
            FAllFields.append({key, DefaultWidth});
    for (const QString& key : ReportFieldKeys()) {
        ui->ItemsListBox->addItem(NewItem(key));
        ui->ItemsSaveListBox->addItem(NewItem(key));
    }
}

void TReportFieldsFra::FillChosen(QListWidget* available, QListWidget* chosen,
                                  const QString& title) {
    // Going through the stored keys in the outer loop gives the chosen list the stored order. A
    // key without an offered item is skipped, and so is a repeated one, because its item has
    // already left the list. The break is needed because takeItem shifts the rows being scanned.
    for (const QString& key : GetDefaultFields(title))
        for (int row = 0; row < available->count(); ++row)
            if (KeyOf(available->item(row)) == key) {
                chosen->addItem(available->takeItem(row));
                break;
            }
}

void TReportFieldsFra::LoadDefaultFieldsAndRemoveTheSame() {
    // Back to the offered lists first, so that the stored order alone decides.
    MoveItems(ui->SelectedFieldsListBox, ui->ItemsListBox, true);
    MoveItems(ui->SelectedFieldsSaveListBox, ui->ItemsSaveListBox, true);
    // Items moved back were appended at the end, so both lists are emptied and refilled in the
    // order of ReportFieldKeys.
    for (QListWidget* list : {ui->ItemsListBox, ui->ItemsSaveListBox}) {
        QList<QListWidgetItem*> items;
        while (list->count() > 0)
            items << list->takeItem(0);
        for (const QString& key : ReportFieldKeys())
            for (QListWidgetItem* item : items)
                if (KeyOf(item) == key)
                    list->addItem(item);
    }
    FillChosen(ui->ItemsListBox, ui->SelectedFieldsListBox, QStringLiteral("DefaultReportFields"));
    FillChosen(ui->ItemsSaveListBox, ui->SelectedFieldsSaveListBox,
               QStringLiteral("DefaultReportSaveFields"));
    // FillChosen moves items without signalling, and the MoveItems call above reported an empty
    // selection, so the final state has to be announced here.
    emit ReportFieldsChanged(ui->SelectedFieldsListBox->count() > 0);
}

// A key without an entry gets DefaultWidth, so callers need not check for it.
int TReportFieldsFra::GetFieldWidth(const QString& key) const {
    for (const TReportField& field : FAllFields)
        if (field.Key == key)
            return field.Width;
    return DefaultWidth;
}

// Clamps the width to the allowed range; a key that is not in the table is ignored, not added.
void TReportFieldsFra::SetFieldWidth(const QString& key, int width) {
    for (TReportField& field : FAllFields)
        if (field.Key == key)
            field.Width = qBound(MinWidth, width, MaxWidth);
}

QStringList TReportFieldsFra::GetDefaultFields(const QString& title) const {
    QStringList keys;
    for (const TTmpObject& item : ReadList(Connection, Login, title))
        keys << item.Text;
    return keys;
}

QList<TReportField> TReportFieldsFra::Chosen(const QListWidget* list) const {
    QList<TReportField> fields;
    for (int row = 0; row < list->count(); ++row) {
        const QString key = KeyOf(list->item(row));
        fields.append({key, GetFieldWidth(key)});
    }
    return fields;
}

QList<TReportField> TReportFieldsFra::ChosenReportFields() const {
    return Chosen(ui->SelectedFieldsListBox);
}

QList<TReportField> TReportFieldsFra::ChosenFileFields() const {
    return Chosen(ui->SelectedFieldsSaveListBox);
}

// Writes fields "a" and "b" as "a_0;b_0;". The number only fills the key_value; format that
// ReadList parses: GetDefaultFields takes just the text, and the real widths are stored under
// AllReportFields.
QString TReportFieldsFra::StoredList(const QListWidget* list) {
    QString text;
    for (int row = 0; row < list->count(); ++row)
        text += KeyOf(list->item(row)) + QStringLiteral("_0;");
    return text;
}

void TReportFieldsFra::StoreFields() const {
    SetVariable(QStringLiteral("DefaultReportFields"), StoredList(ui->SelectedFieldsListBox), false,
                Login, Connection);
    SetVariable(QStringLiteral("DefaultReportSaveFields"),
                StoredList(ui->SelectedFieldsSaveListBox), false, Login, Connection);
    QString all;
    for (const TReportField& field : FAllFields)
        all += field.Key + u'_' + QString::number(field.Width) + u';';
    SetVariable(QStringLiteral("AllReportFields"), all, false, Login, Connection);
}

// Moves the selected items, or all of them, to the end of the other list and keeps their relative
// order.
void TReportFieldsFra::MoveItems(QListWidget* from, QListWidget* to, bool all) {
    QList<int> rows;
    for (int row = 0; row < from->count(); ++row)
        if (all || from->item(row)->isSelected())
            rows << row;
    QList<QListWidgetItem*> moved;
    // Rows are taken from the bottom up so that the remaining numbers stay valid: with rows 1 and
    // 3, taking 1 first would turn 3 into 2. Prepending restores the original order.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        moved.prepend(from->takeItem(rows.at(i)));
    for (QListWidgetItem* item : moved) {
        to->addItem(item);
        item->setSelected(false);
    }
    ShowFieldInFocus();
    // Only the report's own lists are announced; moves between the file lists send no signal.
    if (from == ui->SelectedFieldsListBox || to == ui->SelectedFieldsListBox)
        emit ReportFieldsChanged(ui->SelectedFieldsListBox->count() > 0);
}

// Takes the current item of the list that has keyboard focus and remembers its key in FFocused.
// Moving the focus to the width box does not run this method, so the key stays in place while the
// user edits the width.
void TReportFieldsFra::ShowFieldInFocus() {
    FFocused.clear();
    for (QListWidget* list : {ui->ItemsListBox, ui->SelectedFieldsListBox, ui->ItemsSaveListBox,
                              ui->SelectedFieldsSaveListBox})
        if (list->hasFocus() && list->currentItem()) {
            FFocused = KeyOf(list->currentItem());
            break;
        }
    // Without the blocker, showing a field's width would call WidthChanged as if the user had
    // entered it.
    const QSignalBlocker block(ui->ChoosedFieldLengthSpn);
    ui->FieldWidthGrb->setEnabled(!FFocused.isEmpty());
    ui->ChoosedFieldNamePan->setText(FFocused.isEmpty() ? QString() : Tr(FFocused));
    if (FFocused.isEmpty())
        ui->ChoosedFieldLengthSpn->clear();
    else
        ui->ChoosedFieldLengthSpn->setValue(GetFieldWidth(FFocused));
}

void TReportFieldsFra::WidthChanged(int width) {
    if (!FFocused.isEmpty())
        SetFieldWidth(FFocused, width);
}

// The settings are written before the signal, so whoever handles it finds them up to date.
void TReportFieldsFra::BackBtnClick() {
    StoreFields();
    emit BackRequested();
}

// A chosen item dragged with the left button travels with the pointer, swapping places with
// each item it passes.
bool TReportFieldsFra::eventFilter(QObject* watched, QEvent* event) {
    QListWidget* list = nullptr;
    for (QListWidget* candidate : {ui->SelectedFieldsListBox, ui->SelectedFieldsSaveListBox})
        if (watched == candidate->viewport())
            list = candidate;
    if (!list)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            FDragList = list;
            // A press on empty space finds no item and gives row -1, which keeps the move branch
            // below from starting a drag.
            FDragIndex = list->row(list->itemAt(mouse->position().toPoint()));
        }
    } else if (event->type() == QEvent::MouseMove && FDragList == list && FDragIndex >= 0) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int over = list->row(list->itemAt(mouse->position().toPoint()));
        if ((mouse->buttons() & Qt::LeftButton) && over >= 0 && over != FDragIndex) {
            // The items stay in their rows and exchange text and key, which must travel together
            // or a name would stand for another field. Dragging A down through A, B, C gives B, A,
            // C and then B, C, A.
            QListWidgetItem* a = list->item(FDragIndex);
            QListWidgetItem* b = list->item(over);
            const QString text = a->text();
            const QVariant key = a->data(KeyRole);
            a->setText(b->text());
            a->setData(KeyRole, b->data(KeyRole));
            b->setText(text);
            b->setData(KeyRole, key);
            // Done after the exchange, because the row change runs ShowFieldInFocus, which must
            // read the dragged field's key from its new row.
            list->setCurrentRow(over);
            FDragIndex = over;
            // Consuming the move keeps the list from also extending its selection while the item
            // is dragged.
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        FDragList = nullptr;
        FDragIndex = -1;
    }
    return QWidget::eventFilter(watched, event);
}
