/*
 * Fills the main page and answers its buttons. PageBase::Show calls Refresh when the page is
 * chosen, which updates the level text and the offer button and may open the offer through the
 * same OnOnlyGiftClicked that a tap uses. A purchase goes from the pop-up to GameManager::Purchase
 * and comes back through GrantGreatDeal, which looks the page up again by its instance. The
 * preference store holds both the purchase flag and the daily marks.
 */
#include "game/home/MainPage.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/store/Prefs.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "game/economy/ProductGrants.h"
#include "game/home/HomePageManager.h"
#include "game/home/PopWindow.h"
#include "game/services/MusicController.h"
#include "game/services/TimeUtils.h"
#include "game/settings/PromotionDialog.h"
#include "game/tasks/Achievements.h"

namespace game {
namespace {

// Figures for the dialog only; the goods themselves are handed out by ProductGrants::Grant.
constexpr int32_t kGreatDealDeletes = 1, kGreatDealHints = 1;

void GrantGreatDeal() {
  ProductGrants::Grant(GameConstant::GreatDeal1, "home_pop_purchase");
  // Comes after the grant, so the button check reads the store as the grant left it.
  if (auto* page = MainPage::Instance()) page->checkGreatDealgift();
}

}  // namespace

void MainPage::Awake() {
  if (!ClaimInstance()) return;
  if (playBtn) playBtn->AddListener([this] { OnPlayClick(); });
  if (achievementBtn) achievementBtn->AddListener([this] { OnAchievementClick(); });
  if (onlyGiftBtn) onlyGiftBtn->AddListener([this] { OnOnlyGiftClicked(); });
}

void MainPage::Refresh() {
  if (lvinfo) lvinfo->SetText("Nivel " + std::to_string(ApplicationModel::CurrMainLevelId()));
  checkGreatDealgift();
  checkIfTodayPopedGift();
}

void MainPage::checkGreatDealgift() {
  if (onlyGiftBtn) onlyGiftBtn->GetNode()->SetActive(!engine::Prefs::Store().HasKey(GameConstant::GreatDealPurchased));
}

void MainPage::checkIfTodayPopedGift() {
  if (ApplicationModel::isInProtect()) return;
  // Each date has its own key, so a new day starts unmarked without a reset.
  std::string key = std::string(GameConstant::TodayGreatDealPoped) + VESK::TimeUtils::GetDateStrToday();
  auto& store = engine::Prefs::Store();
  if (store.HasKey(key)) return;
  // Marked before the pop-up opens, so later Refresh calls that day stop at the check above.
  store.SetInt(key, 1);
  OnOnlyGiftClicked();
}

void MainPage::OnOnlyGiftClicked() {
  // Needed besides hiding the button, because checkIfTodayPopedGift also comes here without a tap.
  if (engine::Prefs::Store().GetInt(GameConstant::GreatDealPurchased, 0) == 1) return;
  MusicController::PlayMusicByName("button", 1, 1);
  if (!onlyGiftPop) {
    engine::Log::Warning("the main page has no great-deal pop-up");
    return;
  }
  if (auto* dialog = onlyGiftPop->GetNode()->GetComponent<PromotionDialog>())
    dialog->SetPromotionDailog(kGreatDealTitle, kGreatDealCoins, kGreatDealDeletes, kGreatDealHints, kGreatDealPrice,
                               true);
  engine::Ref<PopWindow> pop(onlyGiftPop);
  // Handlers are replaced at each opening; merely adding them would make one tap act several times
  // after a few openings.
  onlyGiftPop->RewireContentButton("close", [pop] {
    MusicController::PlayMusicByName("button", 1, 1);
    if (auto* window = pop.Get()) window->DoPopHideAnimation();
  });
  onlyGiftPop->RewireContentButton("purchase", [pop] {
    if (auto* window = pop.Get()) window->DoPopHideAnimation();
    MusicController::PlayMusicByName("button", 1, 1);
    if (auto* manager = GameManager::Instance()) manager->Purchase(kGreatDealProduct, GrantGreatDeal, kGreatDealOrigin);
  });
  onlyGiftPop->DoPopShowAnimation();
}

void MainPage::OnPlayClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  auto* manager = GameManager::Instance();
  if (!manager) {
    engine::Log::Error("the play button has no game manager to enter a level");
    return;
  }
  std::string id = GameManager::MainLevelIdFor(ApplicationModel::CurrMainLevelId());
  // The home screen is hidden from GotoLevel's callback, not before the call.
  manager->GotoLevel(GameType::Main, id, [] {
    if (auto* home = HomePageManager::Instance()) home->Hide();
  });
}

void MainPage::OnAchievementClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (auto* page = Achievements::Instance())
    page->Show();
  else
    engine::Log::Warning("the main page has no achievements page to open");
}

// Shows the starting value at once, so 90 appears as 00:01:30 and 00:01:29 follows a second later.
// The loop has no exit of its own, so whoever starts the routine has to stop it.
engine::Routine MainPage::timeDown(int64_t seconds) {
  while (true) {
    if (giftBoxTimeD)
      giftBoxTimeD->SetText(
          VESK::TimeUtils::SecondTimeFormatToString(seconds, VESK::TimeUtils::TIME_FORMAT_TYPE::HHMMSS));
    --seconds;
    co_await engine::WaitSeconds{1};
  }
}

void MainPage::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  PageBase::Load(props, ctx);
  onlyGiftPop = ctx.Optional<PopWindow>(GetNode(), props, "onlyGiftPop");
  giftBoxTimeD = ctx.Optional<engine::Text>(GetNode(), props, "giftBoxTimeD");
  lvinfo = ctx.Optional<engine::Text>(GetNode(), props, "lvinfo");
  onlyGiftBtn = ctx.Optional<engine::Button>(GetNode(), props, "onlyGiftBtn");
  playBtn = ctx.Optional<engine::Button>(GetNode(), props, "playBtn");
  achievementBtn = ctx.Optional<engine::Button>(GetNode(), props, "achievementBtn");
}

}  // namespace game
