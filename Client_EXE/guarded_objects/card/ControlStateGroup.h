#pragma once

#include <QAbstractItemView>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// The object card's controls as a tree of groups, so that whole areas are switched on and off
// by one call. A container group is one container widget (page, panel, group box, scroll box)
// with its own subtree; a tag group holds the other controls directly inside one container
// that carry the same "tag" property. Labels belong to no group.
//
// A group switched off keeps its own state under an enclosing group: switching the enclosing
// group on again shows each inner group as its own state says. Grids and rich edits are never
// greyed out: switched off they stay enabled so that they scroll and select, but become inert
// (their signals are held back, double clicks, edit keys, context menus and drops are swallowed,
// a rich edit is read-only); switched on they get back exactly what they had.
class TControlStateGroup {
public:
    // Set on a widget that only carries a page's contents (TObjectCardTab): its controls
    // belong to the groups of the page.
    static constexpr const char* PageContentsProperty = "orvexPageContents";

    TControlStateGroup();
    ~TControlStateGroup();
    TControlStateGroup(const TControlStateGroup&) = delete;
    TControlStateGroup& operator=(const TControlStateGroup&) = delete;

    static std::unique_ptr<TControlStateGroup> CreateChild(bool enabled);
    // The root over the card's page control, built over its whole tree.
    static std::unique_ptr<TControlStateGroup> CreateRoot(QWidget* pageControl);

    void Build(QWidget* container);
    void AddChild(std::unique_ptr<TControlStateGroup> child);
    void AddControl(QWidget* control);
    // The group that holds the control (by its name, over this group's subtree); nullptr for
    // a label, an unnamed control or one outside the tree.
    TControlStateGroup* FindGroup(const QWidget* control) const;
    TControlStateGroup* FindGroup(const QString& controlName) const;
    // Every member control's name with its group: this group's members, then each child's,
    // depth first.
    QList<QPair<QString, TControlStateGroup*>> CollectControlNames() const;

    // The group's own state, shown only while every enclosing group is on.
    static void SetEnabled(TControlStateGroup* group, bool value);
    static bool IsChainEnabled(const TControlStateGroup* group);
    // A list page's Change (and the buttons grouped with it) is on while its New is and the
    // list has rows.
    void FollowNew(const QWidget* newButton, const QWidget* changeButton, bool hasRows) const;
    static void Apply(TControlStateGroup* group, bool value);
    static void ApplyToControls(TControlStateGroup* group, bool value);
    // Switches a grid or rich edit inert (value false) or back (true); switching it off twice
    // keeps what it had before the first time.
    static void ParkHandler(TControlStateGroup* group, QWidget* control, bool value);
    // SetEnabled for every child not in the skip list (a nullptr in the list matches nothing).
    static void SetChildrenEnabledExcept(TControlStateGroup* group, bool value,
                                         const QList<TControlStateGroup*>& skip);

    // Grids and rich edits are kept live but inert rather than disabled.
    static bool IsGridOrRichEdit(const QWidget* control);
    // A grid or rich edit switched off by its group; a tab that listens to such a control's
    // selection asks this before it acts.
    static bool IsInert(const QWidget* control);
    // Containers of a group tree: every widget that holds controls (pages, panels, frames,
    // group boxes, scroll boxes, splitters), not the editors, buttons, labels and views.
    static bool IsContainer(const QWidget* widget);
    // The controls a container holds, in form order (a scroll box's content, a page
    // control's pages, the plain children of anything else).
    static QList<QWidget*> ChildControls(const QWidget* container);
    // The "tag" property of a control (0 when none).
    static int Tag(const QWidget* control);

    bool Enabled = false;
    std::vector<std::unique_ptr<TControlStateGroup>> Children;
    QList<QPointer<QWidget>> Controls;
    TControlStateGroup* Parent = nullptr;
    QPointer<QWidget> Container;
    QHash<QString, TControlStateGroup*> NameIndex;

private:
    struct TParked {
        bool SignalsBlocked = false;
        QAbstractItemView::EditTriggers EditTriggers;
        QPointer<QObject> Filter; // what swallows the control's events meanwhile
    };
    QHash<QWidget*, TParked> ParkedHandlers;
};
