#include "game/tasks/Achievements.h"

#include "engine/core/Log.h"
#include "game/core/MessageCenter.h"

namespace game {

void Achievements::Init() {
  MessageCenter::OnTaskChanged.Assign([](TaskType type, int32_t taskId, int32_t change) {
    engine::Log::Info(
        engine::Log::Cat("task progress: ", type == TaskType::Daily ? "daily " : "main ", taskId, " +", change));
  });
}

}  // namespace game
