#pragma once

namespace game {

// The task lists. Until the achievements page exists, task progress is written to the log so
// that no report goes unseen.
class Achievements {
 public:
  Achievements() = delete;
  // Makes this the listener of task progress.
  static void Init();
};

}  // namespace game
