#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// Base of everything drawn on a canvas: a colour (with alpha) and whether it receives taps.
class Graphic : public Component {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float Alpha() const { return color_.a; }
  void Alpha(float a) { color_.a = a; }
  bool RaycastTarget() const { return raycastTarget_; }
  void RaycastTarget(bool on) { raycastTarget_ = on; }

  std::string_view TypeName() const override { return "Graphic"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 private:
  Color color_{};
  bool raycastTarget_ = true;
};

}  // namespace engine
