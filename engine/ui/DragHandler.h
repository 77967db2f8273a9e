#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"

namespace engine {

// Something a press can drag (a scroll view, a page scroller). Input hands a drag to the
// nearest handler above the pressed graphic that accepts the drag's direction, so a vertical
// list inside a horizontal pager still lets the pager swipe. Positions are screen pixels.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual bool AcceptsDrag(Vec2 screenDelta) const = 0;
  virtual void BeginDrag(Vec2 screen) = 0;
  virtual void Drag(Vec2 screen) = 0;
  virtual void EndDrag(Vec2 screen) = 0;

 protected:
  static bool MostlyHorizontal(Vec2 d) { return std::abs(d.x) > std::abs(d.y); }
  // A screen-space offset expressed in the local units of space (its scale and rotation undone).
  static Vec2 ScreenToLocalDelta(const Node* space, Vec2 screenDelta) {
    if (!space) return screenDelta;
    Affine inverse = space->LocalToWorld().Inverse();
    return inverse.Apply(screenDelta) - inverse.Apply({0, 0});
  }
};

}  // namespace engine

namespace engine {

// The smoothed speed of a dragged position, sampled once a frame on the game clock; it
// remembers about the last 50 ms.
struct DragVelocity {
  Vec2 value;
  void Sample(Vec2 moved, float dt) {
    if (dt <= 0) return;
    float k = std::min(1.f, dt * 20);
    value = value + (moved * (1 / dt) - value) * k;
  }
};

}  // namespace engine
