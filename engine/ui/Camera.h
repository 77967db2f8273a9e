#pragma once

#include "engine/scene/Component.h"

namespace engine {

// An orthographic view of the world; the size is half the view's height in world units.
class Camera : public Component {
 public:
  float OrthographicSize() const { return orthographicSize_; }
  void OrthographicSize(float size) { orthographicSize_ = size; }
  // Screen width / height (0 for a screen without height).
  float Aspect() const;

  std::string_view TypeName() const override { return "Camera"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 private:
  float orthographicSize_ = 5;
};

}  // namespace engine
