#pragma once
// The popups that show a driver's message to the operator: a state that ran past its time, a
// request to change state, and a report that the event is done. Each is a small borderless
// window of its own that stays on top, can be dragged by any of its controls and put aside.

#include "ManagerMessages.h"
#include "NavigatorNote.h"

class MapTranslation;

#include <QDateTime>
#include <QFrame>
#include <QPoint>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;

enum class MessageType { Timeout = 0, StateChange = 1, FinishEvent = 2 };

enum class MessageButtons {
    OKCancel = 0,
    AllowDeny = 1,
    OKCancelHide = 2,
    AllowDenyHide = 3,
    FinishCancel = 4,
    FinishDeny = 5,
    FinishDenyHide = 6,
};

using CommonMessagePtr = std::shared_ptr<ManagerMessages::CommonMessage>;
// A copy of a driver message of any of the kinds.
CommonMessagePtr CopyMessage(const ManagerMessages::CommonMessage& message);
// A state's name as shown: the translation of the built-in states' keywords (1 to 5), any
// other name as it comes.
QString ShownStateName(const MapTranslation& texts, int stateId, const QString& name);

class CommonMessageFrm : public QFrame {
    Q_OBJECT
public:
    explicit CommonMessageFrm(ManagerContext& context, QWidget* parent = nullptr);
    static constexpr int MaxTextWidth = 460; // pixels

    int StateID() const;
    QString StateName() const;
    QString StateText() const;
    QString DriverName() const;
    int DriverID() const;
    const CommonMessagePtr& Message() const { return FMessage; }
    void SetMessage(CommonMessagePtr message);
    QDateTime Time() const { return FMessageTime; }
    void SetTime(const QDateTime& time);

    // Fills the popup before it is shown: the header's time becomes now, the driver's name.
    virtual void Prepare();
    // Shows a changed message.
    virtual void RefreshContent();
    // Puts the popup in the middle of `window`, a little lower for each popup already open
    // there, so that none hides another.
    void PlaceOver(QWidget* window);
    // "Hide": put aside (OnHide), or closed without a word.
    void Hide();
    void HideSilent();
    // While a modal dialog is open the popup belongs to it, so that both take input, and
    // stands beside it, so that it covers none of its buttons; afterwards it belongs to its
    // window again.
    void FollowModal();

    QPushButton* FirstButton() const { return FFirst; }
    QPushButton* SecondButton() const { return FSecond; }
    QPushButton* HideButton() const { return FHide; }
    QLabel* TextLabel() const { return FText; }

signals:
    void OnHide();
    void OnGlobalClick();

protected:
    QString Tr(const char* key) const;
    ManagerContext& FContext;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void SetButtonCaptions(const QString& first, const QString& second, bool hide);

    CommonMessagePtr FMessage;
    QDateTime FMessageTime;
    QVBoxLayout* FContent; // the kinds' own controls go here
    QLabel* FTimeLab;
    QLabel* FDriverLab;
    QLabel* FText;
    QPushButton* FFirst;
    QPushButton* FSecond;
    QPushButton* FHide;

private:
    void KeepOff(const QRect& area);

    bool FDragging = false;
    QPoint FLastPointer;
    bool FClosing = false;
    QTimer* FModalWatch;
};

class TimeoutMessageFrm : public CommonMessageFrm {
    Q_OBJECT
public:
    explicit TimeoutMessageFrm(ManagerContext& context, QWidget* parent = nullptr);
    void Prepare() override;
    void RefreshContent() override;
signals:
    void OnDisposeMessage();
};

class StateRequestMessageFrm : public CommonMessageFrm {
    Q_OBJECT
public:
    explicit StateRequestMessageFrm(ManagerContext& context, QWidget* parent = nullptr);
    void Prepare() override;
    void RefreshContent() override;
signals:
    void OnAllow();
    void OnDeny();
};

// The completion popup: the driver's report with the assignment's event and object, the
// finishing note he chose and the operator's own notes, which are stored with the event when
// the completion is accepted.
class ConfirmFinishMessageFrm : public CommonMessageFrm {
    Q_OBJECT
public:
    explicit ConfirmFinishMessageFrm(ManagerContext& context, QWidget* parent = nullptr);

    MessageButtons Buttons() const { return FButtons; }
    void SetButtons(MessageButtons buttons);
    // The notes live in the strip's item while the popup is put aside; none: the popup's own.
    void SetDataSource(UserNoteContainer* notes);
    UserNoteContainer* Notes() const { return FNotes; }

    // The driver's active assignment.
    void Prepare() override;
    // A given assignment (the early finish).
    void PrepareEx(int assignmentId);
    void RefreshContent() override;

    int EventId() const { return FEventId; }
    int ObjectId() const { return FObjectId; }
    QString UserName() const { return FUserName; }
    QCheckBox* DoNotFinishBox() const { return FDoNotFinish; }
    QComboBox* QuickNotes() const { return FQuickNotes; }
    QLineEdit* NoteField() const { return FNoteField; }
    QTableView* NotesGrid() const { return FNotesGrid; }

    void AddQuickNote();
    void AddTypedNote();
    // Stores the notes with the alarm event; false when they could not be stored.
    bool SaveNotes();

signals:
    void OnAllow(bool finishInOrvex);
    void OnDeny();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadQuickNotes();
    void LoadDetails(bool byAssignment, int id);
    void LoadDriverNote();
    void AddUserNote(const QString& text);

    MessageButtons FButtons = MessageButtons::AllowDenyHide;
    int FEventId = 0;
    int FObjectId = 0;
    QString FUserName;
    UserNoteContainer FOwnNotes;
    UserNoteContainer* FNotes;
    QLabel* FEventLab;
    QLabel* FObjectLab;
    QLabel* FAddressLab;
    QComboBox* FQuickNotes;
    QPushButton* FAddQuickNote;
    QLineEdit* FNoteField;
    QPushButton* FAddNote;
    QTableView* FNotesGrid;
    QCheckBox* FDoNotFinish;
};
