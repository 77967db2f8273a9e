/*
 * Loads and dumps the colour and tap settings shared by drawable components.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/Layout.h"

namespace engine {

void Graphic::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  if (props.contains("color")) color_ = layout::ToColor(props["color"], color_);
  // Read after the colour so that a separate alpha overrides the one the colour brought.
  if (props.contains("alpha")) color_.a = layout::Get<float>(props, "alpha", color_.a);
  raycastTarget_ = layout::Get<bool>(props, "raycastTarget", raycastTarget_);
}

void Graphic::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["color"] = {color_.r, color_.g, color_.b, color_.a};
}

}  // namespace engine
