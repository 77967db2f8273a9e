#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Picture.h"
#include "engine/core/Clock.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "game/core/GameType.h"
#include "game/core/Level.h"

namespace game {

class HeldCoins;
class LevelController;
class PopWindow;
struct LoadedABAssets;

// The game flow: entering a level (its package opened under the loading curtain, its board
// built), recording a completed level, leaving a level, and the start-up with its daily login
// check.
class GameManager : public engine::Component, public engine::SingleInstance<GameManager> {
 public:
  using Callback = std::function<void()>;
  static constexpr double kLoginCheckSeconds = 2;
  static constexpr int32_t kLastContentLevel = 1473, kRepeatFrom = 673, kRepeatCycle = 800;

  LevelController* lvController = nullptr;
  GameType gameType = GameType::Main;
  engine::LocalDate date;  // the daily date of the level being played
  Level currLevel;
  float enterLevelTimeStamp = 0;
  int32_t playedLvCount = 0;  // completions since the last ad

  // The package name of a level: MD5 of the id and the deployment's salt, 32 hex digits.
  static std::string CreateMD5(const std::string& input);
  // Daily ids of years of one parity share content: 20230307-1 -> 20307-1, 20240307-1 -> 00307-1.
  static std::string generateCirleDailyId(const std::string& originId);
  // The content level of the main-level counter: after the last level, 674..1472 and 673 repeat.
  static std::string MainLevelIdFor(int32_t counter);

  void GotoLevel(GameType type, const std::string& id, Callback onLoadingPageShowd, Callback onLevelLoaded = nullptr,
                 engine::LocalDate levelDate = {});
  engine::Routine loadLevel(GameType type, std::string mapId, std::string lvid, bool locally,
                            Callback onloadingPageShowed, Callback onLevelLoaded, Callback onLevelLoadErrorRetry);
  // Builds the board for a level whose package is open; false when the board refuses it.
  bool generateMap(GameType type, const Level& level, const std::vector<engine::PicturePtr>& pictures);
  // The board's right answer: task reports, the record, the level-complete screen, the event.
  void VictoryGame(GameType type, int32_t hintTimes, int32_t deleteTimes);
  void ReleaseGame();
  // The play header's return button.
  void ReturnLevel();

  // The economy (GameManagerEconomy.cpp, GameManagerCoins.cpp).
  std::string flyCoinPrefab = "fly_coin";     // the prefab of one flying coin
  engine::Node* flyTargetPos_head = nullptr;  // the header's coin counter, when no other is in view
  engine::Node* purchaseWait = nullptr;       // shown while a purchase waits, 5 s at most
  engine::Node* adBreakGo = nullptr;          // shown for half a second before an interstitial
  PopWindow* removeAdsPop = nullptr;          // the remove-ads offer of level 13

  // Stores count coins at once (in the caller's change group, with the key that marks them paid)
  // and flies them: the counter in view counts up to the stored balance as a burst of coins
  // lands; onFlyCompleted runs after the last one. flyTarget is accepted for callers' sake and
  // ignored.
  void AddCoins(int32_t count, const std::string& origin, Callback onFlyCompleted = nullptr,
                const std::string& flyTarget = "head");
  // Flies coins stored already and held back from the counters.
  void FlyCoins(std::shared_ptr<HeldCoins> held, const std::string& origin, Callback onFlyCompleted = nullptr);
  // Buys a store product behind the wait indicator; the alert tells the result and
  // onPurchaseSuccess (the grant) runs only on success.
  void Purchase(const std::string& productName, Callback onPurchaseSuccess, const std::string& origin);
  void PurchashWaitShow();
  void PurchaseWaitHide();
  static void logEvent(const std::string& proName, const std::string& price, bool status, const std::string& origin);
  // Shows an interstitial when the pacing allows it and one is ready.
  void ShowInterAD(const std::string& position);
  // Shows a rewarded video when one is ready; adClosed(true) when it earned its reward.
  void ShowReward(const std::string& position, std::function<void(bool)> adClosed);

  engine::Routine checkLogin();
  void checkLoginTask();
  bool todayLoginedIn() const;
  void todayLogIn();

  std::string_view TypeName() const override { return "GameManager"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Routine startUp();
  // Level 13's offer of "Special Offer1" to players who still see ads.
  void ShowRemoveAdsOffer();
  static std::string todayKey();
  float sceneSeconds() const;

  int32_t boardSerial_ = 0;  // each board built or released
};

}  // namespace game
