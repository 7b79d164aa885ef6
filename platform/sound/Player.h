#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace sound {

// What plays the alarm sounds: .wav files through Qt Multimedia here; tests put a recording
// player in its place.
class Player {
public:
    virtual ~Player() = default;
    virtual bool isPlaying() const = 0;
    // Stops a sound still playing and plays the file. A failure of the sound device is
    // reported to the log function, never to the operator.
    virtual void play(const QString& path) = 0;
    // The plain system beep, for a sound file that is missing.
    virtual void beep() = 0;
    // Whether a sound can be heard at all (an audio output exists). A file the output cannot
    // play is logged once and leaves the other files playable.
    virtual bool canPlay() const { return true; }
};

std::unique_ptr<Player> makePlayer(std::function<void(const QString& line)> log = {});

// The sound file of a name in the folder, matched without regard to case (file names stored
// on Windows stations need not match the case of the files here); empty when none exists.
QString findSoundFile(const QString& folder, const QString& name);

} // namespace sound
