/*
 * Runs the settings pop-up: it opens and closes the window, shows the sound state and sends the
 * clicks on to the service or pop-up that does the work. Load finds the controls, Awake claims the
 * single instance and connects them, and the static Show then goes through that instance. The
 * sound state is not kept here but read from ApplicationModel whenever the switch is drawn.
 */
#include "game/settings/SettingPageController.h"

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "game/core/ApplicationModel.h"
#include "game/economy/VESKIAPManager.h"
#include "game/services/MusicController.h"
#include "game/settings/CreditsPopController.h"
#include "game/settings/FeedbackUtils.h"
#include "game/settings/ProgressTransferPopController.h"

namespace game {

void SettingPageController::Show() {
  auto* page = Instance();
  // Covers both a scene without this page and a page whose node has no PopWindow.
  if (!page || !page->window()) {
    engine::Log::Warning("settings: there is no settings pop-up to show");
    return;
  }
  page->window()->DoPopShowAnimation();
}

void SettingPageController::Awake() {
  // A component that does not get the instance stops here, so its buttons stay without listeners.
  if (!ClaimInstance()) return;
  auto listen = [](engine::Button* button, auto handler) {
    if (!button) return;
    button->SetListener(handler);
  };
  listen(soundBtn, [this] { OnSoundClick(); });
  listen(vibrationBtn, [this] { OnVibrationClick(); });
  listen(contactBtn, [this] { OnContactClick(); });
  listen(restoreBtn, [this] { OnRestoreClick(); });
  listen(transferBtn, [this] { OnTransferClick(); });
  listen(creditsBtn, [this] { OnCreditsClick(); });
  listen(closeBtn, [this] { OnCloseClick(); });
}

// Drawn again each time the page is enabled, since the setting may have changed while it was off.
void SettingPageController::OnEnable() { refreshSoundSwitch(); }

void SettingPageController::Start() {
  if (version) version->SetText("- Versión: " + engine::CurrentDevice().version + " -");
}

PopWindow* SettingPageController::window() const { return GetNode()->GetComponent<PopWindow>(); }

void SettingPageController::refreshSoundSwitch() {
  if (!soundBtn) return;
  // Read once, so that the two marks cannot disagree: with the sound on, "off" is hidden and "on"
  // is shown.
  const bool on = ApplicationModel::sound();
  if (auto* off = soundBtn->GetNode()->Find("off")) off->SetActive(!on);
  if (auto* onMark = soundBtn->GetNode()->Find("on")) onMark->SetActive(on);
}

void SettingPageController::OnCloseClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (auto* pop = window()) pop->DoPopHideAnimation();
}

void SettingPageController::OnSoundClick() {
  ApplicationModel::sound(!ApplicationModel::sound());
  // The new value has to be stored first, because the switch is drawn from ApplicationModel.
  refreshSoundSwitch();
  // Silent when the sound has just been switched off.
  MusicController::PlayMusicByName("button", 1, 1);
}

void SettingPageController::OnContactClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  VESK::FeedbackUtils::SendEmail();
}

void SettingPageController::OnRestoreClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (auto* glue = VESKIAPManager::Instance())
    glue->Restore();
  else
    engine::Log::Warning("settings: no purchasing glue; nothing to restore");
}

void SettingPageController::OnTransferClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  // The settings window is not hidden here, so the transfer pop-up opens with the settings still
  // up.
  ProgressTransferPopController::Show();
}

void SettingPageController::OnCreditsClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  CreditsPopController::Show();
}

void SettingPageController::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  version = ctx.Optional<engine::Text>(GetNode(), props, "version");
  soundBtn = ctx.Optional<engine::Button>(GetNode(), props, "soundBtn");
  vibrationBtn = ctx.Optional<engine::Button>(GetNode(), props, "vibrationBtn");
  contactBtn = ctx.Optional<engine::Button>(GetNode(), props, "contactBtn");
  restoreBtn = ctx.Optional<engine::Button>(GetNode(), props, "restoreBtn");
  transferBtn = ctx.Optional<engine::Button>(GetNode(), props, "transferBtn");
  creditsBtn = ctx.Optional<engine::Button>(GetNode(), props, "creditsBtn");
  closeBtn = ctx.Optional<engine::Button>(GetNode(), props, "closeBtn");
}

}  // namespace game
