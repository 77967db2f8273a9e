/*
 * Installs an empty ALSA error handler process-wide, so the library's messages are dropped.
 */
#include "engine/sdl/AudioSystemMessages.h"

#include <alsa/asoundlib.h>

namespace engine {
namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAudioSystemMessages() { snd_lib_error_set_handler(QuietAlsa); }

}  // namespace engine
