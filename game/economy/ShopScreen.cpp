/*
 * Fills the product list from stored marks, the clock and the store's catalogue, and turns taps
 * into purchases or rewarded videos. Load collects the nodes and buttons, Awake connects the
 * buttons, and Refresh recomputes what the rows show. A purchase passes through buyFromRow to the
 * game manager; its callback lets ProductGrants pay before the row is updated. The day's video
 * count is stored under a key that contains the date, so a new day starts with a full count
 * without any reset.
 */
#include "game/economy/ShopScreen.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/platform/Purchasing.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/GridLayoutGroup.h"
#include "game/ads/StatisticsController.h"
#include "game/ads/VESKADManager.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "game/economy/ProductGrants.h"
#include "game/services/MusicController.h"
#include "game/services/TimeUtils.h"
#include "game/services/Toast.h"

namespace game {
namespace {

using VESK::TimeUtils;

constexpr int64_t kSecondsPerDay = 86400;
// Asks whether a video is ready without logging the question.
constexpr const char* kSilentReadyCheck = "mute";
constexpr const char* kVideoNotReady = "El vídeo aún no está listo. Inténtalo de nuevo en un momento.";

// handler is the key looked up in the layout's "buttons" object, onClick the method a tap runs,
// and product the name whose price the button shows.
struct ButtonRole {
  const char* handler;
  void (ShopScreen::*onClick)();
  const char* product;
};

// A new button needs an entry here besides its method: Load walks this table, so a layout key that
// is absent from it is ignored without a warning.
constexpr ButtonRole kButtonRoles[] = {
    {"OnVedioClick", &ShopScreen::OnVedioClick, nullptr},
    {"On240Coins", &ShopScreen::On240Coins, GameConstant::Coins240},
    {"On500Coins", &ShopScreen::On500Coins, GameConstant::Coins500},
    {"On1200Coins", &ShopScreen::On1200Coins, GameConstant::Coins1200},
    {"On2600Coins", &ShopScreen::On2600Coins, GameConstant::Coins2600},
    {"OnRemoveAds", &ShopScreen::OnRemoveAds, GameConstant::RemoveAdsProduct},
    {"OnSP1", &ShopScreen::OnSP1, GameConstant::SpecialOffer1},
    {"OnSP2", &ShopScreen::OnSP2, GameConstant::SpecialOffer2},
    {"OnSP3", &ShopScreen::OnSP3, GameConstant::SpecialOffer3},
    {"OnSP4", &ShopScreen::OnSP4, GameConstant::SpecialOffer4},
    {"OnGreatDeal", &ShopScreen::OnGreatDeal, GameConstant::GreatDeal1},
    {"OnMaster", &ShopScreen::OnMaster, GameConstant::MasterBundle1},
    {"OnSuper", &ShopScreen::OnSuper, GameConstant::SuperBundle1},
    {"OnMega", &ShopScreen::OnMega, GameConstant::MegaBundle1},
};

// row points to a member of the class, not to a node, so one constant table serves both the shop
// page and the pop-up.
struct CoinPackRow {
  engine::Node* ShopScreen::*row;
  const char* product;
  const char* purchasedKey;
};

constexpr CoinPackRow kCoinPackRows[] = {
    {&ShopScreen::coins240, GameConstant::Coins240, GameConstant::Coin240Purchased},
    {&ShopScreen::coins500, GameConstant::Coins500, GameConstant::Coin500Purchased},
    {&ShopScreen::coins1200, GameConstant::Coins1200, GameConstant::Coin1200Purchased},
    {&ShopScreen::coins2600, GameConstant::Coins2600, GameConstant::Coin2600Purchased},
};

// Accepts the null of a node the layout left out, so callers need no check of their own.
void SetActive(engine::Node* node, bool active) {
  if (node) node->SetActive(active);
}

// A missing node, child or Text component leaves the screen as it is, without a warning.
void SetLabel(engine::Node* node, std::string_view child, const std::string& text) {
  engine::Node* label = node ? node->Find(child) : nullptr;
  if (auto* t = label ? label->GetComponent<engine::Text>() : nullptr) t->SetText(text);
}

// Truncated to whole seconds, but at least one: a countdown of none would end at once before
// midnight and start itself again without end.
int64_t SecondsToLocalMidnight() {
  int64_t midnight = TimeUtils::GetLocalCurrentDateSeconds() + kSecondsPerDay;
  // The division comes last, so the fraction of the current second counts: 90.7 seconds left give
  // 90, and 0.4 give 0, which the next line raises to 1.
  int64_t left =
      (midnight * engine::Clock::kMicros - engine::Runtime::Get().clock.UtcNowMicros()) / engine::Clock::kMicros;
  return std::max<int64_t>(left, 1);
}

}  // namespace

void ShopScreen::Awake() {
  // A provisional height: fitList replaces it when the content has a grid.
  if (engine::Node* content = scroll ? scroll->Content() : nullptr)
    content->SizeDelta({content->SizeDelta().x, kContentHeight});
  else
    engine::Log::Warning("shop " + GetNode()->Path() + " has no product list");
  for (const auto& wired : buttons_) {
    // The method pointer is copied into the listener, which therefore does not depend on the
    // buttons_ entry after the loop.
    wired.button->SetListener([this, onClick = wired.onClick] { (this->*onClick)(); });
  }
}

// fitList goes last, because the checks before it decide which rows are active and so how tall the
// list must be.
void ShopScreen::Refresh() {
  checkVedioTimes();
  checkSpecials();
  checkCoinsFirstPurchase();
  showPrices();
  fitList();
}

// A grant hides its row at once, and a wide screen lays the rows out in more columns: the list
// follows either in the same frame.
void ShopScreen::LateUpdate() { fitList(); }

void ShopScreen::fitList() {
  engine::Node* content = scroll ? scroll->Content() : nullptr;
  auto* grid = content ? content->GetComponent<engine::GridLayoutGroup>() : nullptr;
  if (!grid) return;
  size_t shown = 0;
  for (size_t i = 0; i < content->ChildCount(); ++i) shown += content->Child(i)->ActiveSelf() ? 1 : 0;
  size_t columns = grid->Constraint() == engine::GridConstraint::FixedColumnCount ? size_t(grid->ConstraintCount()) : 1;
  // Rounds up, so a partly filled line counts in full: 7 shown rows in 2 columns give (7 + 1) / 2
  // = 4 lines.
  size_t rows = (shown + columns - 1) / columns;
  engine::Padding padding = grid->GetPadding();
  // Lines have one gap fewer than their number: 4 lines of 100 with spacing 10 and padding 20
  // above and below make 40 + 400 + 30 = 470. The test for no rows keeps the unsigned subtraction
  // from wrapping.
  float height = padding.top + padding.bottom + float(rows) * grid->CellSize().y +
                 float(rows > 0 ? rows - 1 : 0) * grid->Spacing().y;
  // This runs in every LateUpdate, so the size is written only when it differs.
  if (content->SizeDelta().y != height) content->SizeDelta({content->SizeDelta().x, height});
}

std::string ShopScreen::freeVedioKey() {
  engine::LocalDate today = engine::Runtime::Get().clock.LocalToday();
  char date[8];
  // Two digits each keep the keys distinct: month 1 day 11 gives "0111" and month 11 day 1 gives
  // "1101", where unpadded both would be "111".
  std::snprintf(date, sizeof date, "%02d%02d", today.month, today.day);
  return GameConstant::ShopVedio + std::to_string(today.year) + date;
}

// A day without an entry reads as the full 5, which is how the count renews itself.
int ShopScreen::getVedioFreeTimeLeft() { return engine::Prefs::Store().GetInt(freeVedioKey(), kFreeVediosPerDay); }

void ShopScreen::checkVedioTimes() {
  // The running countdown is stopped before another can start, or two routines would write to the
  // same label.
  vedioTimeCD.Stop();
  int left = getVedioFreeTimeLeft();
  if (freeVedioTime) freeVedioTime->SetText(std::to_string(left));
  SetActive(canVedio, left > 0);
  SetActive(canNotVedio, left <= 0);
  if (left > 0) return;
  // A screen out of sight counts nothing; its next refresh starts the countdown afresh.
  if (IsActiveAndEnabled()) vedioTimeCD = StartRoutine(vedioCountDown(SecondsToLocalMidnight()));
}

// The clock is read only for the starting value; from there each wait takes one second off. A
// refresh replaces the countdown with one started from a new reading.
engine::Routine ShopScreen::vedioCountDown(int64_t seconds) {
  while (seconds > 0) {
    if (vedioTimeDown)
      vedioTimeDown->SetText(TimeUtils::SecondTimeFormatToString(seconds, TimeUtils::TIME_FORMAT_TYPE::HHMMSS));
    co_await engine::WaitSeconds{1};
    --seconds;
  }
  checkVedioTimes();  // a new day: its videos are free again
}

void ShopScreen::onVedioWatched() {
  // The key is built once, so the read and the write use the same day's entry even if midnight
  // falls between them. The first video of a day finds no entry, counts from 5 and stores 4.
  std::string key = freeVedioKey();
  auto& store = engine::Prefs::Store();
  store.SetInt(key, engine::SaturatingAdd(store.GetInt(key, kFreeVediosPerDay), -1));
}

void ShopScreen::OnVedioClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  // With no videos left a tap ends after the sound: no toast and no statistics entry.
  if (getVedioFreeTimeLeft() <= 0) return;
  auto* ads = VESKADManager::Instance();
  auto* manager = GameManager::Instance();
  if (ads && manager && ads->IsRewardReady(kSilentReadyCheck)) {
    // The screen may be gone when the video ends. The Ref then gives null, the screen's part is
    // skipped and the coins are still added.
    engine::Ref<ShopScreen> self(this);
    manager->ShowReward(GameConstant::ShopVedio, [self](bool result) {
      if (!result) return;
      // The watched video's count and its coins are one change.
      auto paid = engine::Prefs::Store().Together();
      if (auto* screen = self.Get()) {
        // The count is stored before Refresh reads it, so the label shows the lowered number. The
        // call is virtual: ShopPop adds its sound here.
        screen->onVedioWatched();
        screen->Refresh();
      }
      if (auto* coins = GameManager::Instance())
        coins->AddCoins(kCoinsPerVedio, GameConstant::ShopVedio, nullptr, "head");
    });
  } else {
    Toast::Show(kVideoNotReady);
  }
  // Logged whether or not a video was ready, so the entry stands for a tap, not for a video shown.
  StatisticsController::Log(GameConstant::VedioButtonClic, {{"position", std::string(GameConstant::ShopVedio)}});
}

void ShopScreen::checkSpecials() {
  auto& store = engine::Prefs::Store();
  bool greatDealBought = store.GetInt(GameConstant::GreatDealPurchased, 0) == 1;
  SetActive(greatDeal, !greatDealBought);
  // Both timed rows start hidden, so the code below only has to turn them on. The early return for
  // removed ads relies on this: it leaves sp1, which itself sells ad removal, out of sight.
  SetActive(sp4, false);
  SetActive(sp1, false);
  int64_t now = TimeUtils::GetTimeStampSecond();
  // In whole seconds "<= 172799" sets the same limit as the "< 172800" used for sp1. A missing
  // start reads as 0, which puts the window long in the past and keeps the row hidden.
  if (greatDealBought && now - store.GetInt(GameConstant::SpecialOffer4CntDownStartKey, 0) <= kSpecialOffer4LastSecond)
    SetActive(sp4, true);
  auto* ads = VESKADManager::Instance();
  if (ads && ads->AdRemoved()) {
    SetActive(removeAd, false);  // for good: ad removal is permanent
    return;
  }
  if (now - store.GetInt(GameConstant::SpecialOffer1CntDownStartKey, 0) < kSpecialOffer1Seconds) SetActive(sp1, true);
}

void ShopScreen::checkCoinsFirstPurchase() {
  for (const auto& pack : kCoinPackRows) {
    engine::Node* row = this->*pack.row;
    if (!row) continue;
    bool bought = engine::Prefs::Store().GetInt(pack.purchasedKey, 0) == 1;
    engine::Node* firstBonus = row->Find("first bonus");
    engine::Node* product = row->Find("product");
    // One of the two children shows at a time: for Coins240 "first bonus" reads 480 until the
    // pack's mark is set, then "product" reads 240.
    SetActive(firstBonus, !bought);
    SetActive(product, bought);
    // What a purchase would credit now, so the label never promises more.
    SetLabel(bought ? product : firstBonus, "amount", std::to_string(ProductGrants::CoinsFor(pack.product)));
  }
}

void ShopScreen::showPrices() {
  // Names without a price are gathered into a single warning per refresh; their labels keep the
  // text they had.
  std::string unpriced;
  for (const auto& wired : buttons_) {
    if (!wired.product) continue;
    auto product = engine::Purchasing::Service().ProductByName(wired.product);
    if (product)
      SetLabel(wired.button->GetNode(), "price", product->price);
    else
      unpriced += unpriced.empty() ? wired.product : std::string(", ") + wired.product;
  }
  if (!unpriced.empty()) engine::Log::Warning("the store's catalogue has no price for " + unpriced);
}

void ShopScreen::buyFromRow(const char* product, AfterGrant afterGrant) {
  MusicController::PlayMusicByName("button", 1, 1);
  auto* manager = GameManager::Instance();
  if (!manager) {
    engine::Log::Error(engine::Log::Cat("the shop cannot sell ", product, ": the scene has no game manager"));
    return;
  }
  // The callback may run after the screen is gone, so the grant does not depend on it and only
  // afterGrant needs it. The grant comes first because checkCoinsFirstPurchase reads the mark that
  // it sets.
  engine::Ref<ShopScreen> self(this);
  std::string name = product;
  manager->Purchase(
      name,
      [self, name, afterGrant] {
        ProductGrants::Grant(name);
        if (auto* screen = self.Get(); screen && afterGrant) afterGrant(*screen);
      },
      "shop");
}

// std::function calls the member pointer on the screen it is handed, so the pack's row changes
// from the doubled to the single amount right after the grant.
void ShopScreen::On240Coins() { buyFromRow(GameConstant::Coins240, &ShopScreen::checkCoinsFirstPurchase); }
void ShopScreen::On500Coins() { buyFromRow(GameConstant::Coins500, &ShopScreen::checkCoinsFirstPurchase); }
void ShopScreen::On1200Coins() { buyFromRow(GameConstant::Coins1200, &ShopScreen::checkCoinsFirstPurchase); }
void ShopScreen::On2600Coins() { buyFromRow(GameConstant::Coins2600, &ShopScreen::checkCoinsFirstPurchase); }
// The row stays until the next refresh.
void ShopScreen::OnRemoveAds() { buyFromRow(GameConstant::RemoveAdsProduct); }
// Hiding the row is enough here: LateUpdate shortens the list without a full refresh.
void ShopScreen::OnSP1() {
  buyFromRow(GameConstant::SpecialOffer1, [](ShopScreen& screen) { SetActive(screen.sp1, false); });
}
void ShopScreen::OnSP2() { buyFromRow(GameConstant::SpecialOffer2); }
void ShopScreen::OnSP3() { buyFromRow(GameConstant::SpecialOffer3); }
void ShopScreen::OnSP4() {
  buyFromRow(GameConstant::SpecialOffer4, [](ShopScreen& screen) { SetActive(screen.sp4, false); });
}
void ShopScreen::OnGreatDeal() {
  buyFromRow(GameConstant::GreatDeal1, [](ShopScreen& screen) { SetActive(screen.greatDeal, false); });
}
void ShopScreen::OnMaster() { buyFromRow(GameConstant::MasterBundle1); }
void ShopScreen::OnSuper() { buyFromRow(GameConstant::SuperBundle1); }
void ShopScreen::OnMega() { buyFromRow(GameConstant::MegaBundle1); }

// Awake uses scroll and buttons_, so this has to run before it.
void ShopScreen::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  PageBase::Load(props, ctx);
  scroll = ctx.Optional<engine::ScrollRect>(GetNode(), props, "scroll");
  sp1 = ctx.Optional(GetNode(), props, "sp1");
  sp4 = ctx.Optional(GetNode(), props, "sp4");
  removeAd = ctx.Optional(GetNode(), props, "removeAd");
  greatDeal = ctx.Optional(GetNode(), props, "greatDeal");
  coins240 = ctx.Optional(GetNode(), props, "coins240");
  coins500 = ctx.Optional(GetNode(), props, "coins500");
  coins1200 = ctx.Optional(GetNode(), props, "coins1200");
  coins2600 = ctx.Optional(GetNode(), props, "coins2600");
  freeVedioTime = ctx.Optional<engine::Text>(GetNode(), props, "freeVedioTime");
  canVedio = ctx.Optional(GetNode(), props, "canVedio");
  canNotVedio = ctx.Optional(GetNode(), props, "canNotVedio");
  vedioTimeDown = ctx.Optional<engine::Text>(GetNode(), props, "vedioTimeDown");

  // Cleared so that loading again does not list a button twice. Without a "buttons" object the
  // list stays empty and Awake wires nothing.
  buttons_.clear();
  auto paths = props.find("buttons");
  if (paths == props.end() || !paths->is_object()) return;
  for (const auto& role : kButtonRoles) {
    // A handler the layout does not mention is passed over silently; one it names but whose button
    // is not found gets a warning.
    if (!paths->contains(role.handler)) continue;
    if (auto* button = ctx.Optional<engine::Button>(GetNode(), *paths, role.handler))
      buttons_.push_back({button, role.onClick, role.product});
    else
      engine::Log::Warning(engine::Log::Cat("shop ", GetNode()->Name(), ": no button for ", role.handler));
  }
}

}  // namespace game
