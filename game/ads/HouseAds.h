#pragma once

#include <optional>
#include <string>

#include "game/ads/ADInstance.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

// The house test ads: the interstitial and the rewarded video are cards drawn in-game, the banner
// a strip at the bottom. A unit loads for "ads.loadDelaySeconds" and is filled with the chance
// "ads.fill" (a failed fill tries again after the same delay). The interstitial can be closed
// after "ads.interCloseAfterSeconds"; the rewarded video pays after "ads.rewardSeconds" and can be
// skipped before. Readiness can be scripted and a card closed from outside (tests, the driver).
class HouseAds : public ADInstance {
 public:
  enum class CloseResult { Complete, Skip, Closed };

  HouseAds();

  void InitAd(engine::Node* root) override;
  bool IsRewardReady(const std::string& scene) override;
  bool IsInterReady(const std::string& scene) override;
  void ShowBanner() override;
  void HideBanner() override;
  void ShowReward(const std::string& scene) override;
  void ShowInter(const std::string& scene) override;
  std::string SceneState(const std::string& scene) override;
  void LoadInter(const std::string& scene) override;
  void LoadReward(const std::string& scene) override;
  void Tick(double realSeconds) override;

  // From now on every unit that is not on screen is ready (or never is), whatever the fill.
  void SetScriptedReady(bool ready) { scriptedReady_ = ready; }
  // Ends the card on screen as the player would; false when no card is shown.
  bool CloseShown(CloseResult result);
  bool Showing() const { return shown_ != nullptr; }

 private:
  enum class State { Idle, Loading, Ready, Showing };
  struct Unit {
    State state = State::Idle;
    double readyAt = 0;
  };
  struct Card {
    const char* prefab;
    engine::Node* node = nullptr;
    engine::Text* count = nullptr;
    engine::Button* close = nullptr;
    engine::Button* skip = nullptr;
    double endsAt = 0;  // when the close button (inter) or the reward (video) comes
    bool counted = false;
  };

  Unit& UnitOf(const std::string& scene) { return scene == "main_reward" ? reward_ : inter_; }
  bool Ready(const Unit& unit) const;
  void Load(Unit& unit);
  void Show(Unit& unit, Card& card);
  bool BuildCard(Card& card);
  void RefreshCount(Card& card);
  void Finish(CloseResult result);

  double loadDelay_, fill_, interCloseAfter_, rewardSeconds_;
  double now_ = 0;
  std::optional<bool> scriptedReady_;
  engine::Node* root_ = nullptr;
  Unit inter_, reward_;
  Card interCard_{"house_inter"}, rewardCard_{"house_reward"};
  Card* shown_ = nullptr;
  engine::Node* banner_ = nullptr;
};

}  // namespace game
