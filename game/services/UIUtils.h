#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace game::VESK {

struct UIUtils {
  // Pops instanceCnt coins of the prefab diamondPrefab up around the screen, bounces them and
  // flies them into target (a node under a canvas). Each landing pays a share of propertyAddCnt
  // through stepCallback, the last one the remainder, so the shares add up to the amount;
  // completeCallback runs 0.3 s after the last landing. Returns at once.
  static void FlyDiamond(const std::string& diamondPrefab, engine::Node* target, int instanceCnt, int propertyAddCnt,
                         std::function<void(int)> stepCallback, std::function<void()> completeCallback);
};

}  // namespace game::VESK
