#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/content/AssetPackage.h"
#include "tests/content/ZipWriter.h"

using engine::AssetPackage;

namespace {

// Encoded pictures barely compress, so random bytes stand in for them.
std::string Noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// About 70 KB, like a level package: a small record and four pictures of about 17 KB.
std::vector<uint8_t> LevelPackage() {
  ZipEntries entries = {{"Data", R"({"id":7,"solution":"PIÑA","difficulty":2})"}};
  for (int i = 1; i <= 4; ++i) entries.push_back({std::to_string(i), Noise(17'500, i)});
  return WriteZip(entries);
}

void BM_OpenAndReadLevelPackage(benchmark::State& state) {
  const std::vector<uint8_t> zip = LevelPackage();
  for (auto _ : state) {
    auto opened = AssetPackage::Open(zip);
    benchmark::DoNotOptimize(opened.package->ReadText("Data").contents.data());
    for (const char* picture : {"1", "2", "3", "4"}) {
      benchmark::DoNotOptimize(opened.package->ReadBytes(picture).contents.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * zip.size());
}
BENCHMARK(BM_OpenAndReadLevelPackage);

}  // namespace
