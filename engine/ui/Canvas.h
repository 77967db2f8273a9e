#pragma once

#include "engine/scene/Component.h"

namespace engine {

// A drawing surface for the graphics beneath it. A root canvas (on a root node) covers the
// screen: its node is fitted to it, in layout units of screen pixels / ScaleFactor(). Root
// canvases and canvases that override sorting start their own drawing layer, ordered by
// SortingOrder(); other canvases draw in the layer they sit in.
class Canvas : public Component {
 public:
  bool OverrideSorting() const { return overrideSorting_; }
  void OverrideSorting(bool on) { overrideSorting_ = on; }
  int SortingOrder() const { return sortingOrder_; }
  void SortingOrder(int order) { sortingOrder_ = order; }
  float ScaleFactor() const { return scaleFactor_; }
  // Non-positive factors are refused with a warning.
  void ScaleFactor(float factor);

  bool IsRootCanvas() const;

  std::string_view TypeName() const override { return "Canvas"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override { FitToScreen(); }
  void OnEnable() override { FitToScreen(); }
  void LateUpdate() override { FitToScreen(); }

 private:
  void FitToScreen();
  bool overrideSorting_ = false;
  int sortingOrder_ = 0;
  float scaleFactor_ = 1;
};

}  // namespace engine
