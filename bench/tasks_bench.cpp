// The achievements page's work on the main thread: reading both task lists, routing one task
// report to its row (the cost every solved level and every prop pays several times), and
// refreshing and sorting the longest list as opening the main tab does. All against the
// preference store in memory, in the real main scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/core/MessageCenter.h"
#include "game/tasks/Achievements.h"
#include "game/tasks/Task.h"

namespace {

struct MainScene {
  MainScene() {
    engine::Log::SetStderr(false);
    engine::RegisterEngineComponents();
    game::RegisterComponents();
    engine::Prefs::Install(engine::PreferenceStore::InMemory());
    runtime.Scenes().LoadScene("main");
    runtime.AdvanceSeconds(1.2);
    page = game::Achievements::Instance();
  }
  engine::Runtime runtime;
  game::Achievements* page = nullptr;
};

void BM_ParseTaskLists(benchmark::State& state) {
  std::string texts[2];
  const char* files[2] = {"task_daily.json", "task_main.json"};
  for (int i = 0; i < 2; ++i) {
    std::ifstream in(std::filesystem::path(LUMO_RESOURCE_DIR) / "game" / "data" / files[i]);
    std::stringstream buffer;
    buffer << in.rdbuf();
    texts[i] = buffer.str();
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::TaskList::Parse(texts[0], "data/task_daily", game::TaskType::Daily));
    benchmark::DoNotOptimize(game::TaskList::Parse(texts[1], "data/task_main", game::TaskType::Main));
  }
}
BENCHMARK(BM_ParseTaskLists)->Unit(benchmark::kMicrosecond);

void BM_ReportOneTask(benchmark::State& state) {
  MainScene scene;
  for (auto _ : state) game::MessageCenter::sendMsgTaskChange(game::TaskType::Main, 13, 1);
}
BENCHMARK(BM_ReportOneTask)->Unit(benchmark::kMicrosecond);

void BM_RefreshMainList(benchmark::State& state) {
  MainScene scene;
  for (auto _ : state) scene.page->refreshMainTasks();
}
BENCHMARK(BM_RefreshMainList)->Unit(benchmark::kMicrosecond);

}  // namespace
