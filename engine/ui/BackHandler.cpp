/*
 * Sends a back request to one enabled handler, the one drawn on top, picked from a shared list
 * that enabling and disabling keep in order.
 */
#include "engine/ui/BackHandler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/DrawList.h"

namespace engine {

BackHandler* BackHandler::Topmost() {
  if (active_.empty()) return nullptr;
  DrawList shown;
  shown.Build(Runtime::Get().World(), false);
  const auto& items = shown.Items();
  // Goes from the last item to the first and climbs from each to the root, so a panel's handler is
  // found through its children's items.
  for (size_t i = items.size(); i-- > 0;)
    for (const Node* n = items[i].node; n; n = n->Parent())
      for (auto& c : n->Components())
        if (auto* handler = dynamic_cast<BackHandler*>(c.get());
            handler && std::count(active_.begin(), active_.end(), handler))
          return handler;
  // No enabled handler has an item at or below its node: the latest enabled wins.
  return active_.back();
}

bool BackHandler::GoBack() {
  BackHandler* top = Topmost();
  if (!top) return false;
  if (Button* button = top->button_.Get()) {
    // A disabled button still uses up the request: no click, no onBack, and the result is true.
    if (button->IsActiveAndEnabled()) button->Click();
  } else {
    top->onBack();
  }
  return true;
}

void BackHandler::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  if (!props.contains("button")) return;
  // When nothing is found, button_ stays empty and GoBack runs onBack instead.
  button_ = ctx.Optional<Button>(GetNode(), props, "button");
  if (!button_)
    Log::Warning(Log::Cat("layout: BackHandler on ", GetNode()->Path(), ": no Button at ", props["button"]));
}

void BackHandler::OnEnable() { active_.push_back(this); }

void BackHandler::OnDisable() { std::erase(active_, this); }

}  // namespace engine
