#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"
#include "engine/platform/Purchasing.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/HouseAds.h"
#include "game/ads/VESKADManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/economy/ShopPage.h"
#include "game/economy/ShopPop.h"
#include "game/economy/VESKIAPManager.h"
#include "game/home/HomePageManager.h"
#include "game/services/TimeUtils.h"
#include "support/HeadlessGame.h"

enum class Shop { Page, Pop };

// The real home scene in a headless world with its shop page and shop pop-up, a store whose answers are scripted (every
// product priced), house ads whose readiness is scripted, and a wall clock fixed at 11:00 local time on 7 March 2026
// (UTC+1).
class ShopWorld : public ::testing::Test {
 protected:
  static constexpr int64_t kStart = 1'772'877'600;  // 2026-03-07 10:00:00 UTC
  static constexpr int64_t kLocalOffset = 3600;
  static constexpr int64_t kHour = 3600;
  static constexpr const char* kPage = "Canvas/home/pages/scroll/content/shop";

  ShopWorld() {
    StartHeadlessGame();
    RecordSounds();
    RecordHaptics();
    analytics = RecordAnalytics();
    auto scripted = std::make_unique<engine::ScriptedPurchasing>();
    store = scripted.get();
    for (const char* product : game::GameConstant::StoreProducts) store->prices[product] = PriceOf(product);
    engine::Purchasing::Install(std::move(scripted));
    rt.clock.SetUtcNowMicros(kStart * engine::Clock::kMicros);
    rt.clock.SetLocalOffsetSeconds(kLocalOffset);
    EXPECT_TRUE(rt.Scenes().LoadScene("main"));
    rt.AdvanceSeconds(1);  // the home screen builds itself
    page = Find(kPage)->GetComponent<game::ShopPage>();
    pop = game::ShopPop::Instance();
    ads = game::VESKADManager::Instance();
    broker = dynamic_cast<game::HouseAds*>(ads->instance.get());
    EXPECT_TRUE(page && pop && broker);
  }
  ~ShopWorld() override { engine::Purchasing::Install(nullptr); }

  // A price of its own for each product, so that a label shows which product it came from.
  static std::string PriceOf(const std::string& product) { return "$" + std::to_string(product.size()) + ".99"; }

  game::ShopScreen& Screen(Shop shop) { return shop == Shop::Page ? static_cast<game::ShopScreen&>(*page) : *pop; }
  std::string RowPath(Shop shop, const std::string& row) {
    return (shop == Shop::Page ? std::string(kPage) + "/list/content/" : "Canvas/shop pop/content/list/content/") + row;
  }
  // The pop-up opens over the play screen, the page as the home screen's shop tab.
  void Open(Shop shop) {
    auto* home = game::HomePageManager::Instance();
    if (shop == Shop::Pop) {
      home->Hide();
      pop->Show();
    } else {
      home->Show(0);
    }
    rt.AdvanceSeconds(0.6);
  }

  engine::Node* Find(const std::string& path) { return rt.World().Find(path); }
  bool Shown(const std::string& path) {
    auto* n = Find(path);
    return n && n->ActiveInHierarchy();
  }
  bool RowShown(Shop shop, const std::string& row) { return Shown(RowPath(shop, row)); }
  std::string TextAt(const std::string& path) {
    auto* n = Find(path);
    auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
    return t ? t->GetText() : "<no text at " + path + ">";
  }
  void Tap(const std::string& path) {
    auto* n = Find(path);
    ASSERT_TRUE(n && n->ActiveInHierarchy()) << path << " is not on screen";
    n->GetComponent<engine::Button>()->Click();
  }
  void Buy(Shop shop, const std::string& row) {
    store->next = true;
    Tap(RowPath(shop, row) + "/buy btn");
    rt.AdvanceSeconds(4);  // the coins land
  }
  // Taps the free-video button and closes the video that plays with the given result.
  void WatchVideo(Shop shop, game::HouseAds::CloseResult result) {
    broker->SetScriptedReady(true);
    Tap(RowPath(shop, "free video/can vedio/vedio btn"));
    ASSERT_TRUE(broker->Showing());
    broker->CloseShown(result);
    rt.AdvanceSeconds(4);
  }

  static int64_t Now() { return game::VESK::TimeUtils::GetTimeStampSecond(); }
  static engine::PreferenceStore& Prefs() { return engine::Prefs::Store(); }
  void AdvanceWall(int64_t seconds) { rt.clock.AdvanceWall(seconds * engine::Clock::kMicros); }
  std::vector<engine::RecordingAnalytics::Event> EventsNamed(const std::string& name) const {
    return analytics->EventsNamed(name);
  }

  engine::Runtime rt;
  engine::RecordingAnalytics* analytics = nullptr;
  engine::ScriptedPurchasing* store = nullptr;
  game::ShopPage* page = nullptr;
  game::ShopPop* pop = nullptr;
  game::VESKADManager* ads = nullptr;
  game::HouseAds* broker = nullptr;
};

// The same behaviour on both screens.
class BothShops : public ShopWorld, public ::testing::WithParamInterface<Shop> {};
