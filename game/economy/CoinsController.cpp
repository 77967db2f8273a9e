/*
 * Shows the diamond count, less the coins HeldCoins still holds, and keeps the text current while
 * the component is enabled. OnEnable subscribes to changes of the count and of the held amount,
 * and both end in onCoinChanged. Enabled counters are also listed in enabled_, for InView.
 * RaiseForLanding and LowerAfterLanding have to be called in pairs, since they count the landings
 * in progress and put the sorting back when the last one ends.
 */
#include "game/economy/CoinsController.h"

#include <algorithm>

#include "engine/scene/Layout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/NameTable.h"
#include "game/core/ApplicationModel.h"
#include "game/core/MessageCenter.h"
#include "game/economy/HeldCoins.h"
#include "game/economy/ShopPop.h"
#include "game/home/HomePageManager.h"
#include "game/services/MusicController.h"

namespace game {
namespace {

constexpr int32_t kShortFormFrom = 9999;
constexpr int kShopTab = 0;
constexpr engine::NameTable<CoinPos, 2> kCoinPosNames = {{CoinPos::Main, "Main"}, {CoinPos::Other, "Other"}};

}  // namespace

// Values below 9999 are written in full. From there on 9999 gives 10049 / 100 = 100 tenths,
// "10.0K", and 12345 gives 123, "12.3K". The sum is 64-bit so that adding 50 cannot overflow near
// the top of int32_t.
std::string CoinsController::CoinText(int32_t value) {
  if (value < kShortFormFrom) return std::to_string(value);
  // Tenths of a thousand, rounded half up in integers so that no binary fraction tips a digit.
  int64_t tenths = (int64_t{value} + 50) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "K";
}

// The counter enabled last wins; when it is disabled, the one enabled before it takes over again.
CoinsController* CoinsController::InView() { return enabled_.empty() ? nullptr : enabled_.back(); }

void CoinsController::Awake() {
  if (!plusBtn) return;
  plusBtn->SetListener([this] { OnPlusClick(); });
}

void CoinsController::OnEnable() {
  // The events report later changes only, so the text is brought up to date by hand first.
  onCoinChanged(ApplicationModel::DiamondCnt());
  coinHandler_ = MessageCenter::OnDiamondCntChange.Add([this](int32_t to) { onCoinChanged(to); });
  landingHandler_ = HeldCoins::OnShownChange.Add([this] { onCoinChanged(ApplicationModel::DiamondCnt()); });
  enabled_.push_back(this);
}

// Both handlers capture this, so they must not outlive the enabled state.
void CoinsController::OnDisable() {
  MessageCenter::OnDiamondCntChange.Remove(coinHandler_);
  HeldCoins::OnShownChange.Remove(landingHandler_);
  std::erase(enabled_, this);
}

// With 500 diamonds and 50 still held the text reads 450. The floor of 0 covers a held amount
// larger than the count.
void CoinsController::onCoinChanged(int32_t to) {
  if (coinNumber) coinNumber->SetText(CoinText(std::max(0, to - HeldCoins::Total())));
}

void CoinsController::OnPlusClick() {
  if (coinPos == CoinPos::Main) {
    // The tab switch plays the button sound itself.
    if (auto* home = HomePageManager::Instance()) home->Show(kShopTab);
    return;
  }
  MusicController::PlayMusicByName("button", 1, 1);
  if (auto* shop = ShopPop::Instance()) shop->Show();
}

engine::Node* CoinsController::FlyTarget() const {
  engine::Node* icon = GetNode()->Find("coin");
  return icon ? icon : GetNode();
}

void CoinsController::RaiseForLanding() {
  // Only the first of several overlapping landings saves the sorting; a later one would save the
  // raised values as if they were the counter's own.
  if (landings_++ > 0) return;
  auto* layer = GetNode()->GetComponent<engine::Canvas>();
  ownLayer_ = layer && !layer->IsDestroyed();
  if (ownLayer_) {
    ownOverride_ = layer->OverrideSorting();
    ownOrder_ = layer->SortingOrder();
  } else {
    layer = GetNode()->AddComponent<engine::Canvas>();
  }
  layer->OverrideSorting(true);
  layer->SortingOrder(kLandingOrder);
}

void CoinsController::LowerAfterLanding() {
  // A call without a matching raise is ignored, and the counter stays raised until the last
  // landing ends.
  if (landings_ == 0 || --landings_ > 0) return;
  auto* layer = GetNode()->GetComponent<engine::Canvas>();
  if (!layer || layer->IsDestroyed()) return;
  if (ownLayer_) {
    layer->OverrideSorting(ownOverride_);
    layer->SortingOrder(ownOrder_);
  } else {
    // This canvas was added by RaiseForLanding, so it is removed instead of restored.
    engine::Component::Destroy(layer);
  }
}

void CoinsController::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  coinPos = engine::ReadEnum(props, "coinPos", kCoinPosNames, coinPos, *this);
  coinNumber = ctx.Optional<engine::Text>(GetNode(), props, "coinNumber");
  plusBtn = ctx.Optional<engine::Button>(GetNode(), props, "plusBtn");
}

void CoinsController::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["coinPos"] = engine::NameOf(kCoinPosNames, coinPos);
}

}  // namespace game
