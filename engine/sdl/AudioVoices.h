#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace engine {

// Sound in the mixer's one format: 16-bit stereo at kRate frames a second, left and right
// interleaved.
struct AudioFormat {
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
};
using Clip = std::vector<int16_t>;
using ClipPtr = std::shared_ptr<const Clip>;

// Endless sound read a block at a time: a playlist's track, looping.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Fills out with whole frames; fewer (down to none) only where the sound cannot go on.
  virtual size_t Read(std::span<int16_t> out) = 0;
};

// A track in memory, played over and over.
class LoopingClip : public AudioStream {
 public:
  explicit LoopingClip(ClipPtr clip) : clip_(std::move(clip)) {}
  size_t Read(std::span<int16_t> out) override;

 private:
  ClipPtr clip_;
  size_t at_ = 0;
};

// The voices that sound at once: up to kVoices clips, each played once at its volume, and one
// stream (the playlist) at its own. Mix adds them into the device's buffer, clipped to 16 bits.
// Not thread-safe: the device's callback and the game share it under the device's lock.
class AudioVoices {
 public:
  static constexpr int kVoices = 16;

  // False when every voice is busy: a sound that plays is not cut for a new one.
  bool Play(ClipPtr clip, float volume);
  // Returns the stream it replaces.
  std::unique_ptr<AudioStream> SetStream(std::unique_ptr<AudioStream> stream) {
    return std::exchange(stream_, std::move(stream));
  }
  bool HasStream() const { return stream_ != nullptr; }
  void SetStreamVolume(float volume) { streamVolume_ = volume; }
  // The clips that still sound, with their volumes.
  struct Sounding {
    const Clip* clip;
    float volume;
  };
  std::vector<Sounding> Playing() const;

  void Mix(std::span<int16_t> out);

 private:
  struct Voice {
    ClipPtr clip;
    size_t at = 0;
    float volume = 0;
  };
  std::vector<Voice> voices_;
  std::unique_ptr<AudioStream> stream_;
  float streamVolume_ = 1;
  std::vector<float> sum_;
  std::vector<int16_t> streamBlock_;
};

}  // namespace engine
