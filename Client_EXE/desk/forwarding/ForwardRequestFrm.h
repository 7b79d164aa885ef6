#pragma once
// The question another operator's forward or request puts to this operator: Yes takes the
// event (or hands it over), No declines. Questions that come while one is on screen wait in a
// queue and are asked one after the other.

#include <QDialog>
#include <QList>
#include <QString>

namespace Ui {
class TForwardRequestFrm;
}
class TConnectionsModule;
class TOptions;

// One question waiting: a forward ("forwarding", requester "0") or a request ("requesting").
struct TForwardRequest {
    QString ObjectNr;
    QString EventCode;
    QString Sender;
    QString RequesterId;
    QString Kind;
    QString EventId;

    bool IsRequest() const { return Kind == QLatin1String("requesting"); }
    bool Matches(const QString& key) const {
        return !key.isEmpty() && (key == ObjectNr || key == EventId);
    }
};

class IOperatorMessages;

class TForwardRequestFrm : public QDialog {
    Q_OBJECT
public:
    // The dialog ends with one of these.
    enum TAnswer { AnswerYes = 6, AnswerNo = 7, AnswerAbort = 3 };

    explicit TForwardRequestFrm(QWidget* parent = nullptr);
    ~TForwardRequestFrm() override;

    // Adds a question to the queue (any handler may, also inside a modal loop).
    static void QueueRequest(const QString& sender, const QString& requesterId,
                             const QString& objectNr, const QString& eventCode,
                             const QString& kind, const QString& eventId);
    // Asks every queued question in arrival order; nothing when the dialog is already asking.
    // The answers go through the module; without one nothing is answered. The options' locking
    // mode, as it is at each question, decides what is asked and moved.
    static void ShowRequests(QWidget* owner, TConnectionsModule* module, const TOptions& options,
                             IOperatorMessages* boxes);
    // The asker cancelled: a queued question goes silently; the one on screen closes without an
    // answer. True when the one on screen was closed (the active list is then read again).
    static bool RemoveRequest(const QString& key);
    static int QueuedCount();
    // The dialog while it asks, else none.
    static TForwardRequestFrm* Showing();

    // The question names the event under single-event locking, else its object.
    void SetRequest(const TForwardRequest& request, bool singleEvent);
    const TForwardRequest& Request() const { return Shown; }
    QString MessageText() const;

private:
    // Yes: the locks move; a refusal is told and answered as a No.
    static void Accept(QWidget* owner, TConnectionsModule* module, const TForwardRequest& request,
                       bool singleEvent, IOperatorMessages* boxes);
    static void Decline(TConnectionsModule* module, const TForwardRequest& request,
                        bool singleEvent);

    Ui::TForwardRequestFrm* ui;
    TForwardRequest Shown;
};
