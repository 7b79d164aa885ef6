#pragma once
// The question another operator's forward or request puts to this operator: Yes takes the
// event (or hands it over), No declines. Questions that come while one is on screen wait in a
// queue and are asked one after the other.

#include <QDialog>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>

namespace Ui {
class TForwardRequestFrm;
}
class IOperatorMessages;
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

class TForwardRequestFrm : public QDialog {
    Q_OBJECT
public:
    // The dialog ends with one of these.
    enum TAnswer { AnswerYes = 6, AnswerNo = 7, AnswerAbort = 3 };

    explicit TForwardRequestFrm(QWidget* parent = nullptr);
    ~TForwardRequestFrm() override;

    // The question names the event under single-event locking, else its object.
    void SetRequest(const TForwardRequest& request, bool singleEvent);
    const TForwardRequest& Request() const { return Shown; }
    QString MessageText() const;

private:
    Ui::TForwardRequestFrm* ui;
    TForwardRequest Shown;
};

// The questions waiting for this operator and the one dialog asking them: kept by the desk's
// forwarding, one for each desk.
class TForwardRequestQueue {
public:
    // Adds a question to the queue (any handler may, also inside a modal loop).
    void QueueRequest(const QString& sender, const QString& requesterId, const QString& objectNr,
                      const QString& eventCode, const QString& kind, const QString& eventId);
    // Asks every queued question in arrival order; nothing when the dialog is already asking.
    // The answers go through the module; without one nothing is answered. The options' locking
    // mode, as it is at each question, decides what is asked and moved.
    void ShowRequests(QWidget* owner, TConnectionsModule* module, const TOptions& options,
                      IOperatorMessages* boxes);
    // The asker cancelled: a queued question goes silently; the one on screen closes without an
    // answer. True when the one on screen was closed (the active list is then read again).
    bool RemoveRequest(const QString& key);
    int QueuedCount() const;
    // The dialog while it asks, else none.
    TForwardRequestFrm* Showing() const { return Asking.data(); }

private:
    mutable QMutex Lock;
    QList<TForwardRequest> Queue;
    QPointer<TForwardRequestFrm> Asking;
};
