/*
 * Mixes 16-bit clips and an optional stream into one output block. Mix sums the voices as floats,
 * advances and drops finished ones, adds the stream, and rounds only at the end.
 */
#include "engine/sdl/AudioVoices.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Samples that do not fill a last whole frame are cut, so channels stay in step across the wrap:
// with two channels, 7 samples loop as 6. Without one whole frame it returns 0 and leaves out
// untouched.
size_t LoopingClip::Read(std::span<int16_t> out) {
  size_t length = clip_->size() - clip_->size() % AudioFormat::kChannels;
  if (length == 0) return 0;
  for (size_t written = 0; written < out.size();) {
    size_t n = std::min(out.size() - written, length - at_);
    std::copy_n(clip_->data() + at_, n, out.data() + written);
    written += n;
    at_ = (at_ + n) % length;
  }
  return out.size();
}

bool AudioVoices::Play(ClipPtr clip, float volume) {
  if (int(voices_.size()) >= kVoices) return false;
  voices_.push_back({std::move(clip), 0, volume});
  return true;
}

std::vector<AudioVoices::Sounding> AudioVoices::Playing() const {
  std::vector<Sounding> playing;
  for (const Voice& voice : voices_) playing.push_back({voice.clip.get(), voice.volume});
  return playing;
}

void AudioVoices::Mix(std::span<int16_t> out) {
  std::vector<float>& sum = sum_;
  sum.assign(out.size(), 0.f);
  for (Voice& voice : voices_) {
    size_t n = std::min(out.size(), voice.clip->size() - voice.at);
    const int16_t* from = voice.clip->data() + voice.at;
    for (size_t i = 0; i < n; ++i) sum[i] += from[i] * voice.volume;
    voice.at += n;
  }
  std::erase_if(voices_, [](const Voice& voice) { return voice.at >= voice.clip->size(); });
  if (stream_) {
    streamBlock_.assign(out.size(), 0);
    size_t n = stream_->Read(streamBlock_);
    for (size_t i = 0; i < n; ++i) sum[i] += streamBlock_[i] * streamVolume_;
  }
  // Clamping keeps loud sums from wrapping: 30000 + 10000 becomes 32767.
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(std::clamp(std::lround(sum[i]), -32768L, 32767L));
}

}  // namespace engine
