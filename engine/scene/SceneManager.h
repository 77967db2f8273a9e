#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Runtime;

// A scene load spread over frames: the file is read in one frame and parsed in the next, so a
// progress bar keeps moving. Progress stops at 0.9 until activation is allowed; the scene then
// replaces the current one in the next frame and the load is done.
class AsyncOperation {
 public:
  float Progress() const { return done_ ? 1.f : (ready_ ? 0.9f : (read_ ? 0.45f : 0.f)); }
  bool IsDone() const { return done_; }
  bool AllowSceneActivation() const { return allow_; }
  void AllowSceneActivation(bool allow) { allow_ = allow; }

 private:
  friend class SceneManager;
  std::string name_;
  std::string path_, text_;
  std::shared_ptr<const nlohmann::json> scene_;
  bool read_ = false, ready_ = false, allow_ = true, done_ = false;
};

// Scenes are layouts/scenes/NAME.json files with a list of "roots". Loading one destroys every
// root that does not survive scene changes, builds the new roots and restarts the scene clock.
class SceneManager {
 public:
  explicit SceneManager(Runtime& runtime) : runtime_(runtime) {}

  // Replaces the scene at the start of the next frame; false (and an error line) when the
  // scene cannot be read.
  bool LoadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  const std::string& ActiveScene() const { return active_; }
  // Once a frame: finishes background loads that may activate.
  void Process();

 private:
  void Activate(const std::string& name, const nlohmann::json& scene);
  Runtime& runtime_;
  std::string active_;
  std::vector<std::shared_ptr<AsyncOperation>> loads_;
};

}  // namespace engine
