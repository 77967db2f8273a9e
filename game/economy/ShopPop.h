#pragma once

#include <cstdint>

#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "game/economy/ShopScreen.h"
#include "game/home/PopWindow.h"

namespace game {

// The shop laid over the play screen. It opens from the props when the player has neither a
// free prop nor the coins, and from the coin counter. While it is open the banner stays hidden;
// leaving it pops one offer: the great deal once a day, or once it is bought the special offer.
class ShopPop : public ShopScreen, public engine::SingleInstance<ShopPop> {
 public:
  // The special offer pops again an hour after its 48-hour window has ended.
  static constexpr int64_t kSpecialOfferPopGapSeconds = 176400;
  static constexpr const char* kDayOnlyPopPrefab = "offer_pop";
  static constexpr const char* kDayOnlyPopName = "shop offer pop";

  PopWindow* window = nullptr;
  engine::Button* returnBtn = nullptr;
  // Built beside the pop-up, so that it stays when the pop-up closes under it.
  PopWindow* dayOnlyPop = nullptr;
  engine::RoutineHandle hideBannerCor;

  // Activates the pop-up, refreshes it and plays its entrance.
  void Show() override;
  void Refresh() override;
  void onVedioWatched() override;
  void OnReturnClick();
  engine::Routine hideBanner();

  std::string_view TypeName() const override { return "ShopPop"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;

 private:
  struct Offer;
  void popOffer(const Offer& offer);
};

}  // namespace game
