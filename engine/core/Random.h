#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

// Uniform random numbers for the game. Seed it in tests for repeatable runs.
class Random {
 public:
  Random() : gen_(std::random_device{}()) {}
  void Seed(uint32_t seed) { gen_.seed(seed); }
  // An int in [min, max); min when the range is empty.
  int Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(gen_);
  }
  // A float in [min, max].
  float Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.f))(gen_);
  }
  float Value() { return Range(0.f, 1.f); }

 private:
  std::mt19937 gen_;
};

}  // namespace engine
