#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/sdl/SdlAudioFiles.h"
#include "engine/sdl/SdlAudioMixer.h"
#include "sdl/SoundNames.h"
#include "support/LogCapture.h"

using engine::LogLevel;
using engine::SdlAudioMixer;
namespace fs = std::filesystem;

namespace {

const fs::path kBuiltSounds = fs::path(LUMO_BUILT_ASSETS_DIR) / "sounds";

// No test machine has a sound card to rely on: ask for a driver that does not exist, so that
// the mixer has to fall back as it does on a machine without audio.
class SdlAudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string pattern = (fs::temp_directory_path() / "lumo-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

}  // namespace

TEST_F(SdlAudioMixerTest, FallsBackToTheDummyDriverAndPlaysEverySoundOfTheGame) {
  LogCapture log;
  auto mixer = engine::OpenSdlAudio(kBuiltSounds, folder);
  ASSERT_TRUE(static_cast<SdlAudioMixer&>(*mixer).IsOpen());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].text.find("dummy"), std::string::npos) << log.lines[0].text;

  for (const char* name : kGameSoundNames) mixer->PlaySound(name, 1, 1);
  EXPECT_EQ(log.lines.size(), 1u) << log.lines.back().text;
}

TEST_F(SdlAudioMixerTest, PlaysAtTheVolumeAskedWithinRange) {
  const struct {
    float asked;
    std::vector<float> playing;
  } cases[] = {{1, {1}}, {0.5f, {0.5f}}, {2, {1}}, {0, {}}, {-1, {}}, {NAN, {}}};
  for (const auto& [asked, playing] : cases) {
    SCOPED_TRACE(asked);
    SdlAudioMixer mixer(kBuiltSounds, folder);
    mixer.PlaySound("success_level", 1, asked);  // three quarters of a second: still sounding
    std::vector<float> volumes;
    for (const auto& sounding : mixer.PlayingSounds()) volumes.push_back(sounding.volume);
    EXPECT_EQ(volumes, playing);
  }
}

TEST_F(SdlAudioMixerTest, PicksEveryVariationOfAGroup) {
  engine::Runtime runtime;
  runtime.random.Seed(7);
  SdlAudioMixer mixer(kBuiltSounds, folder);
  for (int i = 0; i < 16; ++i) mixer.PlaySound("collect_coins", 1, 1);
  std::set<const engine::Clip*> clips;
  for (const auto& sounding : mixer.PlayingSounds()) clips.insert(sounding.clip);
  EXPECT_EQ(clips.size(), 3u);
}

TEST_F(SdlAudioMixerTest, UnknownAndDamagedGroupsWarnOnceAndPlayNothing) {
  std::ofstream(folder / "broken.wav") << "RIFF, but nothing of a sound";
  SdlAudioMixer mixer(folder, folder);
  LogCapture log;
  for (const char* name : {"broken", "no such sound", "broken", "no such sound"}) mixer.PlaySound(name, 1, 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);  // broken: cannot load, then no sound; then the unknown one
  EXPECT_TRUE(mixer.PlayingSounds().empty());
}

// A track of either kind, in any rate and channel count, loops in the mixer's format; one that
// does not decode is a warning and plays nothing.
TEST_F(SdlAudioMixerTest, PlaylistPlaysWavAndOggTracksStopsAndKeepsItsVolume) {
  fs::copy_file(kBuiltSounds / "success_level.wav", folder / "calm-1.wav");
  fs::copy_file(fs::path(LUMO_TEST_FIXTURES) / "sounds" / "tone.ogg", folder / "tone-1.ogg");
  std::ofstream(folder / "broken-1.ogg") << "OggS, but nothing of a stream";
  SdlAudioMixer mixer(kBuiltSounds, folder);
  EXPECT_TRUE(mixer.HasPlaylist());

  for (const char* name : {"calm", "tone"}) {
    SCOPED_TRACE(name);
    mixer.StartPlaylist(name);
    EXPECT_TRUE(mixer.PlayingTrack());
    mixer.StopPlaylist();
    EXPECT_FALSE(mixer.PlayingTrack());
  }

  LogCapture log;
  mixer.StartPlaylist("no such playlist");
  mixer.StartPlaylist("broken");
  EXPECT_FALSE(mixer.PlayingTrack());
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);

  const struct {
    float set, read;
  } cases[] = {{0.25f, 0.25f}, {3, 1}, {-1, 0}, {NAN, 0}, {1, 1}};
  for (const auto& [set, read] : cases) {
    SCOPED_TRACE(set);
    mixer.SetPlaylistVolume(set);
    EXPECT_EQ(mixer.PlaylistVolume(), read);
  }
}

// An Ogg track comes out in the mixer's format, as long as it lasts, from the start again at its end.
TEST(SdlAudioFiles, AnOggTrackLoopsInTheMixersFormat) {
  std::string error;
  auto track = engine::OpenTrack(fs::path(LUMO_TEST_FIXTURES) / "sounds" / "tone.ogg", error);
  ASSERT_NE(track, nullptr) << error;
  // A quarter of a second, mono at 22050 Hz: about 11025 stereo frames at 44100 Hz.
  std::vector<int16_t> second(size_t(engine::AudioFormat::kRate) * engine::AudioFormat::kChannels);
  ASSERT_EQ(track->Read(second), second.size()) << "the track goes on past its end";
  auto loudest = [](auto from, auto to) {
    int peak = 0;
    for (auto it = from; it != to; ++it) peak = std::max(peak, std::abs(int(*it)));
    return peak;
  };
  EXPECT_NEAR(loudest(second.begin(), second.begin() + 20000), 16384, 1500) << "a sine at half volume";
  EXPECT_GT(loudest(second.begin() + 25000, second.begin() + 40000), 12000) << "and again after its end";
  for (size_t i = 0; i < 4000; i += 2) ASSERT_EQ(second[i], second[i + 1]) << "mono, on both sides";
}

// Where ALSA finds no card it has its own lines for the terminal; only the mixer's log line says so.
TEST_F(SdlAudioMixerTest, AlsaWithoutACardWritesNothingOfItsOwn) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  // Puts the hint back to what the environment says, so a driver set earlier through the hint does
  // not win over the line above.
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  fs::path captured = folder / "stderr.txt";
  fflush(stderr);
  int saved = dup(2);
  ASSERT_GE(saved, 0);
  FILE* file = fopen(captured.c_str(), "w");
  ASSERT_NE(file, nullptr);
  // The swap is made on the file descriptor, because a C library prints through its own path to
  // descriptor 2 and would slip past a C++ stream buffer.
  dup2(fileno(file), 2);
  { SdlAudioMixer mixer(kBuiltSounds, folder); }
  // Flush while descriptor 2 still leads to the file, then restore it before any check, so that
  // failure messages reach the terminal again.
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(file);
  std::ifstream in(captured);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
}
