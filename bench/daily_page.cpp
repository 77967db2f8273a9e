// Building a month of the daily calendar (what every showing of the daily tab does): 42 cells,
// the automatic selection, the title, the progress and the gift row, each day's state read from
// the preference store, in memory and on disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/core/GameConstant.h"
#include "game/daily/DailyPage.h"

namespace {

struct DailyScreen {
  explicit DailyScreen(bool onDisk) {
    engine::Log::SetStderr(false);
    engine::RegisterEngineComponents();
    game::RegisterComponents();
    file = std::filesystem::temp_directory_path() / ("lumo-daily-bench-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    engine::Prefs::Install(onDisk ? engine::PreferenceStore::Open(file) : engine::PreferenceStore::InMemory());
    // 31 March 2026, 10:00 local: a month of 31 days, the first 20 finished, one half done.
    runtime.clock.SetUtcNowMicros(1774947600LL * engine::Clock::kMicros);
    runtime.clock.SetLocalOffsetSeconds(3600);
    for (int day = 1; day <= 20; ++day)
      for (int puzzle : {1, 2})
        engine::Prefs::Store().SetInt(
            game::GameConstant::LevelPassed + game::DailyPage::LevelId({2026, 3, day}, puzzle), 1);
    engine::Prefs::Store().SetInt(game::GameConstant::LevelPassed + std::string("20260321-1"), 1);
    runtime.Scenes().LoadScene("main");
    runtime.AdvanceSeconds(1.2);
    page = game::DailyPage::Instance();
  }
  ~DailyScreen() {
    engine::Prefs::Install(engine::PreferenceStore::InMemory());
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
  }
  std::filesystem::path file;
  engine::Runtime runtime;
  game::DailyPage* page = nullptr;
};

void BM_BuildMonth(benchmark::State& state) {
  DailyScreen screen(state.range(0) != 0);
  if (!screen.page) {
    state.SkipWithError("the main scene has no daily page");
    return;
  }
  for (auto _ : state) screen.page->gotoDate(2026, 3);
}
BENCHMARK(BM_BuildMonth)->ArgName("on_disk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
