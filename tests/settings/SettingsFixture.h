#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Services.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/Input.h"
#include "game/GameComponents.h"
#include "support/HeadlessGame.h"

// How long a pop-up window takes to appear (its background fade included) and to go.
constexpr double kShown = 0.25;
constexpr double kHidden = 0.27;

// A headless world with the real layouts under one canvas, an in-memory store, a virtual wall
// clock, and recorded sounds and analytics.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    StartHeadlessGame();
    sounds = RecordSounds();
    analytics = RecordAnalytics();
    rt.SetResourceRoot(LUMO_RESOURCE_DIR);
    rt.clock.SetUtcNowMicros(kNow * engine::Clock::kMicros);
    canvas = engine::Layouts::Build({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}}, nullptr);
  }
  ~SettingsTest() override {
    engine::Services::SetAudio(nullptr);
    engine::Services::SetAnalytics(nullptr);
  }

  std::vector<std::string> Sounds() {
    std::vector<std::string> names;
    for (auto& p : sounds->TakePlayed()) names.push_back(p.group);
    return names;
  }
  std::vector<engine::RecordingAnalytics::Event> Events() { return analytics->TakeEvents(); }
  // Taps the node as a finger would, in the next frame.
  void Tap(engine::Node* node) {
    ASSERT_TRUE(rt.GetInput().TapNode(node)) << node->Path();
    rt.Frame();
  }

  static constexpr int64_t kNow = 1'767'225'600;  // 2026-01-01 00:00:00 UTC

  engine::Runtime rt;
  engine::RecordingAudioMixer* sounds = nullptr;
  engine::RecordingAnalytics* analytics = nullptr;
  engine::Node* canvas = nullptr;
};
