/*
 * Runs the shop over the play screen and the offer that can follow it. Show activates the node,
 * refreshes the rows and so starts a loop that keeps hiding the banner. The return button closes
 * the shop, picks at most one offer from stored marks and times, and brings the banner back. The
 * offer has its own pop-up, whose buttons are wired anew each time and whose purchase is paid out
 * by ProductGrants.
 */
#include "game/economy/ShopPop.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/store/Prefs.h"
#include "game/ads/VESKADManager.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "game/economy/ProductGrants.h"
#include "game/services/MusicController.h"
#include "game/services/TimeUtils.h"
#include "game/settings/PromotionDialog.h"

namespace game {

using VESK::TimeUtils;

// These figures are only what the dialog displays: the grant looks the product up in the table of
// ProductGrants, so the two must agree.
struct ShopPop::Offer {
  const char* title;
  int coins, deletes, hints;
  float price;
  bool onceOnly;
  const char* product;
  const char* origin;
};

namespace {

constexpr double kBannerCheckSeconds = 1;

}  // namespace

void ShopPop::Awake() {
  // A component that fails to claim the single instance stops here, before it wires buttons or
  // builds an offer pop-up.
  if (!ClaimInstance()) return;
  ShopScreen::Awake();
  // A layout that names no window falls back to the PopWindow on the shop's own node; with
  // neither, Show skips the animation.
  if (!window) window = GetNode()->GetComponent<PopWindow>();
  if (returnBtn) {
    returnBtn->SetListener([this] { OnReturnClick(); });
  }
  if (engine::Node* pop = engine::Layouts::Instantiate(kDayOnlyPopPrefab, GetNode()->Parent())) {
    pop->Name(kDayOnlyPopName);
    dayOnlyPop = pop->GetComponent<PopWindow>();
  }
  if (!dayOnlyPop) engine::Log::Warning("the shop pop-up has no offer pop-up: leaving it pops nothing");
}

void ShopPop::Show() {
  // Activation comes first, because Refresh starts the banner loop and the video countdown only on
  // an active screen.
  GetNode()->SetActive(true);
  Refresh();
  if (window) window->DoPopShowAnimation();
}

void ShopPop::Refresh() {
  ShopScreen::Refresh();
  // Stopping the old loop first leaves one running however often the shop is refreshed.
  hideBannerCor.Stop();
  if (IsActiveAndEnabled()) hideBannerCor = StartRoutine(hideBanner());
}

void ShopPop::onVedioWatched() {
  ShopScreen::onVedioWatched();
  MusicController::PlayMusicByName("button", 1, 1);
}

engine::Routine ShopPop::hideBanner() {
  // Ends with the pop-up: its routines stop when it is deactivated.
  while (true) {
    if (auto* ads = VESKADManager::Instance()) ads->HideBanner();
    co_await engine::WaitSeconds{kBannerCheckSeconds};
  }
}

void ShopPop::OnReturnClick() {
  static constexpr Offer kSpecialOffer{"¡Oferta especial!",         1500,          5, 5, 2.99f, false,
                                       GameConstant::SpecialOffer4, "shop_pop_sp4"};
  static constexpr Offer kGreatDeal{"¡Gran oferta!",      1000, 1, 1, 0.99f, true, GameConstant::GreatDeal1,
                                    "shop_pop_greatdeal1"};
  MusicController::PlayMusicByName("button", 1, 1);
  GetNode()->SetActive(false);
  auto& store = engine::Prefs::Store();
  int64_t now = TimeUtils::GetTimeStampSecond();
  if (store.HasKey(GameConstant::GreatDealPurchased)) {
    // With no stored start the difference is the whole timestamp, so the offer pops at once.
    // Storing the time also opens the window in which checkSpecials shows the sp4 row: from a
    // start of 1000000 the row shows through 1172799, and the offer can pop again from 1176401.
    if (now - store.GetInt(GameConstant::SpecialOffer4CntDownStartKey, 0) > kSpecialOfferPopGapSeconds) {
      store.SetInt(GameConstant::SpecialOffer4CntDownStartKey, static_cast<int32_t>(now));
      popOffer(kSpecialOffer);
    }
  } else {
    // The main page pops the great deal under the same key: once a day in all.
    std::string popedToday = GameConstant::TodayGreatDealPoped + TimeUtils::GetDateStrToday();
    if (!store.HasKey(popedToday)) {
      popOffer(kGreatDeal);
      store.SetInt(popedToday, 1);
    }
  }
  hideBannerCor.Stop();
  if (auto* ads = VESKADManager::Instance()) ads->ShowBanner();
}

void ShopPop::popOffer(const Offer& offer) {
  if (!dayOnlyPop) return;
  if (auto* dialog = dayOnlyPop->GetNode()->GetComponent<PromotionDialog>())
    dialog->SetPromotionDailog(offer.title, offer.coins, offer.deletes, offer.hints, offer.price, offer.onceOnly);
  // The last offer's buttons must not buy during this one's entrance.
  for (const char* name : {"close", "purchase"})
    if (auto* button = dayOnlyPop->ContentButton(name)) button->RemoveAllListeners();
  // The callbacks run later, when the pop-up may be gone, so they ask a Ref for it each time and
  // carry their own copies of the strings.
  engine::Ref<PopWindow> pop(dayOnlyPop);
  std::string product = offer.product, origin = offer.origin;
  dayOnlyPop->DoPopShowAnimation(nullptr, [pop, product, origin] {
    PopWindow* shown = pop.Get();
    if (!shown) return;
    shown->RewireContentButton("close", [pop] {
      MusicController::PlayMusicByName("button", 1, 1);
      if (auto* window = pop.Get()) window->DoPopHideAnimation();
    });
    shown->RewireContentButton("purchase", [pop, product, origin] {
      MusicController::PlayMusicByName("button", 1, 1);
      if (auto* window = pop.Get()) window->DoPopHideAnimation();
      auto* manager = GameManager::Instance();
      if (!manager) {
        engine::Log::Error("the offer cannot be bought: the scene has no game manager");
        return;
      }
      // Bought from the offer, no row is hidden: the shop re-evaluates its rows when it is next shown.
      manager->Purchase(
          product, [product] { ProductGrants::Grant(product); }, origin);
    });
  });
}

void ShopPop::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  ShopScreen::Load(props, ctx);
  window = ctx.Optional<PopWindow>(GetNode(), props, "window");
  returnBtn = ctx.Optional<engine::Button>(GetNode(), props, "returnBtn");
}

}  // namespace game
