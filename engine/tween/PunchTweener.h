#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tweener.h"

namespace engine::detail {

// A punch: out from the start value to the punch, then back and forth in shrinking swings,
// each swing eased on its own; it always ends where it started.
struct PunchTweener : Tweener {
  PunchTweener(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float seconds, int vibrato,
               float elasticity);

 protected:
  void Startup() override;
  void Apply(float progress) override;

 private:
  std::function<Vec3()> get_;
  std::function<void(Vec3)> set_;
  Vec3 start_;
  std::vector<Vec3> offsets_;  // where each swing goes, from the start value
  std::vector<float> ends_;    // where each swing ends, as a fraction of the duration
};

}  // namespace engine::detail
