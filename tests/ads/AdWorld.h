/*
 * Gives ad tests a small world to drive. The constructor fixes clock, random seed and analytics
 * recorder before anything is built; Boot then loads the settings, builds the layout, runs one
 * frame and looks up the facade and its broker. Both pointers are null until Boot has run, so a
 * test calls it, or BootScripted, first. The helpers take paths relative to the "ads" root.
 */
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Services.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/ads/HouseAds.h"
#include "game/ads/VESKADManager.h"
#include "support/HeadlessGame.h"

// A headless world holding only the ad facade on its own root, with an in-memory store, a fixed
// wall clock and recorded analytics. Boot() starts it with the given settings and scene props.
class AdWorld : public ::testing::Test {
 protected:
  AdWorld() {
    StartHeadlessGame();
    analytics = RecordAnalytics();
    rt.clock.SetUtcNowMicros(1'700'000'000LL * engine::Clock::kMicros);
    rt.random.Seed(3);
  }
  // Settings and the reachability override are global and would otherwise carry over into the next
  // test.
  ~AdWorld() override {
    engine::Settings::Current().LoadJson(nlohmann::json::object());
    engine::OverrideReachability(std::nullopt);
  }

  // Settings are loaded before the layout is built, so that components find them while loading.
  // The type is written last and replaces one given in props.
  void Boot(nlohmann::json settings = nlohmann::json::object(), nlohmann::json props = nlohmann::json::object()) {
    engine::Settings::Current().LoadJson(std::move(settings));
    props["type"] = "VESKADManager";
    engine::Layouts::Build({{"name", "ads"}, {"components", {props}}}, nullptr);
    rt.Frame();
    ads = game::VESKADManager::Instance();
    ASSERT_NE(ads, nullptr);
    broker = dynamic_cast<game::HouseAds*>(ads->instance.get());
    ASSERT_NE(broker, nullptr);
  }
  // Every unit is ready at once; cards are closed from the test.
  void BootScripted(nlohmann::json props = nlohmann::json::object()) {
    Boot(nlohmann::json::object(), std::move(props));
    broker->SetScriptedReady(true);
  }

  void Advance(double seconds) { rt.AdvanceSeconds(seconds); }
  // Moves the wall clock directly, without going through the runtime as Advance does.
  void AdvanceWall(double seconds) { rt.clock.AdvanceWall(int64_t(seconds * engine::Clock::kMicros)); }

  engine::Node* Node(const std::string& path) { return rt.Find("ads/" + path); }
  bool Active(const std::string& path) {
    auto* n = Node(path);
    return n && n->ActiveInHierarchy();
  }
  // A missing node or text yields a marker with the path, so a failed comparison names what was
  // absent.
  std::string TextOf(const std::string& path) {
    auto* n = Node(path);
    auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
    return t ? t->GetText() : "<no text at " + path + ">";
  }
  // A failed assertion leaves only this helper; the calling test goes on.
  void Click(const std::string& path) {
    auto* n = Node(path);
    ASSERT_TRUE(n && n->ActiveInHierarchy()) << path << " is not on screen";
    n->GetComponent<engine::Button>()->Click();
  }

  // Takes the recorder's events, so those with other names are dropped too and a second call
  // returns only newer ones.
  std::vector<engine::RecordingAnalytics::Event> AdEvents() {
    std::vector<engine::RecordingAnalytics::Event> out;
    for (auto& e : analytics->TakeEvents())
      if (e.name == "vesk_ad_event") out.push_back(e);
    return out;
  }

  engine::Runtime rt;
  engine::RecordingAnalytics* analytics = nullptr;
  game::VESKADManager* ads = nullptr;
  game::HouseAds* broker = nullptr;
};
