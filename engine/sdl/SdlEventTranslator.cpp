/*
 * Maps SDL events onto one pointer, text input and a back action. Translate keeps mouseDown_ and
 * finger_, of which at most one is set at a time, so a press, its moves and its release come from
 * the same device. Positions depend on the sizes last given to SetSizes, which must therefore
 * follow each resize.
 */
#include "engine/sdl/SdlEventTranslator.h"

#include <algorithm>

#include "engine/ui/BackHandler.h"
#include "engine/ui/Input.h"

namespace engine {

// Sizes are held to at least 1, so FromWindow never divides by zero.
void SdlEventTranslator::SetSizes(SDL_Point window, ScreenSize pixels) {
  window_ = {std::max(window.x, 1), std::max(window.y, 1)};
  pixels_ = {std::max(pixels.width, 1), std::max(pixels.height, 1)};
}

// Scales window units to pixels and flips y: with a 540 x 960 window on 1080 x 1920 pixels, (100,
// 60) becomes (200, 1800).
Vec2 SdlEventTranslator::FromWindow(int x, int y) const {
  float scaleX = float(pixels_.width) / window_.x, scaleY = float(pixels_.height) / window_.y;
  return {x * scaleX, pixels_.height - y * scaleY};
}

// SDL gives touch positions as fractions of the window: (0.5, 0.25) on 1080 x 1920 pixels is (540,
// 1440).
Vec2 SdlEventTranslator::FromTouch(float x, float y) const { return {x * pixels_.width, (1 - y) * pixels_.height}; }

SdlEventTranslator::Outcome SdlEventTranslator::Translate(const SDL_Event& event, Runtime& runtime) {
  Input& input = runtime.GetInput();
  switch (event.type) {
    case SDL_QUIT: return Outcome::Quit;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) return Outcome::Resized;
      break;
    // A touch screen sends both finger events and mouse events made from them: the fingers count.
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && !finger_) {
        mouseDown_ = true;
        input.PointerDown(FromWindow(event.button.x, event.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_ && event.motion.which != SDL_TOUCH_MOUSEID)
        input.PointerMove(FromWindow(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      // Needs a press that was passed on, so a release without one does not reach Input.
      if (mouseDown_ && event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
        mouseDown_ = false;
        input.PointerUp(FromWindow(event.button.x, event.button.y));
      }
      break;
    // One finger at a time: the first one down drives the pointer until it lifts.
    case SDL_FINGERDOWN:
      if (!finger_ && !mouseDown_ && event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
        finger_ = event.tfinger.fingerId;
        input.PointerDown(FromTouch(event.tfinger.x, event.tfinger.y));
      }
      break;
    case SDL_FINGERMOTION:
      // An empty finger_ equals no id, so this skips further fingers and also moves while no
      // finger is tracked.
      if (finger_ == event.tfinger.fingerId) input.PointerMove(FromTouch(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (finger_ == event.tfinger.fingerId) {
        finger_.reset();
        input.PointerUp(FromTouch(event.tfinger.x, event.tfinger.y));
      }
      break;
    case SDL_TEXTINPUT: input.TypeText(event.text.text); break;
    // A held Backspace repeats, as in any text field; Enter and going back happen once a press.
    case SDL_KEYDOWN:
      switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE: input.PressKey(Key::Backspace); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          if (!event.key.repeat) input.PressKey(Key::Enter);
          break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          if (!event.key.repeat) runtime.dispatcher.Post([] { BackHandler::GoBack(); });
          break;
      }
      break;
  }
  return Outcome::None;
}

}  // namespace engine
