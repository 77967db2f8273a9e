#include "game/core/GameManager.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "game/ads/StatisticsController.h"
#include "game/board/LevelController.h"
#include "game/board/PlayPage.h"
#include "game/board/Utf8Letters.h"
#include "game/core/ApplicationModel.h"
#include "game/core/MessageCenter.h"

namespace game {
namespace {

const char* ModeName(GameType type) { return type == GameType::Daily ? "daily" : "main"; }

// The id of the second daily puzzle of a date: yyyyMMdd-2.
std::string SecondDailyId(const engine::LocalDate& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-2", d.year, d.month, d.day);
  return text;
}

}  // namespace

void GameManager::Awake() { ClaimInstance(); }

void GameManager::Start() { StartRoutine(startUp()); }

engine::Routine GameManager::startUp() {
  co_await engine::NextFrame();
  if (lvController) lvController->AjustLevel();
}

float GameManager::sceneSeconds() const { return static_cast<float>(engine::Runtime::Get().clock.SceneTime()); }

bool GameManager::generateMap(GameType type, const Level& level, const std::vector<engine::PicturePtr>& pictures) {
  gameType = type;
  currLevel = level;
  if (!lvController) {
    engine::Log::Error("level " + level.id + " cannot open: the scene has no board");
    return false;
  }
  bool built = lvController->InitGame(type, level, pictures);
  enterLevelTimeStamp = sceneSeconds();
  return built;
}

void GameManager::VictoryGame(GameType type, int32_t hintTimes, int32_t deleteTimes) {
  const std::string& id = currLevel.id;
  float played = sceneSeconds() - enterLevelTimeStamp;
  if (type == GameType::Daily) {
    if (!ApplicationModel::isLevelUnlocked(id)) MessageCenter::sendMsgTaskChange(TaskType::Daily, 4, 1);
    if (id == SecondDailyId(date)) MessageCenter::sendMsgTaskChange(TaskType::Main, 5, 1);
  } else {
    MessageCenter::sendMsgTaskChange(TaskType::Daily, 2, 1);
    MessageCenter::sendMsgTaskChange(TaskType::Main, 2, 1);
    size_t length = Utf8Letters::Split(currLevel.solution).size();
    if (length >= 4 && length <= 7) MessageCenter::sendMsgTaskChange(TaskType::Main, 9 + int32_t(length - 4), 1);
    if (played <= 10) MessageCenter::sendMsgTaskChange(TaskType::Main, 13, 1);
  }
  ++playedLvCount;
  ApplicationModel::Record(type, id, date);
  OnShowVictory(currLevel.solution, currLevel.difficulty, type, date);
  if (auto* stats = StatisticsController::Instance())
    stats->LogEventWithParam("game_finish", {{"stage", id},
                      {"result", std::string("success")},
                      {"mode", std::string(ModeName(type))},
                      {"hint_num", int64_t{hintTimes}},
                      {"delete_num", int64_t{deleteTimes}},
                      {"time", double{played}}});
}

void GameManager::ReleaseGame() {
  if (lvController) lvController->release();
  if (auto* header = PlayPage::Instance()) header->Hide();
}

void GameManager::ReturnLevel() {
  if (lvController) lvController->SaveProgress();
  float entered = enterLevelTimeStamp;
  ReleaseGame();
  OnShowHome(gameType == GameType::Daily ? 2 : 1);
  if (auto* stats = StatisticsController::Instance())
    stats->LogEventWithParam("game_finish",
                                                      {{"stage", currLevel.id},
                                                       {"result", std::string("return")},
                                                       {"mode", std::string(ModeName(gameType))},
                                                       {"time", double{sceneSeconds() - entered}}});
}

void GameManager::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  if (props.contains("lvController"))
    lvController = ctx.ResolveComponent<LevelController>(GetNode(), props["lvController"]);
}

}  // namespace game
