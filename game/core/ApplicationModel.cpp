#include "game/core/ApplicationModel.h"

#include "engine/platform/Services.h"
#include "engine/store/Prefs.h"
#include "game/core/GameConstant.h"

namespace game {
namespace {

bool ReadSwitch(const char* key) { return engine::Prefs::Store().GetInt(key, 1) == 1; }
void WriteSwitch(const char* key, bool on) { engine::Prefs::Store().SetInt(key, on ? 1 : 0); }

}  // namespace

bool ApplicationModel::sound() { return ReadSwitch(GameConstant::SoundSwitch); }
void ApplicationModel::sound(bool on) { WriteSwitch(GameConstant::SoundSwitch, on); }
bool ApplicationModel::music() { return ReadSwitch(GameConstant::MusicSwitch); }
void ApplicationModel::music(bool on) { WriteSwitch(GameConstant::MusicSwitch, on); }
void ApplicationModel::MakeVibrate(engine::HapticImpact type) { engine::Services::Haptics().Impact(type); }

}  // namespace game
