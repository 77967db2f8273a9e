#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

// The frame-time overlay: a smoothed frame time, drawn by the front end as a red label along
// the top of the screen.
class FPSDesp : public engine::Component {
 public:
  float deltaTime = 0;
  // "16.7 ms (60 fps)".
  std::string Label() const;
  // The overlay's height and font size in pixels: 2 % of the screen height.
  static int LabelHeight(int screenHeight) { return screenHeight * 2 / 100; }

  std::string_view TypeName() const override { return "FPSDesp"; }

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace game
