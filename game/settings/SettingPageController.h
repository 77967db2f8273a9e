#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/home/PopWindow.h"

namespace game {

// The settings pop-up of the home screen: the sound switch, the vibration button (haptics are
// always on), the feedback mail, restoring purchases, the progress transfer, the credits and the
// version.
class SettingPageController : public engine::Component, public engine::SingleInstance<SettingPageController> {
 public:
  engine::Text* version = nullptr;
  engine::Button* soundBtn = nullptr;  // with the children "on" and "off", one of them visible
  engine::Button* vibrationBtn = nullptr;
  engine::Button* contactBtn = nullptr;
  engine::Button* restoreBtn = nullptr;
  engine::Button* transferBtn = nullptr;
  engine::Button* creditsBtn = nullptr;
  engine::Button* closeBtn = nullptr;

  // Pops the settings up (the home screen's settings button).
  static void Show();
  void OnCloseClick();
  void OnSoundClick();
  void OnVibrationClick() {}
  void OnContactClick();
  void OnRestoreClick();
  // Opens the "Transferir progreso" pop-up over the settings.
  void OnTransferClick();
  // Opens the credits pop-up over the settings.
  void OnCreditsClick();

  std::string_view TypeName() const override { return "SettingPageController"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  PopWindow* window() const;
  void refreshSoundSwitch();
};

}  // namespace game
