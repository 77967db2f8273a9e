#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/platform/Purchasing.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "game/home/HomePageManager.h"
#include "game/home/MainPage.h"
#include "support/HeadlessGame.h"
#include "support/LogCapture.h"

// The real main scene in a headless world: an in-memory store, recorded sounds and analytics, a
// scripted store, no content server (every download fails at once) and a wall clock fixed at
// 10:00 local time on 10 March 2026, one hour east of UTC.
class HomeTest : public ::testing::Test {
 protected:
  static constexpr int64_t kTenAmLocal = 1773133200;  // 2026-03-10T09:00:00Z
  static constexpr int64_t kOffset = 3600;

  HomeTest() {
    StartHeadlessGame();
    sounds = RecordSounds();
    analytics = RecordAnalytics();
    auto scripted = std::make_unique<engine::ScriptedPurchasing>();
    store = scripted.get();
    engine::Purchasing::Install(std::move(scripted));
    saved = engine::Settings::Current();
    engine::Settings::Current().Override("content.server", "http://127.0.0.1:9/");
  }
  ~HomeTest() override {
    rt.reset();
    engine::Purchasing::Install(nullptr);
    engine::Settings::Current() = saved;
  }

  // A new application on a screen of that size, up to the end of the home screen's start-up.
  void Boot(engine::ScreenSize screen = {}) {
    rt.reset();
    rt.emplace();
    rt->SetScreen(screen);
    rt->clock.SetUtcNowMicros(kTenAmLocal * engine::Clock::kMicros);
    rt->clock.SetLocalOffsetSeconds(kOffset);
    ASSERT_TRUE(rt->Scenes().LoadScene("main"));
    rt->AdvanceSeconds(1.2);
    home = game::HomePageManager::Instance();
    page = game::MainPage::Instance();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(page, nullptr);
  }

  engine::Node* Find(const std::string& path) { return rt->Find(path); }
  engine::Node* Home(const std::string& path) { return Find("Canvas/home/" + path); }
  bool Active(const std::string& homePath) { return Home(homePath)->ActiveInHierarchy(); }
  std::string TextOf(const std::string& homePath) { return Home(homePath)->GetComponent<engine::Text>()->GetText(); }
  engine::Node* Content() { return home->scroll->Content(); }
  float ContentX() { return Content()->LocalPosition().x; }
  engine::Node* GreatDeal() { return Home("great deal pop"); }
  // Taps the node as a finger would and lets the tap arrive.
  void Tap(engine::Node* node) {
    engine::TapResult tapped = rt->GetInput().TapNode(node);
    ASSERT_TRUE(tapped) << node->Path() << " cannot be tapped"
                        << (tapped.onTop ? ": under " + tapped.onTop->Path() : "");
    rt->Frame();
  }
  void Tap(const std::string& homePath) { Tap(Home(homePath)); }
  void TapGreatDeal(const std::string& button) { Tap(GreatDeal()->Find("content/" + button)); }
  // Which tabs look chosen, in the order shop, main, daily; "mixed" when one shows both looks.
  std::string ChosenTabs() {
    std::string looks;
    for (const char* tab : {"tabs/shop btn", "tabs/main btn", "tabs/daily btn"}) {
      bool chosen = Active(std::string(tab) + "/Chosen"), normal = Active(std::string(tab) + "/Unchosen");
      looks += chosen == normal ? "?" : chosen ? "X" : "-";
    }
    return looks;
  }
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (auto& p : sounds->TakePlayed()) names.push_back(p.group);
    return names;
  }
  // A quick horizontal swipe across the pages by dx screen pixels.
  void Swipe(float dx) {
    engine::Vec2 from{540, 1500};
    auto& input = rt->GetInput();
    input.PointerDown(from);
    rt->Frame();
    for (int i = 1; i <= 3; ++i) {
      input.PointerMove({from.x + dx * float(i) / 3, from.y});
      rt->Frame();
    }
    input.PointerUp({from.x + dx, from.y});
    rt->Frame();
  }
  static void SetPref(const std::string& key, int value) { engine::Prefs::Store().SetInt(key, value); }
  static int Pref(const std::string& key, int fallback = -1) { return engine::Prefs::Store().GetInt(key, fallback); }
  static bool HasPref(const std::string& key) { return engine::Prefs::Store().HasKey(key); }

  engine::RecordingAudioMixer* sounds = nullptr;
  engine::RecordingAnalytics* analytics = nullptr;
  engine::ScriptedPurchasing* store = nullptr;
  engine::Settings saved;
  std::optional<engine::Runtime> rt;
  game::HomePageManager* home = nullptr;
  game::MainPage* page = nullptr;
  LogCapture log;
};
