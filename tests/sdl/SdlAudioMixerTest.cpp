/*
 * Plays the game's built sounds through the SDL_mixer backend on machines without a sound card and
 * asks SDL_mixer itself what is playing and how loud. Each test gets a temporary folder, used for
 * playlists and for deliberately damaged files, and names a driver that does not exist so that the
 * mixer must fall back to SDL's dummy one. SDL_mixer's channels and music are global to the
 * process, so tests halt the channels wherever leftovers would disturb the next check.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/scene/Runtime.h"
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

  // The chunks playing now, one entry per channel.
  static std::multiset<Mix_Chunk*> Playing() {
    // A multiset, because one chunk may play on several channels at once and each of them has to
    // count. Asking for -1 channels only returns their number.
    std::multiset<Mix_Chunk*> chunks;
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
      // SDL_mixer remembers the last chunk of a channel even after it has ended, so the playing
      // check must come first.
      if (Mix_Playing(channel)) chunks.insert(Mix_GetChunk(channel));
    }
    return chunks;
  }
  // Returns -1 when nothing plays, which the volume cases use as their expected value for silence.
  static int VolumeOfTheOnlyPlayingChannel() {
    int found = -1;
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
      if (Mix_Playing(channel)) {
        EXPECT_EQ(found, -1) << "more than one channel plays";
        found = Mix_Volume(channel, -1);
      }
    }
    return found;
  }

  fs::path folder;
};

}  // namespace

TEST_F(SdlAudioMixerTest, FallsBackToTheDummyDriverAndPlaysEverySoundOfTheGame) {
  // The capture has to be in place before the mixer opens, since the fallback is logged during
  // opening.
  LogCapture log;
  auto mixer = engine::OpenSdlAudio(kBuiltSounds, folder);
  ASSERT_TRUE(static_cast<SdlAudioMixer&>(*mixer).IsOpen());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].text.find("dummy"), std::string::npos) << log.lines[0].text;

  for (const char* name : kGameSoundNames) {
    mixer->PlaySound(name, 1, 1);
    Mix_HaltChannel(-1);
  }
  // Still the single line about the driver: a sound that was missing or failed to load would have
  // added a warning.
  EXPECT_EQ(log.lines.size(), 1u) << log.lines.back().text;
}

TEST_F(SdlAudioMixerTest, PlaysAtTheVolumeAskedWithinRange) {
  SdlAudioMixer mixer(kBuiltSounds, folder);
  const struct {
    float asked;
    // A volume of 0.5 becomes 0.5 * 128 = 64 and 2 is held at 128, while 0, a negative number and
    // NaN start no channel at all.
    int expected;  // SDL_mixer's channel volume, 0 to 128; -1 when nothing plays
  } cases[] = {{1, 128}, {0.5f, 64}, {2, 128}, {0, -1}, {-1, -1}, {NAN, -1}};
  for (const auto& [asked, expected] : cases) {
    SCOPED_TRACE(asked);
    mixer.PlaySound("button", 1, asked);
    EXPECT_EQ(VolumeOfTheOnlyPlayingChannel(), expected);
    Mix_HaltChannel(-1);
  }
}

TEST_F(SdlAudioMixerTest, PicksEveryVariationOfAGroup) {
  engine::Runtime runtime;
  // A fixed seed makes the picks the same on every run, so 16 draws cannot miss one of the three
  // variations by chance on some runs only.
  runtime.random.Seed(7);
  SdlAudioMixer mixer(kBuiltSounds, folder);
  // Nothing is halted in between, so all 16 sounds are still on their channels when they are
  // counted.
  for (int i = 0; i < 16; ++i) mixer.PlaySound("collect_coins", 1, 1);
  auto playing = Playing();
  EXPECT_EQ(playing.size(), 16u);
  EXPECT_EQ(std::set(playing.begin(), playing.end()).size(), 3u);
}

TEST_F(SdlAudioMixerTest, UnknownAndDamagedGroupsWarnOnceAndPlayNothing) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // mixer looks for it.
  std::ofstream(folder / "broken.wav") << "RIFF, but nothing of a sound";
  SdlAudioMixer mixer(folder, folder);
  LogCapture log;
  for (const char* name : {"broken", "no such sound", "broken", "no such sound"}) mixer.PlaySound(name, 1, 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);  // broken: cannot load, then no sound; then the unknown one
  EXPECT_TRUE(Playing().empty());
}

TEST_F(SdlAudioMixerTest, PlaylistPlaysStopsAndKeepsItsVolume) {
  // The playlist is started as "calm", without the number in the file name. The copy must exist
  // before the mixer is created.
  fs::copy_file(kBuiltSounds / "success_level.wav", folder / "calm-1.wav");
  SdlAudioMixer mixer(kBuiltSounds, folder);
  EXPECT_TRUE(mixer.HasPlaylist());

  mixer.StartPlaylist("calm");
  EXPECT_TRUE(Mix_PlayingMusic());
  mixer.StopPlaylist();
  EXPECT_FALSE(Mix_PlayingMusic());

  LogCapture log;
  mixer.StartPlaylist("no such playlist");
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);

  const struct {
    float set, read;
    int mixerVolume;
  } cases[] = {{0.25f, 0.25f, 32}, {3, 1, 128}, {-1, 0, 0}, {NAN, 0, 0}, {1, 1, 128}};
  // Values are clamped to 0 through 1 and NaN counts as 0. The mixer's own scale is checked
  // alongside: 0.25 * 128 = 32.
  for (const auto& [set, read, mixerVolume] : cases) {
    SCOPED_TRACE(set);
    mixer.SetPlaylistVolume(set);
    EXPECT_EQ(mixer.PlaylistVolume(), read);
    EXPECT_EQ(Mix_VolumeMusic(-1), mixerVolume);
  }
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
