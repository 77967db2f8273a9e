#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/platform/Services.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/ads/FirebaseManager.h"
#include "game/ads/StatisticsController.h"

// A player's install: one preference store across launches, each launch a new runtime whose
// analytics facade is created on Launch(). Both backends record.
class StatisticsFixture : public ::testing::Test {
 protected:
  // 2024-03-10T12:00:00Z; local time is UTC + 1 h.
  static constexpr int64_t kStart = 1710072000;

  void SetUp() override {
    engine::Prefs::Install(nullptr);
    NewRuntime(kStart * engine::Clock::kMicros);
  }
  void TearDown() override {
    runtime.reset();
    engine::Services::SetAnalytics(nullptr);
    game::StatisticsController::SetAppEvents(nullptr);
    engine::Prefs::Install(nullptr);
  }

  // A new process at the given wall time, before the facade exists.
  void NewRuntime(int64_t utcMicros) {
    runtime.reset();
    game::FirebaseManager::BackendGone();
    runtime.emplace();
    runtime->clock.SetUtcNowMicros(utcMicros);
    runtime->clock.SetLocalOffsetSeconds(3600);
    auto sink = std::make_unique<engine::RecordingAnalytics>();
    main = sink.get();
    engine::Services::SetAnalytics(std::move(sink));
    auto second = std::make_unique<engine::RecordingAnalytics>();
    appEvents = second.get();
    game::StatisticsController::SetAppEvents(std::move(second));
  }
  game::StatisticsController& Launch(int64_t secondsAfterStart = 0) {
    NewRuntime((kStart + secondsAfterStart) * engine::Clock::kMicros);
    return Facade();
  }
  game::StatisticsController& Facade() { return *game::StatisticsController::Instance(); }

  // Names of the events taken from a sink since the last call.
  static std::vector<std::string> Names(engine::RecordingAnalytics* sink) {
    std::vector<std::string> names;
    for (auto& event : sink->TakeEvents()) names.push_back(event.name);
    return names;
  }

  std::optional<engine::Runtime> runtime;
  engine::RecordingAnalytics* main = nullptr;
  engine::RecordingAnalytics* appEvents = nullptr;
};
