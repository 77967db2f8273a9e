/*
 * Turns a point in time into loop progress, mirrored on reversed loops, for Apply.
 */
#include "engine/tween/Tweener.h"

namespace engine::detail {

void Tweener::Render(Point, Point to, Mode, bool) {
  float progress = duration == 0 ? (complete ? 1.f : 0.f) : float(to.position) / float(duration);
  Apply(Reversed(to.loop) ? 1 - progress : progress);
}

}  // namespace engine::detail
