#pragma once
// The event description editor: an event and the event that restores it, side by side. The
// dialog edits copies of the two rows; its keeper (the object card's pending rows, or a
// template's rows in the database) answers its questions about the owner's other rows and
// takes the pair once every check has passed, so that a refused save loses nothing typed.

#include "DialogRunner.h"
#include "EventDescriptions.h"

#include <QDialog>

#include <optional>

namespace Ui {
class TEventDescriptionFrm;
}

class IOperatorMessages;
class QTableWidget;

// What OK hands the keeper: the two rows as edited and what became of the old partner.
struct TEventDescriptionSave {
    TEventDescription Main; // Key 0: a new row
    bool WithRestore = false;
    TEventDescription Restore; // Key 0: a new row; only with WithRestore
    // The partner the operator chose to delete with the restore box (0: none). A partner kept
    // when the box was cleared becomes a description of its own.
    qint64 DeletedRestore = 0;
    // Unpaired rows with the restore's code the operator let go.
    QList<qint64> Removed;
};

// The owner's rows as the editor sees them.
class IEventDescriptionKeeper {
public:
    virtual ~IEventDescriptionKeeper() = default;
    virtual std::optional<TEventDescription> Row(qint64 key) = 0;
    // The owner's rows with this code ("_" as stored), other than `except`.
    virtual QList<TEventDescription> RowsWithCode(const QString& c, const QString& v,
                                                  const QString& z,
                                                  const QList<qint64>& except) = 0;
    // The save would forward `row`'s code around a circle of objects (the rows not yet
    // applied count as they stand).
    virtual bool ForwardCycle(const TEventDescriptionSave& save, bool restoreRow) = 0;
    // Takes the pair; returns the main row's key. An error (std::exception) keeps the dialog
    // open.
    virtual qint64 Save(const TEventDescriptionSave& save) = 0;
};

// Who owns a new row.
struct TEventDescriptionOwner {
    qint64 ObjectId = -1;
    qint64 ExampleId = -1;
};

class TEventDescriptionFrm : public QDialog {
    Q_OBJECT
public:
    TEventDescriptionFrm(sql::Connection& db, IEventDescriptionKeeper& keeper,
                         IOperatorMessages* boxes, QWidget* parent = nullptr);
    ~TEventDescriptionFrm() override;

    // A new pair of the owner, or the row with the key and its partner.
    void StartNew(const TEventDescriptionOwner& owner);
    void Load(const TEventDescription& row);

    // The key of the main row saved (after OK).
    qint64 SavedKey() const { return FSavedKey; }
    bool Modified() const { return FModified; }

    void OkBtnClick();
    void CancelBtnClick();
    void includeRestoreEventChkClick();
    void NoLangautofillNameBtnClick();
    void NoLangautofillRestoreBtnClick();
    // The restore's code was left: an unpaired description with that code may become the
    // restore, or go.
    void RestoreCodeCheck();

    Ui::TEventDescriptionFrm* Form() const { return ui; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct TSide;
    void FillLists();
    void ShowRow(const TSide& side, const TEventDescription& row);
    void ReadRow(const TSide& side, TEventDescription& row) const;
    void ShowRestore(const TEventDescription& row);
    TEventDescription NewRow() const;
    void EnableControls();
    void SetModified();
    void ReactionChosen(const TSide& side, QString& last);
    // The first check the side fails, its key and the control to focus (empty: passes).
    QString CheckSide(const TSide& side, const TEventDescription& row, bool mainForwards,
                      QWidget** focus) const;
    bool Warn(const QString& text, QWidget* focus);
    bool Save();

    Ui::TEventDescriptionFrm* ui;
    sql::Connection& FDb;
    IEventDescriptionKeeper& FKeeper;
    IOperatorMessages* FBoxes;
    std::unique_ptr<TSide> FMainSide;
    std::unique_ptr<TSide> FRestoreSide;
    TEventDescriptionOwner FOwner;
    TEventDescription FMain;
    TEventDescription FRestore;
    qint64 FPartner = 0; // the main row's partner as loaded
    qint64 FDeletedRestore = 0;
    QList<qint64> FRemoved;
    QString FLastReaction;
    QString FLastRReaction;
    qint64 FSavedKey = 0;
    bool FModified = false;
    bool FLoading = false;
};

// A code part as typed: one character becomes that character and "??", two characters get
// one "?".
QString PadCodePart(const QString& typed);

// Runs the editor over a new pair of the owner (key 0) or the row with the key; True when it
// ended with OK, `savedKey` then naming the main row.
bool EditEventDescription(IDialogRunner<TEventDescriptionFrm>& dialogs, sql::Connection& db,
                          IEventDescriptionKeeper& keeper, const TEventDescriptionOwner& owner,
                          qint64 key, IOperatorMessages* boxes, QWidget* parent,
                          qint64* savedKey = nullptr);
