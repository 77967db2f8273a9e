#include "game/services/WideLayout.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/ui/GridLayoutGroup.h"

namespace game {

void WideLayout::fit() {
  int wide = engine::Runtime::Get().Screen().Wide() ? 1 : 0;
  if (wide == wide_) return;
  // The layout's own placement, read once every field of the layout has been applied.
  if (tall_.empty())
    for (const Place& place : places)
      tall_.push_back({place.node->AnchorMin(), place.node->AnchorMax(), place.node->AnchoredPosition(),
                       place.node->LocalScale(), place.node->SizeDelta(), gridOf(place.node)});
  wide_ = wide;
  for (size_t i = 0; i < places.size(); ++i) {
    engine::Node* node = places[i].node;
    if (wide) {
      node->AnchorMin(places[i].anchor);
      node->AnchorMax(places[i].anchor);
      node->AnchoredPosition(places[i].position);
      node->LocalScale({places[i].scale, places[i].scale, 1});
      if (places[i].size) node->SizeDelta(*places[i].size);
      if (places[i].grid) setGrid(node, places[i].grid);
    } else {
      node->AnchorMin(tall_[i].anchorMin);
      node->AnchorMax(tall_[i].anchorMax);
      node->AnchoredPosition(tall_[i].position);
      node->LocalScale(tall_[i].scale);
      node->SizeDelta(tall_[i].size);
      setGrid(node, tall_[i].grid);
    }
  }
}

std::optional<WideLayout::GridShape> WideLayout::gridOf(const engine::Node* node) {
  auto* grid = node->GetComponent<engine::GridLayoutGroup>();
  if (!grid) return std::nullopt;
  return GridShape{grid->ConstraintCount(), grid->GetPadding().top};
}

void WideLayout::setGrid(engine::Node* node, const std::optional<GridShape>& shape) {
  auto* grid = node->GetComponent<engine::GridLayoutGroup>();
  if (!shape || !grid) return;
  grid->ConstraintCount(shape->columns);
  engine::Padding padding = grid->GetPadding();
  padding.top = shape->top;
  grid->SetPadding(padding);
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
    std::optional<GridShape> grid;
    if (entry.contains("columns") || entry.contains("gridTop")) {
      std::optional<GridShape> own = gridOf(node);
      if (own)
        grid = GridShape{std::max(1, engine::layout::Get<int>(entry, "columns", own->columns)),
                         engine::layout::Get<float>(entry, "gridTop", own->top)};
      else
        engine::Log::Warning("a wide layout place " + node->Path() + " shapes a grid but holds none");
    }
    places.push_back({node, engine::layout::ToVec2(entry.value("anchor", nlohmann::json()), {0.5f, 0.5f}),
                      engine::layout::ToVec2(entry.value("pos", nlohmann::json())),
                      engine::layout::Get<float>(entry, "scale", 1), size, grid});
  }
}

}  // namespace game
