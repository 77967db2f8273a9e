#pragma once

#include <SDL.h>

#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Runtime.h"

namespace engine {

// Turns SDL's events into the engine's. The left mouse button and the first finger down become
// Input's pointer presses, moves and releases in screen pixels (origin bottom left); typed text,
// Backspace and Enter become Input's text and keys; Escape and the back key ask BackHandler at
// the start of the next frame. What only the window can act on (closing, resizing) is handed back.
class SdlEventTranslator {
 public:
  enum class Outcome { None, Quit, Resized };

  // The window's size in SDL's window units and in drawable pixels (they differ on HiDPI screens).
  void SetSizes(SDL_Point window, ScreenSize pixels);
  Outcome Translate(const SDL_Event& event, Runtime& runtime);

 private:
  Vec2 FromWindow(int x, int y) const;
  Vec2 FromTouch(float x, float y) const;

  SDL_Point window_{1, 1};
  ScreenSize pixels_{1, 1};
  bool mouseDown_ = false;
  std::optional<SDL_FingerID> finger_;
};

}  // namespace engine
