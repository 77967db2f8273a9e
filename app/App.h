#pragma once

#include <memory>

#include "app/CommandLine.h"
#include "app/FrontEnd.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/platform/InstanceLock.h"
#include "engine/scene/Runtime.h"

namespace app {

// The lumo program: sets up the engine for the player's data folder and settings, loads the
// first scene and runs the frame loop, in real time or under the script driver.
class App {
 public:
  explicit App(Options options);
  ~App();
  // Returns the process exit code.
  int Run();

 private:
  bool Setup();
  int RunScript();
  int RunRealTime();

  bool OpenPlayerStore();
  bool UsePreviewFolder();

  Options options_;
  std::unique_ptr<engine::InstanceLock> instanceLock_;
  std::filesystem::path previewFolder_;  // removed at exit
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<FrontEnd> frontEnd_;            // outlives the runtime, so sounds play to the last
  std::unique_ptr<engine::ScriptDriver> driver_;  // under --script
};

}  // namespace app
