/*
 * Gates clicks on the interactable flag and the component's active state; Load keeps the flag's
 * current value when the layout gives none.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Layout.h"

namespace engine {

void Button::Click() {
  if (interactable_ && IsActiveAndEnabled()) onClick();
}

void Button::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  interactable_ = layout::Get<bool>(props, "interactable", interactable_);
}

void Button::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["interactable"] = interactable_;
}

}  // namespace engine
