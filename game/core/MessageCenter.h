#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "game/core/TaskType.h"

namespace game {

// The game's static event hub. Sends are synchronous: every listener has run when a send
// returns, and a send with no listener does nothing. Reports nobody listens to are lost.
class MessageCenter {
 public:
  MessageCenter() = delete;

  // The new coin balance. Every coin counter on screen adds itself while enabled.
  static inline engine::Event<int32_t> OnDiamondCntChange;
  // The new free hint and delete counts. The board assigns itself, replacing any earlier board.
  static inline engine::Event<int32_t> OnHintCntChanged;
  static inline engine::Event<int32_t> OnDeleteCntChanged;
  // Progress to add to the tasks of that type and id. The achievements page assigns itself.
  static inline engine::Event<TaskType, int32_t, int32_t> OnTaskChanged;

  static void sendMsgDiamondCntChange(int32_t to) { OnDiamondCntChange(to); }
  static void sendMsgHintCntChanged(int32_t to) { OnHintCntChanged(to); }
  static void sendMsgDeleteCntChanged(int32_t to) { OnDeleteCntChanged(to); }
  static void sendMsgTaskChange(TaskType taskType, int32_t taskId, int32_t change) {
    OnTaskChanged(taskType, taskId, change);
  }
};

}  // namespace game
