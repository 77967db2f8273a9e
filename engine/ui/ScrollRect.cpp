/*
 * Scrolls content by moving its node in world space and measuring its bounds against the
 * viewport's. Drag follows the pointer, Update samples the speed while dragging and glides after
 * release, and LateUpdate closes gaps left by other changes. These paths share ClampOffset, which
 * must be asked after a move because it measures where the content is now.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {
Vec2 WorldPosition(const Node* n) { return n->Position().xy(); }

// Along one axis: the offset that brings the content's edges over the view's edges. Content
// shorter than the view is placed by its pivot (a top pivot keeps it at the top).
float AxisOffset(float contentMin, float contentMax, float viewMin, float viewMax, float pivot) {
  // Short content is padded to the view's length, split by the pivot. Content 0..60 in view 0..100
  // with pivot 1 becomes -40..60, so the offset is 40 and the content ends at 60 + 40 = 100, the
  // top.
  float excess = (viewMax - viewMin) - (contentMax - contentMin);
  if (excess > 0) {
    contentMin -= excess * pivot;
    contentMax += excess * (1 - pivot);
  }
  if (contentMin > viewMin) return viewMin - contentMin;
  if (contentMax < viewMax) return viewMax - contentMax;
  return 0;
}
}  // namespace

Node* ScrollRect::Viewport() const {
  Node* v = viewport_.Get();
  return v ? v : GetNode();
}

Rect ScrollRect::ContentBounds() const {
  Node* c = content_.Get();
  return Rect::Bounds(c->LocalToWorld(), c->RectMin(), c->RectSize());
}

Rect ScrollRect::ViewBounds() const {
  Node* v = Viewport();
  return Rect::Bounds(v->LocalToWorld(), v->RectMin(), v->RectSize());
}

Vec2 ScrollRect::ClampOffset() const {
  if (!content_) return {};
  Rect c = ContentBounds(), v = ViewBounds();
  Vec2 pivot = content_->Pivot();
  return {horizontal_ ? AxisOffset(c.min.x, c.max.x, v.min.x, v.max.x, pivot.x) : 0.f,
          vertical_ ? AxisOffset(c.min.y, c.max.y, v.min.y, v.max.y, pivot.y) : 0.f};
}

void ScrollRect::MoveContent(Vec2 screenDelta) {
  Node* c = content_.Get();
  // A zero move leaves the node unwritten, so a settled view isn't repositioned every frame.
  if (!c || (screenDelta.x == 0 && screenDelta.y == 0)) return;
  Vec2 p = WorldPosition(c) + screenDelta;
  c->Position({p.x, p.y, 0});
}

Vec2 ScrollRect::NormalizedPosition() const {
  if (!content_) return {};
  Rect c = ContentBounds(), v = ViewBounds();
  auto axis = [](float cMin, float cSize, float vMin, float vSize) {
    float range = cSize - vSize;
    // With content 300 long starting at -50 and a view of 100 starting at 0, the range is 200 and
    // the result 0.25.
    return range > 0 ? std::clamp((vMin - cMin) / range, 0.f, 1.f) : 0.f;
  };
  return {axis(c.min.x, c.Size().x, v.min.x, v.Size().x), axis(c.min.y, c.Size().y, v.min.y, v.Size().y)};
}

void ScrollRect::NormalizedPosition(Vec2 position) {
  if (!content_) return;
  Rect c = ContentBounds(), v = ViewBounds();
  auto axis = [](float target, float cMin, float cSize, float vMin, float vSize) {
    float range = cSize - vSize;
    if (!(range > 0)) return 0.f;
    // The inverse of the getter: in its example, a target of 0.5 gives 0 - 100 + 50 = -50, which
    // puts the content's start at -100.
    return vMin - std::clamp(target, 0.f, 1.f) * range - cMin;
  };
  MoveContent({axis(position.x, c.min.x, c.Size().x, v.min.x, v.Size().x),
               axis(position.y, c.min.y, c.Size().y, v.min.y, v.Size().y)});
  StopMovement();
}

bool ScrollRect::AcceptsDrag(Vec2 d) const {
  if (!content_) return false;
  if (horizontal_ && vertical_) return true;
  return horizontal_ ? MostlyHorizontal(d) : vertical_ && !MostlyHorizontal(d);
}

void ScrollRect::BeginDrag(Vec2 screen) {
  if (!content_) return;
  dragging_ = true;
  velocity_.value = {};
  pointerStart_ = screen;
  contentStart_ = lastSample_ = WorldPosition(content_.Get());
}

void ScrollRect::Drag(Vec2 screen) {
  if (!dragging_ || !content_) return;
  Vec2 moved = screen - pointerStart_;
  // Measured from where the drag began, not from the last event, so a pointer that went 50 pixels
  // past an edge must come back those 50 before the content moves again.
  Vec2 target = contentStart_ + Vec2{horizontal_ ? moved.x : 0.f, vertical_ ? moved.y : 0.f};
  MoveContent(target - WorldPosition(content_.Get()));
  MoveContent(ClampOffset());
}

void ScrollRect::EndDrag(Vec2) {
  dragging_ = false;
  if (!inertia_) StopMovement();
}

void ScrollRect::Update() {
  Node* c = content_.Get();
  if (!c) return;
  float dt = float(Runtime::Get().clock.DeltaTime());
  if (dragging_) {
    Vec2 now = WorldPosition(c);
    // Samples the content's real movement rather than the pointer's, so pushing against an edge
    // builds up no speed.
    velocity_.Sample(now - lastSample_, dt);
    lastSample_ = now;
    return;
  }
  Vec2& v = velocity_.value;
  if (v.x == 0 && v.y == 0) return;
  MoveContent(v * dt);
  Vec2 offset = ClampOffset();
  MoveContent(offset);
  // A correction means the content hit an edge, so that axis stops while the other glides on.
  if (offset.x != 0) v.x = 0;
  if (offset.y != 0) v.y = 0;
  // The power of dt makes the slowdown independent of frame rate: at 0.135, a speed of 1000 is 135
  // after one second.
  v = v * std::pow(decelerationRate_, dt);
  // Decay alone only approaches zero, so the glide ends below one pixel a second on both axes.
  if (std::abs(v.x) < 1 && std::abs(v.y) < 1) v = {};
}

void ScrollRect::LateUpdate() {
  if (!dragging_) MoveContent(ClampOffset());
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  StopMovement();
}

void ScrollRect::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  using layout::Get;
  content_ = ctx.Optional(GetNode(), props, "content");
  viewport_ = ctx.Optional(GetNode(), props, "viewport");
  horizontal_ = Get<bool>(props, "horizontal", horizontal_);
  vertical_ = Get<bool>(props, "vertical", vertical_);
  inertia_ = Get<bool>(props, "inertia", inertia_);
  // A rate above 1 would speed the glide up, and a negative one has no real fractional power.
  decelerationRate_ = std::clamp(Get<float>(props, "decelerationRate", decelerationRate_), 0.f, 1.f);
}

void ScrollRect::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  Vec2 p = NormalizedPosition();
  out["normalizedPosition"] = {p.x, p.y};
}

}  // namespace engine
