#include "game/services/WideLayout.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/ui/GridLayoutGroup.h"

namespace game {

void WideLayout::fit() {
  auto screen = engine::Runtime::Get().Screen();
  int wide = screen.width > screen.height ? 1 : 0;
  if (wide == wide_) return;
  // The layout's own placement, read once every field of the layout has been applied.
  if (tall_.empty())
    for (const Place& place : places) {
      auto* grid = place.node->GetComponent<engine::GridLayoutGroup>();
      tall_.push_back({place.node->AnchorMin(), place.node->AnchorMax(), place.node->AnchoredPosition(),
                       place.node->LocalScale(), place.node->SizeDelta(), grid ? grid->ConstraintCount() : 0});
    }
  wide_ = wide;
  for (size_t i = 0; i < places.size(); ++i) {
    engine::Node* node = places[i].node;
    if (wide) {
      node->AnchorMin(places[i].anchor);
      node->AnchorMax(places[i].anchor);
      node->AnchoredPosition(places[i].position);
      node->LocalScale({places[i].scale, places[i].scale, 1});
      if (places[i].size) node->SizeDelta(*places[i].size);
      setColumns(node, places[i].columns);
    } else {
      node->AnchorMin(tall_[i].anchorMin);
      node->AnchorMax(tall_[i].anchorMax);
      node->AnchoredPosition(tall_[i].position);
      node->LocalScale(tall_[i].scale);
      node->SizeDelta(tall_[i].size);
      setColumns(node, tall_[i].columns);
    }
  }
}

void WideLayout::setColumns(engine::Node* node, int columns) {
  if (columns <= 0) return;
  if (auto* grid = node->GetComponent<engine::GridLayoutGroup>())
    grid->ConstraintCount(columns);
  else
    engine::Log::Warning("a wide layout place " + node->Path() + " gives columns but holds no grid");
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
    std::optional<engine::Vec2> size;
    if (entry.contains("size")) size = engine::layout::ToVec2(entry["size"], node->SizeDelta());
    places.push_back({node, engine::layout::ToVec2(entry.value("anchor", nlohmann::json()), {0.5f, 0.5f}),
                      engine::layout::ToVec2(entry.value("pos", nlohmann::json())),
                      engine::layout::Get<float>(entry, "scale", 1), size,
                      engine::layout::Get<int>(entry, "columns", 0)});
  }
}

}  // namespace game
