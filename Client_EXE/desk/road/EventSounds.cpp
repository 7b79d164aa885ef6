// The desk's alarm sounds: the top new event's repeating sound, the pending-events reminder and
// the sounds of events that went straight to the archive.
#include "EventsControlDM.h"

#include "EventRoad.h"
#include "Globals.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QTimer>

// A QObject driven by a timer, not a thread of its own: Step runs from the event loop, once per
// Period milliseconds. The events module is its parent, so it is destroyed with the module and
// FEvents stays valid for as long as it ticks.
TPlayDelayThread::TPlayDelayThread(TEventsControlDM* events, int period)
    : QObject(events), Period(period), FEvents(events), FTimer(new QTimer(this)) {
    FTimer->setInterval(Period);
    connect(FTimer, &QTimer::timeout, this, &TPlayDelayThread::Step);
    FTimer->start();
}

void TPlayDelayThread::Stop() {
    if (FTerminated)
        return;
    FTerminated = true;
    FTimer->stop();
}

void TPlayDelayThread::Step() {
    if (FTerminated)
        return;
    QString name;
    {
        // The lock covers only the queue access. It is released before the sound is played, so
        // finding and starting a file never holds up code that is filling the queue.
        QMutexLocker lock(&FEvents->SoundQueueLock);
        if (FEvents->SoundQueue.isEmpty())
            return;
        name = FEvents->SoundQueue.takeLast(); // the oldest
    }
    FEvents->PlaySimpleSound(name);
}

void TEventsControlDM::InitSounds() {
    // This timer runs from the start and polls SoundArmed ten times a second, so arming or
    // stopping a sound is only a matter of setting fields. The pending-events timer below is
    // merely set up here; StartNewEventSoundTimer starts it.
    SoundTimer = new QTimer(this);
    SoundTimer->setObjectName(QStringLiteral("SoundTimer"));
    SoundTimer->setInterval(100);
    connect(SoundTimer, &QTimer::timeout, this, [this] {
        if (SoundArmed)
            PlayArmedSound();
    });
    SoundTimer->start();
    NewEventSoundTimer = new QTimer(this);
    NewEventSoundTimer->setObjectName(QStringLiteral("NewEventSoundTimer"));
    NewEventSoundTimer->setInterval(1000);
    connect(NewEventSoundTimer, &QTimer::timeout, this, &TEventsControlDM::NewEventSoundTimerTimer);
}

void TEventsControlDM::SetSoundPlayer(std::unique_ptr<sound::Player> player) {
    FSoundPlayer = std::move(player);
}

void TEventsControlDM::SetSimpleSoundPlayer(std::unique_ptr<sound::Player> player) {
    FSimpleSoundPlayer = std::move(player);
}

// Starts a fresh cycle even when a sound is already armed: the start delay is counted again from
// now, and the next play counts as the first.
void TEventsControlDM::ArmSound(const QString& fileName) {
    ArmedSound = fileName;
    FirstPlay = true;
    SoundDelay = Options().SoundStartAfter();
    SoundArmed = true;
    LastSoundTick = TickMs();
}

// Only disarms the repetition; the player is not told to stop. The silenced flag is kept for
// NewListSoundDecision, where it lets a more urgent event sound although ShowEventAfter is on.
void TEventsControlDM::StopSound(bool silenced) {
    SoundArmed = false;
    SoundSilenced = silenced;
}

// Force passes over the ShowEventAfter option and the open card, but not the login, the empty list
// or the row's own playsound_ setting. Only the top row decides.
void TEventsControlDM::StartEventSound(bool force) {
    if (!force && (Options().ShowEventAfter() || NewEvents->RowCount() == 0))
        return;
    if (!LoggedIn())
        return;
    // A forced call skips the first row check, so the list is tested again before row 0 is read.
    if (NewEvents->RowCount() == 0)
        return;
    const bool cardOpen = Form().CardOpen();
    const QString play = NewEvents->Value(0, QStringLiteral("playsound_")).toString().trimmed();
    if (play == QLatin1String("Yes") && (!cardOpen || force))
        ArmSound(NewEvents->Value(0, QStringLiteral("sound_")).toString());
}

void TEventsControlDM::PlayArmedSound() {
    const qint64 now = TickMs();
    // SoundDelay is in seconds, the ticks in milliseconds. Armed at 10000 with a delay of 3, the
    // sound waits through 13000 and plays at the first poll after it.
    if (qint64(SoundDelay) * 1000 >= now - LastSoundTick)
        return;
    // LastSoundTick stays unchanged here, so the next poll tries again and the sound repeats soon
    // after the current one ends.
    if (FSoundPlayer && FSoundPlayer->isPlaying())
        return;
    PlaySoundFile(ArmedSound);
    // The repeats draw closer together. With an interval of 3, the second play comes over 3
    // seconds after the first, the next gaps are over 2 and over 1, and from then on only the
    // length of the sound spaces them. Gaps count from the start of a play.
    if (FirstPlay) {
        SoundDelay = Options().SoundDelayInterval();
        FirstPlay = false;
    } else if (SoundDelay > 0) {
        --SoundDelay;
    }
    LastSoundTick = now;
}

QString TEventsControlDM::SoundFile(const QString& fileName) {
    const QString path = SoundsDir.isEmpty() ? QString() : sound::findSoundFile(SoundsDir, fileName);
    // Once per file: a repeating sound would fill the log.
    if (path.isEmpty() && !MissingSoundsLogged.contains(fileName)) {
        MissingSoundsLogged.insert(fileName);
        ProgramLog(QStringLiteral("[Sound] Sound file \"%1\" not found.").arg(fileName));
    }
    return path;
}

void TEventsControlDM::PlaySoundFile(const QString& fileName) {
    if (!FSoundPlayer)
        FSoundPlayer = sound::makePlayer(ProgramLog);
    // An operator must know when the desk is silent: said once, and shown until sound returns.
    if (!FSoundPlayer->canPlay()) {
        // NoSoundOutput remembers the last known state, so the log line and the signal come only
        // when it changes, not at each repeat.
        if (!NoSoundOutput) {
            NoSoundOutput = true;
            ProgramLog(QStringLiteral(
                "[Sound] No alarm can be heard: this computer has no working sound output."));
            emit SoundOutputChanged(false);
        }
        return;
    }
    if (NoSoundOutput) {
        NoSoundOutput = false;
        ProgramLog(QStringLiteral("[Sound] The sound output works again."));
        emit SoundOutputChanged(true);
    }
    const QString path = SoundFile(fileName);
    // An alarm without its file still beeps, whereas PlaySimpleSound stays quiet in that case.
    if (path.isEmpty()) {
        FSoundPlayer->beep();
        return;
    }
    FSoundPlayer->play(path);
}

void TEventsControlDM::PlaySimpleSound(const QString& fileName) {
    const QString path = SoundFile(fileName);
    if (path.isEmpty())
        return;
    if (!FSimpleSoundPlayer)
        FSimpleSoundPlayer = sound::makePlayer(ProgramLog);
    FSimpleSoundPlayer->play(path);
}

void TEventsControlDM::NewListSoundDecision() {
    const int rows = NewEvents->RowCount();
    const bool operatorUser = UserType() == 0;
    const bool cardOpen = Form().CardOpen();
    if (rows < 1 || !operatorUser) {
        if (!Options().ShowEventAfter() && !cardOpen)
            StopSound(false);
    } else {
        StartEventSound(false);
    }
    const IEventOpening* openers = Opening.Get();
    const bool opening = openers && openers->EventOpening();
    const int top = rows > 0 ? NewEvents->Value(0, QStringLiteral("priority_")).toInt() : -1;
    // With a card open, only a top priority above the highest one already noted sounds. If 2 is
    // noted and 5 arrives, the sound is forced and 5 is noted; the next refresh with 5 does
    // nothing. While an event is opening nothing is noted, so a later refresh decides.
    if (rows >= 1 && operatorUser && cardOpen && TopNewPriority < top && !opening) {
        if (!Options().ShowEventAfter() || SoundSilenced)
            StartEventSound(true);
        TopNewPriority = top;
    } else if (rows == 0) {
        // An empty list forgets the noted priority, so the next event counts as more urgent even
        // at priority 0.
        TopNewPriority = -1;
    }
}

void TEventsControlDM::StartNewEventSoundTimer() {
    PendingSoundTick = TickMs();
    NewEventSoundTimer->start();
}

void TEventsControlDM::StopNewEventSoundTimer() {
    NewEventSoundTimer->stop();
}

void TEventsControlDM::NewEventSoundTimerTimer() {
    if (!Options().PlaySoundForNewEvents() || UserType() != 0)
        return;
    const qint64 now = TickMs();
    // If the clock has gone back, counting restarts from the new time; otherwise the reminder
    // would stay quiet until the clock caught up.
    if (now < PendingSoundTick)
        PendingSoundTick = now;
    if (now - PendingSoundTick < qint64(Options().SoundPlayingInterval()) * 1000)
        return;
    // The interval restarts even when nothing is pending, so an event that becomes pending just
    // afterwards waits for the next round.
    PendingSoundTick = now;
    if (!Options().SoundForNewEvents().isEmpty() && PendingCount > 0)
        PlaySimpleSound(Options().SoundForNewEvents());
}

void TEventsControlDM::QueueArchiveSounds() {
    const int last = ArchiveEvents->RowCount() - 1;
    // A negative id means no baseline yet. The first call only takes the last row's id, so events
    // archived before it make no sound; an empty list gives 0, and later positive ids then count
    // as new.
    if (LastArchiveSoundId < 0) {
        LastArchiveSoundId = last >= 0 ? ArchiveEvents->IdAt(last).toLongLong() : 0;
        return;
    }
    const auto text = [this](int row, const char* field) {
        return ArchiveEvents->Value(row, QLatin1String(field)).toString().trimmed();
    };
    qint64 newest = -1;
    {
        QMutexLocker lock(&SoundQueueLock);
        QStringList collected; // newest first
        // Walks from the last row back and stops at the first id already handled, which relies on
        // ids rising down the list. From baseline 100 with 101 and 103 qualifying, collected holds
        // 103, 101; Step later plays 101 before 103.
        for (int row = last; row >= 0; --row) {
            const qint64 id = ArchiveEvents->IdAt(row).toLongLong();
            if (id <= LastArchiveSoundId)
                break;
            if (text(row, "playsound_") != QLatin1String("Yes") ||
                text(row, "straightToArchive_") != QLatin1String("Yes"))
                continue;
            // Noted even while the option is off, so switching it on later does not play the
            // events that passed meanwhile.
            if (newest < 0)
                newest = id;
            if (Options().PlaySoundForNewArchiveEvents())
                collected << ArchiveEvents->Value(row, QStringLiteral("sound_")).toString();
        }
        // The oldest goes in first, so the newest ends up at the front.
        for (auto name = collected.crbegin(); name != collected.crend(); ++name) {
            // A long queue takes no second copy of a sound it already holds.
            if (SoundQueue.size() >= SoundQueueDuplicateLimit && SoundQueue.contains(*name))
                continue;
            SoundQueue.prepend(*name);
        }
    }
    if (newest >= 0)
        LastArchiveSoundId = newest;
    // Created once, at the first queued sound; later calls only add to the queue that its timer
    // empties.
    if (Options().PlaySoundForNewArchiveEvents() && !SoundQueue.isEmpty() && !SoundThread)
        SoundThread = new TPlayDelayThread(this, 250);
}
