#pragma once

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalPageScroller.h"

namespace game {

class SettingPageController;

// The home screen: three full-width pages on a page scroller (0 shop, 1 main, 2 daily) and a
// tab bar at the bottom. It slides to the chosen page, marks its tab, keeps the banner hidden
// while the home screen is up and shows the daily tab's red point.
class HomePageManager : public engine::Component, public engine::SingleInstance<HomePageManager> {
 public:
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr double kLoadingAfterSlideSeconds = 0.5;

  engine::Node* pages = nullptr;
  engine::Button* shopBtn = nullptr;
  engine::Button* mainBtn = nullptr;
  engine::Button* dailyBtn = nullptr;
  engine::HorizontalPageScroller* scroll = nullptr;
  engine::Node* loading = nullptr;
  engine::RoutineHandle hideBanner;
  SettingPageController* settings = nullptr;
  bool canOperate = true;
  engine::Button* settingBtn = nullptr;  // wired to OnSettingClick

  // Activates the home screen and selects a page as a tap on its tab would: 1 main, 0 shop,
  // anything else daily.
  void Show(int pageId);
  void Hide();
  void OnShopClick() { onTabClick(0); }
  void OnMainClick() { onTabClick(1); }
  void OnDailyClick() { onTabClick(2); }
  void OnSettingClick();
  // Shows the page and slides the content to it; the slide, or an empty tween without needAni.
  engine::Tween moveToPage(int pageid, bool needAni);
  void setAllUnselected();
  // Lays the tab bar out for the screen width: three equal tabs side by side.
  void AjustBottonBtns();

  std::string_view TypeName() const override { return "HomePageManager"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void onTabClick(int pageId);
  void onSwipe(int pageId);
  engine::Button* tabOf(int pageId) const;
  void showPage(int pageId) const;
  void refreshRedPoint() const;
  void finishBuild();
  void subscribeSwipe();
  engine::Routine startUp();
  engine::Routine keepBannerHidden();

  enum class Build { NotStarted, Running, Done };
  Build build_ = Build::NotStarted;
  engine::Event<int>::Id swipeHandler_ = 0;
};

}  // namespace game
