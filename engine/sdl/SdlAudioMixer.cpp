#include "engine/sdl/SdlAudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/sdl/AudioSystemMessages.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kChannels = 16;

bool OpenDevice() {
  QuietAudioSystemMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

int MixerVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

}  // namespace

SdlAudioMixer::SdlAudioMixer(fs::path soundsDir, fs::path musicDir)
    : soundsDir_(std::move(soundsDir)), musicDir_(std::move(musicDir)) {
  open_ = OpenDevice();
  if (!open_) {
    // No sound card (CI, containers): SDL's dummy driver takes the output, so the game runs the same.
    std::string reason = SDL_GetError();
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    open_ = OpenDevice();
    if (open_) {
      Log::Info(Log::Cat("audio: no device (", reason, "); sounds go to the dummy driver"));
    } else {
      Log::Warning(Log::Cat("audio: no device (", reason, "; dummy driver: ", SDL_GetError(), "); sounds are silent"));
      return;
    }
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(kChannels);
}

SdlAudioMixer::~SdlAudioMixer() {
  if (!open_) return;
  groups_.clear();
  music_.reset();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL_mixer cannot change pitch; the game plays everything at pitch 1, so pitch is not applied.
void SdlAudioMixer::PlaySound(std::string_view group, float, float volume) {
  if (!open_ || !(volume > 0)) return;
  const auto& chunks = Group(group);
  if (chunks.empty()) return;
  // A busy mixer drops the sound rather than cut one that plays.
  int channel = Mix_GroupAvailable(-1);
  if (channel < 0) return;
  Mix_Volume(channel, MixerVolume(std::min(volume, 1.f)));
  Mix_PlayChannel(channel, chunks[RandomIndex(static_cast<int>(chunks.size()))].get(), 0);
}

const std::vector<SdlAudioMixer::ChunkPtr>& SdlAudioMixer::Group(std::string_view name) {
  if (auto it = groups_.find(name); it != groups_.end()) return it->second;
  std::vector<ChunkPtr> chunks;
  std::error_code error;
  for (int n = 1;; ++n) {
    fs::path file = soundsDir_ / (std::string(name) + (n == 1 ? "" : "-" + std::to_string(n)) + ".wav");
    if (!fs::exists(file, error)) break;
    if (ChunkPtr chunk{Mix_LoadWAV(file.c_str())}) {
      chunks.push_back(std::move(chunk));
    } else {
      Log::Warning(Log::Cat("audio: cannot load ", file, ": ", Mix_GetError()));
    }
  }
  if (chunks.empty()) Log::Warning(Log::Cat("audio: no sound \"", name, "\" in ", soundsDir_));
  return groups_.emplace(std::string(name), std::move(chunks)).first->second;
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
  if (!open_) return;
  auto tracks = PlaylistTracks(name);
  if (tracks.empty()) {
    Log::Warning(Log::Cat("audio: no playlist \"", name, "\" in ", musicDir_));
    return;
  }
  // One track of the list, picked at random, loops until the playlist stops: going on to the next
  // track would have to start from the music-finished callback, which runs on the audio thread.
  const fs::path& track = tracks[RandomIndex(static_cast<int>(tracks.size()))];
  StopPlaylist();
  music_.reset(Mix_LoadMUS(track.c_str()));
  if (!music_) {
    Log::Warning(Log::Cat("audio: cannot load ", track, ": ", Mix_GetError()));
    return;
  }
  Mix_PlayMusic(music_.get(), -1);
}

void SdlAudioMixer::StopPlaylist() {
  if (!open_) return;
  Mix_HaltMusic();
  music_.reset();
}

void SdlAudioMixer::SetPlaylistVolume(float volume) {
  playlistVolume_ = std::isnan(volume) ? 0 : std::clamp(volume, 0.f, 1.f);
  if (open_) Mix_VolumeMusic(MixerVolume(playlistVolume_));
}

std::unique_ptr<AudioMixer> OpenSdlAudio(const fs::path& soundsDir, const fs::path& musicDir) {
  return std::make_unique<SdlAudioMixer>(soundsDir, musicDir);
}

}  // namespace engine
