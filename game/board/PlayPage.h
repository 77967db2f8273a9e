#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/core/GameType.h"

namespace game {

// The play screen's header: the return button and, for main levels, the level number with its
// difficulty badge, for daily puzzles the day of the challenge. It comes whole with the board;
// hard levels announce themselves with a slide-in banner once the board has opened.
class PlayPage : public engine::Component, public engine::SingleInstance<PlayPage> {
 public:
  std::vector<engine::Graphic*> headers;  // shown at full strength on every show
  engine::Node* difficultyDesp = nullptr;
  engine::Text* dailyTitle = nullptr;  // "Reto del 20 de agosto"
  engine::Button* returnBtn = nullptr;

  // difficulty is the level record's text ("" when it has none).
  void Show(GameType gameType, const std::string& difficulty, const std::string& lvid);
  // Queues the banner of a hard or very hard main level.
  static void AnnounceDifficulty(GameType gameType, const std::string& difficulty);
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
