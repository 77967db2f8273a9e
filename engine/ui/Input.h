#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Node;

// Pointer input in screen pixels (origin bottom left). Events queue up from the front end and
// are delivered at the start of the next frame.
class Input {
 public:
  void PointerDown(Vec2 screen);
  void PointerMove(Vec2 screen);
  void PointerUp(Vec2 screen);
  // A press and release at one point.
  void Tap(Vec2 screen);
  // Delivers the queued events (called once a frame by the runtime).
  void Process();

 private:
  enum class Kind { Down, Move, Up };
  struct Event {
    Kind kind;
    Vec2 at;
  };
  std::vector<Event> queue_;
};

}  // namespace engine
