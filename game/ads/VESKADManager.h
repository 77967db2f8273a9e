/*
 * Offers banner, interstitial and rewarded calls over one ADInstance, and publishes what happens
 * to the ads as events. Show calls store the caller's callback here, and the close or skip
 * handlers take it out and run it. Those handlers are attached in OnEnable and removed in
 * OnDisable, so callbacks are delivered only while the component is enabled.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/ads/ADInstance.h"
#include "game/services/SceneSingleton.h"

namespace game {

// The ad facade: every banner, interstitial and rewarded video of the game is asked for here.
// It keeps the ads-removed state, the pending callbacks and the gap after the last ad, and logs
// one "vesk_ad_event" per decision. Its node is the layer the ads are drawn on.
class VESKADManager : public SceneSingleton<VESKADManager> {
 public:
  static constexpr const char* MainInter = "main_inter";
  static constexpr const char* MainReward = "main_reward";
  static constexpr const char* Native = "native";
  static constexpr const char* CrossPromo = "cross_promo";
  static constexpr int kSortingOrder = 400;

  // Where the latest ad was asked for; set just before a show, not by the is-ready calls.
  std::string currentPosition;
  engine::Event<> OnRewardClose, OnRewardComplete, OnRewardSkip, OnRewardReady, OnRewardClick, OnInterClose,
      OnInterClick, OnNativeClick, OnCrossPromoClick;
  // Optional; supplies the stage number for show events.
  std::function<int()> StageCallee;
  std::unique_ptr<ADInstance> instance;
  std::function<void(bool)> rewardCallBack;
  std::function<void()> interCallBack;
  // Set when a video completes, read and cleared when it closes.
  bool rewardComplete = false;
  // Created by the first ShowInter with an ad break; null until then, or if the layout cannot be
  // created.
  engine::Node* adBreak = nullptr;
  bool removeRewardNoAds = false;
  // In the unit of TimeUtils::UTCCurrent; below 1 means no gap.
  int interAdProtectTime = 0;
  // Shared by both kinds: closing a rewarded video also holds back interstitials.
  int64_t lastAdCloseTimeStamp = 0;

  void ShowBanner();
  void HideBanner();
  bool IsInterReady(const std::string& position, const std::string& gameType = "default");
  void ShowInter(const std::string& position, std::function<void()> callback, bool withAdBreak = true,
                 double adBreakDuration = 0.7, const std::string& gameType = "default");
  bool IsRewardReady(const std::string& position, const std::string& gameType = "default");
  void ShowReward(const std::string& position, std::function<void(bool)> callback,
                  const std::string& gameType = "default");
  void RemoveAds();
  bool AdRemoved() const { return adRemoved_; }

  std::string_view TypeName() const override { return "VESKADManager"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void SingletonAwakened() override;
  void SingletonStarted() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool InProtectGap() const;
  void DoShowInter(const std::string& position, const std::string& gameType);
  engine::Routine AdBreakThenShow(std::string position, double duration, std::string gameType);
  void LogAdEvent(const std::string& unit, const std::string& position, const std::string& eventType,
                  const std::string& gameType, bool ready);
  void SubscribeBroker();

  bool adRemoved_ = false;
  bool enabledHandlers_ = false;
  // Holds complete, skip, close and interstitial close, in that order; OnEnable and OnDisable must
  // agree on it.
  engine::Event<>::Id handlerIds_[4] = {};
  engine::RoutineHandle adBreakRun_;
};

}  // namespace game
