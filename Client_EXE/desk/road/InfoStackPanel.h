#pragma once

#include "EventRoadServices.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// One conversation with another operator about an event: a forward to UserName, or a request
// of an event UserName holds.
struct TForwardInfo {
    QString UserName; // the target of a forward, the holder of a request
    QString ObjectNr; // object number without the subgroup
    QString EventCode;
    QString EventId;
    bool IsRequest = false;

    // What the other side keys the conversation by: the event id, or the object number when
    // there is no event id.
    QString Key() const {
        return EventId.isEmpty() || EventId == QLatin1String("0") ? ObjectNr : EventId;
    }
    bool Matches(const QString& key) const {
        return !key.isEmpty() && (key == ObjectNr || key == EventId);
    }
};

// The row of notices on the main window, one per pending conversation, each with an "X"
// button. The host panel is hidden while the row is empty. Every operation takes the row's
// lock: the server's answers reach it from handlers that run inside modal dialogs.
class TInfoStackPanel : public QObject, public IForwardNotices {
    Q_OBJECT
public:
    using TCloseProc = std::function<void(const TForwardInfo&)>;

    explicit TInfoStackPanel(QWidget* host);
    ~TInfoStackPanel() override;

    // Adds a notice; the "X" button runs close and then removes the notice (if close has not
    // removed it already). Returns the notice's panel, none when the other operator answered
    // the question while it was being asked.
    QWidget* Add(const QString& text, const TForwardInfo& info, TCloseProc close);
    // A question goes to another operator: the wait for the server's acknowledgement runs the
    // event loop, and his answer can come with the acknowledgement, before the notice is added.
    // Answers to keys without a notice are kept from BeginAsking to EndAsking, and Add leaves
    // out the notice of a question already answered.
    void BeginAsking();
    void EndAsking();
    // Removes every notice whose object number or event id equals the key.
    bool Remove(const QString& key);
    bool Contains(const QString& key) const override;
    int Count() const;
    // The first notice's conversation, none when the row is empty.
    std::optional<TForwardInfo> First() const;
    // Every pending conversation, in the order the notices were added.
    QList<TForwardInfo> Infos() const;

private:
    struct TInfoItem {
        QString Text;
        TForwardInfo Info;
        TCloseProc Close;
        quint64 Order = 0;
    };
    void ClosePanel(QWidget* panel);
    bool RemovePanel(QWidget* panel);
    void Detach(QWidget* panel);

    QPointer<QWidget> Host;
    QHash<QWidget*, TInfoItem> Items;
    quint64 NextOrder = 0;
    bool Asking = false;
    QStringList AnsweredWhileAsking;
    mutable QMutex Lock;
};
