#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace engine {

// The whole text as an integer of type T (decimal digits, a leading "-" for a signed T), or
// nullopt when it is empty, holds anything else or lies outside T's range.
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace engine
