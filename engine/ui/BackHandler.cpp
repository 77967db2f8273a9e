/*
 * Routes a back request through a shared list: enabling appends a handler and disabling erases it,
 * so the last entry is the one to ask.
 */
#include "engine/ui/BackHandler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"

namespace engine {

bool BackHandler::GoBack() {
  if (active_.empty()) return false;
  BackHandler* top = active_.back();
  if (top->button_)
    top->button_->Click();
  else
    top->onBack();
  // True even if the button refuses the click, so the request still counts as handled.
  return true;
}

void BackHandler::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  if (!props.contains("button")) return;
  button_ = ctx.Optional<Button>(GetNode(), props, "button");
  if (!button_)
    Log::Warning(Log::Cat("layout: BackHandler on ", GetNode()->Path(), ": no Button at ", props["button"]));
}

void BackHandler::OnEnable() { active_.push_back(this); }

void BackHandler::OnDisable() { std::erase(active_, this); }

}  // namespace engine
