#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/home/PopWindow.h"

namespace game {

// The shop laid over the play screen. It opens from the props when the player has neither a
// free prop nor the coins, and from the coin counter.
class ShopPop : public engine::Component, public engine::SingleInstance<ShopPop> {
 public:
  PopWindow* window = nullptr;
  engine::Button* returnBtn = nullptr;
  engine::Text* balance = nullptr;  // the player's coins, refreshed on every show

  // Activates the pop-up, refreshes it and plays its entrance.
  void Show();
  void Refresh();
  void OnReturnClick();

  std::string_view TypeName() const override { return "ShopPop"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
};

}  // namespace game
