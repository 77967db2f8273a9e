/*
 * Checks ad requests against the ads-removed state, and for interstitials the gap after the last
 * ad, then passes them to the ADInstance. Results come back in two steps: SubscribeBroker relays
 * the instance's events to the events of this class, and the handlers added in OnEnable turn those
 * into the caller's callback. One callback is pending per kind, in interCallBack and
 * rewardCallBack. The instance exists from SingletonStarted on, so the public methods test it for
 * null.
 */
#include "game/ads/VESKADManager.h"

#include "engine/scene/Layout.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "game/ads/HouseAds.h"
#include "game/ads/StatisticsController.h"
#include "game/core/GameConstant.h"
#include "game/services/CanvasScreenAutoFix.h"
#include "game/services/NetworkUtils.h"
#include "game/services/TimeUtils.h"

namespace game {
namespace {

using engine::Log;

// StatisticsController counts shows by the texts "inter" and "reward", so changing them here stops
// its ad milestones.
std::string AdType(const std::string& unit) {
  if (unit == VESKADManager::MainInter) return "inter";
  if (unit == VESKADManager::MainReward) return "reward";
  return unit;
}

}  // namespace

void VESKADManager::SingletonAwakened() {
  // The ads and the ad break are drawn on this node: it must be a screen layer above the game.
  engine::Node* node = GetNode();
  // A node that already has a canvas is left as it is; none of the components below are added.
  if (node->GetComponent<engine::Canvas>()) return;
  auto* canvas = node->AddComponent<engine::Canvas>();
  canvas->OverrideSorting(true);
  canvas->SortingOrder(kSortingOrder);
  node->AddComponent<engine::GraphicRaycaster>();
  node->AddComponent<CanvasScreenAutoFix>();
}

void VESKADManager::SingletonStarted() {
  instance = std::make_unique<HouseAds>();
  instance->InitAd(GetNode());
  // Subscribing comes before the first loads, so that an event raised while loading is not missed.
  SubscribeBroker();
  instance->LoadInter(MainInter);
  instance->LoadReward(MainReward);
  adRemoved_ = engine::Prefs::Store().GetInt(GameConstant::AdRemoved, 0) == 1;
  VESK::NetworkUtils::ReportNetState();
}

void VESKADManager::SubscribeBroker() {
  instance->OnInterClose.Add([this] {
    // The next ad is requested first, then the callbacks run, and the gap starts only when they
    // have returned.
    instance->LoadInter(MainInter);
    OnInterClose();
    lastAdCloseTimeStamp = VESK::TimeUtils::UTCCurrent();
  });
  instance->OnRewardComplete.Add([this] { OnRewardComplete(); });
  instance->OnRewardSkip.Add([this] { OnRewardSkip(); });
  instance->OnRewardClose.Add([this] {
    instance->LoadReward(MainReward);
    OnRewardClose();
  });
  instance->OnRewardReady.Add([this] { OnRewardReady(); });
  instance->OnCrossPromoClick.Add([this] { OnCrossPromoClick(); });
}

void VESKADManager::OnEnable() {
  if (enabledHandlers_ || Instance() != this) return;
  enabledHandlers_ = true;
  // Each pending callback is taken out before it runs, so that a callback may ask for the next ad.
  handlerIds_[0] = OnRewardComplete.Add([this] { rewardComplete = true; });
  // A skip answers false and leaves no callback, so a close event that follows finds nothing to
  // call and the caller hears once.
  handlerIds_[1] = OnRewardSkip.Add([this] {
    auto callback = std::exchange(rewardCallBack, nullptr);
    rewardComplete = false;
    if (callback) callback(false);
  });
  handlerIds_[2] = OnRewardClose.Add([this] {
    auto callback = std::exchange(rewardCallBack, nullptr);
    // Completion was only noted in rewardComplete; the caller learns of it here, when the video
    // has closed.
    bool complete = std::exchange(rewardComplete, false);
    // Stamped before the callback, so an interstitial asked for in it already falls in the gap.
    lastAdCloseTimeStamp = VESK::TimeUtils::UTCCurrent();
    if (callback) callback(complete);
  });
  handlerIds_[3] = OnInterClose.Add([this] {
    auto callback = std::exchange(interCallBack, nullptr);
    if (callback) callback();
  });
}

void VESKADManager::OnDisable() {
  if (!enabledHandlers_) return;
  enabledHandlers_ = false;
  OnRewardComplete.Remove(handlerIds_[0]);
  OnRewardSkip.Remove(handlerIds_[1]);
  OnRewardClose.Remove(handlerIds_[2]);
  OnInterClose.Remove(handlerIds_[3]);
}

void VESKADManager::Update() {
  if (instance) instance->Tick(engine::Runtime::Get().clock.RealTimeSinceStartup());
}

void VESKADManager::ShowBanner() {
  if (!adRemoved_ && instance) instance->ShowBanner();
}

void VESKADManager::HideBanner() {
  if (!adRemoved_ && instance) instance->HideBanner();
}

// With interAdProtectTime 30 and a close at 1000, interstitials are refused up to 1029 and allowed
// again from 1030. A value of 0 turns the gap off.
bool VESKADManager::InProtectGap() const {
  return interAdProtectTime >= 1 && lastAdCloseTimeStamp + interAdProtectTime > VESK::TimeUtils::UTCCurrent();
}

bool VESKADManager::IsInterReady(const std::string& position, const std::string& gameType) {
  if (InProtectGap() || adRemoved_) return false;
  bool ready = instance && instance->IsInterReady(MainInter);
  LogAdEvent(MainInter, position, "is_ready", gameType, ready);
  return ready;
}

void VESKADManager::ShowInter(const std::string& position, std::function<void()> callback, bool withAdBreak,
                              double adBreakDuration, const std::string& gameType) {
  // One interstitial at a time: a request during an ad break is refused like any other.
  if (adRemoved_ || InProtectGap() || adBreakRun_.Running()) return;
  if (!instance || !instance->IsInterReady(MainInter)) return;
  // Stored only after the checks above, so a refused request never gets its callback and leaves a
  // pending one in place.
  interCallBack = std::move(callback);
  // The overlay is created on first use and kept for later breaks; if that fails, the next request
  // tries again.
  if (withAdBreak && !adBreak) {
    adBreak = engine::Layouts::Instantiate("adbreak", GetNode());
    if (adBreak)
      adBreak->SetActive(false);
    else
      Log::Warning("VESKADManager: no ad-break overlay; the interstitial shows without it");
  }
  if (withAdBreak && adBreak) {
    adBreakRun_ = StartRoutine(AdBreakThenShow(position, adBreakDuration, gameType));
    return;
  }
  DoShowInter(position, gameType);
}

// The strings are taken by value: the coroutine resumes after ShowInter has returned, when
// references to its arguments could dangle.
engine::Routine VESKADManager::AdBreakThenShow(std::string position, double duration, std::string gameType) {
  adBreak->SetActive(true);
  co_await engine::WaitSeconds{duration};
  adBreak->SetActive(false);
  DoShowInter(position, gameType);
}

void VESKADManager::DoShowInter(const std::string& position, const std::string& gameType) {
  currentPosition = position;
  // Asked again, because the readiness seen in ShowInter may be lost while the ad break waits. The
  // event records the result either way.
  bool ready = instance->IsInterReady(MainInter);
  LogAdEvent(MainInter, position, "show", gameType, ready);
  if (!ready) {
    // Lost during the ad break: nothing shows, so nothing will close and call back.
    interCallBack = nullptr;
    return;
  }
  instance->ShowInter(MainInter);
}

bool VESKADManager::IsRewardReady(const std::string& position, const std::string& gameType) {
  // Removing ads leaves rewarded videos available unless removeRewardNoAds is set.
  if (adRemoved_ && removeRewardNoAds) return false;
  bool ready = instance && instance->IsRewardReady(MainReward);
  // The position "mute" asks without leaving an event.
  if (position != "mute") LogAdEvent(MainReward, position, "is_ready", gameType, ready);
  return ready;
}

void VESKADManager::ShowReward(const std::string& position, std::function<void(bool)> callback,
                               const std::string& gameType) {
  if (adRemoved_ && removeRewardNoAds) return;
  rewardCallBack = std::move(callback);
  // Clears a completion left from an earlier video, so this one must earn its own.
  rewardComplete = false;
  if (!instance || !instance->IsRewardReady(MainReward)) return;
  currentPosition = position;
  LogAdEvent(MainReward, position, "show", gameType, true);
  instance->ShowReward(MainReward);
}

void VESKADManager::RemoveAds() {
  // A banner on screen goes with the purchase.
  if (instance) instance->HideBanner();
  adRemoved_ = true;
  engine::Prefs::Store().SetInt(GameConstant::AdRemoved, 1);
}

void VESKADManager::LogAdEvent(const std::string& unit, const std::string& position, const std::string& eventType,
                               const std::string& gameType, bool ready) {
  auto* stats = StatisticsController::Instance();
  if (!stats) return;
  std::string reason = adRemoved_ ? "AdRemoved" : instance ? instance->SceneState(unit) : "";
  engine::AnalyticsParams params{{"netstate", VESK::NetworkUtils::GetNetstate()},
                                 {"position", position},
                                 {"reason", reason},
                                 {"game_type", gameType},
                                 {"event_type", eventType}};
  // The stage is attached to show events only, and only if StageCallee has been set.
  if (eventType == "show" && StageCallee) params.emplace_back("stage", int64_t(StageCallee()));
  params.emplace_back("ad_type", AdType(unit));
  params.emplace_back("ready", ready);
  stats->LogEventWithParam("vesk_ad_event", params);
}

void VESKADManager::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  SceneSingleton::Load(props, ctx);
  removeRewardNoAds = engine::layout::Get<bool>(props, "removeRewardNoAds", removeRewardNoAds);
  int gap = engine::layout::Get<int>(props, "interAdProtectTime", interAdProtectTime);
  if (gap < 0) Log::Warning(Log::Cat("VESKADManager: interAdProtectTime ", gap, " is negative; the gap stays off"));
  // A gap of -5 is stored as 0, which InProtectGap reads as no gap; a missing key keeps the
  // present value.
  interAdProtectTime = gap < 0 ? 0 : gap;
}

void VESKADManager::Dump(nlohmann::json& out) const {
  SceneSingleton::Dump(out);
  out["adRemoved"] = adRemoved_;
  out["currentPosition"] = currentPosition;
}

}  // namespace game
