#include "engine/platform/EuroPrice.h"

#include <cmath>
#include <cstdint>

namespace engine {

std::optional<std::string> EuroPrice(double amount) {
  // Beyond this a price has no exact cents left in a double.
  constexpr double kLargest = 1e13;
  if (!std::isfinite(amount) || amount < 0 || amount >= kLargest) return std::nullopt;
  const auto cents = static_cast<int64_t>(std::llround(amount * 100));
  std::string whole = std::to_string(cents / 100);
  for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(size_t(at), ".");
  const int64_t rest = cents % 100;
  return whole + "," + char('0' + rest / 10) + char('0' + rest % 10) + " €";
}

}  // namespace engine
