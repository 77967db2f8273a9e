/*
 * Takes a level from the player's choice through loading, play and victory or return, and runs the
 * daily login check beside it. GotoLevel turns an id into a package name and starts loadLevel,
 * which waits for the package behind the loading curtain, builds the board and then shows ads and
 * offers. The current level, its type and date are kept as members, which the victory and return
 * paths read later. A board serial changes whenever a board is built or released, so a routine
 * that has waited can tell whether its board is still the one in play.
 */
#include "game/core/GameManager.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/ParseWhole.h"
#include "engine/core/Saturating.h"
#include "engine/core/Settings.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/ads/StatisticsController.h"
#include "game/ads/VESKADManager.h"
#include "game/board/LevelController.h"
#include "game/board/PlayPage.h"
#include "game/board/Utf8Letters.h"
#include "game/board/Victory.h"
#include "game/content/LoadingManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/MessageCenter.h"
#include "game/home/HomePageManager.h"
#include "game/home/PopWindow.h"
#include "game/services/TimeUtils.h"
#include "game/tasks/Achievements.h"

namespace game {
namespace {

// Seconds between lifting the curtain and the first ad or offer.
constexpr double kAfterBoard = 0.5;
// Goes only into the first-start event; the balance itself comes from the player model's default
// of 200, so the two must agree.
constexpr int32_t kStartingCoins = 200;

const char* ModeName(GameType type) { return type == GameType::Daily ? "daily" : "main"; }

// The id of the second daily puzzle of a date: yyyyMMdd-2.
std::string SecondDailyId(const engine::LocalDate& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-2", d.year, d.month, d.day);
  return text;
}

void ShowHome(GameType type) {
  if (auto* home = HomePageManager::Instance()) home->Show(type == GameType::Daily ? 2 : 1);
}

}  // namespace

void GameManager::Awake() { ClaimInstance(); }

void GameManager::Start() { StartRoutine(startUp()); }

float GameManager::sceneSeconds() const { return static_cast<float>(engine::Runtime::Get().clock.SceneTime()); }

// The salt is appended to the id before hashing. The preload worker and GotoLevel both name
// packages through this method, so that an id gives them the same name.
std::string GameManager::CreateMD5(const std::string& input) {
  return engine::Md5Hex(input + engine::Settings::Current().Get<std::string>("content.salt", ""));
}

// Replaces the four-digit year by its parity, so daily puzzles repeat every two years: 20230105
// becomes 20105 and 20240105-2 becomes 00105-2. A year that is not four digits counts as 0, hence
// even, and an id of four characters or fewer leaves just the prefix.
std::string GameManager::generateCirleDailyId(const std::string& originId) {
  int year = 0;
  if (originId.size() >= 4) {
    auto [end, ec] = std::from_chars(originId.data(), originId.data() + 4, year);
    if (ec != std::errc() || end != originId.data() + 4) year = 0;
  }
  return (year % 2 != 0 ? "2" : "0") + (originId.size() > 4 ? originId.substr(4) : std::string());
}

std::string GameManager::MainLevelIdFor(int32_t counter) {
  if (counter <= kLastContentLevel) return std::to_string(counter);
  // Past the last level the ids cycle: the first counter beyond it gives kRepeatFrom + 1, and the
  // one kRepeatCycle beyond it gives kRepeatFrom again.
  return std::to_string((counter - kLastContentLevel) % kRepeatCycle + kRepeatFrom);
}

void GameManager::GotoLevel(GameType type, const std::string& id, Callback onLoadingPageShowd, Callback onLevelLoaded,
                            engine::LocalDate levelDate) {
  gameType = type;
  date = levelDate;
  std::string mapId;
  bool locally = false;
  if (type == GameType::Daily) {
    // Daily packages are not looked for among the game's own assets, so locally stays false.
    mapId = CreateMD5(generateCirleDailyId(id));
  } else {
    std::optional<int32_t> number = engine::ParseWhole<int32_t>(id);
    if (!number) {
      engine::Log::Error("main level \"" + id + "\" cannot be entered: its id is not a number");
      // Ends here without running either callback.
      return;
    }
    mapId = CreateMD5(id);
    // With the shipped count at 100, level 100 opens from the application and 101 is downloaded.
    locally = *number <= GameConstant::MainLevelLocalCount;
  }
  // The retry can be chosen long after this call, so it holds a Ref and does nothing when the
  // manager is gone by then.
  engine::Ref<GameManager> self(this);
  Callback retry = [self, type, id, onLoadingPageShowd, onLevelLoaded, levelDate] {
    if (auto* manager = self.Get()) manager->GotoLevel(type, id, onLoadingPageShowd, onLevelLoaded, levelDate);
  };
  StartRoutine(loadLevel(type, mapId, id, locally, onLoadingPageShowd, onLevelLoaded, retry));
}

engine::Routine GameManager::loadLevel(GameType type, std::string mapId, std::string lvid, bool locally,
                                       Callback onloadingPageShowed, Callback onLevelLoaded,
                                       Callback onLevelLoadErrorRetry) {
  auto* loading = LoadingManager::Instance();
  if (!loading) {
    engine::Log::Error("level " + lvid + " cannot open: the scene has no loading curtain");
    co_return;
  }
  // Shared ownership, because the callback that sets the flag may be kept longer than this
  // routine's frame.
  auto loadedFlag = std::make_shared<bool>(false);
  engine::Ref<GameManager> self(this);
  // The home page is shown and the board released before the curtain lifts, so the player does not
  // see the abandoned board.
  Callback onErrorClose = [self, type] {
    ShowHome(type);
    if (auto* manager = self.Get()) manager->ReleaseGame();
    if (auto* curtain = LoadingManager::Instance()) curtain->HideLoadingPage();
  };
  Callback onLoaded = [loadedFlag] { *loadedFlag = true; };
  // Built into a local first: g++ 12 mishandles temporaries inside a co_await expression.
  engine::Routine load = loading->LoadResources(mapId, type, locally, lvid, onloadingPageShowed, onLoaded,
                                                onLevelLoadErrorRetry, onErrorClose, true);
  co_await std::move(load);
  // LoadResources ends on failure as well, and only the flag tells the two apart. The callback
  // runs here too, so for the caller it means that the attempt is over, not that a level is up; a
  // retry can run it again.
  if (!*loadedFlag) {
    if (onLevelLoaded) onLevelLoaded();
    co_return;
  }
  LoadedABAssets* record = loading->GetABAsset(mapId);
  std::string why;
  const LevelContent* content = record ? record->Content(why) : nullptr;
  if (!content) {
    // The resources manager checked the package before it said loaded; nothing else empties it.
    engine::Log::Error("level " + lvid + ": its package went away before the board was built");
    onErrorClose();
    co_return;
  }
  Level level = content->level;
  // The id the player entered replaces the one in the package, because completion, tasks and
  // statistics go by currLevel.id, and repeating dailies share a package.
  level.id = lvid;
  currLevel = level;
  generateMap(type, currLevel, content->pictures);
  // Read after generateMap, which raises the serial. If this is 4 and ReleaseGame makes it 5
  // during the wait below, the ads and offers are skipped.
  const int32_t board = boardSerial_;
  loading->HideLoadingPage();
  StatisticsController::Log("game_start", {{"stage", lvid}, {"mode", std::string(ModeName(type))}});
  co_await engine::WaitSeconds{kAfterBoard};
  // A level left meanwhile (the back key as it opened) shows no ad or offer over what came next.
  if (boardSerial_ != board) {
    if (onLevelLoaded) onLevelLoaded();
    co_return;
  }
  ShowInterAD("game_start");
  auto* ads = VESKADManager::Instance();
  // Without an ad manager the offer still shows, while the banner below needs one.
  if (currLevel.id == "13" && !(ads && ads->AdRemoved())) {
    // The countdown start is stored before the offer appears, and anew each time this level opens.
    engine::Prefs::Store().SetInt(GameConstant::SpecialOffer1CntDownStartKey,
                                  static_cast<int32_t>(VESK::TimeUtils::GetTimeStampSecond()));
    ShowRemoveAdsOffer();
  }
  if (ads && !ApplicationModel::isInProtect()) ads->ShowBanner();
  if (onLevelLoaded) onLevelLoaded();
}

bool GameManager::generateMap(GameType type, const Level& level, const std::vector<engine::PicturePtr>& pictures) {
  gameType = type;
  currLevel = level;
  // Raised even when there is no board, so a routine still waiting on the previous level stops in
  // either case.
  ++boardSerial_;
  if (!lvController) {
    engine::Log::Error("level " + level.id + " cannot open: the scene has no board");
    return false;
  }
  bool built = lvController->InitGame(type, level, pictures);
  // Taken after the board is built, so building does not count as playing time.
  enterLevelTimeStamp = sceneSeconds();
  return built;
}

void GameManager::VictoryGame(GameType type, int32_t hintTimes, int32_t deleteTimes) {
  const std::string id = currLevel.id;
  float played = sceneSeconds() - enterLevelTimeStamp;
  if (type == GameType::Daily) {
    // Asked before Record marks the level completed further down; afterwards the answer would be
    // true even for a first completion. A daily played again does not advance this task.
    if (!ApplicationModel::isLevelUnlocked(id)) MessageCenter::sendMsgTaskChange(TaskType::Daily, 4, 1);
    if (id == SecondDailyId(date)) MessageCenter::sendMsgTaskChange(TaskType::Main, 5, 1);
  } else {
    MessageCenter::sendMsgTaskChange(TaskType::Daily, 2, 1);
    MessageCenter::sendMsgTaskChange(TaskType::Main, 2, 1);
    // Counted in letters, not bytes, since a UTF-8 letter can take several. Lengths 4 to 7 map to
    // tasks 9 to 12: five letters give 9 + 1 = 10.
    size_t length = Utf8Letters::Split(currLevel.solution).size();
    if (length >= 4 && length <= 7) MessageCenter::sendMsgTaskChange(TaskType::Main, 9 + int32_t(length - 4), 1);
    if (played <= 10) MessageCenter::sendMsgTaskChange(TaskType::Main, 13, 1);
  }
  ++playedLvCount;
  {
    // The completion and its reward are one change: never a passed level without its coins.
    auto earned = engine::Prefs::Store().Together();
    ApplicationModel::Record(type, id, date);
    if (auto* victory = Victory::Instance()) victory->Show(currLevel.solution, currLevel.difficulty, type, date);
  }
  StatisticsController::Log("game_finish", {{"stage", id},
                                            {"result", std::string("success")},
                                            {"mode", std::string(ModeName(type))},
                                            {"hint_num", int64_t{hintTimes}},
                                            {"delete_num", int64_t{deleteTimes}},
                                            {"time", double{played}}});
}

// Raising the serial cancels what loadLevel still has planned for this board. currLevel and
// gameType are kept, because ReturnLevel reads them afterwards.
void GameManager::ReleaseGame() {
  ++boardSerial_;
  if (lvController) lvController->release();
  if (auto* header = PlayPage::Instance()) header->Hide();
}

void GameManager::ReturnLevel() {
  // Progress is saved before ReleaseGame releases the board.
  if (lvController) lvController->SaveProgress();
  float entered = enterLevelTimeStamp;
  ReleaseGame();
  ShowHome(gameType);
  StatisticsController::Log("game_finish", {{"stage", currLevel.id},
                                            {"result", std::string("return")},
                                            {"mode", std::string(ModeName(gameType))},
                                            {"time", double{sceneSeconds() - entered}}});
}

engine::Routine GameManager::startUp() {
  Achievements::Init();
  // One frame passes before the board is adjusted and the login check sends its first task
  // changes; Achievements is initialised ahead of both.
  co_await engine::NextFrame{};
  if (lvController) lvController->AjustLevel();
  StartRoutine(checkLogin());
  auto& store = engine::Prefs::Store();
  // The key's presence marks a player seen before, so the event below is sent once per preference
  // store.
  if (store.HasKey(GameConstant::PlayerFirstOpenEvent)) co_return;
  store.SetInt(GameConstant::PlayerFirstOpenEvent, 1);
  StatisticsController::Log("obtain_coin",
                            {{"product_type", std::string("init")}, {"coin_num", int64_t{kStartingCoins}}});
}

// Keeps checking while the game runs, so a date change during play counts as a new login day.
engine::Routine GameManager::checkLogin() {
  while (true) {
    checkLoginTask();
    co_await engine::WaitSeconds{kLoginCheckSeconds};
  }
}

void GameManager::checkLoginTask() {
  if (todayLoginedIn()) return;
  auto& store = engine::Prefs::Store();
  // Counts days with a login, consecutive or not, and stays at the largest value instead of
  // overflowing.
  store.SetInt(GameConstant::LoginDays, engine::SaturatingAdd(store.GetInt(GameConstant::LoginDays, 0), 1));
  // Marks the day, so that later checks return at the top and the login tasks advance once a day.
  todayLogIn();
  MessageCenter::sendMsgTaskChange(TaskType::Main, 1, 1);
  MessageCenter::sendMsgTaskChange(TaskType::Daily, 1, 1);
}

// Each local date has its own key, such as today_login_2024_01_05, so a new day starts unmarked
// without any reset.
std::string GameManager::todayKey() {
  engine::LocalDate today = engine::Runtime::Get().clock.LocalToday();
  char text[48];
  std::snprintf(text, sizeof text, "%s%04d_%02d_%02d", GameConstant::TodayLogin, today.year, today.month, today.day);
  return text;
}

bool GameManager::todayLoginedIn() const { return engine::Prefs::Store().HasKey(todayKey()); }

void GameManager::todayLogIn() { engine::Prefs::Store().SetInt(todayKey(), 1); }

void GameManager::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  // The scene may leave these references out, which is why the methods above test lvController
  // before using it.
  lvController = ctx.Optional<LevelController>(GetNode(), props, "lvController");
  purchaseWait = ctx.Optional(GetNode(), props, "purchaseWait");
  adBreakGo = ctx.Optional(GetNode(), props, "adBreakGo");
  flyTargetPos_head = ctx.Optional(GetNode(), props, "flyTargetPos_head");
  flyCoinPrefab = engine::layout::Get<std::string>(props, "flyCoinPrefab", flyCoinPrefab);
  removeAdsPop = ctx.Optional<PopWindow>(GetNode(), props, "removeAdsPop");
}

}  // namespace game
