#pragma once

#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "engine/platform/Audio.h"

namespace engine {

// The audio mixer on SDL2_mixer. A sound group NAME is soundsDir/NAME.wav with its variations
// NAME-2.wav, NAME-3.wav ...; each group is loaded on first play and kept. A playlist NAME is the
// tracks musicDir/NAME*.ogg and NAME*.wav. Without an audio device it stays silent and harmless.
// SDL_mixer is global: one mixer at a time, on the main thread, gone before SDL_Quit.
class SdlAudioMixer : public AudioMixer {
 public:
  SdlAudioMixer(std::filesystem::path soundsDir, std::filesystem::path musicDir);
  ~SdlAudioMixer() override;
  SdlAudioMixer(const SdlAudioMixer&) = delete;
  SdlAudioMixer& operator=(const SdlAudioMixer&) = delete;

  // Whether a device (a real one or SDL's dummy driver) is open.
  bool IsOpen() const { return open_; }

  void PlaySound(std::string_view group, float pitch, float volume) override;
  bool HasPlaylist() const override { return true; }
  void StartPlaylist(std::string_view name) override;
  void StopPlaylist() override;
  float PlaylistVolume() const override { return playlistVolume_; }
  void SetPlaylistVolume(float volume) override;

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
  };
  struct MusicDeleter {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
  using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

  const std::vector<ChunkPtr>& Group(std::string_view name);
  std::vector<std::filesystem::path> PlaylistTracks(std::string_view name) const;
  int RandomIndex(int count);

  std::filesystem::path soundsDir_, musicDir_;
  bool open_ = false;
  std::map<std::string, std::vector<ChunkPtr>, std::less<>> groups_;
  MusicPtr music_;
  float playlistVolume_ = 1;
  Random fallbackRandom_;
};

// The mixer the app installs with Services::SetAudio.
std::unique_ptr<AudioMixer> OpenSdlAudio(const std::filesystem::path& soundsDir, const std::filesystem::path& musicDir);

}  // namespace engine
