#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

struct LocalDate {
  int year = 1970, month = 1, day = 1;
  friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

// The one clock of the game: game time (what routines and tweens run on), the scene clock,
// real time since start-up, the frame count and the wall clock. Times are whole microseconds so
// that frames of 1/60 s add up exactly. A live clock reads the wall clock from the system; a
// virtual one (tests, the headless driver) only moves when it is set or advanced.
class Clock {
 public:
  static constexpr int64_t kMicros = 1'000'000;

  // Advances game, scene and real time by one frame's delta and counts the frame.
  void AdvanceFrame(int64_t deltaMicros);
  // Moves the wall clock of a virtual clock (the driver's "clock advance").
  void AdvanceWall(int64_t micros) { wallMicros_ += micros; }

  int64_t GameMicros() const { return gameMicros_; }
  double Time() const { return gameMicros_ / double(kMicros); }
  double SceneTime() const { return (gameMicros_ - sceneStartMicros_) / double(kMicros); }
  double RealTimeSinceStartup() const { return realMicros_ / double(kMicros); }
  double DeltaTime() const { return deltaMicros_ / double(kMicros); }
  int64_t DeltaMicros() const { return deltaMicros_; }
  int64_t FrameCount() const { return frameCount_; }
  void MarkSceneLoaded() { sceneStartMicros_ = gameMicros_; }

  // Wall clock: microseconds since the Unix epoch, UTC.
  int64_t UtcNowMicros() const;
  // Offset of local time from UTC, in seconds (east positive).
  int64_t LocalOffsetSeconds() const;
  LocalDate LocalToday() const;

  bool Live() const { return live_; }
  void SetLive(bool live) { live_ = live; }
  // Fixes the wall clock (and makes the clock virtual).
  void SetUtcNowMicros(int64_t micros) {
    live_ = false;
    wallMicros_ = micros;
  }
  void SetLocalOffsetSeconds(int64_t seconds) {
    offsetFixed_ = true;
    offsetSeconds_ = seconds;
  }

  static LocalDate DateOf(int64_t unixSeconds);
  // Whole days from `from` to `to`: positive when `to` lies later.
  static int64_t DaysBetween(const LocalDate& from, const LocalDate& to);

 private:
  bool live_ = true;
  bool offsetFixed_ = false;
  int64_t offsetSeconds_ = 0;
  int64_t gameMicros_ = 0, sceneStartMicros_ = 0, realMicros_ = 0, deltaMicros_ = 0, frameCount_ = 0;
  int64_t wallMicros_ = 0;
};

}  // namespace engine
