#include <algorithm>
#include <memory>

#include "game/ads/FirebaseManager.h"
#include "game/ads/StatisticsController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameManager.h"
#include "game/economy/CoinsController.h"
#include "game/economy/HeldCoins.h"
#include "game/services/MusicController.h"
#include "game/services/UIUtils.h"

namespace game {
namespace {

constexpr int32_t kCoinsPerFlyingCoin = 10, kFewestFlyingCoins = 5, kMostFlyingCoins = 12;

// The coins go to the counter the player sees: the one shown last (the shop pop-up's over the
// play header's, the home screen's while the play header is hidden), else the header's.
engine::Node* FlightTarget(engine::Node* head) {
  if (auto* inView = CoinsController::InView()) return inView->FlyTarget();
  return head;
}

}  // namespace

void GameManager::AddCoins(int32_t count, const std::string& origin, Callback onFlyCompleted, const std::string&) {
  FlyCoins(HeldCoins::Credit(count), origin, std::move(onFlyCompleted));
}

void GameManager::FlyCoins(std::shared_ptr<HeldCoins> held, const std::string& origin, Callback onFlyCompleted) {
  if (!held) held = HeldCoins::Credit(0);
  const int32_t count = held->Left();
  MusicController::PlayMusicByName("throw_coins", 1, 1);
  int flying = std::clamp(count / kCoinsPerFlyingCoin, kFewestFlyingCoins, kMostFlyingCoins);
  auto collectPlayed = std::make_shared<bool>(false);
  auto onStep = [held, collectPlayed](int share) {
    ApplicationModel::MakeVibrate(engine::HapticImpact::Light);
    held->Show(share);
    if (*collectPlayed) return;
    *collectPlayed = true;
    MusicController::PlayMusicByName("collect_coins", 1, 1);
  };
  engine::Node* target = FlightTarget(flyTargetPos_head);
  engine::Ref<CoinsController> counter(target ? target->GetComponentInParent<CoinsController>() : nullptr);
  // Raised once the coins are made (they are made on the canvas that holds the counter); a
  // flight that ends at once never raises it.
  enum class Landing { Made, Raised, Ended };
  auto landing = std::make_shared<Landing>(Landing::Made);
  auto onComplete = [held, count, origin, onFlyCompleted, counter, landing] {
    held->Show(held->Left());
    if (auto* raised = counter.Get(); raised && *landing == Landing::Raised) raised->LowerAfterLanding();
    *landing = Landing::Ended;
    if (onFlyCompleted) onFlyCompleted();
    StatisticsController::Log("obtain_coin", {{"product_type", origin}, {"coin_num", int64_t{count}}});
    FirebaseManager::SetUserProperty("Coin_Num", std::to_string(ApplicationModel::DiamondCnt()));
  };
  VESK::UIUtils::FlyDiamond(flyCoinPrefab, target, flying, count, onStep, onComplete);
  if (auto* raised = counter.Get(); raised && *landing == Landing::Made) {
    raised->RaiseForLanding();
    *landing = Landing::Raised;
  }
}

}  // namespace game
