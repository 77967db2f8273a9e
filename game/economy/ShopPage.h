#pragma once

#include "game/economy/ShopScreen.h"

namespace game {

// The shop tab of the home screen.
class ShopPage : public ShopScreen {
 public:
  std::string_view TypeName() const override { return "ShopPage"; }
};

}  // namespace game
