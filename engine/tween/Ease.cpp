/*
 * Turns progress t into an eased value and finds curves by name. Evaluate answers both ends
 * itself, so past its guards t lies strictly between 0 and 1. Many out curves are 1 - in(1 - t),
 * and InOut joins two half-size copies of an in curve at 0.5. Back and elastic curves leave the 0
 * to 1 range on the way.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;
// Penner's overshoot, and the elastic amplitude and period a mainstream library uses by default.
constexpr float kOvershoot = 1.70158f;
constexpr float kAmplitude = 1.70158f;
constexpr float kPeriod = 0.3f;
constexpr float kInOutPeriod = 0.3f * 1.5f;

// Shifts the sine so that amplitude times sine has size 1 at the end point, where the curve must
// arrive. For period 0.3 the shift is about 0.03. asin needs an amplitude of at least 1.
float ElasticPhase(float period) { return period / kTwoPi * std::asin(1 / kAmplitude); }

float InElastic(float t, float period) {
  t -= 1;
  return -(kAmplitude * std::pow(2.f, 10 * t) * std::sin((t - ElasticPhase(period)) * kTwoPi / period));
}

float OutElastic(float t, float period) {
  return kAmplitude * std::pow(2.f, -10 * t) * std::sin((t - ElasticPhase(period)) * kTwoPi / period) + 1;
}

float OutBounce(float t) {
  // Four parabolas with the same factor, 7.5625 = 2.75 * 2.75, meet at height 1. At t = 1 / 2.75
  // the first gives 1, and the second gives 0.25 + 0.75 = 1.
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float InBounce(float t) { return 1 - OutBounce(1 - t); }

// Mirrors an "in" curve into the matching in-out curve.
template <typename In>
float InOut(float t, In in) {
  // The halves meet at 0.5 because in(1) is 1. With a square, t = 0.25 gives 0.25 / 2 = 0.125 and
  // t = 0.75 gives 1 - 0.125 = 0.875.
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float Power(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

// Negative until t passes s / (s + 1): with s = 1.70158 it dips to about -0.1 near t = 0.42.
float InBack(float t, float s) { return t * t * ((s + 1) * t - s); }

// A new curve needs a line here, a raised count and a case in Evaluate; without the case it runs
// linear.
constexpr std::array<std::pair<std::string_view, Ease>, 31> kNames{{
    {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},         {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},   {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},       {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},         {"InOutCirc", Ease::InOutCirc},
    {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
    {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
}};

}  // namespace

float Evaluate(Ease ease, float t) {
  // Without these guards InExpo would give 2^-10, about 0.001, at 0, and InCirc would take the
  // root of a negative number past 1.
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  auto power = [](int n) { return [n](float x) { return Power(x, n); }; };
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return (1 - std::cos(kPi * t)) / 2;
    case Ease::InQuad: return Power(t, 2);
    case Ease::OutQuad: return 1 - Power(1 - t, 2);
    case Ease::InOutQuad: return InOut(t, power(2));
    case Ease::InCubic: return Power(t, 3);
    case Ease::OutCubic: return 1 - Power(1 - t, 3);
    case Ease::InOutCubic: return InOut(t, power(3));
    case Ease::InQuart: return Power(t, 4);
    case Ease::OutQuart: return 1 - Power(1 - t, 4);
    case Ease::InOutQuart: return InOut(t, power(4));
    case Ease::InQuint: return Power(t, 5);
    case Ease::OutQuint: return 1 - Power(1 - t, 5);
    case Ease::InOutQuint: return InOut(t, power(5));
    case Ease::InExpo: return std::pow(2.f, 10 * (t - 1));
    case Ease::OutExpo: return 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo: return InOut(t, [](float x) { return std::pow(2.f, 10 * (x - 1)); });
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc: return InOut(t, [](float x) { return 1 - std::sqrt(1 - x * x); });
    case Ease::InBack: return InBack(t, kOvershoot);
    case Ease::OutBack: return 1 - InBack(1 - t, kOvershoot);
    // Halving would also halve the dip; the factor 1.525 brings it back to about 0.1.
    case Ease::InOutBack: return InOut(t, [](float x) { return InBack(x, kOvershoot * 1.525f); });
    case Ease::InElastic: return InElastic(t, kPeriod);
    case Ease::OutElastic: return OutElastic(t, kPeriod);
    case Ease::InOutElastic:
      // OutElastic(0) is 0, so the second half starts at (0 + 1) / 2 = 0.5, where the first ends.
      return t < 0.5f ? InElastic(2 * t, kInOutPeriod) / 2 : (OutElastic(2 * t - 1, kInOutPeriod) + 1) / 2;
    case Ease::InBounce: return InBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(t, InBounce);
  }
  return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (auto& [n, ease] : kNames)
    if (n == name) return ease;
  return std::nullopt;
}

}  // namespace engine
