#include "engine/sdl/SdlAudioMixer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/sdl/AudioSystemMessages.h"
#include "engine/sdl/SdlAudioFiles.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The device in the mixer's format (SDL converts where the card wants another); 0 when none opens.
SDL_AudioDeviceID OpenDevice(void* mixer, void (*fill)(void*, Uint8*, int)) {
  QuietAudioSystemMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = AudioFormat::kRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = AudioFormat::kChannels;
  wanted.samples = 1024;
  wanted.callback = fill;
  wanted.userdata = mixer;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device != 0) return device;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return 0;
}

// A volume asked for, within 0 to 1; nothing (not a number) is silence.
float Clamped(float volume) { return std::isnan(volume) ? 0 : std::clamp(volume, 0.f, 1.f); }

// Holds the device's lock: the callback and the game never touch the voices at once.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

SdlAudioMixer::SdlAudioMixer(fs::path soundsDir, fs::path musicDir)
    : soundsDir_(std::move(soundsDir)), musicDir_(std::move(musicDir)) {
  device_ = OpenDevice(this, Fill);
  if (device_ == 0) {
    // No sound card (CI, containers): SDL's dummy driver takes the output, so the game runs the same.
    std::string reason = SDL_GetError();
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    device_ = OpenDevice(this, Fill);
    if (device_ != 0) {
      Log::Info(Log::Cat("audio: no device (", reason, "); sounds go to the dummy driver"));
    } else {
      Log::Warning(Log::Cat("audio: no device (", reason, "; dummy driver: ", SDL_GetError(), "); sounds are silent"));
      return;
    }
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioMixer::~SdlAudioMixer() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioMixer::Fill(void* self, Uint8* stream, int length) {
  // Called on the device's thread, which holds the lock meanwhile.
  auto* mixer = static_cast<SdlAudioMixer*>(self);
  mixer->voices_.Mix(std::span(reinterpret_cast<int16_t*>(stream), size_t(length) / sizeof(int16_t)));
}

// Pitch is not applied: the game plays everything at pitch 1.
void SdlAudioMixer::PlaySound(std::string_view group, float, float volume) {
  if (device_ == 0 || !(volume > 0)) return;
  const auto& clips = Group(group);
  if (clips.empty()) return;
  ClipPtr clip = clips[RandomIndex(static_cast<int>(clips.size()))];
  DeviceLock lock(device_);
  voices_.Play(std::move(clip), Clamped(volume));  // a busy mixer drops the sound
}

std::vector<AudioVoices::Sounding> SdlAudioMixer::PlayingSounds() const {
  if (device_ == 0) return {};
  DeviceLock lock(device_);
  return voices_.Playing();
}

bool SdlAudioMixer::PlayingTrack() const {
  if (device_ == 0) return false;
  DeviceLock lock(device_);
  return voices_.HasStream();
}

const std::vector<ClipPtr>& SdlAudioMixer::Group(std::string_view name) {
  if (auto it = groups_.find(name); it != groups_.end()) return it->second;
  std::vector<ClipPtr> clips;
  std::error_code error;
  for (int n = 1;; ++n) {
    fs::path file = soundsDir_ / (std::string(name) + (n == 1 ? "" : "-" + std::to_string(n)) + ".wav");
    if (!fs::exists(file, error)) break;
    std::string why;
    if (ClipPtr clip = LoadWavClip(file, why)) {
      clips.push_back(std::move(clip));
    } else {
      Log::Warning(Log::Cat("audio: cannot load ", file, ": ", why));
    }
  }
  if (clips.empty()) Log::Warning(Log::Cat("audio: no sound \"", name, "\" in ", soundsDir_));
  return groups_.emplace(std::string(name), std::move(clips)).first->second;
}

int SdlAudioMixer::RandomIndex(int count) {
  Random& random = Runtime::Exists() ? Runtime::Get().random : fallbackRandom_;
  return random.Range(0, count);
}

std::vector<fs::path> SdlAudioMixer::PlaylistTracks(std::string_view name) const {
  std::vector<fs::path> tracks;
  std::error_code error;
  for (fs::directory_iterator it(musicDir_, error), end; !error && it != end; it.increment(error)) {
    const fs::path& file = it->path();
    if (file.filename().string().starts_with(name) && (file.extension() == ".ogg" || file.extension() == ".wav")) {
      tracks.push_back(file);
    }
  }
  std::sort(tracks.begin(), tracks.end());
  return tracks;
}

void SdlAudioMixer::StartPlaylist(std::string_view name) {
  if (device_ == 0) return;
  auto tracks = PlaylistTracks(name);
  if (tracks.empty()) {
    Log::Warning(Log::Cat("audio: no playlist \"", name, "\" in ", musicDir_));
    return;
  }
  // One track of the list, picked at random, loops until the playlist stops.
  const fs::path& track = tracks[RandomIndex(static_cast<int>(tracks.size()))];
  StopPlaylist();
  std::string why;
  std::unique_ptr<AudioStream> stream = OpenTrack(track, why);
  if (!stream) {
    Log::Warning(Log::Cat("audio: cannot load ", track, ": ", why));
    return;
  }
  DeviceLock lock(device_);
  stream = voices_.SetStream(std::move(stream));
}

void SdlAudioMixer::StopPlaylist() {
  if (device_ == 0) return;
  std::unique_ptr<AudioStream> stopped;  // closed once the device has let go of it
  DeviceLock lock(device_);
  stopped = voices_.SetStream(nullptr);
}

void SdlAudioMixer::SetPlaylistVolume(float volume) {
  playlistVolume_ = Clamped(volume);
  if (device_ == 0) return;
  DeviceLock lock(device_);
  voices_.SetStreamVolume(playlistVolume_);
}

std::unique_ptr<AudioMixer> OpenSdlAudio(const fs::path& soundsDir, const fs::path& musicDir) {
  return std::make_unique<SdlAudioMixer>(soundsDir, musicDir);
}

}  // namespace engine
