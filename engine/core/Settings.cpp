/*
 * Holds settings as one JSON tree and walks it by dotted key. LoadFile replaces the whole tree, so
 * Override calls must follow it to last. Find serves the typed lookups, which report unusable
 * values through WarnUnusable.
 */
#include "engine/core/Settings.h"

#include <mutex>
#include <set>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Deployment settings are a few KB.
constexpr size_t kMaxSettingsBytes = size_t{1} << 20;

}  // namespace

Settings& Settings::Current() {
  static Settings settings;
  return settings;
}

// On failure returns false and leaves the current values untouched.
bool Settings::LoadFile(const std::filesystem::path& file) {
  std::string error;
  std::error_code missing;
  std::optional<std::string> text = ReadRegularFile(file, kMaxSettingsBytes, error);
  if (!text) {
    // Only picks the log level: a missing file is a warning, one that exists but cannot be read is
    // an error.
    if (std::filesystem::exists(file, missing))
      Log::Error(Log::Cat("settings: ", error, "; using defaults"));
    else
      Log::Warning(Log::Cat("settings: cannot open ", file.string(), "; using defaults"));
    return false;
  }
  // With exceptions off, malformed text comes back as a discarded value.
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    Log::Error(Log::Cat("settings: ", file.string(), " is not a JSON object; using defaults"));
    return false;
  }
  values_ = std::move(parsed);
  return true;
}

void Settings::Override(std::string_view key, std::string_view text) {
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  // "8080" becomes a number and "fast", which is not JSON, a string; objects and arrays are stored
  // as their plain text.
  if (value.is_discarded() || value.is_object() || value.is_array()) value = std::string(text);
  nlohmann::json* node = &values_;
  while (true) {
    size_t dot = key.find('.');
    std::string part(key.substr(0, dot));
    // A plain value in the way is replaced: setting "ads.fill" while "ads" is 3 drops the 3 and
    // makes "ads" an object.
    if (!node->is_object()) *node = nlohmann::json::object();
    node = &(*node)[part];
    if (dot == std::string_view::npos) break;
    key.remove_prefix(dot + 1);
  }
  *node = std::move(value);
}

void Settings::WarnUnusable(std::string_view key, const nlohmann::json& value) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> warned;
  std::lock_guard lock(mutex);
  // One warning per key for the whole process, shared by all Settings objects.
  if (!warned.emplace(key).second) return;
  // The value itself is never shown: some settings (the package salt) stay out of the log.
  Log::Warning(
      Log::Cat("settings: the ", value.type_name(), " at ", key, " is not a usable value here; using the default"));
}

// The pointer leads into values_ and holds only until the settings change. Each dot splits the
// key, so a member whose own name contains a dot is not found.
const nlohmann::json* Settings::Find(std::string_view key) const {
  const nlohmann::json* node = &values_;
  while (true) {
    size_t dot = key.find('.');
    if (!node->is_object()) return nullptr;
    auto it = node->find(key.substr(0, dot));
    if (it == node->end()) return nullptr;
    node = &*it;
    if (dot == std::string_view::npos) return node;
    key.remove_prefix(dot + 1);
  }
}

}  // namespace engine
