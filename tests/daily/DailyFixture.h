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
#include "game/ads/HouseAds.h"
#include "game/ads/VESKADManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/daily/DailyDates.h"
#include "game/daily/DailyPage.h"
#include "game/home/HomePageManager.h"
#include "support/HeadlessGame.h"
#include "support/LogCapture.h"

// The real main scene in a headless world with the daily tab in view: an in-memory store,
// recorded sounds and analytics, house ads whose readiness is scripted, no content server (a
// level that is entered only logs its download) and a wall clock fixed at 10:00 local time on
// Tuesday 10 March 2026, one hour east of UTC.
class DailyTest : public ::testing::Test {
 protected:
  static constexpr int64_t kTenAmLocal = 1773133200;  // 2026-03-10T09:00:00Z
  static constexpr int64_t kOffset = 3600;
  static constexpr int64_t kDay = 86400;
  static constexpr const char* kPage = "Canvas/home/pages/scroll/content/daily/";

  DailyTest() {
    StartHeadlessGame();
    sounds = RecordSounds();
    analytics = RecordAnalytics();
    engine::Purchasing::Install(std::make_unique<engine::ScriptedPurchasing>());
    saved = engine::Settings::Current();
    engine::Settings::Current().Override("content.server", "http://127.0.0.1:9/");
  }
  ~DailyTest() override {
    rt.reset();
    engine::Purchasing::Install(nullptr);
    engine::Settings::Current() = saved;
  }

  // A new application `daysLater` days after 10 March 2026, its home screen built and the
  // daily tab in view.
  void Boot(int64_t daysLater = 0, engine::ScreenSize screen = {}) {
    rt.reset();
    rt.emplace();
    rt->SetScreen(screen);
    rt->clock.SetUtcNowMicros((kTenAmLocal + daysLater * kDay) * engine::Clock::kMicros);
    rt->clock.SetLocalOffsetSeconds(kOffset);
    ASSERT_TRUE(rt->Scenes().LoadScene("main"));
    rt->AdvanceSeconds(1.2);
    page = game::DailyPage::Instance();
    ASSERT_NE(page, nullptr);
    broker = dynamic_cast<game::HouseAds*>(game::VESKADManager::Instance()->instance.get());
    ASSERT_NE(broker, nullptr);
    ShowDaily();
  }
  void BootOn(const engine::LocalDate& date) { Boot(engine::Clock::DaysBetween(March(10), date)); }
  void ShowDaily() {
    game::HomePageManager::Instance()->Show(2);
    rt->AdvanceSeconds(0.6);
    Played();
  }

  static engine::LocalDate Date(int year, int month, int day) { return {year, month, day}; }
  static engine::LocalDate March(int day) { return {2026, 3, day}; }
  static void Pass(const engine::LocalDate& date, int puzzle) {
    engine::Prefs::Store().SetInt(game::GameConstant::LevelPassed + game::DailyPage::LevelId(date, puzzle), 1);
  }
  static void Finish(const engine::LocalDate& date) {
    Pass(date, 1);
    Pass(date, 2);
  }
  // Finishes the first `count` days of the month.
  static void FinishDays(int year, int month, int count) {
    for (int day = 1; day <= count; ++day) Finish({year, month, day});
  }
  static void SetPref(const std::string& key, int value) { engine::Prefs::Store().SetInt(key, value); }
  static int Pref(const std::string& key, int fallback = -1) { return engine::Prefs::Store().GetInt(key, fallback); }
  static bool HasPref(const std::string& key) { return engine::Prefs::Store().HasKey(key); }
  static int Coins() { return game::ApplicationModel::DiamondCnt(); }

  engine::Node* Find(const std::string& path) { return rt->Find(path); }
  engine::Node* Page(const std::string& path) { return rt->Find(kPage + path); }
  bool Shown(const std::string& path) {
    engine::Node* node = Page(path);
    return node && node->ActiveInHierarchy();
  }
  std::string TextOf(const std::string& path) {
    engine::Node* node = Page(path);
    auto* text = node ? node->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "<no text at " + path + ">";
  }
  // What the play area offers for the selected day: its label, or "video".
  std::string PlayOffer() {
    bool play = Shown("calendar/play btn"), video = Shown("calendar/vedio play btn");
    if (play == video) return "both or none";
    return play ? TextOf("calendar/play btn/content") : "video";
  }
  std::string Selected() { return game::DailyDates::DateKey(page->currDate); }
  std::string Cell(int day) { return page->cellState(page->dayCell(day)); }
  // Taps the node as a finger would and lets the tap arrive.
  void Tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    engine::TapResult tapped = rt->GetInput().TapNode(node);
    ASSERT_TRUE(tapped) << node->Path() << " cannot be tapped"
                        << (tapped.onTop ? ": under " + tapped.onTop->Path() : "");
    rt->Frame();
  }
  void Tap(const std::string& path) { Tap(Page(path)); }
  void TapDay(int day) { Tap(page->dayCell(day)); }
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (auto& p : sounds->TakePlayed()) names.push_back(p.group);
    return names;
  }
  // Whether the level was entered since the last call: its download was asked for.
  bool Entered(const std::string& levelId) {
    bool entered = log.Has("level " + levelId + " downloads from", engine::LogLevel::Info);
    log.lines.clear();
    return entered;
  }
  bool EnteredAny() {
    bool entered = log.Has(" downloads from", engine::LogLevel::Info);
    log.lines.clear();
    return entered;
  }
  // Ends the video on screen with the result and lets its callbacks run.
  void CloseVideo(game::HouseAds::CloseResult result) {
    ASSERT_TRUE(broker->Showing());
    broker->CloseShown(result);
    rt->AdvanceSeconds(0.1);
  }

  engine::RecordingAudioMixer* sounds = nullptr;
  engine::RecordingAnalytics* analytics = nullptr;
  engine::Settings saved;
  std::optional<engine::Runtime> rt;
  game::DailyPage* page = nullptr;
  game::HouseAds* broker = nullptr;
  LogCapture log;
};
