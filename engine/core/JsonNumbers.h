#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>

namespace engine {

// A JSON number as T, or nullopt when it is no number or lies outside T's range. JSON's own
// conversions cast unchecked: 1e300 read as an int, or as a float, is undefined behaviour, and
// a value from a file, a preference or the command line can be anything. A fraction read as an
// integer is cut towards zero, as a cast would.
template <typename T>
std::optional<T> JsonNumber(const nlohmann::json& value) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  using Limits = std::numeric_limits<T>;
  if (value.is_number_unsigned()) {
    auto number = value.get<uint64_t>();
    if constexpr (std::is_integral_v<T>) {
      if (number > static_cast<uint64_t>(Limits::max())) return std::nullopt;
    }
    return static_cast<T>(number);
  }
  if (value.is_number_integer()) {
    auto number = value.get<int64_t>();
    if constexpr (std::is_integral_v<T>) {
      if (number < 0 && std::is_unsigned_v<T>) return std::nullopt;
      if constexpr (std::is_signed_v<T>) {
        if (number < static_cast<int64_t>(Limits::min()) || number > static_cast<int64_t>(Limits::max()))
          return std::nullopt;
      } else if (number > 0 && static_cast<uint64_t>(number) > static_cast<uint64_t>(Limits::max())) {
        return std::nullopt;
      }
    }
    return static_cast<T>(number);
  }
  if (value.is_number_float()) {
    double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    if constexpr (std::is_integral_v<T>) {
      // The bounds as doubles: max() + 1 is a power of two, exact where max() may not be.
      const double above = std::ldexp(1.0, Limits::digits);
      const double below = std::is_signed_v<T> ? -above : 0.0;
      double whole = std::trunc(number);
      if (whole < below || whole >= above) return std::nullopt;
      return static_cast<T>(whole);
    } else {
      if (std::fabs(number) > static_cast<double>(Limits::max())) return std::nullopt;
      return static_cast<T>(number);
    }
  }
  return std::nullopt;
}

// The number, or fallback when JsonNumber gives none.
template <typename T>
T JsonNumberOr(const nlohmann::json& value, T fallback) {
  return JsonNumber<T>(value).value_or(fallback);
}

}  // namespace engine
