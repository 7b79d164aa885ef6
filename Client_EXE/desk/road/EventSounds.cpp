// The desk's alarm sounds: the top new event's repeating sound.
#include "EventsControlDM.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "Session.h"
#include "EventRoad.h"
#include "Globals.h"
#include "Options.h"
#include "ProgramStart.h"
#include "ProgramLog.h"

#include <QDir>
#include <QTimer>

void TEventsControlDM::InitSounds() {
    SoundsDir = [] { return QDir(ProgramDir).filePath(QStringLiteral("Sounds")); };
    SoundTimer = new QTimer(this);
    SoundTimer->setObjectName(QStringLiteral("SoundTimer"));
    SoundTimer->setInterval(100);
    connect(SoundTimer, &QTimer::timeout, this, [this] {
        if (SoundArmed)
            PlayArmedSound();
    });
    SoundTimer->start();
}

void TEventsControlDM::SetSoundPlayer(std::unique_ptr<sound::Player> player) {
    FSoundPlayer = std::move(player);
}

void TEventsControlDM::ArmSound(const QString& fileName) {
    ArmedSound = fileName;
    FirstPlay = true;
    SoundDelay = SoundStartAfter;
    SoundArmed = true;
    LastSoundTick = TickMs();
}

void TEventsControlDM::StopSound(bool silenced) {
    SoundArmed = false;
    SoundSilenced = silenced;
}

void TEventsControlDM::StartEventSound(bool force) {
    if (!force && (ShowEventAfter || NewEvents->RowCount() == 0))
        return;
    if (!LoggedIn || !LoggedIn())
        return;
    if (NewEvents->RowCount() == 0)
        return;
    const bool cardOpen = CardOpen();
    const QString play = NewEvents->Value(0, QStringLiteral("playsound_")).toString().trimmed();
    if (play == QLatin1String("Yes") && (!cardOpen || force))
        ArmSound(NewEvents->Value(0, QStringLiteral("sound_")).toString());
}

void TEventsControlDM::PlayArmedSound() {
    const qint64 now = TickMs();
    if (qint64(SoundDelay) * 1000 >= now - LastSoundTick)
        return;
    if (FSoundPlayer && FSoundPlayer->isPlaying())
        return;
    PlaySoundFile(ArmedSound);
    if (FirstPlay) {
        SoundDelay = SoundDelayInterval;
        FirstPlay = false;
    } else if (SoundDelay > 0) {
        --SoundDelay;
    }
    LastSoundTick = now;
}

void TEventsControlDM::PlaySoundFile(const QString& fileName) {
    if (!FSoundPlayer)
        FSoundPlayer = sound::makePlayer(ProgramLog);
    // An operator must know when the desk is silent: said once, and shown until sound returns.
    if (!FSoundPlayer->canPlay()) {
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
    const QString path = sound::findSoundFile(SoundsDir ? SoundsDir() : QString(), fileName);
    if (path.isEmpty()) {
        // Once per file: a repeating sound would fill the log.
        if (MissingSoundLogged != fileName)
            ProgramLog(QStringLiteral("[Sound] Sound file \"%1\" not found.").arg(fileName));
        MissingSoundLogged = fileName;
        FSoundPlayer->beep();
        return;
    }
    FSoundPlayer->play(path);
}

void TEventsControlDM::NewListSoundDecision() {
    const int rows = NewEvents->RowCount();
    const bool operatorUser = int(CurrentUserType) == 0;
    const bool cardOpen = CardOpen();
    if (rows < 1 || !operatorUser) {
        if (!ShowEventAfter && !cardOpen)
            StopSound(false);
    } else {
        StartEventSound(false);
    }
    const IEventOpening* openers = Opening.Get();
    const bool opening = openers && openers->EventOpening();
    const int top = rows > 0 ? NewEvents->Value(0, QStringLiteral("priority_")).toInt() : -1;
    if (rows >= 1 && operatorUser && cardOpen && TopNewPriority < top && !opening) {
        if (!ShowEventAfter || SoundSilenced)
            StartEventSound(true);
        TopNewPriority = top;
    } else if (rows == 0) {
        TopNewPriority = -1;
    }
}
