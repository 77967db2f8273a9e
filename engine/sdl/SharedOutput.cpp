/*
 * Hands a share's message to SDL's clipboard and only logs where its picture lies.
 */
#include "engine/sdl/SharedOutput.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

bool PutOnClipboard(const std::string& text) {
  // Without video the message is logged instead, and that counts as success.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    Log::Info(Log::Cat("share: no clipboard without video; the message: ", text));
    return true;
  }
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  Log::Error(Log::Cat("share: cannot put the message on the clipboard (", SDL_GetError(), "): ", text));
  return false;
}

void OfferSharedPicture(const std::filesystem::path& file) { Log::Info(Log::Cat("share: the screenshot is ", file)); }

}  // namespace engine
