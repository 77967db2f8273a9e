#pragma once

#include "engine/scene/Component.h"

namespace game {

// Widens the orthographic camera on screens at least 1.8 times as tall as wide, so the view
// keeps its designed width.
class ZooCameraAutoFix : public engine::Component {
 public:
  float AutoOrthographicSize = 9.6f;

  std::string_view TypeName() const override { return "ZooCameraAutoFix"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
};

}  // namespace game
