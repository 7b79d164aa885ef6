/*
 * Switches the widgets of the object card on and off by name, mostly through the tree of control
 * groups under FRoot and, where a control must stay usable whatever its group says, on the widget
 * itself. SetStates lays down the state of the card, and PermissionPass then reopens paths in a
 * read-only one, so they run in that order. SharingBoxClicked redoes one page from its row of
 * SharingBoxes. Box states are read from the live check boxes, so these must already show the
 * current row when any of the three runs.
 */
#include "ObjectCardStates.h"

#include "ObjectPermissions.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPlainTextEdit>

// The strings are widget object names, looked up at run time and compared letter for letter,
// including the small first letter of useMainSubgroupC12; a renamed control needs its row changed
// too. Where GroupBox and KeptPanel are the same name, SetStates leaves that control out of the
// page's switch and sets it later, in its loop over the kept panels.
const TSharingBox SharingBoxes[11] = {
    {"UseMainSubgroupCh6", "MainSubInfo", "MainDataSht", "SubgroupsGb6", "Panel12", nullptr},
    {"UseMainSubgroupCh1", "MainSubTest", "TestSht", "SubgroupsGb1", "Panel8", nullptr},
    {"UseMainSubgroupCh2", "MainSubPersons", "CorrespPersonsSht", "SubgroupsGb2", "Panel21",
     nullptr},
    {"UseMainSubgroupCh3", "MainSubEvents", "EventsSht", "SubgroupsGb3", "Panel24", nullptr},
    {"useMainSubgroupC12", "MainSubZones", "zoneListSht", "NoLnUseMainSubPnl", "NoLnUseMainSubPnl",
     nullptr},
    {"UseMainSubgroupCh4", "MainSubSchemes", "SchemesSht", "SubgroupsGb4", "Panel25",
     "hyperLinkFram1"},
    {"UseMainSubgroupCh5", "MainSubOpenClose", "OpenCloseSht", "SubgroupsGb5", "SubgroupsGb5",
     nullptr},
    {"UseMainSubgroupCh7", "MainSubMoreNotes", "MoreNotesSht", "SubgroupsGb7", "Panel26",
     "hyperLinkFram2"},
    {"UseMainSubgroupCh9", "MainSubDisabled", "DisabledEventsSht", "SubgroupsGb9", "Panel27",
     nullptr},
    {"UseMainSubgroupC10", "MainSubGenerated", "GenerateEventSht", "SubgroupsG10", "SubgroupsG10",
     nullptr},
    {"UseMainSubgroupC11", "MainSubDriverReactionTimes", "driverReactionTimeSht", "SubgroupsG11",
     "Panel29", nullptr},
};

const TSharingBox* SharingBoxNamed(const QString& box) {
    for (const TSharingBox& sharing : SharingBoxes)
        if (box == QLatin1String(sharing.Box))
            return &sharing;
    return nullptr;
}

namespace {

// The box must be in the table: an unknown name gives a null pointer, which is dereferenced here.
const TSharingBox& Sharing(const char* box) {
    return *SharingBoxNamed(QLatin1String(box));
}

// The pages' entries of the pass, merged by container so that no later entry of a container
// switches off what an earlier one kept.
class TEntries {
public:
    // A path: each element is kept inside the one before it; the last stays on with nothing
    // inside it kept (unless another path goes on from it).
    void Path(std::initializer_list<const char*> names) {
        const QList<const char*> path(names);
        // {"MainDataSht", "NotesGrp", "NotesMemo"} adds MainDataSht keeping NotesGrp, NotesGrp
        // keeping NotesMemo, and NotesMemo keeping nothing. The outer container is added first, so
        // the pass reaches it before what lies inside.
        for (int i = 0; i < path.size(); ++i)
            Add(QLatin1String(path[i]),
                i + 1 < path.size() ? QStringList{QLatin1String(path[i + 1])} : QStringList{});
    }
    // Several controls kept inside one container.
    void Keep(const char* container, std::initializer_list<const char*> kept) {
        QStringList names;
        for (const char* name : kept)
            names << QLatin1String(name);
        Add(QLatin1String(container), names);
        // Being kept merely spares a control from its container's switch-off; its own entry is
        // what switches it on.
        for (const QString& name : std::as_const(names))
            Add(name, {});
    }
    QList<TObjectCardStates::TEntry> List;

private:
    // A container met again keeps its place and gets the new names added once each. With both the
    // phone and GPS rights, ClientPnl ends as one entry keeping PhoneEdt, LatitudeEdt and
    // LongitudeEdt; as two entries, the second would switch PhoneEdt off again.
    void Add(const QString& container, const QStringList& kept) {
        for (TObjectCardStates::TEntry& entry : List)
            if (entry.Container == container) {
                for (const QString& name : kept)
                    if (!entry.Kept.contains(name))
                        entry.Kept << name;
                return;
            }
        List.append({container, kept});
    }
};

} // namespace

QWidget* TObjectCardStates::Control(const QString& name) const {
    QWidget* root = FRoot.Container;
    if (!root)
        return nullptr;
    // findChild searches descendants, so the root's own name has to be compared first.
    if (root->objectName() == name)
        return root;
    return root->findChild<QWidget*>(name);
}

TControlStateGroup* TObjectCardStates::Group(const QString& name) const {
    return FRoot.FindGroup(name);
}

bool TObjectCardStates::Checked(const char* box) const {
    auto* check = qobject_cast<QCheckBox*>(Control(QLatin1String(box)));
    return check && check->isChecked();
}

// Climbs from the named control's group until the parent is the container. The result is null if
// the container is null, the name is not found, or the climb runs out of parents without meeting
// the container.
TControlStateGroup* TObjectCardStates::ChildHolding(TControlStateGroup* container,
                                                    const QString& name) const {
    if (!container)
        return nullptr;
    // A control deeper in the container keeps the container's child that holds it.
    TControlStateGroup* group = container->FindGroup(name);
    while (group && group->Parent != container)
        group = group->Parent;
    return group;
}

// Sets the widget without going through its group. Qt still treats a widget as disabled while one
// of its parents is, which is why the lists of names passed here include containers as well as the
// controls inside them.
void TObjectCardStates::EnableDirectly(const QString& name) {
    if (QWidget* control = Control(name))
        control->setEnabled(true);
}

void TObjectCardStates::SetStates(bool readOnly, bool isMainSubgroup) {
    ProgramLog(QStringLiteral("Start disabling/enabling all components with exceptions."));
    const bool e = !readOnly;
    // A subgroup always takes its main subgroup's number.
    TControlStateGroup::SetEnabled(Group(QStringLiteral("ReceiverNrMed")), isMainSubgroup);
    // A page's contents are live when the card is editable and its box is unchecked. On an
    // editable card with UseMainSubgroupCh1 checked, the children of TestSht go off, except the
    // one holding SubgroupsGb1; the panel with the box gets its state from the separate loop
    // below, which has another condition.
    const auto byBox = [this, e](const char* box) {
        const TSharingBox& s = Sharing(box);
        TControlStateGroup* page = Group(QLatin1String(s.Page));
        TControlStateGroup::SetChildrenEnabledExcept(
            page, e && !Checked(s.Box), {ChildHolding(page, QLatin1String(s.GroupBox))});
    };
    for (const char* box :
         {"UseMainSubgroupCh6", "UseMainSubgroupCh1", "UseMainSubgroupCh2", "UseMainSubgroupCh3",
          "useMainSubgroupC12", "UseMainSubgroupCh4", "UseMainSubgroupCh5", "UseMainSubgroupCh7"})
        byBox(box);
    TControlStateGroup::SetChildrenEnabledExcept(Group(QStringLiteral("HistorySht")), e, {});
    byBox("UseMainSubgroupCh9");
    TControlStateGroup::SetEnabled(Group(QStringLiteral("ObjectNotesSht")), e);
    // UseMainSubgroupC10 does not go through byBox: it governs this panel alone, while its page
    // follows the card's being editable.
    TControlStateGroup::SetEnabled(Group(QStringLiteral("NoLangPanel12")),
                                   e && !Checked("UseMainSubgroupC10"));
    byBox("UseMainSubgroupC11");
    // A main subgroup has nobody to share with; the zones' box goes with the others, so that
    // it is never live on a card its operator may not change.
    for (const TSharingBox& s : SharingBoxes)
        TControlStateGroup::SetEnabled(Group(QLatin1String(s.KeptPanel)), e && !isMainSubgroup);
    TControlStateGroup::SetEnabled(Group(QStringLiteral("GenerateEventSht")), e);
    // These stay on in a read-only card too.
    for (const char* name : {"Panel22", "hyperLinkFram1", "hyperLinkFram2"})
        TControlStateGroup::SetEnabled(Group(QLatin1String(name)), true);
    // Outside the groups: the areas that scroll stay usable in any state.
    for (const char* name :
         {"NotesGrp", "NotesMemo", "ObjectNotesDbg", "ObjectNotesSht", "ImageScrollBox", "Panel17",
          "SchemesSht", "Panel9", "ClientGrp", "ClientScr", "NoLangPanel8", "TestTypeGr1",
          "testTypeScr", "NoLangOpenCloseTab", "opencloseContentScr", "openCloseScr", "NoTextGr2"})
        EnableDirectly(QLatin1String(name));
    // The contact persons' list scrolls too; its buttons keep their own state.
    EnableDirectly(QStringLiteral("CorrespPersonsTab"));
    // The memo was enabled above so that it can scroll; the read-only flag is what stops typing.
    if (auto* notes = qobject_cast<QPlainTextEdit*>(Control(QStringLiteral("NotesMemo"))))
        notes->setReadOnly(readOnly);
    ProgramLog(QStringLiteral("Finished setting states."));
}

// Builds the list without touching a control, so the result depends on the arguments alone. Where
// a right is missing, the area either gets no path and goes off with its container, or gets a path
// that ends at the page.
QList<TObjectCardStates::TEntry> TObjectCardStates::PermissionEntries(bool hasTemplate,
                                                                      bool mainInfoShared,
                                                                      const TSession& session) {
    TEntries e;
    e.Path({"MainDataSht", "NotesGrp", "NotesMemo"});
    e.Path({"MainDataSht", "Panel9", "ClientGrp", "ClientScr"});
    const bool phone = session.HasPermission(opChangeObjectsPhone);
    const bool gps = session.HasPermission(opChangeObjectsGPS);
    // Phone and coordinates are part of the main data, so neither right opens them while that is
    // taken from the main subgroup. ClientScr already has an entry with nothing kept; the path
    // below adds ClientPnl to it.
    if ((phone || gps) && !mainInfoShared) {
        e.Path({"ClientScr", "ClientPnl"});
        if (phone)
            e.Keep("ClientPnl", {"PhoneEdt"});
        if (gps)
            e.Keep("ClientPnl", {"LatitudeEdt", "LongitudeEdt"});
    }
    e.Path({"TestSht", "NoLangPanel8", "TestTypeGr1", "testTypeScr"});
    e.Path({"EventsSht", "EventsDbg"});
    if (session.HasPermission(opChangeObjectsState)) {
        e.Path({"EventsSht", "Panel14"});
        e.Keep("Panel14", {"ObjectStateCmb", "EditStateFlowBtn"});
    }
    // Merged with the entries of the state right: ObjectStateCmb and EditStateFlowBtn stay kept if
    // that right added them, otherwise the panel opens with nothing inside it kept.
    if (hasTemplate)
        e.Path({"EventsSht", "Panel14"});
    if (session.HasPermission(opChangeObjectsBigNotes)) {
        e.Path({"MoreNotesSht", "NotesRichEdit"});
        e.Path({"MoreNotesSht", "Panel15", "PrintBtn"});
    } else {
        e.Path({"MoreNotesSht"});
    }
    e.Path({"DisabledEventsSht", "DisabledEventsDbg"});
    if (session.HasPermission(opChangeObjectsDisabledEvents)) {
        e.Path({"DisabledEventsSht", "Panel23"});
        e.Keep("Panel23", {"ChangeBt5", "DeleteBt5", "NewBt5", "SelectAllBt5"});
    }
    if (session.HasPermission(opGenerateEvents))
        e.Keep("GenerateEventSht", {"GeneratedEventsDbg", "NoLangPanel13"});
    else
        e.Path({"GenerateEventSht"});
    if (session.HasPermission(opAddObjectNotes)) {
        e.Path({"ObjectNotesSht", "ObjectNotesDbg"});
        e.Path({"ObjectNotesSht", "NoLangPanel2", "NewBt6"});
    } else {
        e.Path({"ObjectNotesSht"});
    }
    e.Path({"CorrespPersonsSht", "CorrespPersonsTab", "CorrespPersonsGrid"});
    if (session.HasPermission(opChangeDriverReactionTimes))
        e.Keep("driverReactionTimeSht", {"driverReactionTimesGr1", "NoLangDriverRangeEditPnl"});
    e.Path(
        {"OpenCloseSht", "NoLangOpenCloseTab", "opencloseContentScr", "NoTextGr2", "openCloseScr"});
    e.Path({"SchemesSht", "Panel17", "ImageScrollBox"});
    return e.List;
}

void TObjectCardStates::PermissionPass(bool hasTemplate, const TSession& session) {
    for (const TEntry& entry :
         PermissionEntries(hasTemplate, Checked("UseMainSubgroupCh6"), session)) {
        // The end of a path is switched on too: a control with its group, a container with
        // nothing inside it kept.
        TControlStateGroup* group = Group(entry.Container);
        if (!group)
            continue;
        QList<TControlStateGroup*> kept;
        for (const QString& name : entry.Kept)
            kept << ChildHolding(group, name);
        TControlStateGroup::SetEnabled(group, true);
        TControlStateGroup::SetChildrenEnabledExcept(group, false, kept);
    }
    // Replaces the read-only flag set by SetStates: from here the notes permission alone decides
    // it.
    if (auto* notes = qobject_cast<QPlainTextEdit*>(Control(QStringLiteral("NotesMemo"))))
        notes->setReadOnly(!session.HasPermission(opChangeObjectsNotes));
    if (hasTemplate)
        EnableDirectly(QStringLiteral("ExampleInfoBtn"));
    // A subgroup that uses its main subgroup's disabled codes has none of its own to change.
    if (Checked("UseMainSubgroupCh9"))
        TControlStateGroup::SetEnabled(Group(QStringLiteral("Panel23")), false);
    // Links open and the history options work in any case.
    for (const char* name : {"Panel22", "ShowRepeatedChk", "viewAllChk", "SchemesSht",
                             "hyperLinkFram1", "hyperLinkFram2"})
        EnableDirectly(QLatin1String(name));
}

void TObjectCardStates::SharingBoxClicked(const TSharingBox& s) {
    // The generated events' box switches only the template header: the main subgroup's
    // template events can still be generated.
    if (QByteArray(s.Box) == "UseMainSubgroupC10") {
        TControlStateGroup::SetEnabled(Group(QStringLiteral("NoLangPanel12")), !Checked(s.Box));
        return;
    }
    TControlStateGroup* page = Group(QLatin1String(s.Page));
    // The child with the box's panel is spared, so that the operator can still clear the box he
    // has just checked.
    QList<TControlStateGroup*> kept{ChildHolding(page, QLatin1String(s.KeptPanel))};
    if (s.KeptFrame)
        kept << ChildHolding(page, QLatin1String(s.KeptFrame));
    TControlStateGroup::SetChildrenEnabledExcept(page, !Checked(s.Box), kept);
}

// Goes down the tree depth first, each group before its children. Without an argument it starts
// below FRoot, whose own group is not switched.
void TObjectCardStates::EnableAllControlGroups(TControlStateGroup* group) {
    TControlStateGroup* from = group ? group : &FRoot;
    for (const auto& child : from->Children) {
        TControlStateGroup::SetEnabled(child.get(), true);
        EnableAllControlGroups(child.get());
    }
}

void TObjectCardStates::SetButtonState(QAbstractButton* button, bool enabled, bool forced) {
    if (!button)
        return;
    const int tag = TControlStateGroup::Tag(button);
    const int own = tag % 100;
    if (enabled) {
        // A button that was off before the card switched it off stays off unless forced. With own
        // tag 5, a tag of 205 returns here, while 105 goes back to 5 and the button comes on.
        if (!forced && tag == own + 200)
            return;
        button->setProperty("tag", own);
        button->setEnabled(true);
        return;
    }
    // The earlier state is recorded at the first switch-off: tag 5 becomes 105 if the button was
    // on, 205 if it had itself been disabled, and later unforced calls leave that alone.
    // WA_ForceDisabled is asked because isEnabled is also false when just a parent is disabled. A
    // forced switch-off writes 205 regardless, so an unforced enable will not bring the button
    // back.
    if (forced)
        button->setProperty("tag", own + 200);
    else if (tag / 100 == 0)
        button->setProperty("tag", own + (button->testAttribute(Qt::WA_ForceDisabled) ? 200 : 100));
    button->setEnabled(false);
}
