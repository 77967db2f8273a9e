#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/Analytics.h"

namespace engine {

// The parameters as a JSON object, each value keeping its type (none becomes null).
nlohmann::ordered_json ParamsJson(const AnalyticsParams& params);

// The local analytics backend: appends one JSON line per event to <folder>/events.jsonl and one
// per user property to <folder>/user_properties.jsonl, each stamped with the engine clock's UTC
// time. Every line is flushed as it is written, so a crash loses none that returned. A file that
// cannot be opened or written costs one error line; the game goes on without it.
class FileAnalytics : public AnalyticsSink {
 public:
  explicit FileAnalytics(const std::filesystem::path& folder);

  void LogEvent(const std::string& name, const AnalyticsParams& params) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;

 private:
  struct File {
    std::filesystem::path path;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle{nullptr, std::fclose};
    bool failed = false;
  };
  void Append(File& file, const std::string& line);

  File events_, properties_;
};

}  // namespace engine
