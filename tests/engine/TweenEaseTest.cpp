/*
 * Pins the easing curves as a pure function of time, along with the lookup from text to curve. One
 * list of curves drives the boundary checks, a table of samples fixes the shapes between the ends,
 * and a further loop holds the InOut family to its midpoint. Nothing here needs a Runtime, so a
 * failure points at the curve maths or at the names.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

using namespace engine;

namespace {

// Written out by hand, so a curve added to the enum gets its boundary checks only once it is
// listed here too.
constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,   Ease::OutQuad,
    Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,  Ease::OutQuart,
    Ease::InOutQuart,  Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,   Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce,
};

}  // namespace

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsOutside) {
  for (Ease ease : kAll) {
    SCOPED_TRACE(int(ease));
    EXPECT_EQ(Evaluate(ease, 0), 0);
    EXPECT_EQ(Evaluate(ease, 1), 1);
    EXPECT_EQ(Evaluate(ease, -0.5f), 0);
    EXPECT_EQ(Evaluate(ease, 2), 1);
    // NaN compares false with both ends, so a clamp made of plain t < 0 and t > 1 tests would let
    // it through; the result must still be 0.
    EXPECT_EQ(Evaluate(ease, std::nanf("")), 0);
  }
}

TEST(Ease, KnownValuesOfThePennerCurves) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // OutExpo at 0.3 is 1 - 2^(-10 × 0.3) = 1 - 1/8 = 0.875. Back and Elastic rows below 0 or above
  // 1 show that only the input is clamped, not the result.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::OutExpo, 0.3f, 0.875f},
      {Ease::InCirc, 0.5f, 0.1339746f},
      {Ease::InOutCirc, 0.25f, 0.0669873f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::InElastic, 0.3f, 0.0054084f},
      {Ease::OutElastic, 0.5f, 0.9783663f},
      {Ease::InOutElastic, 0.3f, -0.0037156f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.3f, 0.069375f},
      {Ease::InOutBounce, 0.8f, 0.88625f},
  };
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << int(c.ease) << " at " << c.t;
}

TEST(Ease, InOutCurvesPassTheMiddleAtHalfTime) {
  for (Ease ease : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                    Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutElastic, Ease::InOutBounce})
    EXPECT_NEAR(Evaluate(ease, 0.5f), 0.5f, 1e-5f) << int(ease);
}

TEST(Ease, NamesAreTheEnumNames) {
  EXPECT_EQ(EaseFromName("Linear"), Ease::Linear);
  EXPECT_EQ(EaseFromName("OutQuad"), Ease::OutQuad);
  EXPECT_EQ(EaseFromName("InOutBounce"), Ease::InOutBounce);
  // Matching is case-sensitive, and a miss gives nullopt rather than a default curve.
  EXPECT_EQ(EaseFromName("outquad"), std::nullopt);
  EXPECT_EQ(EaseFromName(""), std::nullopt);
}
