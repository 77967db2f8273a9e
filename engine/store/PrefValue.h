#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {

// The three kinds of value a preference holds, in the order of PrefValue's alternatives.
enum class PrefType { Int, Float, String };

using PrefValue = std::variant<int, float, std::string>;
static_assert(sizeof(int) == 4, "preference ints are 32-bit");

inline PrefType TypeOfValue(const PrefValue& value) { return static_cast<PrefType>(value.index()); }

// Keys to values, looked up by string_view without building a string.
struct PrefKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
using PrefMap = std::unordered_map<std::string, PrefValue, PrefKeyHash, std::equal_to<>>;

}  // namespace engine
