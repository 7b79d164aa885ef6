#pragma once
// One driver message in the dispatch window, one per driver and state: the entry in the message
// strip while its popup is put aside, and the owner of the popup while it is open.

#include "MessagePopups.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;

class UserMessageItem : public QFrame {
    Q_OBJECT
public:
    UserMessageItem(ManagerContext& context, MessageType type, QWidget* window);
    ~UserMessageItem() override;

    MessageType Type() const { return FType; }
    const CommonMessagePtr& Message() const { return FMessage; }
    // The item's text follows the message; an open popup shows it too.
    void SetMessage(CommonMessagePtr message);
    // Stamps the item with the current time (the value is not used).
    void SetMessageTime(const QDateTime& = {});
    QDateTime MessageTime() const { return FMessageTime; }

    void ShowWindow();
    void HideWindow(bool raise);
    void Dispose();
    bool CheckIdentity(int driverId, int stateId) const;
    int DriverID() const;
    bool Showing() const { return FShowing; }
    CommonMessageFrm* Popup() const { return FMessageWindow; }
    QString Text() const;
    UserNoteContainer& Notes() { return FNotes; }
    bool FinishEventInOrvex() const { return FFinishEventInOrvex; }

signals:
    void OnDisposeMessage(UserMessageItem* item);
    void OnMessageHide(UserMessageItem* item);
    void OnMessageShow(UserMessageItem* item);
    void OnMessageClick(int driverId);
    void OnAllow(UserMessageItem* item);
    void OnDeny(UserMessageItem* item);

private:
    void OpenPopup();
    void PopupHidden();
    void Allowed();
    void Denied();
    void FinishAllowed(bool finishInOrvex);

    ManagerContext& FContext;
    MessageType FType;
    CommonMessagePtr FMessage;
    QPointer<CommonMessageFrm> FMessageWindow;
    bool FShowing = false;
    bool FDisposed = false;
    QDateTime FMessageTime;
    UserNoteContainer FNotes;
    bool FFinishEventInOrvex = true;
    QWidget* FParent;
    QPushButton* FShowBtn;
    QLabel* FTextLab;
    QLabel* FDateLab;
    QLabel* FTimeLab;
};
