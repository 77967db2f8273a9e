// Opening a level from memory up to a built board, against the bare decoding of its four
// pictures: the package opened, its record read, the pictures decoded, the board built. Both sides
// allocate as the game does (lumo's main fixes glibc's mmap threshold), so that each pays the same
// fresh pages for its pictures.
#include <benchmark/benchmark.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/content/AssetPackage.h"
#include "engine/content/ImageDecoder.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/board/LevelController.h"
#include "game/content/LevelPackage.h"
#include "game/core/ApplicationModel.h"

namespace {

#if defined(__GLIBC__)
const bool kAllocatesAsTheGame = [] { return mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1; }();
#endif

// Main level 1 as the build packs it (four 410 × 410 clue pictures), else the test package.
std::vector<uint8_t> PackageBytes() {
  std::filesystem::path levels = std::filesystem::path(LUMO_BUILT_ASSETS_DIR) / "levels";
  std::filesystem::path file = std::filesystem::path(LUMO_RESOURCE_DIR) / "tests/fixtures/packages/gato.zip";
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(levels, ec)) {
    file = entry.path();
    break;
  }
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void BM_DecodeFourPictures(benchmark::State& state) {
  auto package = engine::AssetPackage::Open(PackageBytes()).package;
  std::vector<std::vector<uint8_t>> pictures;
  for (const char* name : {"1", "2", "3", "4"}) pictures.push_back(package->ReadBytes(name).contents);
  for (auto _ : state)
    for (auto& bytes : pictures) benchmark::DoNotOptimize(engine::DecodePicture(std::span<const uint8_t>(bytes)));
}
BENCHMARK(BM_DecodeFourPictures)->Unit(benchmark::kMicrosecond);

void BM_OpenLevelToBoard(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::RegisterEngineComponents();
  game::RegisterComponents();
  engine::Prefs::Install(engine::PreferenceStore::InMemory());
  game::ApplicationModel::CurrMainLevelId(20);
  engine::Runtime runtime;
  runtime.Scenes().LoadScene("play");
  runtime.Frame();
  runtime.Frame();
  auto* board = runtime.World().Find("Canvas/board")->GetComponent<game::LevelController>();
  auto bytes = PackageBytes();
  for (auto _ : state) {
    auto opened = engine::AssetPackage::Open(bytes);
    std::string error;
    auto content = game::LevelContent::Read(*opened.package, "12", error);
    board->InitGame(game::GameType::Main, content->level, content->pictures);
    state.PauseTiming();
    runtime.AdvanceSeconds(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenLevelToBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
