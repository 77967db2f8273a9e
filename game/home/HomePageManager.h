#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

// The home screen. This first form has the player's next level with its play button and
// today's daily puzzle; the tabs, pages and shop come with the home screen's own work.
class HomePageManager : public engine::Component, public engine::SingleInstance<HomePageManager> {
 public:
  engine::Text* levelLabel = nullptr;
  engine::Button* playBtn = nullptr;
  engine::Button* dailyBtn = nullptr;

  // Shows the home screen: page 1 is the main page, 2 the daily page.
  void Show(int pageId);
  void Hide();
  void OnPlayClick();
  void OnDailyClick();

  std::string_view TypeName() const override { return "HomePageManager"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void OnEnable() override;
};

}  // namespace game
