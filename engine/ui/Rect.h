#pragma once

#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned rectangle given by its lower-left and upper-right corners.
struct Rect {
  Vec2 min, max;

  Vec2 Size() const { return max - min; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Rect Intersect(const Rect& o) const {
    Rect r{{std::max(min.x, o.min.x), std::max(min.y, o.min.y)}, {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
    r.max = {std::max(r.min.x, r.max.x), std::max(r.min.y, r.max.y)};  // disjoint: empty, never inverted
    return r;
  }
  // The bounds of a local rectangle (lower-left corner and size) after a transform.
  static Rect Bounds(const Affine& m, Vec2 localMin, Vec2 localSize) {
    Vec2 corners[4] = {m.Apply(localMin), m.Apply(localMin + Vec2{localSize.x, 0}),
                       m.Apply(localMin + Vec2{0, localSize.y}), m.Apply(localMin + localSize)};
    Rect r{corners[0], corners[0]};
    for (Vec2 c : corners) {
      r.min = {std::min(r.min.x, c.x), std::min(r.min.y, c.y)};
      r.max = {std::max(r.max.x, c.x), std::max(r.max.y, c.y)};
    }
    return r;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
