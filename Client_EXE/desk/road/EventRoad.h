#pragma once

#include "EventAutoOpen.h"
#include "EventFinish.h"
#include "EventOpener.h"

#include <QObject>

#include <functional>
#include <memory>

class TEventCardFra;
class TEventGrid;
class TEventListModel;
class TEventsControlDM;
class TMainFrm;

// The row of an event list as the openers need it, copied out of the list.
TEventRow CaptureEventRow(const TEventListModel& list, int row);

// The road of one alarm on the main window: the three grids open events (double click and
// Enter), the card shows them, Finish and Repeat close them. Fills the window's and the
// server link's hooks for Repeat and the open card's event id.
class TEventRoad : public QObject {
    Q_OBJECT
public:
    TEventRoad(TMainFrm* window, TEventsControlDM* events);
    ~TEventRoad() override;

    // What the road asks of the session (defaults: the session's permission 7 and user type,
    // the program's message box with the translated key).
    std::function<bool()> MayOpen;
    std::function<int()> UserType;
    std::function<void(const QString& text)> ShowMessage;
    std::function<QDateTime()> ServerNow;
    // The object card's edit session belongs to another part of the window; until it is
    // attached, nothing is being edited.
    std::function<bool()> ObjectCardEditing;
    // Arms the row's alarm during an object card edit (default: the data module, operators).
    std::function<void(const TEventRow& row)> ArmSound;
    // This operator holds a patrol driver (default: the station data).
    std::function<bool()> DriverHeld;

    TOpenResult OpenFrom(TEventOpener::TSource source, bool byMouse);
    TCloseResult FinishBtnClick();
    TCloseResult RepeatBtnClick();
    bool CloseOpenEvent();
    // The late test waiting in the window: the test-time dialog, then the archive.
    void ShowLateTest();

    TEventCardFra* Card() const { return FCard; }
    TEventOpener& Opener() { return *FOpener; }
    TEventAutoOpen& AutoOpen() { return *FAutoOpen; }
    QString CurrentEventId() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrepareEventData(const QString& id, const QString& prefix);
    void CloseCard();
    QString LateTestText(const QString& id) const;
    void Message(const QString& key, const QString& argument);
    TEventGrid* Grid(TEventOpener::TSource source) const;
    TEventListModel* List(TEventOpener::TSource source) const;

    TMainFrm* Window;
    TEventsControlDM* Events;
    TEventCardFra* FCard = nullptr;
    std::unique_ptr<TEventOpener> FOpener;
    std::unique_ptr<TEventCloser> FCloser;
    std::unique_ptr<TEventAutoOpen> FAutoOpen;
};
