#pragma once

#include <optional>
#include <string>

namespace engine {

// A price as a Spanish player reads it: "0,99 €", "1.299,00 €" (two decimals, a decimal comma,
// points between thousands, the sign after a space). Nothing for an amount that is not a finite
// price of zero or more.
std::optional<std::string> EuroPrice(double amount);

}  // namespace engine
