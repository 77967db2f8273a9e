#include "game/GameComponents.h"

#include "engine/scene/Layout.h"

namespace game {

void RegisterComponents() {}

}  // namespace game
