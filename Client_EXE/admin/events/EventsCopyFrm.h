#pragma once
// Copying every event description of an object or of a template into another object or
// template: the operator picks the source and sees its descriptions; OK, once confirmed, gives
// the copy (the source's codes the target lacks, the pairs re-linked inside the target) to the
// caller, which keeps it with its other unsaved changes.

#include "DialogRunner.h"
#include "EventDescriptionFrm.h"
#include "EventDescriptionsCopy.h"

#include <QDialog>

#include <optional>

namespace Ui {
class TEventsCopyFrm;
}

class IOperatorMessages;
class QStandardItemModel;

class TEventsCopyFrm : public QDialog {
    Q_OBJECT
public:
    enum TColumn { CodeColumn, NameColumn, ReactionColumn, WindowColumn, SoundColumn, ColumnCount };

    // The target's rows as they stand (unsaved changes included) and its owner.
    TEventsCopyFrm(sql::Connection& db, IOperatorMessages* boxes,
                   const QList<TEventDescription>& target, const TEventDescriptionOwner& owner,
                   QWidget* parent = nullptr);
    ~TEventsCopyFrm() override;

    // Reads the objects and the templates to choose from; the first object is chosen.
    void Fill();
    // The source kind: objects (the default) or templates.
    void ShowObjects();
    void ShowTemplates();
    // Chooses the listed source with this id; False when it is not listed.
    bool ChooseSource(qint64 id);
    qint64 SourceId() const;
    const QList<TEventDescription>& Source() const { return FSource; }

    // Asks the operator; Yes closes with OK and the copy, No closes with Cancel.
    void OkBtnClick();
    const std::optional<TDescriptionCopy>& Copy() const { return FCopy; }

    Ui::TEventsCopyFrm* Form() const { return ui; }

private:
    void SourceChosen(int index);
    void NumberChosen(int index);
    void ShowSource();

    Ui::TEventsCopyFrm* ui;
    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    QList<TEventDescription> FTarget;
    TEventDescriptionOwner FOwner;
    QStandardItemModel* FModel;
    QList<TEventDescription> FSource;
    std::optional<TDescriptionCopy> FCopy;
    struct TChoice {
        qint64 Id;
        QString Name;
        QString Number;
    };
    QList<TChoice> FObjects;   // by name
    QList<TChoice> FByNumber;  // the same objects by number
    QList<TChoice> FTemplates; // by name
    bool FFilling = false;
};

// Runs the copy dialog for the target; the copy when the operator confirmed it.
std::optional<TDescriptionCopy> ShowEventsCopy(IDialogRunner<TEventsCopyFrm>& dialogs,
                                               sql::Connection& db, IOperatorMessages* boxes,
                                               const QList<TEventDescription>& target,
                                               const TEventDescriptionOwner& owner,
                                               QWidget* parent = nullptr);
