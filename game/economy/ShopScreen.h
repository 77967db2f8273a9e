#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/home/PageBase.h"

namespace game {

// What the shop page and the shop pop-up share: the product rows with their first-purchase
// bonus, the time-limited offers, the free coins for a rewarded video five times a day, and a
// purchase handler for every product.
class ShopScreen : public PageBase {
 public:
  static constexpr float kContentHeight = 3500.7f;
  static constexpr int kFreeVediosPerDay = 5;
  static constexpr int32_t kCoinsPerVedio = 40;
  // An offer row shows while under 48 hours have passed since its window started.
  static constexpr int64_t kSpecialOffer4LastSecond = 172799;
  static constexpr int64_t kSpecialOffer1Seconds = 172800;

  engine::ScrollRect* scroll = nullptr;
  engine::Node* sp1 = nullptr;
  engine::Node* sp4 = nullptr;
  engine::Node* removeAd = nullptr;
  engine::Node* greatDeal = nullptr;
  // Each pack row has a "first bonus" child (the doubled coins) and a "product" child.
  engine::Node* coins240 = nullptr;
  engine::Node* coins500 = nullptr;
  engine::Node* coins1200 = nullptr;
  engine::Node* coins2600 = nullptr;
  engine::Text* freeVedioTime = nullptr;
  engine::Node* canVedio = nullptr;
  engine::Node* canNotVedio = nullptr;
  engine::Text* vedioTimeDown = nullptr;
  engine::RoutineHandle vedioTimeCD;

  void Refresh() override;
  void checkVedioTimes();
  int getVedioFreeTimeLeft();
  virtual void onVedioWatched();
  // Counts vedioTimeDown down to the new day, whose free videos it then shows.
  engine::Routine vedioCountDown(int64_t seconds);
  void checkSpecials();
  void checkCoinsFirstPurchase();

  void OnVedioClick();
  void On240Coins();
  void On500Coins();
  void On1200Coins();
  void On2600Coins();
  void OnRemoveAds();
  void OnSP1();
  void OnSP2();
  void OnSP3();
  void OnSP4();
  void OnGreatDeal();
  void OnMaster();
  void OnSuper();
  void OnMega();

  // The key of today's free videos: "shop_free" + year + MM + dd of the local date.
  static std::string freeVedioKey();

  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  using AfterGrant = std::function<void(ShopScreen&)>;
  // Buys from a row: the grant, then the row's own screen work while the screen is still there.
  void buyFromRow(const char* product, AfterGrant afterGrant = nullptr);
  void showPrices();
  // The list is as tall as its shown rows, so hidden offers leave no empty band at its end.
  void fitList();

  // A button the layout names by its handler; a purchase button also shows its product's price.
  struct WiredButton {
    engine::Button* button;
    void (ShopScreen::*onClick)();
    const char* product;  // null for the video button
  };
  std::vector<WiredButton> buttons_;
};

}  // namespace game
