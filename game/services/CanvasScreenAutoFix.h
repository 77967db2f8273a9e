#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"

namespace game {

// Fits the 1080 × 1920 design to the screen: the whole design stays visible and the spare room
// goes to the longer side. scaleRatio converts screen pixels into layout units.
class CanvasScreenAutoFix : public engine::Component {
 public:
  static constexpr float DEPEND_W = 1080.0f;
  static constexpr float DEPEND_H = 1920.0f;
  static CanvasScreenAutoFix* instance() { return instance_; }

  float scaleRatio = 1.0f;
  void ResizeCanvas();
  // Screen pixels per layout unit on a screen of this size.
  static float RatioFor(engine::ScreenSize screen);

  std::string_view TypeName() const override { return "CanvasScreenAutoFix"; }
  ~CanvasScreenAutoFix() override;

 protected:
  void Awake() override;
  // A resized window fits the canvas again.
  void LateUpdate() override;

 private:
  inline static CanvasScreenAutoFix* instance_ = nullptr;
  engine::ScreenSize fittedTo_{};
};

}  // namespace game
