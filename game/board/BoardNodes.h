#pragma once

#include <functional>

#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"

// Small node helpers shared by the board's source files.
namespace game::board_nodes {

inline engine::TweenManager& Tweens() { return engine::Runtime::Get().Tweens(); }

inline void SetActive(engine::Node* node, bool active) {
  if (node) node->SetActive(active);
}

inline void SetLocalX(engine::Node* node, float x) {
  if (!node) return;
  auto p = node->LocalPosition();
  node->LocalPosition({x, p.y, p.z});
}

// Makes fn the button's only click handler.
inline void Wire(engine::Node* node, std::function<void()> fn) {
  auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
  if (!button) return;
  button->SetListener(std::move(fn));
}

}  // namespace game::board_nodes
