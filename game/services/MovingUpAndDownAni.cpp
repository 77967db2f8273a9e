/*
 * Start launches one looping tween, a second each way, and keeps no handle to it.
 */
#include "game/services/MovingUpAndDownAni.h"

#include "engine/tween/TweenManager.h"

namespace game {

void MovingUpAndDownAni::Start() {
  engine::DOBlendableLocalMoveBy(GetNode(), {0, 20, 0}, 1)
      .SetEase(engine::Ease::InOutSine)
      .SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace game
