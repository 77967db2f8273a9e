#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Deployment settings: one JSON object read from a file, looked up by dotted keys
// ("ads.fill"). A missing or malformed file leaves the defaults with a log line.
class Settings {
 public:
  bool LoadFile(const std::filesystem::path& file);
  void LoadJson(nlohmann::json values) { values_ = std::move(values); }
  // Sets a value from text ("--set key=value"): numbers and true/false keep their type.
  void Override(std::string_view key, std::string_view text);

  template <typename T>
  T Get(std::string_view key, T fallback) const {
    const nlohmann::json* v = Find(key);
    if (!v) return fallback;
    try {
      return v->get<T>();
    } catch (const nlohmann::json::exception&) {
      return fallback;
    }
  }
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  const nlohmann::json& Values() const { return values_; }

  static Settings& Current();

 private:
  const nlohmann::json* Find(std::string_view key) const;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace engine
