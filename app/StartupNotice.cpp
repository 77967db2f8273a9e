#include "app/StartupNotice.h"

#include <SDL.h>

#include <iostream>

#include "engine/core/Log.h"

namespace app {
namespace {

// The system's dialog draws each line as it is: break at spaces into lines of about 60 bytes.
std::string Wrapped(const std::string& text) {
  std::string out;
  size_t lineStart = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (out.size() - lineStart + (end - at) > 60 && out.size() > lineStart) {
      out.back() = '\n';
      lineStart = out.size();
    }
    out.append(text, at, end - at);
    if (end < text.size()) out += ' ';
    at = end + 1;
  }
  return out;
}

}  // namespace

bool TellBeforePlay(const std::string& message, bool window, bool canPlay) {
  engine::Log::Error("notice: " + message);
  std::cerr << "lumo: " << message << "\n";
  if (!window) return canPlay;
  const SDL_MessageBoxButtonData play{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Jugar sin guardar"};
  const SDL_MessageBoxButtonData quit{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | (canPlay ? 0u : 1u), 0, "Salir"};
  const SDL_MessageBoxButtonData buttons[] = {quit, play};
  const std::string lines = Wrapped(message);
  const int count = canPlay ? 2 : 1;
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, nullptr, "Lumo", lines.c_str(), count, buttons, nullptr};
  // The dialog needs the video subsystem; the window that follows opens it again.
  const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  int pressed = 0;
  const int shown = SDL_ShowMessageBox(&box, &pressed);
  if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (shown != 0) {
    engine::Log::Warning(std::string("notice: no dialog could show it: ") + SDL_GetError());
    return canPlay;
  }
  return canPlay && pressed == 1;
}

}  // namespace app
