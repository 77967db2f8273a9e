/*
 * Adds driver commands that seed the random numbers, time frames and report memory use. The first
 * two work on the runtime passed in, which the commands hold by reference, so it must outlive
 * them; memory reads the Linux process status instead. Numbers from the script go through one
 * strict parser, and measurements are rounded before they are answered as JSON.
 */
#include "app/TimingCommands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app {
namespace {

using Args = engine::ScriptDriver::Args;

// Accepts 0 to 1,000,000 and throws DriverError with the caller's text for anything else,
// including values too large for a long.
int WholeNumber(const std::string& text, const char* usage) {
  try {
    size_t used = 0;
    long value = std::stol(text, &used);
    // std::stol stops at the first character it can't use: for "12x" used is 2 of 3, so the text
    // is refused.
    if (used == text.size() && value >= 0 && value <= 1'000'000) return int(value);
  } catch (const std::exception&) {
  }
  throw engine::DriverError(usage);
}

// A field of /proc/self/status ("VmRSS:   1234 kB") in megabytes; 0 where there is none.
double StatusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(field + ":")) continue;
    try {
      // std::stod skips the blanks and stops before "kB"; 1234 kB gives 1.20508, which Rounded
      // later cuts to 1.205.
      return std::stod(line.substr(field.size() + 1)) / 1024;
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

double Rounded(double value) { return std::round(value * 1000) / 1000; }

}  // namespace

void AddTimingCommands(engine::ScriptDriver& driver, engine::Runtime& runtime) {
  driver.AddCommand("seed", [&runtime](const Args& a) -> std::string {
    if (a.size() != 2) throw engine::DriverError("usage: seed N");
    runtime.random.Seed(uint32_t(WholeNumber(a[1], "seed needs a whole number")));
    return "ok";
  });
  driver.AddCommand("time-frames", [&runtime](const Args& a) -> std::string {
    if (a.size() != 2) throw engine::DriverError("usage: time-frames N");
    int frames = WholeNumber(a[1], "time-frames needs a whole number of at least 1");
    if (frames < 1) throw engine::DriverError("time-frames needs a whole number of at least 1");
    std::vector<double> millis;
    millis.reserve(frames);
    for (int i = 0; i < frames; ++i) {
      auto start = std::chrono::steady_clock::now();
      runtime.Frame();
      millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    double mean = 0;
    // Dividing each term is sound because frames is at least 1 here.
    for (double m : millis) mean += m / frames;
    // Only the middle element needs its sorted place, so a full sort is spared. With an even count
    // this is the upper of the two middle values: for 4 frames, index 2, the third smallest.
    std::nth_element(millis.begin(), millis.begin() + frames / 2, millis.end());
    nlohmann::json answer{{"frames", frames}, {"medianMs", Rounded(millis[frames / 2])}, {"meanMs", Rounded(mean)}};
    return answer.dump();
  });
  driver.AddCommand("memory", [](const Args& a) -> std::string {
    if (a.size() != 1) throw engine::DriverError("usage: memory");
    nlohmann::json answer{{"residentMB", Rounded(StatusMegabytes("VmRSS"))},
                          {"peakMB", Rounded(StatusMegabytes("VmHWM"))}};
    return answer.dump();
  });
}

}  // namespace app
