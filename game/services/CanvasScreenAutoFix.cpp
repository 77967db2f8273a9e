/*
 * Scales the canvas by the smaller of the two screen-to-design ratios, at Awake and again whenever
 * LateUpdate sees a size other than the last one fitted. The first instance to fit becomes the
 * shared one until it is destroyed.
 */
#include "game/services/CanvasScreenAutoFix.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

namespace game {

CanvasScreenAutoFix::~CanvasScreenAutoFix() {
  if (instance_ == this) instance_ = nullptr;
}

void CanvasScreenAutoFix::Awake() { ResizeCanvas(); }

void CanvasScreenAutoFix::LateUpdate() {
  auto screen = engine::Runtime::Get().Screen();
  if (screen.width != fittedTo_.width || screen.height != fittedTo_.height) ResizeCanvas();
}

float CanvasScreenAutoFix::RatioFor(engine::ScreenSize screen) {
  if (screen.width <= 0 || screen.height <= 0) return 1;
  // A 540 by 1200 screen gives min(0.5, 0.625) = 0.5: the design covers 540 by 960 and 240 pixels
  // of height are spare.
  return std::min(screen.width / DEPEND_W, screen.height / DEPEND_H);
}

void CanvasScreenAutoFix::ResizeCanvas() {
  auto screen = engine::Runtime::Get().Screen();
  fittedTo_ = screen;
  if (screen.width == int(DEPEND_W) && screen.height == int(DEPEND_H)) {
    scaleRatio = 1;
  } else {
    float ratio = RatioFor(screen);
    if (auto* canvas = GetNode()->GetComponent<engine::Canvas>()) canvas->ScaleFactor(ratio);
    scaleRatio = ratio;
  }
  if (!instance_) instance_ = this;
}

}  // namespace game
