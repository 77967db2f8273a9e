#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

// Uniform random numbers for the game. Seed it in tests for repeatable runs. The generator's
// numbers are the same in every C++ library, and so is their mapping onto a range here (the
// standard distributions differ between libraries): one seed, one game, desktop and browser.
class Random {
 public:
  Random() : gen_(std::random_device{}()) {}
  void Seed(uint32_t seed) { gen_.seed(seed); }
  // An int in [min, max); min when the range is empty.
  int Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t((uint64_t(gen_()) * span) >> 32));
  }
  // A float in [min, max].
  float Range(float min, float max) {
    if (max <= min) return min;
    double unit = double(gen_()) / double(std::mt19937::max());  // [0, 1], both ends included
    return std::clamp(float(min + (double(max) - min) * unit), min, max);
  }
  float Value() { return Range(0.f, 1.f); }

 private:
  std::mt19937 gen_;
};

}  // namespace engine
