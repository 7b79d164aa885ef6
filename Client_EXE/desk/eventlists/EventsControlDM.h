#pragma once

#include "CheckRefresh.h"
#include "EventListModel.h"
#include "EventLists.h"
#include "EventStatus.h"
#include "FormState.h"
#include "Wiring.h"
#include "sound/Player.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace sql {
class Connection;
}
class QTimer;


// The event desk's data: the new, active and archive event lists and their refresh. Every
// re-read goes through the list's throttle, so a burst of server pushes costs at most one
// query per list per interval.
class TEventsControlDM : public QObject {
    Q_OBJECT
public:
    explicit TEventsControlDM(QObject* parent = nullptr);
    ~TEventsControlDM() override;

    // ---- what the lists need from the session and the connections (filled at start-up;
    // the defaults read the session hooks and the program's archive start) ----
    std::function<sql::Connection*()> MainConnection; // nullptr: not connected
    std::function<bool()> LoggedIn;
    std::function<QString()> CurrentUserId;
    std::function<QDateTime()> ArchiveStart;
    std::function<qint64()> TickMs; // a monotonic millisecond count

    void RefreshNewEvents(bool throttled);
    void RefreshActiveEvents(bool throttled);
    void RefreshArchiveEvents(bool throttled);
    // The archive, active and new lists, each throttled; nothing while not connected.
    void RefreshAllEvents();
    void RefreshList(TEventList list, bool throttled);

    // Unseen patrol-driver actions on active events: the mark keeps the severity in the low
    // byte and the icon index in the next one. Both refresh the active list directly.
    void MarkDriverAction(const QString& eventId, int iconIndex, int severity);
    void ClearDriverActionMark(const QString& eventId);
    bool GetDriverActionMark(const QString& eventId, int& iconIndex, int& severity) const;
    // After each active-list refresh: events another operator handles lose their marks, and
    // marks of events no longer listed go.
    void PruneDriverActionMarks();
    QSet<QString> OthersTakenEvents;
    QHash<QString, int> DriverActionMarks;

    // The throttle interval (1000 ms); the archive list's minimum gap between two direct
    // refreshes is three quarters of it.
    void SetThrottleInterval(int ms);
    int ArchiveMinGapMs = 750;

    TEventListModel* const NewEvents;
    TEventListModel* const ActiveEvents;
    TEventListModel* const ArchiveEvents;
    TCheckRefresh* const NewEventsRefresh;
    TCheckRefresh* const ActiveEventsRefresh;
    TCheckRefresh* const ArchiveEventsRefresh;

    QString SelectedNewEventId;
    int TopNewPriority = -1;
    int PendingCount = 0;
    qint64 LastArchiveRefreshTick = 0;
    // The event open on this desk's card (empty when none): the driver-action marks skip it.
    QString CardEventId;

    static constexpr int NewEventsLimit = 100;

    // ---- status changes, locks, the archive move and the server requests (EventStatusDM.cpp)
    TStatusResult SetEventStatus(const QString& eventId, int status, int refreshBits);
    void SendRefreshCommand(int refreshBits);
    TStatusResult SetEventsToArchive(const QString& classifier, const QString& eventCode,
                                     const QString& zone);
    TStatusResult SetObjectEventsToArchive(const QString& objectId);
    TStatusResult SetObjectEventsToArchive(const QString& receiver, const QString& line,
                                           const QString& subgroup, const QString& objectNr);
    void ReloadEventLocking();
    bool CanRead(const QString& eventId);
    void FinishedReading(const QString& eventId, const QString& how);
    // The status engine (made on first use from this module's connection and the session).
    TEventStatusChanger& StatusChanger();

    // ---- alarm sounds (EventSounds.cpp) ----
    // Arms the top new event's sound: without force only while no event opens by itself and
    // the new list holds rows, and then only while no card is open.
    void StartEventSound(bool force);
    // The file repeats, first after SoundStartAfter seconds, then after SoundDelayInterval,
    // then each gap one second shorter down to back-to-back plays.
    void ArmSound(const QString& fileName);
    // Disarms the repeating sound; a play under way is not cut off.
    void StopSound(bool silenced);
    // One step of the repeating sound (SoundTimer, every 100 ms while armed).
    void PlayArmedSound();
    // Plays a file of the Sounds folder; a missing file beeps instead.
    void PlaySoundFile(const QString& fileName);
    // After a refresh of the new list (not its first open): the top event's alarm for an
    // operator, silence otherwise; during card work a new top event of higher priority than
    // the previous top sounds anyway.
    void NewListSoundDecision();
    void SetSoundPlayer(std::unique_ptr<sound::Player> player);
    std::function<QString()> SoundsDir; // default: the program's folder + "/Sounds"
    // The desk's openers: a new top event does not sound over an event being opened.
    TPort<IEventOpening> Opening{"EventsControlDM.Opening"};
    QTimer* SoundTimer = nullptr;
    QString ArmedSound;
    bool SoundArmed = false;
    bool FirstPlay = false;
    bool SoundSilenced = false;
    int SoundDelay = 0; // seconds
    bool NoSoundOutput = false; // the last play found no way to sound
    qint64 LastSoundTick = 0;

signals:
    // Status-bar text of the pending events ("PendingEvents: 12").
    void PendingEventsText(const QString& text);
    // After a successful re-read of a list (0 new, 1 active, 2 archive): stamp the refresh
    // time, repaint the other grids, run the sound and alarm-state work.
    void ListRefreshed(int kind);
    // Whether the alarms can be heard (false: no sound output, or it failed).
    void SoundOutputChanged(bool available);

private:
    void DirectRefreshNew();
    void DirectRefreshActive();
    void DirectRefreshArchive();
    // Runs the list's statement; false (reported, list left as it was) when it failed.
    bool Fetch(TEventListModel* list, int kind);
    void AfterNewRefresh();
    void InitSounds();
    void ReportFailure(const QString& where, const QString& message);
    QString PendingText() const;

    QElapsedTimer Monotonic;
    std::unique_ptr<TEventStatusChanger> FStatusChanger;
    std::unique_ptr<sound::Player> FSoundPlayer;
    QString MissingSoundLogged;
    bool ArchiveRefreshedOnce = false;
};

// The archive grid's current event id, read when the archive grid paints.
extern QString SelectedArchiveEventId;
// The program's event data module (made by the start-up before the main window).
extern TEventsControlDM* EventsControlDM;
