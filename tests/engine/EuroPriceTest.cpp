/*
 * Pins down the Spanish price text: decimal comma, dots between thousands, two rounded decimals,
 * and no text for unusable amounts.
 */
#include "engine/platform/EuroPrice.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(EuroPrice, ReadsAsASpanishPlayerWritesIt) {
  // The float 0.99f widens to slightly more than 0.99, and rounding to cents hides that.
  const struct {
    double amount;
    const char* text;
  } cases[] = {
      {0.99, "0,99 €"},  {12.99, "12,99 €"},        {1, "1,00 €"},
      {0, "0,00 €"},     {10.5, "10,50 €"},         {1299, "1.299,00 €"},
      {2.999, "3,00 €"}, {1234567.8, "1.234.567,80 €"}, {double(0.99f), "0,99 €"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::EuroPrice(c.amount), c.text) << c.amount;
}

TEST(EuroPrice, NoPriceForWhatIsNoAmount) {
  for (double bad : {-0.01, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300})
    EXPECT_EQ(engine::EuroPrice(bad), std::nullopt) << bad;
}

}  // namespace
