#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

// A small JSON file in which a platform service keeps its state. Writes go to a file beside it
// that is renamed over it, so that a crash leaves the old state or the new one whole; a damaged
// file is moved aside (NAME.damaged, NAME.damaged-2, ...) with an error line, so nothing is lost
// and the service starts afresh.
class JsonStateFile {
 public:
  // logTag starts every log line ("review").
  JsonStateFile(std::filesystem::path file, std::string logTag);

  // The stored state; nullopt when there is none, or when the file is no JSON or `whole`
  // refuses it (the file is then moved aside).
  std::optional<nlohmann::json> Read(const std::function<bool(const nlohmann::json&)>& whole) const;
  // False, after an error line, when the state could not be written.
  bool Write(const nlohmann::json& state) const;

  const std::filesystem::path& Path() const { return file_; }

 private:
  void setAside() const;

  std::filesystem::path file_;
  std::string logTag_;
};

}  // namespace engine
