#pragma once

#include <QString>

class QSoundEffect;

namespace sound {

// Plays a WAV file asynchronously, as the platform's "play this sound file" call does: returns at
// once, never blocks and never reports. A file that cannot be found gives the platform's default
// sound (QApplication::beep) instead; one that cannot be played as well. Without an audio device
// nothing is heard and nothing is said.
class SoundPlayer {
public:
    static void play(const QString& path);

    // The effect that plays the last file asked for (nullptr before the first play of a file that
    // exists). It lives, owned by the application, until the program ends, so a sound is never
    // cut off by its caller's end.
    static QSoundEffect* effect();
};

}  // namespace sound
