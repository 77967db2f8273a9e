/*
 * Builds and drives the home screen: Load fills the references, Awake wires the buttons, and Start
 * runs startUp, which lays out the tab bar and opens the main page over several frames. A tab tap
 * goes through onTabClick to moveToPage, which shows the page and slides the content to it, while
 * a swipe reaches onSwipe, which only brings the marks and the page state into line. build_ tells
 * OnEnable whether startUp was interrupted, in which case finishBuild does the rest. Page ids, tab
 * order and the order of the scroller's pages must agree.
 */
#include "game/home/HomePageManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "game/ads/VESKADManager.h"
#include "game/daily/DailyPage.h"
#include "game/home/PageBase.h"
#include "game/services/CanvasScreenAutoFix.h"
#include "game/services/MusicController.h"
#include "game/settings/SettingPageController.h"

namespace game {
namespace {

constexpr int kPageCount = 3;

void MarkChosen(engine::Button* tab, bool chosen) {
  if (!tab) return;
  engine::Node* node = tab->GetNode();
  if (auto* look = node->Find("Chosen")) look->SetActive(chosen);
  if (auto* look = node->Find("Unchosen")) look->SetActive(!chosen);
}

// Screen pixels over the canvas scale: the width of the screen in layout units.
float ViewWidth() {
  auto* fit = CanvasScreenAutoFix::instance();
  // Falls back to 1 when there is no fitted canvas, which also keeps the division below away from
  // zero. A screen 540 wide at ratio 0.5 gives 1080 units.
  float ratio = fit && fit->scaleRatio > 0 ? fit->scaleRatio : 1.f;
  return float(engine::Runtime::Get().Screen().width) / ratio;
}

void SetWidth(engine::Node* node, float width) {
  if (node) node->SizeDelta({width, node->SizeDelta().y});
}

}  // namespace

void HomePageManager::Awake() {
  if (!ClaimInstance()) return;
  canOperate = true;
  if (shopBtn) shopBtn->AddListener([this] { OnShopClick(); });
  if (mainBtn) mainBtn->AddListener([this] { OnMainClick(); });
  if (dailyBtn) dailyBtn->AddListener([this] { OnDailyClick(); });
  if (settingBtn) settingBtn->AddListener([this] { OnSettingClick(); });
}

void HomePageManager::Start() { StartRoutine(startUp()); }

void HomePageManager::OnEnable() {
  // A level entered while the screen was still building cut the start-up short.
  if (build_ == Build::Running) finishBuild();
  // Stops a loop left from an earlier enable, so that one banner loop runs at a time.
  if (hideBanner) hideBanner.Stop();
  hideBanner = StartRoutine(keepBannerHidden());
  refreshRedPoint();
}

void HomePageManager::OnDisable() { hideBanner.Stop(); }

void HomePageManager::Show(int pageId) {
  GetNode()->SetActive(true);
  if (pageId == 1)
    OnMainClick();
  else if (pageId == 0)
    OnShopClick();
  else
    OnDailyClick();
}

void HomePageManager::Hide() { GetNode()->SetActive(false); }

void HomePageManager::OnSettingClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (settings)
    settings->Show();
  else
    engine::Log::Warning("the home screen has no settings panel");
}

void HomePageManager::onTabClick(int pageId) {
  MusicController::PlayMusicByName("button", 1, 1);
  // The click sound has played by now; canOperate holds back only the page change.
  if (!canOperate) return;
  setAllUnselected();
  MarkChosen(tabOf(pageId), true);
  if (scroll) scroll->CurrentPage(pageId);
  moveToPage(pageId, true);
}

// Nothing slides here and no sound plays, because the scroller itself reported the page change.
void HomePageManager::onSwipe(int pageId) {
  setAllUnselected();
  if (scroll) scroll->StartingPage(pageId);
  showPage(pageId);
  MarkChosen(tabOf(pageId), true);
}

engine::Tween HomePageManager::moveToPage(int pageid, bool needAni) {
  engine::Node* content = scroll ? scroll->Content() : nullptr;
  if (!content) {
    engine::Log::Warning("the home screen has no page scroller to slide");
    return {};
  }
  showPage(pageid);
  scroll->StartingPage(pageid);
  // Without this, an earlier slide would go on pulling the content toward its old page while the
  // new one runs.
  engine::Runtime::Get().Tweens().Kill(content);
  // Later pages lie to the right, so the content moves left: a width of 1080, a PageStep of 1 and
  // page 2 give x = -2160.
  engine::Vec3 end{-(ViewWidth() * scroll->PageStep() * float(pageid)), content->LocalPosition().y, 0};
  if (!needAni) {
    content->LocalPosition(end);
    return {};
  }
  // The slide can outlast the screen, so the completion holds Refs and checks each before using
  // it.
  engine::Ref<HomePageManager> self(this);
  engine::Ref<engine::Node> moved(content);
  return engine::DOLocalMoveX(content, end.x, kSlideSeconds)
      .SetEase(engine::Ease::OutQuint)
      .OnComplete([self, moved, pageid, end] {
        auto* home = self.Get();
        if (!home) return;
        if (home->scroll) {
          home->scroll->StartingPage(pageid);
          home->scroll->CurrentPage(pageid);
        }
        home->canOperate = true;
        if (auto* node = moved.Get()) node->LocalPosition(end);
      });
}

void HomePageManager::setAllUnselected() {
  for (auto* tab : {shopBtn, mainBtn, dailyBtn}) MarkChosen(tab, false);
}

void HomePageManager::AjustBottonBtns() {
  float width = ViewWidth();
  engine::Button* tabs[kPageCount] = {shopBtn, mainBtn, dailyBtn};
  for (int i = 0; i < kPageCount; ++i) {
    if (!tabs[i]) continue;
    engine::Node* node = tabs[i]->GetNode();
    SetWidth(node, width / 3);
    SetWidth(node->Find("Chosen/bg"), width / 3);
    // Offsets count from the middle tab: at width 1080 each tab is 360 wide and x is -360, 0 and
    // 360.
    node->LocalPosition({width * float(2 * (i - 1)) / 6, node->LocalPosition().y, 0});
  }
}

void HomePageManager::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  pages = ctx.Optional(GetNode(), props, "pages");
  shopBtn = ctx.Optional<engine::Button>(GetNode(), props, "shopBtn");
  mainBtn = ctx.Optional<engine::Button>(GetNode(), props, "mainBtn");
  dailyBtn = ctx.Optional<engine::Button>(GetNode(), props, "dailyBtn");
  settingBtn = ctx.Optional<engine::Button>(GetNode(), props, "settingBtn");
  loading = ctx.Optional(GetNode(), props, "loading");
  scroll = ctx.Optional<engine::HorizontalPageScroller>(GetNode(), props, "scroll");
  settings = ctx.Optional<SettingPageController>(GetNode(), props, "settings");
}

engine::Button* HomePageManager::tabOf(int pageId) const {
  switch (pageId) {
    case 0: return shopBtn;
    case 1: return mainBtn;
    case 2: return dailyBtn;
    default: return nullptr;
  }
}

void HomePageManager::showPage(int pageId) const {
  auto list = scroll ? scroll->Pages() : std::vector<engine::Node*>{};
  if (pageId < 0 || pageId >= int(list.size())) return;
  if (auto* page = list[size_t(pageId)]->GetComponent<PageBase>())
    page->Show();
  else
    engine::Log::Warning(engine::Log::Cat("home page ", pageId, " has no page to show"));
}

// Called from OnEnable, so a change in the daily state shows up the next time the home screen is
// enabled.
void HomePageManager::refreshRedPoint() const {
  engine::Node* redPoint = dailyBtn ? dailyBtn->GetNode()->Find("red point") : nullptr;
  if (redPoint) redPoint->SetActive(!DailyPage::todayImgIsFinished());
}

// Runs the remaining startUp steps at once, without the waits. It selects no page; Show does that
// through a tab click.
void HomePageManager::finishBuild() {
  AjustBottonBtns();
  if (pages) pages->SetActive(true);
  subscribeSwipe();
  if (loading) loading->SetActive(false);
  build_ = Build::Done;
}

// Both startUp and finishBuild come here; a non-zero swipeHandler_ keeps a swipe from being
// handled twice.
void HomePageManager::subscribeSwipe() {
  if (scroll && !swipeHandler_) swipeHandler_ = scroll->OnSelectionPageChanged.Add([this](int id) { onSwipe(id); });
}

engine::Routine HomePageManager::startUp() {
  build_ = Build::Running;
  if (loading) loading->SetActive(true);
  if (pages) pages->SetActive(false);
  co_await engine::NextFrame{};
  for (int frame = 0; frame < 2; ++frame) co_await engine::NextFrame{};
  AjustBottonBtns();
  co_await engine::NextFrame{};
  if (pages) pages->SetActive(true);
  co_await engine::NextFrame{};
  subscribeSwipe();
  OnMainClick();
  // The wait is as long as kSlideSeconds, so the loading cover stays up during the first slide to
  // the main page.
  co_await engine::WaitSeconds{kLoadingAfterSlideSeconds};
  if (loading) loading->SetActive(false);
  build_ = Build::Done;
}

engine::Routine HomePageManager::keepBannerHidden() {
  // From the next frame on: the ad facade is built after the home screen when a scene loads.
  while (true) {
    co_await engine::NextFrame{};
    // Repeated every frame, so a banner brought up by other code is hidden again on the next one.
    if (auto* ads = VESKADManager::Instance()) ads->HideBanner();
  }
}

}  // namespace game
