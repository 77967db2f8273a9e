#include "engine/sdl/AudioSystemMessages.h"

namespace engine {

// Web Audio writes nothing to the console by itself.
void QuietAudioSystemMessages() {}

}  // namespace engine
