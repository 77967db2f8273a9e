#pragma once

#include <limits>
#include <type_traits>

namespace engine {

// a + b, held at the type's bounds instead of overflowing: counters read from a store or a file
// can be anything, and signed overflow is undefined behaviour.
template <typename T>
T SaturatingAdd(T a, T b) {
  static_assert(std::is_integral_v<T>);
  T sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace engine
