/*
 * Checks that a URL begins with a well-formed scheme before SDL gets it, and logs a refusal or a
 * failure to open.
 */
#include "engine/sdl/SdlUrlOpener.h"

#include <SDL.h>

#include <cctype>

#include "engine/core/Log.h"

namespace engine {

bool SdlUrlOpener::HasScheme(std::string_view url) {
  size_t colon = url.find(':');
  // ":x" and "1a:x" fail here. The cast matters because isalpha is undefined for negative char
  // values.
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (char c : url.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

bool SdlUrlOpener::Open(const std::string& url) {
  if (!HasScheme(url)) {
    Log::Error("url: refused, it has no scheme: " + url);
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning(Log::Cat("url: cannot open ", url, ": ", SDL_GetError()));
    return false;
  }
  return true;
}

}  // namespace engine
