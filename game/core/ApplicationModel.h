#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/platform/Haptics.h"
#include "game/core/GameType.h"

namespace game {

// The player model: static properties over the preference store. Nothing is kept in memory:
// every read and write goes to the store, so every screen sees a change at once. A bool reads
// true only when the stored int is exactly 1.
class ApplicationModel {
 public:
  ApplicationModel() = delete;

  // Coin balance (default 200). A negative value is stored as 0; the stored value is announced.
  static int32_t DiamondCnt();
  static void DiamondCnt(int32_t value);
  // Free props (default 2 each), stored as given and announced.
  static int32_t HintCnt();
  static void HintCnt(int32_t value);
  static int32_t DeleteCnt();
  static void DeleteCnt(int32_t value);
  // The next main level to play (default 1).
  static int32_t CurrMainLevelId();
  static void CurrMainLevelId(int32_t value);

  static bool tutor1Finished();
  static void tutor1Finished(bool done);
  static bool tutor2Finished();
  static void tutor2Finished(bool done);
  static bool tutor3Finished();
  static void tutor3Finished(bool done);
  static bool tutor4Finished();
  static void tutor4Finished(bool done);

  // Sound effects and background music (default on).
  static bool sound();
  static void sound(bool on);
  static bool music();
  static void music(bool on);

  // Marks a level completed: a main level advances the counter and sets the user property
  // "max_level"; every completion counts in "played_total_levels". The daily date is not needed:
  // the id already names the puzzle.
  static void Record(GameType gameType, const std::string& id, const engine::LocalDate& date = {});
  // Whether the level has been completed at least once.
  static bool isLevelUnlocked(const std::string& lvid);
  // New-player protection: fewer than five completions of any levels.
  static bool isInProtect();
  // Haptic feedback of that type, without any setting check.
  static void MakeVibrate(engine::HapticImpact type);

  // User properties to set (name, value); the analytics facade subscribes.
  static inline engine::Event<const std::string&, const std::string&> OnUserProperty;
};

}  // namespace game
