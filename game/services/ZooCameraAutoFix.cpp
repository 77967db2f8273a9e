/*
 * At start, enlarges the sibling camera's orthographic size on tall screens, then stores the size
 * in use back into AutoOrthographicSize.
 */
#include "game/services/ZooCameraAutoFix.h"

#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/ui/Camera.h"

namespace game {

void ZooCameraAutoFix::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  AutoOrthographicSize = engine::layout::Get<float>(props, "AutoOrthographicSize", AutoOrthographicSize);
}

void ZooCameraAutoFix::Awake() {
  auto* camera = GetNode()->GetComponent<engine::Camera>();
  if (!camera) return;
  float aspect = camera->Aspect();
  float size = camera->OrthographicSize();
  // Size times aspect is the half-width, held at 5.4 for the default 9.6: an aspect of 0.5 gives
  // 5.4 / 1 / 0.5 = 10.8, and 10.8 * 0.5 = 5.4.
  if (aspect > 0 && 1 / aspect >= 1.8f) size = 5.4f / (AutoOrthographicSize / 9.6f) / aspect;
  camera->OrthographicSize(size);
  AutoOrthographicSize = size;
}

}  // namespace game
