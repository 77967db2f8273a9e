#pragma once

#include <string>

namespace game {

// The single door to the audio mixer; sound effects respect the player's sound switch.
class MusicController {
 public:
  static void PlayMusicByName(const std::string& musicName, float pitch = 1, float volum = 1);
  static void PlaySoundPlayList(const std::string& name);
  static void StopPlayListSound(bool needFade);
};

}  // namespace game
