#pragma once

#include <string>

#include "engine/scene/Runtime.h"

namespace tween_test {

constexpr int64_t kTenth = 100'000;  // µs

inline void Frames(engine::Runtime& rt, int count, int64_t micros = kTenth) {
  for (int i = 0; i < count; ++i) rt.Frame(micros);
}

// A root whose local position is its anchored position, starting at the origin.
inline engine::Node* Root(engine::Runtime& rt, std::string name = "n") {
  engine::Node* node = rt.CreateRoot(std::move(name));
  node->AnchorMin({0, 0});
  node->AnchorMax({0, 0});
  return node;
}

inline float X(engine::Node* node) { return node->LocalPosition().x; }

}  // namespace tween_test
