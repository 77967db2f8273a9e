// The economy half of the game flow: purchases behind the wait indicator, the interstitial
// pacing, rewarded videos and the level-13 remove-ads offer.
#include "engine/core/Log.h"
#include "engine/platform/Alert.h"
#include "engine/platform/Purchasing.h"
#include "engine/platform/Services.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ads/StatisticsController.h"
#include "game/ads/VESKADManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "game/core/MessageCenter.h"
#include "game/economy/ProductGrants.h"
#include "game/economy/VESKIAPManager.h"
#include "game/home/PopWindow.h"
#include "game/services/MusicController.h"
#include "game/services/TimeUtils.h"
#include "game/settings/PromotionDialog.h"

namespace game {
namespace {

constexpr const char* kWaitTweenId = "PurchashWaitShow";
constexpr float kPurchaseWaitSeconds = 5;
// The third completion since the last ad is the first that can bring an interstitial; the count
// starts again when an ad break is scheduled or a rewarded video closes.
constexpr int32_t kLevelsBetweenInterstitials = 2;  // an interstitial needs more than this
constexpr float kAdBreakLead = 0.5f, kAdBreakShown = 0.5f;
constexpr double kAdBreakDuration = 0.7;

// What the remove-ads offer of level 13 shows: the coins and ad removal of "Special Offer1".
constexpr const char* kRemoveAdsTitle = "¡Sin anuncios!";
constexpr int32_t kRemoveAdsCoins = 500;
constexpr const char* kRemoveAdsLine = "Sin anuncios";

// Gives an empty price when the store has no product of that name, so a label or an analytics
// event goes without one instead of failing.
std::string PriceOf(const std::string& productName) {
  auto product = engine::Purchasing::Service().ProductByName(productName);
  return product ? product->price : "";
}

}  // namespace

// Everything that depends on the store's answer happens in the callback handed to the glue.
// Without glue the indicator comes down at once, and neither an alert nor onPurchaseSuccess
// follows.
void GameManager::Purchase(const std::string& productName, Callback onPurchaseSuccess, const std::string& origin) {
  MusicController::PlayMusicByName("button", 1, 1);
  PurchashWaitShow();
  auto* glue = VESKIAPManager::Instance();
  if (!glue) {
    engine::Log::Error("purchase of " + productName + " impossible: the scene has no purchasing glue");
    PurchaseWaitHide();
    return;
  }
  engine::Ref<GameManager> self(this);
  glue->Purchase(productName, [self, productName, onPurchaseSuccess, origin](bool result, const std::string& p_name) {
    // Only the indicator needs the manager. The alert, the grant and the event work from captured
    // copies, so a purchase that completes after the manager is gone still reaches
    // onPurchaseSuccess. The timer may have hidden the indicator before the answer came; hiding it
    // again changes nothing.
    if (auto* manager = self.Get()) manager->PurchaseWaitHide();
    if (result) {
      engine::Services::Alert().Show("¡Enhorabuena!", ProductGrants::Summary(productName));
      if (onPurchaseSuccess) onPurchaseSuccess();
    } else {
      engine::Services::Alert().Show("¡Lo siento!", "La compra falló");
    }
    logEvent(p_name, PriceOf(productName), result, origin);
  });
}

// Restarts the wait in full. Without the kill, a purchase begun 4 s after another would lose its
// indicator after 1 s, when the earlier timer ran out.
void GameManager::PurchashWaitShow() {
  auto& tweens = engine::Runtime::Get().Tweens();
  tweens.Kill(kWaitTweenId);
  if (purchaseWait) purchaseWait->SetActive(true);
  engine::Ref<GameManager> self(this);
  engine::NewSequence()
      .AppendInterval(kPurchaseWaitSeconds)
      .AppendCallback([self] {
        if (auto* manager = self.Get()) manager->PurchaseWaitHide();
      })
      .SetId(kWaitTweenId);
}

// Called by the purchase result, by the missing-glue path and by the timer itself, so it has to
// work when no timer is pending or the indicator is hidden already.
void GameManager::PurchaseWaitHide() {
  engine::Runtime::Get().Tweens().Kill(kWaitTweenId);
  if (purchaseWait) purchaseWait->SetActive(false);
}

void GameManager::logEvent(const std::string& proName, const std::string& price, bool status,
                           const std::string& origin) {
  StatisticsController::Log(
      "store_purchase_result",
      {{"name", proName}, {"status", std::string(status ? "success" : "fail")}, {"price", price}, {"origin", origin}});
}

void GameManager::ShowInterAD(const std::string& position) {
  // All refusals come before the counter is touched, so the completions stay counted: at 3 with no
  // ad ready nothing shows, and a call at 4 tries again.
  if (ApplicationModel::isInProtect()) return;
  if (playedLvCount <= kLevelsBetweenInterstitials) return;
  auto* ads = VESKADManager::Instance();
  if (!ads || !ads->IsInterReady(position, "default")) return;
  // Reset when the break is scheduled, not when the ad closes, so a second call during the lead-in
  // finds 0 and cannot schedule another break.
  playedLvCount = 0;
  engine::Ref<GameManager> self(this);
  // The notice appears at 0.5 s and goes at 1.0 s, when the interstitial is requested. The manager
  // and the ad facade are both looked up again at that point, since either may have gone in the
  // meantime.
  engine::NewSequence()
      .AppendInterval(kAdBreakLead)
      .AppendCallback([self] {
        if (auto* manager = self.Get(); manager && manager->adBreakGo) manager->adBreakGo->SetActive(true);
      })
      .AppendInterval(kAdBreakShown)
      .OnComplete([self, position] {
        if (auto* manager = self.Get(); manager && manager->adBreakGo) manager->adBreakGo->SetActive(false);
        if (auto* facade = VESKADManager::Instance())
          facade->ShowInter(position, nullptr, true, kAdBreakDuration, "default");
      });
}

// When no video is ready this returns without calling adClosed, so a caller must not count on the
// callback to finish its own state.
void GameManager::ShowReward(const std::string& position, std::function<void(bool)> adClosed) {
  auto* ads = VESKADManager::Instance();
  if (!ads || !ads->IsRewardReady(position, "default")) return;
  engine::Ref<GameManager> self(this);
  ads->ShowReward(
      position,
      [self, adClosed](bool result) {
        // A closed video counts as an ad even when it earned nothing: three more completions are
        // needed before the next interstitial.
        if (auto* manager = self.Get()) manager->playedLvCount = 0;
        // Runs before the task messages, which are synchronous, so the caller has handled the
        // reward by the time the task listeners run.
        if (adClosed) adClosed(result);
        if (!result) return;
        MessageCenter::sendMsgTaskChange(TaskType::Daily, 5, 1);
        MessageCenter::sendMsgTaskChange(TaskType::Main, 7, 1);
      },
      "default");
}

// Fills in the pop-up, shows it and wires its buttons. If the pop-up has no PromotionDialog, it
// still shows, with the content it already had.
void GameManager::ShowRemoveAdsOffer() {
  if (!removeAdsPop) {
    engine::Log::Warning("no remove-ads offer: the scene has no pop-up for it");
    return;
  }
  if (auto* dialog = removeAdsPop->GetNode()->GetComponent<PromotionDialog>()) {
    dialog->SetPromotionDailog(kRemoveAdsTitle, kRemoveAdsCoins, 0, 0, 0, true);
    // The offer holds no props: its first prop row tells of the ads instead, the second goes.
    if (auto* icon = removeAdsPop->FindContentChild("bomb"))
      if (auto* image = icon->GetComponent<engine::Image>()) image->Sprite("prohibited");
    if (dialog->deletePropCnt) dialog->deletePropCnt->SetText(kRemoveAdsLine);
    for (const char* prop : {"light bulb", "hints"})
      if (auto* node = removeAdsPop->FindContentChild(prop)) node->SetActive(false);
    if (dialog->price) dialog->price->SetText(PriceOf(GameConstant::SpecialOffer1));
  }
  engine::Ref<GameManager> self(this);
  // The buttons are wired in the callback given to the show animation, and the objects are looked
  // up again there. The close handler holds only the pop-up, so it does not depend on the manager.
  removeAdsPop->DoPopShowAnimation(nullptr, [self] {
    auto* manager = self.Get();
    if (!manager || !manager->removeAdsPop) return;
    PopWindow& pop = *manager->removeAdsPop;
    engine::Ref<PopWindow> popRef(&pop);
    pop.RewireContentButton("close", [popRef] {
      MusicController::PlayMusicByName("button", 1, 1);
      if (auto* window = popRef.Get()) window->DoPopHideAnimation();
    });
    pop.RewireContentButton("purchase", [self, popRef] {
      MusicController::PlayMusicByName("button", 1, 1);
      // The pop-up is sent away before the purchase starts, and a failed purchase does not bring
      // it back.
      if (auto* window = popRef.Get()) window->DoPopHideAnimation();
      auto* manager = self.Get();
      if (!manager) return;
      manager->Purchase(
          GameConstant::SpecialOffer1,
          [] {
            ProductGrants::Grant(GameConstant::SpecialOffer1);
            if (auto* ads = VESKADManager::Instance()) ads->HideBanner();
          },
          "shop_pop_removeads");
    });
  });
}

}  // namespace game
