#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace engine {

// Names of an enum's values as layouts and dumps write them: a constexpr array of pairs.
template <typename E, size_t N>
using NameTable = std::pair<E, std::string_view>[N];

template <typename E, size_t N>
std::optional<E> FromName(const NameTable<E, N>& names, std::string_view name) {
  for (auto& [value, n] : names)
    if (n == name) return value;
  return std::nullopt;
}

template <typename E, size_t N>
std::string_view NameOf(const NameTable<E, N>& names, E value) {
  for (auto& [v, n] : names)
    if (v == value) return n;
  return "?";
}

// Reads props[key] as one of the names; an unknown name keeps the fallback with a warning.
template <typename E, size_t N>
E ReadEnum(const nlohmann::json& props, std::string_view key, const NameTable<E, N>& names, E fallback,
           const Component& owner) {
  auto it = props.find(key);
  if (it == props.end()) return fallback;
  std::optional<E> value = it->is_string() ? FromName(names, it->template get<std::string>()) : std::nullopt;
  if (!value) {
    Log::Warning(Log::Cat("layout: ", owner.TypeName(), " on ", owner.GetNode() ? owner.GetNode()->Path() : "?",
                          ": unknown ", key, " ", it->dump()));
    return fallback;
  }
  return *value;
}

}  // namespace engine
