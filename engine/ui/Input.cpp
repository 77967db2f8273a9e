#include "engine/ui/Input.h"

namespace engine {

void Input::PointerDown(Vec2 screen) { queue_.push_back({Kind::Down, screen}); }
void Input::PointerMove(Vec2 screen) { queue_.push_back({Kind::Move, screen}); }
void Input::PointerUp(Vec2 screen) { queue_.push_back({Kind::Up, screen}); }
void Input::Tap(Vec2 screen) {
  PointerDown(screen);
  PointerUp(screen);
}
void Input::Process() { queue_.clear(); }

}  // namespace engine
