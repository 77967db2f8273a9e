#pragma once

namespace engine {

// Keeps the sound system's own messages off the terminal: ALSA prints lines when it finds no
// card, while SDL's error text already says why the device did not open. The browser's sound
// prints nothing of its own.
void QuietAudioSystemMessages();

}  // namespace engine
