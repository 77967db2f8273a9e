/*
 * Feeds short clips of known samples to AudioVoices and compares the mixed output with sums worked
 * out by hand, so no sound device takes part. Clips go in through Play or SetStream, and a call to
 * Mixed takes the next stretch of them, so the order of calls within a test matters. The tests
 * share no state.
 */
#include "engine/sdl/AudioVoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::AudioVoices;
using engine::Clip;

namespace {

engine::ClipPtr ClipOf(std::vector<int16_t> samples) { return std::make_shared<const Clip>(std::move(samples)); }

std::vector<int16_t> Mixed(AudioVoices& voices, size_t samples) {
  std::vector<int16_t> out(samples, 1234);  // what the device's buffer held before
  voices.Mix(out);
  return out;
}

}  // namespace

TEST(AudioVoices, SoundsAddAtTheirVolumesClippedTo16BitsAndEndWithTheirClip) {
  AudioVoices voices;
  voices.Play(ClipOf({1000, -1000, 30000, -30000, 8}), 1);
  voices.Play(ClipOf({100, 100, 10000, -10000}), 0.5f);
  // Third sample: 30000 + 10000 * 0.5 = 35000, clipped to 32767. The fifth is the longer clip
  // alone, the sixth silence.
  EXPECT_EQ(Mixed(voices, 6), (std::vector<int16_t>{1050, -950, 32767, -32768, 8, 0}));
  EXPECT_TRUE(voices.Playing().empty()) << "both clips have ended";
  EXPECT_EQ(Mixed(voices, 2), (std::vector<int16_t>{0, 0})) << "silence, not what the buffer held";
}

TEST(AudioVoices, AClipLongerThanABufferGoesOnInTheNext) {
  AudioVoices voices;
  voices.Play(ClipOf({1, 2, 3, 4, 5, 6}), 1);
  EXPECT_EQ(Mixed(voices, 4), (std::vector<int16_t>{1, 2, 3, 4}));
  ASSERT_EQ(voices.Playing().size(), 1u);
  EXPECT_EQ(Mixed(voices, 4), (std::vector<int16_t>{5, 6, 0, 0}));
}

TEST(AudioVoices, ABusyMixerDropsTheNewSoundAndKeepsThePlayingOnes) {
  AudioVoices voices;
  auto clip = ClipOf(std::vector<int16_t>(64, 1));
  for (int i = 0; i < AudioVoices::kVoices; ++i) EXPECT_TRUE(voices.Play(clip, 1));
  EXPECT_FALSE(voices.Play(ClipOf({5, 5}), 1));
  EXPECT_EQ(voices.Playing().size(), size_t(AudioVoices::kVoices));
  // Every voice adds 1, so the sum counts the voices; the refused clip would have added 5 more.
  EXPECT_EQ(Mixed(voices, 2)[0], AudioVoices::kVoices);
}

TEST(AudioVoices, ThePlaylistTrackLoopsAtItsOwnVolumeUnderTheSounds) {
  AudioVoices voices;
  voices.SetStream(std::make_unique<engine::LoopingClip>(ClipOf({100, 200, 300, 400})));
  voices.SetStreamVolume(0.5f);
  voices.Play(ClipOf({1, 1}), 1);
  // The halved track gives 50, 100, 150, 200, then starts over; the sound adds 1 to the first two
  // samples only.
  EXPECT_EQ(Mixed(voices, 6), (std::vector<int16_t>{51, 101, 150, 200, 50, 100}));
  EXPECT_EQ(Mixed(voices, 2), (std::vector<int16_t>{150, 200}));
  EXPECT_NE(voices.SetStream(nullptr), nullptr) << "the stream replaced is handed back";
  EXPECT_EQ(Mixed(voices, 2), (std::vector<int16_t>{0, 0}));
}

TEST(AudioVoices, AnEmptyTrackIsSilence) {
  engine::LoopingClip empty(ClipOf({}));
  std::vector<int16_t> out(4);
  EXPECT_EQ(empty.Read(out), 0u);
}
