#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Input.h"
#include "game/board/LevelController.h"

namespace game {

// Desktop typing on the board: a typed letter taps the first tile of the pool that shows it,
// Backspace taps the last placed letter that a hint did not fix. A key press is a tap in every
// way: it reaches the board only where a tap would (not under a tutorial step's overlay or a
// pop-up) and goes through the same click handlers.
class BoardKeyboard : public engine::Component {
 public:
  LevelController* board = nullptr;

  std::string_view TypeName() const override { return "BoardKeyboard"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void onText(const std::string& text);
  void onKey(engine::Key key);
  static void press(engine::Node* node);
  int textListener_ = 0, keyListener_ = 0;
};

}  // namespace game
