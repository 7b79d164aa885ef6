/*
 * Switches areas of the card on and off through a tree of groups that mirrors the widget tree.
 * CreateRoot calls Build, which walks the containers recursively, sorts the remaining controls
 * into groups by tag and indexes them by name; FindGroup relies on that index. SetEnabled then
 * records a group's state and, when every group above is on, Apply carries it down to the widgets.
 * Grids and rich edits go through ParkHandler, which saves their settings in ParkedHandlers and
 * puts a TInertFilter on them until they are switched on again. Groups own their child groups, not
 * the widgets.
 */
#include "ControlStateGroup.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <map>

namespace {

constexpr const char* InertProperty = "orvexInert";

// What an inert grid or rich edit still does: scroll, select, show. What reaches the card's
// handlers or changes data is swallowed.
class TInertFilter : public QObject {
public:
    // The parent is the filtered control, so the filter goes with it if the control is destroyed
    // while inert.
    explicit TInertFilter(QObject* parent) : QObject(parent) {}

protected:
    // Returning true ends the event's delivery; false lets the control handle it as usual, which
    // keeps wheel, arrow keys and single clicks working.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete ||
                   key == Qt::Key_Insert || key == Qt::Key_F2 || key == Qt::Key_Backspace;
        }
        default:
            return false;
        }
    }
};

// WA_ForceDisabled is set when a widget was disabled itself, not through its parent. isEnabled
// would report a panel on a disabled page as off, and the panel would then stay off after the page
// is switched on.
bool OwnEnabled(const QWidget* widget) {
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

// Mouse and drop events of a scroll area arrive at its viewport, so a filter on the control alone
// would miss them.
QWidget* Viewport(QWidget* control) {
    auto* area = qobject_cast<QAbstractScrollArea*>(control);
    return area ? area->viewport() : nullptr;
}

} // namespace

TControlStateGroup::TControlStateGroup() = default;

TControlStateGroup::~TControlStateGroup() {
    Parent = nullptr;
    Container = nullptr;
}

std::unique_ptr<TControlStateGroup> TControlStateGroup::CreateChild(bool enabled) {
    auto group = std::make_unique<TControlStateGroup>();
    group->Enabled = enabled;
    return group;
}

std::unique_ptr<TControlStateGroup> TControlStateGroup::CreateRoot(QWidget* pageControl) {
    auto root = std::make_unique<TControlStateGroup>();
    // The root has no group above it, so it takes the effective state, parents included. Without a
    // page control it is an empty group that is off.
    root->Enabled = pageControl && pageControl->isEnabled();
    if (pageControl)
        root->Build(pageControl);
    return root;
}

bool TControlStateGroup::IsContainer(const QWidget* widget) {
    if (!widget || qobject_cast<const QLabel*>(widget))
        return false;
    // Must come before the QAbstractScrollArea test below, which a QScrollArea would also meet and
    // so be taken for a single control.
    if (qobject_cast<const QScrollArea*>(widget))
        return true;
    // Views, text edits and every editor, button and bar are controls of their own.
    if (qobject_cast<const QAbstractScrollArea*>(widget) ||
        qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QProgressBar*>(widget) ||
        qobject_cast<const QTabBar*>(widget) || qobject_cast<const QMenu*>(widget) ||
        qobject_cast<const QMenuBar*>(widget))
        return false;
    // A composite widget that acts as one control says so.
    return !widget->property("orvexControl").toBool();
}

QList<QWidget*> TControlStateGroup::ChildControls(const QWidget* container) {
    QList<QWidget*> controls;
    // Pages are asked for by index because the direct children of a tab widget are Qt's inner
    // stack and tab bar, not the pages.
    if (auto* tabs = qobject_cast<const QTabWidget*>(container)) {
        for (int i = 0; i < tabs->count(); ++i)
            controls << tabs->widget(i);
        return controls;
    }
    if (auto* stack = qobject_cast<const QStackedWidget*>(container)) {
        for (int i = 0; i < stack->count(); ++i)
            controls << stack->widget(i);
        return controls;
    }
    if (auto* scroll = qobject_cast<const QScrollArea*>(container)) {
        if (scroll->widget())
            controls << scroll->widget();
        return controls;
    }
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Qt's own parts of a widget (a splitter's handles, a scroll box's bars) are not the
        // form's controls.
        if (widget && !widget->isWindow() && !widget->objectName().startsWith(QLatin1String("qt_")))
            controls << widget;
    }
    return controls;
}

// Controls without a tag yield 0 and so share one group per container.
int TControlStateGroup::Tag(const QWidget* control) {
    return control ? control->property("tag").toInt() : 0;
}

void TControlStateGroup::Build(QWidget* container) {
    Container = container;
    std::map<int, std::unique_ptr<TControlStateGroup>> tagGroups;
    // A page's contents are no area of their own: what they hold belongs to the page, as if
    // it lay on the page itself.
    QList<QWidget*> controls = ChildControls(container);
    // The list grows during the loop, so it is walked by index with its size read anew each time;
    // iterators would not survive the append. With A, contents, B where contents holds C, the
    // order visited is A, B, C.
    for (int i = 0; i < controls.size(); ++i) {
        QWidget* control = controls.at(i);
        if (control->property(PageContentsProperty).toBool()) {
            controls.append(ChildControls(control));
            continue;
        }
        if (IsContainer(control)) {
            // The container is a member of its own group, so switching the group also enables or
            // disables the container widget itself. Adding it before Build puts its name ahead of
            // those it holds.
            auto child = CreateChild(OwnEnabled(control));
            child->AddControl(control);
            child->Build(control);
            AddChild(std::move(child));
        } else if (!qobject_cast<QLabel*>(control)) {
            // A tag group starts with the container's own state, not that of the controls in it.
            auto& group = tagGroups[Tag(control)];
            if (!group)
                group = CreateChild(OwnEnabled(container));
            group->AddControl(control);
        }
    }
    // Tag groups follow the container groups, in ascending tag order.
    for (auto& [tag, group] : tagGroups) {
        // Build does not run for a tag group, so its index is filled here; otherwise FindGroup
        // called on it would find nothing.
        for (const auto& [name, owner] : group->CollectControlNames())
            if (!group->NameIndex.contains(name))
                group->NameIndex.insert(name, owner);
        AddChild(std::move(group));
    }
    // Indexed last, once the whole subtree hangs together. Of two controls with one name the first
    // collected wins, so names have to be unique for FindGroup to tell them apart. Controls added
    // after Build are not in the index.
    NameIndex.clear();
    for (const auto& [name, owner] : CollectControlNames())
        if (!name.isEmpty() && !NameIndex.contains(name))
            NameIndex.insert(name, owner);
}

void TControlStateGroup::AddChild(std::unique_ptr<TControlStateGroup> child) {
    if (!child)
        return;
    child->Parent = this;
    Children.push_back(std::move(child));
}

void TControlStateGroup::AddControl(QWidget* control) {
    Controls << control;
}

// The lookup goes by name, not by pointer: another widget with the same object name finds the same
// group.
TControlStateGroup* TControlStateGroup::FindGroup(const QWidget* control) const {
    return control ? FindGroup(control->objectName()) : nullptr;
}

TControlStateGroup* TControlStateGroup::FindGroup(const QString& controlName) const {
    if (controlName.isEmpty())
        return nullptr;
    return NameIndex.value(controlName, nullptr);
}

QList<QPair<QString, TControlStateGroup*>> TControlStateGroup::CollectControlNames() const {
    QList<QPair<QString, TControlStateGroup*>> names;
    // Controls destroyed since they were added have become null and are passed over.
    for (const QPointer<QWidget>& control : Controls)
        if (control)
            names.append({control->objectName(), const_cast<TControlStateGroup*>(this)});
    for (const auto& child : Children)
        names += child->CollectControlNames();
    return names;
}

void TControlStateGroup::SetEnabled(TControlStateGroup* group, bool value) {
    if (!group)
        return;
    // Recorded even when nothing can be shown yet. With the page off and an inner group set on,
    // the widgets do not change; switching the page on later makes Apply find the inner Enabled
    // true and show it.
    group->Enabled = value;
    // Under a switched-off group the state is only kept; it shows once the chain is on.
    if (!group->Parent || IsChainEnabled(group->Parent))
        Apply(group, value);
}

// Includes the group itself. A nullptr counts as on, so in FollowNew a New button that has no
// group leaves the decision to hasRows.
bool TControlStateGroup::IsChainEnabled(const TControlStateGroup* group) {
    for (; group; group = group->Parent)
        if (!group->Enabled)
            return false;
    return true;
}

void TControlStateGroup::FollowNew(const QWidget* newButton, const QWidget* changeButton,
                                   bool hasRows) const {
    SetEnabled(FindGroup(changeButton), hasRows && IsChainEnabled(FindGroup(newButton)));
}

void TControlStateGroup::Apply(TControlStateGroup* group, bool value) {
    if (!group)
        return;
    // The combined state goes down, so one group that is off switches off all below it, while
    // their own Enabled flags are only read. The groups above are not looked at here; SetEnabled
    // checks them first.
    const bool v = value && group->Enabled;
    ApplyToControls(group, v);
    for (const auto& child : group->Children)
        Apply(child.get(), v);
}

void TControlStateGroup::ApplyToControls(TControlStateGroup* group, bool value) {
    for (const QPointer<QWidget>& control : group->Controls) {
        if (!control)
            continue;
        if (IsGridOrRichEdit(control)) {
            // The off state of these controls lies in the parking, not in the enabled flag.
            control->setEnabled(true);
            ParkHandler(group, control, value);
            // The filter lets letter keys through and edit triggers exist for item views alone, so
            // read-only is what stops typing in a rich edit.
            if (auto* rich = qobject_cast<QTextEdit*>(control.data()))
                rich->setReadOnly(!value);
        } else {
            control->setEnabled(value);
        }
    }
}

void TControlStateGroup::ParkHandler(TControlStateGroup* group, QWidget* control, bool value) {
    if (!group || !control)
        return;
    auto* view = qobject_cast<QAbstractItemView*>(control);
    if (value) {
        // No entry means the control was never switched off by this group, so there is nothing to
        // give back.
        const auto parked = group->ParkedHandlers.constFind(control);
        if (parked == group->ParkedHandlers.constEnd())
            return;
        control->blockSignals(parked->SignalsBlocked);
        if (view)
            view->setEditTriggers(parked->EditTriggers);
        // Deleting the filter also takes it off the control and its viewport. The entry is removed
        // last because parked points into it.
        delete parked->Filter.data();
        control->setProperty(InertProperty, false);
        group->ParkedHandlers.remove(control);
        return;
    }
    // A second pass would save the blocked signals and NoEditTriggers as the settings to give
    // back, and the control would stay inert for good.
    if (group->ParkedHandlers.contains(control))
        return;
    TParked parked;
    parked.SignalsBlocked = control->signalsBlocked();
    if (view) {
        parked.EditTriggers = view->editTriggers();
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    auto* filter = new TInertFilter(control);
    parked.Filter = filter;
    group->ParkedHandlers.insert(control, parked);
    // This silences the control alone. The selection model of a view is a separate object and goes
    // on emitting, which is why its listeners have to ask IsInert.
    control->blockSignals(true);
    control->installEventFilter(filter);
    if (QWidget* viewport = Viewport(control))
        viewport->installEventFilter(filter);
    control->setProperty(InertProperty, true);
}

void TControlStateGroup::SetChildrenEnabledExcept(TControlStateGroup* group, bool value,
                                                  const QList<TControlStateGroup*>& skip) {
    if (!group)
        return;
    // Direct children are set one by one; deeper groups keep their own state and follow through
    // Apply. Skipped children are not touched at all.
    for (const auto& child : group->Children)
        if (!skip.contains(child.get()))
            SetEnabled(child.get(), value);
}

// QPlainTextEdit does not derive from QTextEdit, so it is disabled like an ordinary editor.
bool TControlStateGroup::IsGridOrRichEdit(const QWidget* control) {
    return qobject_cast<const QAbstractItemView*>(control) ||
           qobject_cast<const QTextEdit*>(control);
}

bool TControlStateGroup::IsInert(const QWidget* control) {
    return control && control->property(InertProperty).toBool();
}
