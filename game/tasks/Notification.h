#pragma once

#include <string>

#include "game/tasks/TipType.h"

namespace game {

// One pending banner: a task's description, or "hard" / "very hard" for a level.
struct Notification {
  TipType tipType = TipType::Task;
  std::string content;
};

}  // namespace game
