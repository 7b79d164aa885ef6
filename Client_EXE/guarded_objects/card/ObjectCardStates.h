#pragma once

#include "ControlStateGroup.h"

#include <QList>
#include <QString>

class QAbstractButton;
class QCheckBox;
class TSession;

// A sharing check box of the object card: the subgroup uses its main subgroup's data for one
// part of the card. The box sits in its group box (and the panel kept enabled when the box
// switches the rest of its page off).
struct TSharingBox {
    const char* Box;    // check box
    const char* Column; // "Yes"/"No" column of objects
    const char* Page;   // the card's page
    const char* GroupBox;
    const char* KeptPanel;
    const char* KeptFrame; // hyperlink frame kept as well, or nullptr
};
extern const TSharingBox SharingBoxes[11];
const TSharingBox* SharingBoxNamed(const QString& box);

// Which of the card's controls may be used: the read-only card, the main subgroup, the sharing
// boxes and the operator's permissions, applied through the card's control groups.
class TObjectCardStates {
public:
    // root: the groups over the card's page control.
    explicit TObjectCardStates(TControlStateGroup& root) : FRoot(root) {}

    // The card read-only or editable, a main subgroup (its number editable, nothing shared)
    // or a subgroup, each page by its sharing box.
    void SetStates(bool readOnly, bool isMainSubgroup);
    // For an operator without "Change objects settings" (after SetStates(true)): the paths to
    // the areas his other permissions let him use are opened again.
    void PermissionPass(bool hasTemplate, const TSession& session);
    // A sharing box was clicked: the rest of its page follows it.
    void SharingBoxClicked(const TSharingBox& sharing);
    void EnableAllControlGroups(TControlStateGroup* group = nullptr);

    // The paths the permission pass opens for the operator's permissions, as containers and
    // the child controls kept inside each, in order (one entry per container).
    struct TEntry {
        QString Container;
        QStringList Kept;
    };
    static QList<TEntry> PermissionEntries(bool hasTemplate, bool mainInfoShared,
                                           const TSession& session);

    // A button switched off by the card remembers in its tag whether it was on before
    // (tag mod 100 is its own tag; 100 + n: was on, 200 + n: was off).
    static void SetButtonState(QAbstractButton* button, bool enabled, bool forced);

private:
    QWidget* Control(const QString& name) const;
    TControlStateGroup* Group(const QString& name) const;
    bool Checked(const char* box) const;
    // The child of the container's group that holds the named control.
    TControlStateGroup* ChildHolding(TControlStateGroup* container, const QString& name) const;
    void EnableDirectly(const QString& name);

    TControlStateGroup& FRoot;
};
