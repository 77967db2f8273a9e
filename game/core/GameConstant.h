#pragma once

namespace game {

// Constants the whole game shares: preference keys first.
struct GameConstant {
  static constexpr const char* SoundSwitch = "SoundSwitch";
  static constexpr const char* MusicSwitch = "misic";
};

}  // namespace game
