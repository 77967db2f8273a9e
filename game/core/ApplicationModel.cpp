/*
 * Keeps the player's balances, progress and switches as integer entries of the preference store,
 * under keys taken from GameConstant. Getters supply a default for a key not yet written and hold
 * counts to a lowest value, so callers need no check of their own. The balance and prop setters
 * write first and send their message second, so a listener that reads the store back finds the new
 * value. Record books a finished level through these accessors, and isLevelUnlocked and
 * isInProtect later read what it wrote.
 */
#include "game/core/ApplicationModel.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/store/Prefs.h"
#include "game/core/GameConstant.h"
#include "game/core/MessageCenter.h"

namespace game {
namespace {

constexpr int32_t kProtectedCompletions = 5;

engine::PreferenceStore& Store() { return engine::Prefs::Store(); }

// The fallback stands in for a missing key: 1 makes a switch start on, 0 makes a flag start unset.
bool ReadFlag(const char* key, int fallback) { return Store().GetInt(key, fallback) == 1; }
void WriteFlag(const char* key, bool on) { Store().SetInt(key, on ? 1 : 0); }

// Saturates rather than overflowing on a tampered store.
int32_t Increment(int32_t value) { return value == std::numeric_limits<int32_t>::max() ? value : value + 1; }

}  // namespace

// Counts read back are held to their range: a store edited by hand, or damaged, may hold a
// level counter of 0 ("Nivel 0", a level no package is made for) or a negative balance.
int32_t ApplicationModel::DiamondCnt() { return std::max(Store().GetInt(GameConstant::DiamondCnt, 200), 0); }
void ApplicationModel::DiamondCnt(int32_t value) {
  // Clamped before both the write and the message, so listeners hear the balance that was kept: a
  // value of -30 stores 0 and announces 0.
  int32_t stored = std::max(value, 0);
  Store().SetInt(GameConstant::DiamondCnt, stored);
  MessageCenter::sendMsgDiamondCntChange(stored);
}

int32_t ApplicationModel::HintCnt() { return std::max(Store().GetInt(GameConstant::HintCount, 2), 0); }
void ApplicationModel::HintCnt(int32_t value) {
  Store().SetInt(GameConstant::HintCount, value);
  MessageCenter::sendMsgHintCntChanged(value);
}

int32_t ApplicationModel::DeleteCnt() { return std::max(Store().GetInt(GameConstant::DeleteCount, 2), 0); }
void ApplicationModel::DeleteCnt(int32_t value) {
  Store().SetInt(GameConstant::DeleteCount, value);
  MessageCenter::sendMsgDeleteCntChanged(value);
}

// No upper limit applies here; GameManager::MainLevelIdFor folds a counter beyond the last content
// level back onto existing levels.
int32_t ApplicationModel::CurrMainLevelId() { return std::max(Store().GetInt(GameConstant::CurrentLevelId, 1), 1); }
void ApplicationModel::CurrMainLevelId(int32_t value) { Store().SetInt(GameConstant::CurrentLevelId, value); }

bool ApplicationModel::tutor1Finished() { return ReadFlag(GameConstant::Tutor1Finished, 0); }
void ApplicationModel::tutor1Finished(bool done) { WriteFlag(GameConstant::Tutor1Finished, done); }
bool ApplicationModel::tutor2Finished() { return ReadFlag(GameConstant::Tutor2Finished, 0); }
void ApplicationModel::tutor2Finished(bool done) { WriteFlag(GameConstant::Tutor2Finished, done); }
bool ApplicationModel::tutor3Finished() { return ReadFlag(GameConstant::Tutor3Finished, 0); }
void ApplicationModel::tutor3Finished(bool done) { WriteFlag(GameConstant::Tutor3Finished, done); }
bool ApplicationModel::tutor4Finished() { return ReadFlag(GameConstant::Tutor4Finished, 0); }
void ApplicationModel::tutor4Finished(bool done) { WriteFlag(GameConstant::Tutor4Finished, done); }

bool ApplicationModel::sound() { return ReadFlag(GameConstant::SoundSwitch, 1); }
void ApplicationModel::sound(bool on) { WriteFlag(GameConstant::SoundSwitch, on); }
bool ApplicationModel::music() { return ReadFlag(GameConstant::MusicSwitch, 1); }
void ApplicationModel::music(bool on) { WriteFlag(GameConstant::MusicSwitch, on); }

void ApplicationModel::Record(GameType gameType, const std::string& id, const engine::LocalDate&) {
  if (gameType == GameType::Main) {
    // Advances from the stored counter, not from id, so Record must run once per completion: with
    // 12 stored, it writes 13 and reports max_level 13.
    int32_t next = Increment(CurrMainLevelId());
    CurrMainLevelId(next);
    OnUserProperty("max_level", std::to_string(next));
  }
  engine::Log::Warning(std::string("will record ") + GameConstant::LevelPassed + id);
  // A replay writes the same 1 again, while the total below counts replays too.
  Store().SetInt(GameConstant::LevelPassed + id, 1);
  Store().SetInt(GameConstant::PlayedTotalLevel,
                 Increment(std::max(Store().GetInt(GameConstant::PlayedTotalLevel, 0), 0)));
}

// To learn whether a win is the first one, ask before Record runs, as GameManager::VictoryGame
// does.
bool ApplicationModel::isLevelUnlocked(const std::string& lvid) {
  return Store().GetInt(GameConstant::LevelPassed + lvid, 0) == 1;
}

bool ApplicationModel::isInProtect() {
  // Totals 0 to 4 are protected; the fifth completion makes the total 5 and ends it.
  return Store().GetInt(GameConstant::PlayedTotalLevel, 0) < kProtectedCompletions;
}

void ApplicationModel::MakeVibrate(engine::HapticImpact type) { engine::Services::Haptics().Impact(type); }

}  // namespace game
