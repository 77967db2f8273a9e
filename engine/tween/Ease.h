#pragma once

#include <optional>
#include <string_view>

namespace engine {

// clang-format off
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
// clang-format on

constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1] (clamped); 0 gives 0 and 1 gives 1.
float Evaluate(Ease ease, float t);

// The curve of a name as layouts write it ("Linear", "OutQuad", ...).
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
