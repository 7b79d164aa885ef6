#pragma once

#include "CheckRefresh.h"
#include "DeskClock.h"
#include "EventListModel.h"
#include "EventListSession.h"
#include "EventLists.h"
#include "EventStatus.h"
#include "FormState.h"
#include "ForwardLocks.h"
#include "Options.h"
#include "Wiring.h"
#include "sound/Player.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <memory>

namespace sql {
class Connection;
}
class TConnectionsModule;
class QTimer;
class TEventsControlDM;
class TListReader;

// Plays the queued archive sounds one by one, each Period ms after the previous one. It runs
// as a timer on the window's thread, where the sound objects live; the queue keeps its lock.
class TPlayDelayThread : public QObject {
    Q_OBJECT
public:
    TPlayDelayThread(TEventsControlDM* events, int period);
    // Ends the playing; nothing when it has ended already.
    void Stop();
    bool Terminated() const { return FTerminated; }
    // One period's work: the oldest queued sound, when there is one.
    void Step();
    const int Period;

private:
    TEventsControlDM* FEvents;
    QTimer* FTimer;
    bool FTerminated = false;
};

// The names of the .wav files of the Sounds folder (any case of the extension), no paths.

// What the program hands the event lists when it makes them.
struct TEventListsContext {
    sql::Connection* Connection = nullptr; // the main database connection; nullptr: none
    TDeskFormState* Form = nullptr;        // nullptr: the module keeps its own
    const IDeskClock* Clock = nullptr;     // nullptr: the workstation's clocks
    // The active list, the long one, is read on a thread of its own with a session of its
    // own and shown when it has been read; false: read on the window's thread, shown before
    // the refresh returns.
    bool ReadActiveAside = false;
    // The server link: the status changes' notices, the read permission and the end of a
    // reading go through it; nullptr: nothing is sent and no event may be read.
    TConnectionsModule* Module = nullptr;
    // The program's options the lists, their sounds and the desk read; nullptr: the module
    // keeps its own (the defaults).
    TOptions* Options = nullptr;
};

// The event desk's data: the new, active and archive event lists and their refresh. Every
// re-read goes through the list's throttle, so a burst of server pushes costs at most one
// query per list per interval.
class TEventsControlDM : public QObject {
    Q_OBJECT
public:
    explicit TEventsControlDM(const TEventListsContext& context = {}, QObject* parent = nullptr);
    ~TEventsControlDM() override;

    // ---- what the lists read from around them ----
    sql::Connection* MainConnection() const { return FConnection; } // nullptr: not connected
    TConnectionsModule* Module() const { return FModule; }          // nullptr: no server link
    // The session's answers; logged out, user "0" and no archive start while unconnected.
    TPort<IEventListSession> Operator{"EventsControlDM.Operator"};
    bool LoggedIn() const;
    QString CurrentUserId() const;
    QString UserName() const;
    int UserType() const;
    QDateTime ArchiveStart() const;
    qint64 TickMs() const;
    // The forwarding's locks; none while unconnected.
    TPort<IForwardLocks> ForwardLocks{"EventsControlDM.ForwardLocks"};
    QList<qint64> KeptLocks() const;
    // The card's state on this desk.
    TDeskFormState& Form() const { return *FForm; }
    // The station's and the operator's options, as the log-in read them.
    TOptions& Options() const { return *FOptions; }
    // The archive grid's current event id, read when the archive grid paints.
    QString SelectedArchiveEventId;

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
    // The list of a kind (0 new, 1 active, 2 archive).
    TEventListModel* List(int kind) const;

    // MSObjectsColorsQuery: the colours and names of the objects' arming state
    // (ObjectStateColor1..3, ObjectStateColorName1..3: open, closed, unknown), work-control
    // status (ObjectStatusColor1..3, ObjectStatusColorName1..3) and guard state
    // (ReacToEachEventColor1..3, ReacToEachEventColorNames1..3), as the station keeps them.
    // Read at log-in and again when the server says they changed; a failure keeps the last.
    void OpenObjectsColors();
    void RefreshObjectsColors();
    QVariantMap ObjectsColors;
    bool ObjectsColorsOpen = false;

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
    // The pending-events sound: from log-in on, every SoundPlayingInterval seconds while new
    // events wait (operators only); the first one period after the log-in.
    void StartNewEventSoundTimer();
    void StopNewEventSoundTimer();
    void NewEventSoundTimerTimer();
    // After each open of the archive list but the session's first: the sounds of events that
    // went straight to the archive, queued newest at the front and played oldest first.
    void QueueArchiveSounds();
    // Plays a file of the Sounds folder once, on the channel of the pending and archive
    // sounds (a sound still playing there stops); a missing file stays silent.
    void PlaySimpleSound(const QString& fileName);
    // The repeating sound's player and the one of the pending and archive sounds.
    void SetSoundPlayer(std::unique_ptr<sound::Player> player);
    void SetSimpleSoundPlayer(std::unique_ptr<sound::Player> player);
    QString SoundsDir; // the program's folder + "/Sounds"; empty: no sounds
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
    QTimer* NewEventSoundTimer = nullptr;
    qint64 PendingSoundTick = 0;
    // The newest archived event whose sound was taken; -1 until the session's first archive
    // list, which only sets it (nothing archived before the session sounds).
    qint64 LastArchiveSoundId = -1;
    // The archive sounds waiting, newest first; the player takes them from the back.
    QStringList SoundQueue;
    QMutex SoundQueueLock;
    TPlayDelayThread* SoundThread = nullptr;
    static constexpr int SoundQueueDuplicateLimit = 10;

signals:
    // Status-bar text of the pending events ("PendingEvents: 12").
    void PendingEventsText(const QString& text);
    // After a successful re-read of a list (0 new, 1 active, 2 archive): stamp the refresh
    // time, repaint the other grids, run the sound and alarm-state work.
    void ListRefreshed(int kind);
    // Whether the alarms can be heard (false: no sound output, or it failed).
    void SoundOutputChanged(bool available);
    // A list was opened: its first successful read since the log-in (0 new, 1 active,
    // 2 archive). Comes before that read's ListRefreshed.
    void ListOpened(int kind);

private:
    void DirectRefreshNew();
    void DirectRefreshActive();
    void DirectRefreshArchive();
    // Runs the list's statement; false (reported, list left as it was) when it failed.
    bool Fetch(TEventListModel* list, int kind);
    // The rows of a list's read replace the list's rows (the first ones open the list).
    void Show(TEventListModel* list, int kind, sql::ResultSet rows);
    QVariantMap ListParams() const; // the statements' parameters
    void AfterActiveRefresh();
    // The active list's read on the reader's thread; a refresh asked for meanwhile reads once
    // more when it has ended.
    void ReadActiveAside();
    void ActiveReadFinished();
    TListReader* const FActiveReader;
    bool FActiveAgain = false;
    void AfterNewRefresh();
    void InitSounds();
    void ReportFailure(const QString& where, const QString& message);
    QString PendingText() const;

    QElapsedTimer Monotonic;
    sql::Connection* const FConnection;
    TConnectionsModule* const FModule;
    std::unique_ptr<TDeskFormState> FOwnForm;
    TDeskFormState* const FForm;
    std::unique_ptr<TOptions> FOwnOptions;
    TOptions* const FOptions;
    const IDeskClock* const FClock;
    std::unique_ptr<TEventStatusChanger> FStatusChanger;
    // The sound file of a name, or empty (said once per name in the log).
    QString SoundFile(const QString& fileName);

    std::unique_ptr<sound::Player> FSoundPlayer;
    std::unique_ptr<sound::Player> FSimpleSoundPlayer;
    QSet<QString> MissingSoundsLogged;
    bool ArchiveRefreshedOnce = false;
};
