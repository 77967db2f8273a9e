#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Services.h"
#include "engine/platform/ShareSheet.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Input.h"
#include "game/GameComponents.h"
#include "game/board/LevelController.h"
#include "game/board/Utf8Letters.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameManager.h"
#include "support/HeadlessGame.h"

// The real play screen in a headless world: in-memory store, seeded random, recorded sounds,
// haptics, analytics, shares and log lines.
class BoardTest : public ::testing::Test {
 protected:
  BoardTest() {
    StartHeadlessGame();
    sounds = RecordSounds();
    impacts = RecordHaptics();
    analytics = RecordAnalytics();
    auto sheet = std::make_unique<engine::RecordingShareSheet>();
    shares = sheet.get();
    engine::Services::SetShare(std::move(sheet));
    rt.random.Seed(7);
    logSink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
      // A world without deployment settings has no tracker app id: the analytics facade says so.
      if (level != engine::LogLevel::Info && text != "appid not configured!") problems.emplace_back(text);
    });
    EXPECT_TRUE(rt.Scenes().LoadScene("play"));
    rt.Frame();
    rt.Frame();  // the game manager's start-up fits the board
    board = rt.World().Find("Canvas/board")->GetComponent<game::LevelController>();
    manager = game::GameManager::Instance();
  }
  ~BoardTest() override { engine::Log::RemoveSink(logSink); }

  // Opens a level and lets the opening animation finish.
  bool Open(const std::string& solution, game::GameType type = game::GameType::Main, const std::string& id = "7") {
    bool built = manager->generateMap(type, {id, solution, "", ""}, {});
    rt.AdvanceSeconds(1);
    return built;
  }
  // The first pool tile in the pool that shows this letter.
  game::LetterDesp* Tile(const std::string& letter) {
    for (auto* t : board->letterDesps)
      if (t->filled && t->letter == letter) return t;
    ADD_FAILURE() << "no tile " << letter;
    return nullptr;
  }
  // Taps the letters at a player's pace, each after the last move's check.
  void Type(const std::string& word) {
    for (auto& l : game::Utf8Letters::Split(word)) {
      board->OnLetterClick(Tile(l), false);
      rt.AdvanceSeconds(0.15);
    }
  }
  std::string Answer() const {
    std::string s;
    for (auto* slot : board->solutions) s += slot->letter;
    return s;
  }
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (auto& p : sounds->TakePlayed()) names.push_back(p.group);
    return names;
  }
  static bool Near(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a) < 1e-3f;
  }
  bool PlateIs(engine::Color c) const { return Near(board->solutionsBg->GetColor(), c); }

  engine::Runtime rt;
  engine::RecordingAudioMixer* sounds = nullptr;
  engine::RecordingHaptics* impacts = nullptr;
  std::vector<std::string> problems;
  int logSink = 0;
  // Names of the analytics events since the last call.
  std::vector<std::string> Events() {
    std::vector<std::string> names;
    for (auto& e : analytics->TakeEvents()) names.push_back(e.name);
    return names;
  }
  engine::Node* Find(const std::string& path) { return rt.World().Find(path); }
  // Levels completed so far.
  static int Completions() { return engine::Prefs::Store().GetInt("played_total_levels", 0); }

  engine::RecordingAnalytics* analytics = nullptr;
  engine::RecordingShareSheet* shares = nullptr;
  game::LevelController* board = nullptr;
  game::GameManager* manager = nullptr;
};
