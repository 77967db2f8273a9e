#include "game/services/MusicController.h"

#include "engine/platform/Services.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "game/core/ApplicationModel.h"

namespace game {
namespace {

constexpr float kPlaylistVolume = 0.5f;
const std::string kFadeId = "playlist fade";

// A new fade replaces a running one, so a stop is never undone by an earlier fade-in.
engine::Tween FadePlaylist(float volume, float seconds) {
  engine::Runtime::Get().Tweens().Kill(kFadeId);
  // The mixer is looked up at each step: the front end may replace it while a fade runs.
  return engine::To([] { return engine::Services::Audio().PlaylistVolume(); },
                    [](float v) { engine::Services::Audio().SetPlaylistVolume(v); }, volume, seconds)
      .SetId(kFadeId);
}

}  // namespace

void MusicController::PlayMusicByName(const std::string& musicName, float pitch, float volum) {
  if (!ApplicationModel::sound()) return;
  engine::Services::Audio().PlaySound(musicName, pitch, volum);
}

void MusicController::PlaySoundPlayList(const std::string& name) {
  if (!ApplicationModel::music()) return;
  FadePlaylist(kPlaylistVolume, 1.5f).OnComplete([name] {
    engine::Services::Audio().StartPlaylist(name);
    FadePlaylist(kPlaylistVolume, 1.5f);
  });
}

void MusicController::StopPlayListSound(bool needFade) {
  auto& mixer = engine::Services::Audio();
  if (!mixer.HasPlaylist()) return;
  if (!needFade) {
    mixer.StopPlaylist();
    return;
  }
  FadePlaylist(0, 1).OnComplete([] { engine::Services::Audio().StopPlaylist(); });
}

}  // namespace game
