#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/PreferenceStore.h"

using engine::PreferenceStore;

namespace {

// A file-backed store in a folder of its own, removed afterwards.
struct TempStore {
  TempStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-store-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    store = PreferenceStore::Open(File());
  }
  ~TempStore() {
    store.reset();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path File() const { return folder / "prefs.db"; }

  std::filesystem::path folder;
  std::unique_ptr<PreferenceStore> store;
};

std::vector<std::string> Keys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("game_level_passed_" + std::to_string(i));
  return keys;
}

// The game overwrites a few hundred keys again and again (coins, props, counters). The mean
// includes SQLite's checkpoint (two fsyncs) about every thousand writes.
void BM_SetInt(benchmark::State& state) {
  TempStore temp;
  auto keys = Keys(200);
  int i = 0;
  for (auto _ : state) {
    temp.store->SetInt(keys[i % keys.size()], i);
    ++i;
  }
}
BENCHMARK(BM_SetInt)->Repetitions(5)->ReportAggregatesOnly(true);

// One write per run on a shared store, so that the median of the runs is the median write.
void BM_SetIntEach(benchmark::State& state) {
  static TempStore temp;
  static const auto keys = Keys(200);
  static int i = 0;
  for (auto _ : state) {
    temp.store->SetInt(keys[i % keys.size()], i);
    ++i;
  }
}
BENCHMARK(BM_SetIntEach)->Iterations(1)->Repetitions(3000)->ReportAggregatesOnly(true);

void BM_SetStringBoard(benchmark::State& state) {
  TempStore temp;
  std::string board(600, 'N');
  int i = 0;
  for (auto _ : state) {
    board[i % board.size()] = char('A' + i % 26);  // SQLite skips writing a value that did not change
    temp.store->SetString("game_saved_data_" + std::to_string(i % 20), board);
    ++i;
  }
}
BENCHMARK(BM_SetStringBoard)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GetInt(benchmark::State& state) {
  TempStore temp;
  auto keys = Keys(2000);
  for (size_t i = 0; i < keys.size(); ++i) temp.store->SetInt(keys[i], int(i));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.store->GetInt(keys[i % keys.size()]));
    ++i;
  }
}
BENCHMARK(BM_GetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Save(benchmark::State& state) {
  TempStore temp;
  int i = 0;
  for (auto _ : state) {
    temp.store->SetInt("coins", i++);
    temp.store->Save();
  }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

// Start-up: open a store of 2,000 keys (checked, then read into memory).
void BM_Open(benchmark::State& state) {
  TempStore temp;
  auto keys = Keys(2000);
  for (size_t i = 0; i < keys.size(); ++i) temp.store->SetInt(keys[i], int(i));
  temp.store.reset();
  for (auto _ : state) benchmark::DoNotOptimize(PreferenceStore::Open(temp.File()));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

}  // namespace
