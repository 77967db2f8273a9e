#pragma once

#include <SDL.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "engine/platform/Audio.h"
#include "engine/sdl/AudioVoices.h"

namespace engine {

// The audio mixer on an SDL audio device, mixing in our own voices. A sound group NAME is
// soundsDir/NAME.wav with its variations NAME-2.wav, NAME-3.wav ...; each group is loaded on
// first play and kept. A playlist NAME is the tracks musicDir/NAME*.ogg and NAME*.wav. Without an
// audio device it stays silent and harmless.
class SdlAudioMixer : public AudioMixer {
 public:
  SdlAudioMixer(std::filesystem::path soundsDir, std::filesystem::path musicDir);
  ~SdlAudioMixer() override;
  SdlAudioMixer(const SdlAudioMixer&) = delete;
  SdlAudioMixer& operator=(const SdlAudioMixer&) = delete;

  // Whether a device (a real one or SDL's dummy driver) is open.
  bool IsOpen() const { return device_ != 0; }

  void PlaySound(std::string_view group, float pitch, float volume) override;
  bool HasPlaylist() const override { return true; }
  void StartPlaylist(std::string_view name) override;
  void StopPlaylist() override;
  float PlaylistVolume() const override { return playlistVolume_; }
  void SetPlaylistVolume(float volume) override;

  // What sounds now: each sound playing with its volume, and whether a playlist track does.
  std::vector<AudioVoices::Sounding> PlayingSounds() const;
  bool PlayingTrack() const;

 private:
  static void Fill(void* self, Uint8* stream, int length);
  const std::vector<ClipPtr>& Group(std::string_view name);
  std::vector<std::filesystem::path> PlaylistTracks(std::string_view name) const;
  int RandomIndex(int count);

  std::filesystem::path soundsDir_, musicDir_;
  SDL_AudioDeviceID device_ = 0;
  AudioVoices voices_;  // under the device's lock
  std::map<std::string, std::vector<ClipPtr>, std::less<>> groups_;
  float playlistVolume_ = 1;
  Random fallbackRandom_;
};

// The mixer the app installs with Services::SetAudio.
std::unique_ptr<AudioMixer> OpenSdlAudio(const std::filesystem::path& soundsDir, const std::filesystem::path& musicDir);

}  // namespace engine
