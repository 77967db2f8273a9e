#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/TweenCore.h"

namespace engine::detail {

// A tween of values: it shows each time as the progress of the loop that time falls in.
struct Tweener : TweenCore {
 protected:
  // Progress in [0, 1] of the current loop, before easing; odd yoyo loops run backwards.
  virtual void Apply(float progress) = 0;
  void Render(Point from, Point to, Mode mode, bool backward) override;
};

// Only waits: a delay that can carry callbacks.
struct WaitTweener : Tweener {
 protected:
  void Apply(float) override {}
};

inline float Offset(float a, float b) { return a + b; }
inline Vec3 Offset(Vec3 a, Vec3 b) { return a + b; }
inline Color Offset(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// From the value the getter gives when the tween starts to an end value (or start + end when
// relative), through a setter.
template <typename T>
struct ValueTweener : Tweener {
  ValueTweener(std::function<T()> get, std::function<void(T)> set, T end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}

 protected:
  void Startup() override {
    start_ = get_();
    if (relative) end_ = Offset(start_, end_);
  }
  void Apply(float progress) override { set_(Lerp(start_, end_, Evaluate(ease, progress))); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{}, end_;
};

}  // namespace engine::detail
