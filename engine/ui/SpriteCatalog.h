#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

// Insets of a 9-slice sprite in pixels, in the order layouts write them.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
  friend bool operator==(const SpriteBorder&, const SpriteBorder&) = default;
};

struct SpriteInfo {
  Vec2 size;  // pixels
  SpriteBorder border;
};

// The sprites images may name: the front end registers each one from the assets; tests
// register what they need. Main thread only.
class SpriteCatalog {
 public:
  static void Register(std::string name, SpriteInfo info);
  // Null when the name is unknown.
  static const SpriteInfo* Find(std::string_view name);
  static void Clear();
};

}  // namespace engine
