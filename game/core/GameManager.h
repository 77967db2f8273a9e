#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Picture.h"
#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "game/core/GameType.h"
#include "game/core/Level.h"

namespace game {

class LevelController;

// The game flow around the board: building a level's board, recording a completed level and
// leaving a level.
class GameManager : public engine::Component, public engine::SingleInstance<GameManager> {
 public:
  LevelController* lvController = nullptr;
  GameType gameType = GameType::Main;
  engine::LocalDate date;  // the daily date of the level being played
  Level currLevel;
  float enterLevelTimeStamp = 0;
  int32_t playedLvCount = 0;  // completions since the last ad

  // Where the flow goes after a completion and after a return: the level-complete screen
  // (solution, difficulty, mode, date) and the home screen's page (1 main, 2 daily).
  engine::Event<const std::string&, const std::string&, GameType, const engine::LocalDate&> OnShowVictory;
  engine::Event<int> OnShowHome;

  // Builds the board for a level whose package is open; false when the board refuses it.
  bool generateMap(GameType type, const Level& level, const std::vector<engine::PicturePtr>& pictures);
  // The board's right answer: task reports, the record, the level-complete screen, the event.
  void VictoryGame(GameType type, int32_t hintTimes, int32_t deleteTimes);
  void ReleaseGame();
  // The play header's return button.
  void ReturnLevel();

  std::string_view TypeName() const override { return "GameManager"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Routine startUp();
  float sceneSeconds() const;
};

}  // namespace game
