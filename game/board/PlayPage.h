#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameType.h"

namespace game {

// The play screen's header: the return button and, for main levels, the level number with its
// difficulty badge. Hard levels also announce themselves with a slide-in banner.
class PlayPage : public engine::Component, public engine::SingleInstance<PlayPage> {
 public:
  static constexpr float kHeaderFade = 0.5f;

  std::vector<engine::Graphic*> headers;  // fade in on every show
  engine::Node* difficultyDesp = nullptr;
  engine::Button* returnBtn = nullptr;

  // difficulty is the level record's text ("" when it has none).
  void Show(GameType gameType, const std::string& difficulty, const std::string& lvid);
  void DoShowHeaderAni();
  void Hide();
  void OnReturnClick();

  std::string_view TypeName() const override { return "PlayPage"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;

 private:
  void showDifficulty(const std::string& difficulty, const std::string& lvid);
};

}  // namespace game
