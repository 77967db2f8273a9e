/*
 * Flattens the node tree into a list of drawable items sorted from bottom to top. Build walks the
 * tree depth first; Visit passes the transform and a copy of the layer state down, so what a node
 * changes reaches its subtree but not its siblings. The scroll views' viewports sit on a shared
 * stack during the walk, and a final sort groups the items by layer.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

bool DrawItem::Contains(Vec2 screen) const {
  if (clip && !clip->Contains(screen)) return false;
  if (world.a * world.d - world.b * world.c == 0) return false;  // collapsed to a line or a point
  // The point is taken into the node's own units, so a rotated or scaled rectangle is tested by
  // its real shape.
  Vec2 local = world.Inverse().Apply(screen);
  return Rect{rectMin, rectMin + rectSize}.Contains(local);
}

void DrawList::Build(Node& world, bool pressFeedback) {
  items_.clear();
  viewports_.clear();
  for (size_t i = 0; i < world.ChildCount(); ++i) Visit(*world.Child(i), Affine{}, Layer{}, pressFeedback);
  // std::sort is not stable, so the sequence number is what keeps hierarchy order within a layer.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.sequence < b.sequence;
  });
}

void DrawList::Visit(Node& node, const Affine& parentWorld, Layer layer, bool pressFeedback) {
  if (!node.ActiveInHierarchy() || node.IsDestroyed()) return;
  Affine world = parentWorld * node.LocalMatrix();
  Vec2 size = node.RectSize();
  // The local origin is the pivot: a 100 x 40 node with pivot (0.5, 0.5) starts at (-50, -20).
  Vec2 min = size * node.Pivot() * -1.f;

  const Canvas* canvas = nullptr;
  const ScrollRect* scroll = nullptr;
  bool raycaster = false;
  for (auto& c : node.Components()) {
    if (c->IsDestroyed() || !c->Enabled()) continue;
    Component* raw = c.get();
    if (auto* cv = dynamic_cast<const Canvas*>(raw))
      canvas = cv;
    else if (dynamic_cast<const GraphicRaycaster*>(raw))
      raycaster = true;
    else if (auto* s = dynamic_cast<const ScrollRect*>(raw))
      scroll = s;
    else if (auto* b = dynamic_cast<const Button*>(raw); b && b->Pressed() && pressFeedback) {
      Vec2 centre = min + size * 0.5f;
      Affine toCentre{1, 0, 0, 1, centre.x, centre.y}, back{1, 0, 0, 1, -centre.x, -centre.y};
      // Read from right to left: move the centre to the origin, shrink, move back. A local x range
      // of -50 to 50 becomes -47.5 to 47.5, and the children shrink along because they inherit
      // this matrix.
      world = world * toCentre * Affine{kPressedScale, 0, 0, kPressedScale, 0, 0} * back;
    }
  }
  // A nested canvas that does not override sorting changes nothing here, so its own order and
  // raycaster have no effect on the layer.
  if (canvas && (!layer.underCanvas || canvas->OverrideSorting())) {
    layer.order = canvas->SortingOrder();
    layer.receivesTaps = raycaster;
    layer.underCanvas = true;
  }
  bool ownsViewport = scroll && scroll->Viewport();
  // Pushed before the lookup below, so a scroll view that is its own viewport clips too. The clip
  // starts at the viewport node, which leaves the scroll view's other children unclipped.
  if (ownsViewport) viewports_.push_back(scroll->Viewport());
  if (std::find(viewports_.begin(), viewports_.end(), &node) != viewports_.end()) {
    Rect bounds = Rect::Bounds(world, min, size);
    layer.clip = layer.clip ? layer.clip->Intersect(bounds) : bounds;
  }

  if (layer.underCanvas) {
    for (auto& c : node.Components()) {
      if (c->IsDestroyed() || !c->Enabled()) continue;
      DrawItem item{.node = &node,
                    .world = world,
                    .rectMin = min,
                    .rectSize = size,
                    .layer = layer.order,
                    .clip = layer.clip,
                    .sequence = int(items_.size())};
      if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
        item.graphic = g;
        item.color = g->GetColor();
        item.receivesTaps = layer.receivesTaps && g->RaycastTarget();
      } else if (auto* fx = dynamic_cast<const ParticleEffect*>(c.get())) {
        item.particles = fx;
      } else {
        continue;
      }
      items_.push_back(item);
    }
  }
  for (size_t i = 0; i < node.ChildCount(); ++i) Visit(*node.Child(i), world, layer, pressFeedback);
  if (ownsViewport) viewports_.pop_back();
}

}  // namespace engine
