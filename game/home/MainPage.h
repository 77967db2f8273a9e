#pragma once

#include <cstdint>

#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/home/PageBase.h"

namespace game {

class PopWindow;

// The middle page of the home screen: the player's level, the play button, the achievements
// button and the one-time great deal, which pops up by itself once a day.
class MainPage : public PageBase, public engine::SingleInstance<MainPage> {
 public:
  static constexpr const char* kGreatDealProduct = "Great Deal1";
  static constexpr const char* kGreatDealOrigin = "home_gift";
  static constexpr const char* kGreatDealTitle = "¡Gran oferta!";
  static constexpr int32_t kGreatDealCoins = 1000;
  static constexpr float kGreatDealPrice = 0.99f;

  PopWindow* onlyGiftPop = nullptr;
  engine::RoutineHandle giftTimeDown;
  engine::Text* giftBoxTimeD = nullptr;
  engine::Text* lvinfo = nullptr;
  engine::Button* onlyGiftBtn = nullptr;
  engine::Button* playBtn = nullptr;         // wired to OnPlayClick
  engine::Button* achievementBtn = nullptr;  // wired to OnAchievementClick

  void Refresh() override;
  // The gift button stays until the great deal is bought.
  void checkGreatDealgift();
  // Pops the great deal up by itself, once a local day, outside the new-player protection.
  void checkIfTodayPopedGift();
  void OnOnlyGiftClicked();
  void OnPlayClick();
  void OnAchievementClick();
  // Counts giftBoxTimeD down by a second every second, "00:00:00" once the count runs out.
  engine::Routine timeDown(int64_t seconds);

  std::string_view TypeName() const override { return "MainPage"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
};

}  // namespace game
