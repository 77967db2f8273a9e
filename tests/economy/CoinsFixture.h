#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameManager.h"
#include "game/core/MessageCenter.h"
#include "game/economy/CoinsController.h"
#include "game/economy/HeldCoins.h"
#include "support/HeadlessGame.h"

// A scene of the game in a headless world with an in-memory store, seeded random numbers and
// recorded sounds, haptics and analytics. Every balance the counters come to show is kept with
// its game time.
class CoinsTest : public ::testing::Test {
 protected:
  explicit CoinsTest(const std::string& scene = "play") {
    StartHeadlessGame();
    sounds = RecordSounds();
    impacts = RecordHaptics();
    analytics = RecordAnalytics();
    rt.random.Seed(11);
    EXPECT_TRUE(rt.Scenes().LoadScene(scene));
    rt.Frame();
    rt.Frame();
    manager = game::GameManager::Instance();
    analytics->TakeEvents();  // the first start's own "obtain_coin"
    lastShown = game::HeldCoins::Shown();
    balanceListener = game::MessageCenter::OnDiamondCntChange.Add([this](int32_t) { RecordShown(); });
    landingListener = game::HeldCoins::OnShownChange.Add([this] { RecordShown(); });
  }
  ~CoinsTest() override {
    game::MessageCenter::OnDiamondCntChange.Remove(balanceListener);
    game::HeldCoins::OnShownChange.Remove(landingListener);
  }
  void RecordShown() {
    int32_t shown = game::HeldCoins::Shown();
    if (shown != lastShown) announced.push_back({shown, rt.clock.Time()});
    lastShown = shown;
  }

  struct Announcement {
    int32_t balance;
    double at;
  };

  engine::Node* Find(const std::string& path) { return rt.World().Find(path); }
  // Shows the play screen's header, as entering a level does.
  game::CoinsController& ShowHeader() {
    Find("Canvas/play header")->SetActive(true);
    return *Find("Canvas/play header/coins")->GetComponent<game::CoinsController>();
  }
  static std::string TextOf(const game::CoinsController& counter) { return counter.coinNumber->GetText(); }
  // The amounts the landings paid, from the announced balances.
  std::vector<int32_t> Shares(int32_t before) const {
    std::vector<int32_t> shares;
    for (auto& a : announced) {
      shares.push_back(a.balance - before);
      before = a.balance;
    }
    return shares;
  }
  // Frames until the condition holds or the seconds have passed; false on a timeout.
  bool RunUntil(const std::function<bool()>& done, double seconds = 5) {
    double until = rt.clock.Time() + seconds;
    while (!done()) {
      if (rt.clock.Time() > until) return false;
      rt.Frame();
    }
    return true;
  }
  std::vector<std::string> Sounds() {
    std::vector<std::string> names;
    for (auto& p : sounds->TakePlayed()) names.push_back(p.group);
    return names;
  }
  std::vector<engine::RecordingAnalytics::Event> Events(const std::string& name) const {
    return analytics->EventsNamed(name);
  }

  engine::Runtime rt;
  engine::RecordingAudioMixer* sounds = nullptr;
  engine::RecordingHaptics* impacts = nullptr;
  engine::RecordingAnalytics* analytics = nullptr;
  game::GameManager* manager = nullptr;
  std::vector<Announcement> announced;
  int32_t lastShown = 0;
  int balanceListener = 0, landingListener = 0;
};
