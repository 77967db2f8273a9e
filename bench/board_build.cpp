// Building the board for a level: the pool, the slots, a saved board restored and the opening
// animation set up, from pictures already decoded.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/board/LevelController.h"
#include "game/core/ApplicationModel.h"

namespace {

// The play scene with its board and four decoded pictures, set up outside the timed part. The
// runtime member is constructed before the constructor body, which registers the components before
// loading the scene that uses them.
struct PlayScreen {
  PlayScreen() {
    engine::Log::SetStderr(false);
    engine::RegisterEngineComponents();
    game::RegisterComponents();
    engine::Prefs::Install(engine::PreferenceStore::InMemory());
    game::ApplicationModel::CurrMainLevelId(20);
    runtime.Scenes().LoadScene("play");
    // Two frames let the scene's start-up run before the board is fetched.
    runtime.Frame();
    runtime.Frame();
    board = runtime.World().Find("Canvas/board")->GetComponent<game::LevelController>();
    auto picture = std::make_shared<engine::Picture>();
    picture->width = picture->height = 410;
    // Four bytes per pixel, 672,400 in all. The four entries share this one picture, so no
    // decoding or copying enters the timing.
    picture->rgba.assign(410 * 410 * 4, 200);
    pictures.assign(4, picture);
  }
  engine::Runtime runtime;
  // Belongs to the scene in runtime, so it is valid only while that scene is loaded.
  game::LevelController* board = nullptr;
  std::vector<engine::PicturePtr> pictures;
};

// Times InitGame alone, building the same level over and over on one screen.
void BM_BuildBoard(benchmark::State& state) {
  PlayScreen screen;
  game::Level level{"20", "MARIPOSA", "hard", ""};
  for (auto _ : state) {
    screen.board->InitGame(game::GameType::Main, level, screen.pictures);
    // Let the tweens run out now and then, as levels do between two builds.
    state.PauseTiming();
    screen.runtime.AdvanceSeconds(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildBoard)->Unit(benchmark::kMicrosecond);

// Like BM_BuildBoard, but with progress saved before the timing starts, so that the builds have a
// board to restore.
void BM_BuildSavedBoard(benchmark::State& state) {
  PlayScreen screen;
  game::Level level{"21", "MARIPOSA", "", ""};
  screen.board->InitGame(game::GameType::Main, level, screen.pictures);
  screen.runtime.AdvanceSeconds(1);
  // Three letters are clicked and given a second to settle before SaveProgress, so the saved board
  // is partly filled.
  for (int i : {0, 3, 5}) screen.board->OnLetterClick(screen.board->letterDesps[i], false);
  screen.runtime.AdvanceSeconds(1);
  screen.board->SaveProgress();
  for (auto _ : state) {
    screen.board->InitGame(game::GameType::Main, level, screen.pictures);
    // The second of game time after each build is kept out of the measurement.
    state.PauseTiming();
    screen.runtime.AdvanceSeconds(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildSavedBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
