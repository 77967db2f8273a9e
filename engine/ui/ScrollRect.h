#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/Rect.h"

namespace engine {

// A scroll view: dragging moves the content inside the viewport, never so far that it leaves
// a gap at an edge; on release the content glides on and slows down. The viewport clips what
// is drawn beneath it.
class ScrollRect : public Component, public DragHandler {
 public:
  Node* Content() const { return content_.Get(); }
  void Content(Node* content) { content_ = content; }
  // The node's own rectangle unless another viewport is set.
  Node* Viewport() const;
  void Viewport(Node* viewport) { viewport_ = viewport; }
  bool Horizontal() const { return horizontal_; }
  void Horizontal(bool on) { horizontal_ = on; }
  bool Vertical() const { return vertical_; }
  void Vertical(bool on) { vertical_ = on; }
  bool Inertia() const { return inertia_; }
  void Inertia(bool on) { inertia_ = on; }
  // The share of the speed kept after one second of gliding.
  float DecelerationRate() const { return decelerationRate_; }
  void DecelerationRate(float rate) { decelerationRate_ = rate; }

  // (0, 0) shows the content's lower-left end, (1, 1) its upper-right end; an axis along which
  // the content fits the viewport reads 0.
  Vec2 NormalizedPosition() const;
  void NormalizedPosition(Vec2 position);
  // Screen pixels a second.
  Vec2 Velocity() const { return velocity_.value; }
  void StopMovement() { velocity_.value = {}; }
  bool IsDragging() const { return dragging_; }

  bool AcceptsDrag(Vec2 screenDelta) const override;
  void BeginDrag(Vec2 screen) override;
  void Drag(Vec2 screen) override;
  void EndDrag(Vec2 screen) override;

  std::string_view TypeName() const override { return "ScrollRect"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  Rect ContentBounds() const;
  Rect ViewBounds() const;
  // How far the content must move (screen pixels) to leave no gap along the scrolling axes.
  Vec2 ClampOffset() const;
  void MoveContent(Vec2 screenDelta);

  Ref<Node> content_, viewport_;
  bool horizontal_ = true, vertical_ = true, inertia_ = true;
  float decelerationRate_ = 0.135f;
  bool dragging_ = false;
  Vec2 pointerStart_, contentStart_, lastSample_;
  DragVelocity velocity_;
};

}  // namespace engine
