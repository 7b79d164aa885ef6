#pragma once

#include <QString>

#include <memory>

// What plays the desk's alarm sounds. The program plays .wav files through Qt Multimedia;
// tests put a recording player in its place.
class TSoundPlayer {
public:
    virtual ~TSoundPlayer() = default;
    virtual bool IsPlaying() const = 0;
    // Stops a sound still playing and plays the file. A failure of the sound device is
    // logged by the player, never reported to the operator.
    virtual void Play(const QString& path) = 0;
    // The plain system beep, for a sound file that is missing.
    virtual void Beep() = 0;
};

std::unique_ptr<TSoundPlayer> MakeSoundPlayer();

// The sound file of a name in the folder, matched without regard to case (file names stored
// on Windows stations need not match the case of the files here); empty when none exists.
QString FindSoundFile(const QString& folder, const QString& name);
