#include "game/board/Victory.h"

#include "game/core/ApplicationModel.h"
#include "game/core/GameManager.h"
#include "game/home/HomePageManager.h"

namespace game {

void Victory::Show(const std::string&, const std::string&, GameType gameType, const engine::LocalDate&) {
  StartRoutine(goOn(gameType));
}

engine::Routine Victory::goOn(GameType gameType) {
  // The solved board stays a moment in view.
  co_await engine::WaitSeconds{kSolvedBoardSeconds};
  auto* manager = GameManager::Instance();
  if (!manager) co_return;
  if (gameType == GameType::Main) {
    manager->GotoLevel(GameType::Main, GameManager::MainLevelIdFor(ApplicationModel::CurrMainLevelId()), nullptr);
  } else {
    manager->ReleaseGame();
    if (auto* home = HomePageManager::Instance()) home->Show(2);
  }
}

}  // namespace game
