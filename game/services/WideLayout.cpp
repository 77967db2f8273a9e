#include "game/services/WideLayout.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"

namespace game {

void WideLayout::fit() {
  auto screen = engine::Runtime::Get().Screen();
  int wide = screen.width > screen.height ? 1 : 0;
  if (wide == wide_) return;
  // The layout's own placement, read once every field of the layout has been applied.
  if (tall_.empty())
    for (const Place& place : places)
      tall_.push_back(
          {place.node->AnchorMin(), place.node->AnchorMax(), place.node->AnchoredPosition(), place.node->LocalScale()});
  wide_ = wide;
  for (size_t i = 0; i < places.size(); ++i) {
    engine::Node* node = places[i].node;
    if (wide) {
      node->AnchorMin(places[i].anchor);
      node->AnchorMax(places[i].anchor);
      node->AnchoredPosition(places[i].position);
      node->LocalScale({places[i].scale, places[i].scale, 1});
    } else {
      node->AnchorMin(tall_[i].anchorMin);
      node->AnchorMax(tall_[i].anchorMax);
      node->AnchoredPosition(tall_[i].position);
      node->LocalScale(tall_[i].scale);
    }
  }
}

void WideLayout::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  auto list = props.find("places");
  if (list == props.end() || !list->is_array()) return;
  for (const auto& entry : *list) {
    engine::Node* node = entry.is_object() ? ctx.Optional(GetNode(), entry, "node") : nullptr;
    if (!node) {
      engine::Log::Warning("a wide layout place of " + GetNode()->Path() + " names no node; it is left out");
      continue;
    }
    places.push_back({node, engine::layout::ToVec2(entry.value("anchor", nlohmann::json()), {0.5f, 0.5f}),
                      engine::layout::ToVec2(entry.value("pos", nlohmann::json())),
                      engine::layout::Get<float>(entry, "scale", 1)});
  }
}

}  // namespace game
