/*
 * Keeps a root canvas's node fitted to the screen and loads and dumps the canvas's settings. The
 * fit is recomputed from the current screen size on waking, enabling, late update and an accepted
 * scale change, so a resized screen needs no notification.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"

namespace engine {

bool Canvas::IsRootCanvas() const { return GetNode() && !GetNode()->Parent(); }

void Canvas::ScaleFactor(float factor) {
  // The negated test also refuses NaN; FitToScreen divides by this value.
  if (!(factor > 0)) {
    Log::Warning(Log::Cat("Canvas on ", GetNode() ? GetNode()->Path() : "?", ": scale factor ", factor, " refused"));
    return;
  }
  scaleFactor_ = factor;
  FitToScreen();
}

void Canvas::FitToScreen() {
  if (!IsRootCanvas()) return;
  Node* node = GetNode();
  ScreenSize screen = Runtime::Get().Screen();
  Vec2 size{float(screen.width), float(screen.height)};
  node->AnchorMin({0, 0});
  node->AnchorMax({0, 0});
  node->Pivot({0.5f, 0.5f});
  node->AnchoredPosition(size * 0.5f);
  // Size and scale cancel out: on a screen 1080 pixels wide, factor 2 gives 540 units drawn twice
  // as large.
  node->SizeDelta(size * (1 / scaleFactor_));
  node->LocalScale({scaleFactor_, scaleFactor_, 1});
  node->LocalRotation(0);
}

void Canvas::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  overrideSorting_ = layout::Get<bool>(props, "overrideSorting", overrideSorting_);
  sortingOrder_ = layout::Get<int>(props, "sortingOrder", sortingOrder_);
  if (props.contains("scaleFactor")) ScaleFactor(layout::Get<float>(props, "scaleFactor", scaleFactor_));
}

void Canvas::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["sortingOrder"] = sortingOrder_;
  if (overrideSorting_) out["overrideSorting"] = true;
  out["scaleFactor"] = scaleFactor_;
}

}  // namespace engine
