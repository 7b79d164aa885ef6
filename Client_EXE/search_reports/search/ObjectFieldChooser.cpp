/*
 * Lets the operator move fields between an offered and a chosen list, reorder the chosen ones by
 * dragging and set a width for each field. Build fills the state: the lists hold the items, FOrder
 * the original order and FWidths the widths, which also tells which fields are known. Moves shift
 * items between the lists without touching FOrder or FWidths, so the stored text of all fields
 * keeps its order whatever is chosen. Clicking an item runs ShowItem, which ties the width box to
 * that field; edits there go to FWidths and out through WidthChanged. Code that sets the width box
 * itself blocks its signals, so WidthChanged reports the operator's edits.
 */
#include "ObjectFieldChooser.h"

#include "Language.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Items carry the untranslated field name under this role; the visible text is a translation and
// must not be used as a key.
constexpr int FieldRole = Qt::UserRole;
} // namespace

TObjectFieldChooser::TObjectFieldChooser(const TNames& names, int minWidth, int maxWidth,
                                         bool widthShown, QWidget* parent)
    : QGroupBox(parent) {
    setObjectName(names.Box);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Items = new QListWidget(this);
    Items->setObjectName(names.Items);
    Selected = new QListWidget(this);
    Selected->setObjectName(names.Selected);
    for (QListWidget* list : {Items, Selected}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        connect(list, &QListWidget::itemClicked, this, &TObjectFieldChooser::ShowItem);
    }
    // Mouse events of an item view arrive at its viewport, so the drag filter has to sit there and
    // not on the list itself.
    Selected->viewport()->installEventFilter(this);
    Selected->setMouseTracking(true);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    connect(Button(names.FirstButton, QStringLiteral(">")), &QToolButton::clicked, this,
            &TObjectFieldChooser::MoveSelected);
    connect(Button(names.FirstButton + 1, QStringLiteral(">>")), &QToolButton::clicked, this,
            &TObjectFieldChooser::MoveAll);
    connect(Button(names.FirstButton + 2, QStringLiteral("<")), &QToolButton::clicked, this,
            &TObjectFieldChooser::ReturnSelected);
    connect(Button(names.FirstButton + 3, QStringLiteral("<<")), &QToolButton::clicked, this,
            &TObjectFieldChooser::ReturnAll);
    // The search finds the four buttons made just above, in the order of their creation. A tool
    // button added to this box earlier would land in the column too.
    for (QToolButton* b : findChildren<QToolButton*>())
        buttons->addWidget(b);
    buttons->addStretch();

    Params = new QGroupBox(this);
    Params->setObjectName(names.Params);
    auto* params = new QHBoxLayout(Params);
    params->setContentsMargins(4, 2, 4, 2);
    NameLab = new QLabel(Params);
    NameLab->setProperty("noLang", true);
    WidthSpn = new QSpinBox(Params);
    WidthSpn->setObjectName(names.Width);
    WidthSpn->setRange(minWidth, maxWidth);
    params->addWidget(NameLab, 1);
    params->addWidget(WidthSpn);
    Params->setEnabled(false);
    Params->setVisible(widthShown);
    // Nothing is stored or reported while no item is shown or when the number equals the stored
    // width. FWidths is updated before the signal, so a receiver that calls Fields() already gets
    // the new width.
    connect(WidthSpn, &QSpinBox::valueChanged, this, [this](int value) {
        if (FShownField.isEmpty() || !Params->isEnabled() || Width(FShownField) == value)
            return;
        FWidths.insert(FShownField, value);
        emit WidthChanged(FShownField, value);
    });

    layout->addWidget(Items, 0, 0);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(Selected, 0, 2);
    layout->addWidget(Params, 1, 0, 1, 3);
}

QToolButton* TObjectFieldChooser::Button(int number, const QString& text) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("SpeedButton%1").arg(number));
    button->setText(text);
    button->setProperty("noLang", true);
    return button;
}

QListWidgetItem* TObjectFieldChooser::NewItem(const QString& field) const {
    auto* item = new QListWidgetItem(Tr(field));
    item->setData(FieldRole, field);
    return item;
}

void TObjectFieldChooser::Build(const QList<TTmpObject>& offered, const QStringList& chosen,
                                const QList<TTmpObject>& kept) {
    Clear();
    for (const TTmpObject& field : offered) {
        // A field offered twice is listed once, with the width of its first entry.
        if (FWidths.contains(field.Text))
            continue;
        FOrder << field.Text;
        FWidths.insert(field.Text, field.Value);
        Items->addItem(NewItem(field.Text));
    }
    FKept = kept;
    // Following the order of `chosen` gives the right list that order. A name that is not offered
    // is skipped, and so is a repeated one, because its item has already left the left list.
    // takeItem hands over the item and addItem gives it to the other list.
    for (const QString& name : chosen)
        for (int row = 0; row < Items->count(); ++row)
            if (Items->item(row)->data(FieldRole).toString() == name) {
                Selected->addItem(Items->takeItem(row));
                break;
            }
}

void TObjectFieldChooser::Clear() {
    Items->clear();
    Selected->clear();
    FOrder.clear();
    FKept.clear();
    FWidths.clear();
    // The shown field has to be forgotten as well, or the width box would stay tied to a field
    // that is gone.
    ShowItem(nullptr);
}

QList<TTmpObject> TObjectFieldChooser::Fields() const {
    QList<TTmpObject> fields;
    // The order comes from FOrder and not from the lists, whose order changes with moves and
    // swaps.
    for (const QString& name : FOrder)
        fields.append({name, FWidths.value(name)});
    return fields + FKept;
}

QStringList TObjectFieldChooser::Chosen() const {
    QStringList names;
    for (int row = 0; row < Selected->count(); ++row)
        names << Selected->item(row)->data(FieldRole).toString();
    return names;
}

QString TObjectFieldChooser::AllText() const {
    QString text;
    // Fields "name" with width 120 and "phone" with 80 give "name_120;phone_80;", followed by the
    // kept entries in the same form.
    for (const TTmpObject& field : Fields())
        text += field.Text + u'_' + QString::number(field.Value) + u';';
    return text;
}

QString TObjectFieldChooser::ChosenText() const {
    QString text;
    for (const QString& name : Chosen())
        text += name + QStringLiteral("_0;");
    return text;
}

void TObjectFieldChooser::SetWidth(const QString& field, int width) {
    if (!FWidths.contains(field))
        return;
    FWidths.insert(field, width);
    // The box follows when it shows this field, without a WidthChanged. A width outside the spin
    // box's range is shown as the nearest limit, while FWidths keeps the number given.
    if (field == FShownField) {
        const QSignalBlocker blocker(WidthSpn);
        WidthSpn->setValue(width);
    }
}

void TObjectFieldChooser::Move(QListWidget* from, QListWidget* to, bool all) {
    // The items are collected first, because taking one out shifts the rows of those after it.
    // They are appended to the other list in their old order, and Moved comes once for the whole
    // group, or not at all when nothing moves.
    QList<QListWidgetItem*> moving;
    for (int row = 0; row < from->count(); ++row)
        if (all || from->item(row)->isSelected())
            moving << from->item(row);
    if (moving.isEmpty())
        return;
    for (QListWidgetItem* item : moving) {
        from->takeItem(from->row(item));
        item->setSelected(false);
        to->addItem(item);
    }
    emit Moved();
}

void TObjectFieldChooser::MoveSelected() {
    Move(Items, Selected, false);
}
void TObjectFieldChooser::MoveAll() {
    Move(Items, Selected, true);
}
void TObjectFieldChooser::ReturnSelected() {
    Move(Selected, Items, false);
}
void TObjectFieldChooser::ReturnAll() {
    Move(Selected, Items, true);
}

void TObjectFieldChooser::SwapChosen(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= Selected->count() || to >= Selected->count())
        return;
    // The two items stay in their rows and exchange text and field name instead. Pointers to them
    // and the rows' selection remain valid, but an item then stands for the other field.
    QListWidgetItem* a = Selected->item(from);
    QListWidgetItem* b = Selected->item(to);
    const QString first = a->data(FieldRole).toString();
    const QString second = b->data(FieldRole).toString();
    const QString textA = a->text();
    a->setText(b->text());
    a->setData(FieldRole, second);
    b->setText(textA);
    b->setData(FieldRole, first);
    emit Swapped(first, second);
}

void TObjectFieldChooser::ShowItem(QListWidgetItem* item) {
    FShownField = item ? item->data(FieldRole).toString() : QString();
    Params->setEnabled(item != nullptr);
    NameLab->setText(item ? item->text() : QString());
    // Setting the number would otherwise run the valueChanged handler and could store a limited
    // width as if the operator had entered it. With no item the old number stays in the disabled
    // box.
    const QSignalBlocker blocker(WidthSpn);
    if (item)
        WidthSpn->setValue(Width(FShownField));
}

bool TObjectFieldChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Selected->viewport())
        return QGroupBox::eventFilter(watched, event);
    // Pressing on a chosen item and dragging over another swaps the two, again and again.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press on empty space finds no item and gives row -1, which means no drag, the same as
        // a press with another button.
        FDragRow = mouse->button() == Qt::LeftButton
                       ? Selected->row(Selected->itemAt(mouse->position().toPoint()))
                       : -1;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        FDragRow = -1;
    } else if (event->type() == QEvent::MouseMove && FDragRow >= 0) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int over = Selected->row(Selected->itemAt(mouse->position().toPoint()));
        if ((mouse->buttons() & Qt::LeftButton) && over >= 0 && over != FDragRow) {
            // The dragged field now sits in the row under the mouse, so the drag goes on from
            // there. Dragging from row 1 across 2 to 3 swaps 1 with 2 and then 2 with 3.
            SwapChosen(FDragRow, over);
            FDragRow = over;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
