#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/net/Http.h"
#include "engine/platform/Purchasing.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/tasks/Achievements.h"
#include "game/tasks/TaskController.h"
#include "game/tasks/TipsManager.h"
#include "support/HeadlessGame.h"
#include "support/LogCapture.h"

// The real main scene with its achievements pop-up in a headless world: an in-memory store,
// recorded sounds and analytics, a scripted store, no content server (downloads fail at once)
// and a wall clock at 10:00 local time on 10 March 2026, one hour east of UTC.
class TasksTest : public ::testing::Test {
 protected:
  static constexpr int64_t kTenAmLocal = 1773133200;  // 2026-03-10T09:00:00Z
  static constexpr int64_t kOffset = 3600;
  static constexpr const char* kToday = "2026-3-10-";
  static constexpr const char* kPop = "Canvas/home/achievements pop/";
  static constexpr const char* kHomeRedPoint = "Canvas/home/pages/scroll/content/main/achievement btn/red point";

  TasksTest() {
    StartHeadlessGame();
    sounds = RecordSounds();
    analytics = RecordAnalytics();
    auto scripted = std::make_unique<engine::ScriptedPurchasing>();
    engine::Purchasing::Install(std::move(scripted));
    saved = engine::Settings::Current();
    engine::Settings::Current().Override("content.server", "http://127.0.0.1:9/");
    engine::Settings::Current().Override("content.localDir", "/nonexistent/lumo-levels");
  }
  ~TasksTest() override {
    rt.reset();
    engine::Purchasing::Install(nullptr);
    engine::Settings::Current() = saved;
  }

  // A new application, up to the end of the home screen's start-up (the login check has run).
  void Boot(int64_t utcSeconds = kTenAmLocal, const std::filesystem::path& resources = {}) {
    rt.reset();
    rt.emplace();
    if (!resources.empty()) rt->SetResourceRoot(resources);
    rt->clock.SetUtcNowMicros(utcSeconds * engine::Clock::kMicros);
    rt->clock.SetLocalOffsetSeconds(kOffset);
    ASSERT_TRUE(rt->Scenes().LoadScene("main"));
    rt->AdvanceSeconds(1.2);
    page = game::Achievements::Instance();
    ASSERT_NE(page, nullptr);
  }

  engine::Node* Find(const std::string& path) { return rt->Find(path); }
  engine::Node* Pop(const std::string& path) { return Find(kPop + path); }
  bool Active(const std::string& path) { return Find(path)->ActiveInHierarchy(); }
  std::string TextAt(const std::string& path) { return Find(path)->GetComponent<engine::Text>()->GetText(); }
  game::TaskController* Row(game::TaskType type, int id) {
    auto& rows = type == game::TaskType::Daily ? page->dailyTaskContollers : page->mainTaskControllers;
    for (auto* row : rows)
      if (row->taskId == id) return row;
    ADD_FAILURE() << "no row for task " << id;
    return nullptr;
  }
  std::string RowPath(game::TaskType type, int id) {
    return std::string(kPop) + "content/" + (type == game::TaskType::Daily ? "daily" : "main") + "/rows/task " +
           std::to_string(id);
  }
  void Tap(const std::string& path) {
    engine::Node* node = Find(path);
    ASSERT_NE(node, nullptr) << path;
    engine::TapResult tapped = rt->GetInput().TapNode(node);
    ASSERT_TRUE(tapped) << path << " cannot be tapped" << (tapped.onTop ? ": under " + tapped.onTop->Path() : "");
    rt->Frame();
  }
  // Opens the pop-up from the main page and lets its entrance end.
  void OpenPage() {
    Tap("Canvas/home/pages/scroll/content/main/achievement btn");
    rt->AdvanceSeconds(0.5);
  }
  // The task ids of a list in the order the player sees them.
  std::vector<int> Order(game::TaskType type) {
    std::vector<int> ids;
    engine::Node* rows = Pop(std::string("content/") + (type == game::TaskType::Daily ? "daily" : "main") + "/rows");
    for (size_t i = 0; i < rows->ChildCount(); ++i)
      if (auto* row = rows->Child(i)->GetComponent<game::TaskController>(); row && rows->Child(i)->ActiveSelf())
        ids.push_back(row->taskId);
    return ids;
  }
  // Runs frames until the condition holds, waiting for the network as the driver does.
  bool RunUntil(const std::function<bool()>& condition, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      rt->Frame();
      for (int waited = 0; waited < 200 && engine::HttpInFlight() > 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (auto& p : sounds->TakePlayed()) names.push_back(p.group);
    return names;
  }
  static void SetPref(const std::string& key, int value) { engine::Prefs::Store().SetInt(key, value); }
  static int Pref(const std::string& key, int fallback = -1) { return engine::Prefs::Store().GetInt(key, fallback); }
  static bool HasPref(const std::string& key) { return engine::Prefs::Store().HasKey(key); }

  engine::RecordingAudioMixer* sounds = nullptr;
  engine::RecordingAnalytics* analytics = nullptr;
  engine::Settings saved;
  std::optional<engine::Runtime> rt;
  game::Achievements* page = nullptr;
  LogCapture log;
};
