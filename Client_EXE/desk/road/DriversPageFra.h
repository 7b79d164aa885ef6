#pragma once

#include "StationLink.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace Ui {
class TDriversPageFra;
}
namespace sql {
class Connection;
}
class QListWidgetItem;
class QMenu;
struct TEventCardData;
struct TLogEntry;

// What the drivers page asks of the event card it sits on.
class IOperatorMessages;

class IDriversPageHost {
public:
    virtual ~IDriversPageHost() = default;
    // The card's connection; nullptr while the database is down.
    virtual sql::Connection* DriversConnection() = 0;
    // The event open on the card (empty when none).
    virtual const TEventCardData& DriversEvent() const = 0;
    // Loads the object's long notes into the card's notes editor and gives their text.
    virtual QString LoadLongNotesForDriver() = 0;
    // A driver was sent: the action taken shows "sent and reached".
    virtual void DriverSent() = 0;
    // The operator's message boxes; nullptr when there are none (the message is only logged).
    virtual IOperatorMessages* DriversBoxes() const = 0;
};

// One line of the driver list: the driver's terminal and the event he is assigned to.
struct TDriverState {
    QString DriverId;
    int EventId = 0; // 0 when free
};

// The Drivers page of the event card: the station's patrol drivers with terminals, acquiring
// one for the open event, messages to him with optional answers, his terminal's log, renaming,
// the object's description and coordinates, a call and the release. Everything goes through
// the server; its answers come back through the driver store's events.
class TDriversPageFra : public QWidget {
    Q_OBJECT
public:
    explicit TDriversPageFra(IDriversPageHost* host, QWidget* parent = nullptr);
    ~TDriversPageFra() override;

    // The server link the page sends through and the station data that holds the drivers and
    // the one this operator acquired; without them the page sends nothing and lists nobody.
    void UseLink(const TStationLink& link) { FLink = link; }
    const TStationLink& Link() const { return FLink; }

    // An event was opened into the card: the page is set up for it (status 3 only).
    void PrepareDriverPage();
    // The card closed: no event is open.
    void Clear();
    // The open event's id, -1 when none.
    int GetCurrentEventId() const;
    // The call button goes off with its phone (the driver was released).
    void ReleaseDriverControls();
    // The custom answers of the station, read again (also after the server's settings notice).
    void RefreshCustomResponses();

    // ---- the driver store's events ----
    void DriverListChanged();
    void DriverAcquiredByOther(const QString& driverId);
    void DriverAcquired(const QString& driverId);
    void DriverNotAcquired();
    void DriverReleased(const QString& text);
    void DriverAction(const TLogEntry& entry);

    // The line's driver and event (an empty driver id for none).
    static TDriverState StateOf(const QListWidgetItem* item);
    // The colour a line is drawn in: red for the open event's driver, silver for another
    // event's, invalid (the list's own) for a free driver.
    QColor DriverLineColor(int eventId) const;
    // Response mode of the ticked answers: 0 none, 1 "Ok", 2 "Yes/No", 3 custom.
    int GetResponseMode() const;
    QStringList GetCheckedResponseIds() const;
    bool WaitingForDriver() const { return WaitTimer.isActive(); }

    static constexpr int AcquireWaitMs = 1000;

private:
    TStationLink FLink;
    enum class TPanel { Acquire, Messages, History };
    void TranslateTexts();
    void SetDriverPanelEnabled(TPanel panel, bool enabled);
    // The page's own step that runs when the wait ends unanswered.
    using TWaitHandler = void (TDriversPageFra::*)();
    void StartWaitTimer(int interval, TWaitHandler handler);
    void WaitTimerTimer();
    void AcquireTimeout();
    void SendGPSBtnClick();
    void DriversLbxClick();
    void DriversLbxContextPopup(const QPoint& at);
    void DriverMenuPopPopup();
    void SendBtnClick();
    void CustomResponsesClbClickCheck(QListWidgetItem* item);
    void ReleaseDriverBtnClick();
    void ReleaseDriverMmiClick();
    void ChangeNamePmiClick();
    void SendObjectDescriptionPmiClick();
    void setObjectCoordsMmiClick();
    void callDriverBtnClick();
    void ReadDriverPhone(const QString& driverId);
    bool ConfirmRelease();
    QString EventField(const char* name) const;
    QString SelectedDriverId() const;

    Ui::TDriversPageFra* ui;
    IDriversPageHost* Host;
    IOperatorMessages* Boxes() const { return Host ? Host->DriversBoxes() : nullptr; }
    QTimer WaitTimer;
    TWaitHandler WaitHandler = nullptr;
    QMenu* DriverMenuPop = nullptr;
    bool ResponsesLoaded = false;
    bool Checking = false; // the answers' rules are ticking lines themselves
};
