/*
 * Carries the camera's view size between layout properties and the component, and derives the
 * aspect ratio from the runtime's screen size at the moment of the call.
 */
#include "engine/ui/Camera.h"

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"

namespace engine {

float Camera::Aspect() const {
  ScreenSize s = Runtime::Get().Screen();
  return s.height > 0 ? float(s.width) / float(s.height) : 0.f;
}

void Camera::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  orthographicSize_ = layout::Get<float>(props, "orthographicSize", orthographicSize_);
}

void Camera::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["orthographicSize"] = orthographicSize_;
}

}  // namespace engine
