#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The audio mixer: sound groups by name (a variation picked at random) and one playlist.
class AudioMixer {
 public:
  virtual ~AudioMixer() = default;
  virtual void PlaySound(std::string_view group, float pitch, float volume) = 0;
  virtual bool HasPlaylist() const = 0;
  virtual void StartPlaylist(std::string_view name) = 0;
  virtual void StopPlaylist() = 0;
  virtual float PlaylistVolume() const = 0;
  virtual void SetPlaylistVolume(float volume) = 0;
};

// A mixer that plays nothing and remembers what it was asked to play: headless runs and tests.
class RecordingAudioMixer : public AudioMixer {
 public:
  struct Played {
    std::string group;
    float pitch, volume;
  };
  void PlaySound(std::string_view group, float pitch, float volume) override {
    played_.push_back({std::string(group), pitch, volume});
  }
  bool HasPlaylist() const override { return true; }
  void StartPlaylist(std::string_view name) override { playlist_ = name; }
  void StopPlaylist() override { playlist_.clear(); }
  float PlaylistVolume() const override { return volume_; }
  void SetPlaylistVolume(float volume) override { volume_ = volume; }

  const std::vector<Played>& History() const { return played_; }
  // Returns what was played since the last call and forgets it.
  std::vector<Played> TakePlayed() { return std::exchange(played_, {}); }
  const std::string& Playlist() const { return playlist_; }

 private:
  std::vector<Played> played_;
  std::string playlist_;
  float volume_ = 1;
};

}  // namespace engine
