#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/JsonNumbers.h"

namespace engine {

// Deployment settings: one JSON object read from a file, looked up by dotted keys
// ("ads.fill"). A missing or malformed file leaves the defaults with a log line.
class Settings {
 public:
  bool LoadFile(const std::filesystem::path& file);
  void LoadJson(nlohmann::json values) { values_ = std::move(values); }
  // Sets a value from text ("--set key=value"): numbers and true/false keep their type.
  void Override(std::string_view key, std::string_view text);

  // The value at key as T; a missing value, one of another type or a number outside T's range
  // gives fallback (the last two with one warning a key).
  template <typename T>
  T Get(std::string_view key, T fallback) const {
    const nlohmann::json* v = Find(key);
    if (!v) return fallback;
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
      if (auto number = JsonNumber<T>(*v)) return *number;
      WarnUnusable(key, *v);
      return fallback;
    } else {
      try {
        return v->get<T>();
      } catch (const nlohmann::json::exception&) {
        WarnUnusable(key, *v);
        return fallback;
      }
    }
  }
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  const nlohmann::json& Values() const { return values_; }

  static Settings& Current();

 private:
  const nlohmann::json* Find(std::string_view key) const;
  static void WarnUnusable(std::string_view key, const nlohmann::json& value);
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace engine
