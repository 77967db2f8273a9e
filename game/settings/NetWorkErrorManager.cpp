#include "game/settings/NetWorkErrorManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/ads/StatisticsController.h"
#include "game/services/MusicController.h"

namespace game {
namespace {

void LogLoadFailure(const std::string& eventId, const std::string& lvid) {
  StatisticsController::Log(eventId, {{"position", lvid}});
}

}  // namespace

void NetWorkErrorManager::Awake() {
  if (!ClaimInstance()) {
    // A second dialog would answer the same failure twice: its whole window goes.
    engine::Node::Destroy(GetNode());
    return;
  }
  window_ = GetNode()->GetComponent<PopWindow>();
  if (!window_) engine::Log::Error("network-error dialog " + GetNode()->Path() + " has no PopWindow");
}

void NetWorkErrorManager::Show(Callback onErrorRetry, Callback onErrorClose, std::string lvid) {
  engine::Log::Info("net work error");
  if (!window_) {
    // Nothing to ask the player with: take the choice that leaves them where they can go on.
    if (onErrorClose) onErrorClose();
    return;
  }
  engine::Button* ok = ContentButton("ok");
  engine::Button* close = ContentButton("close");
  if (ok) ok->RemoveAllListeners();
  // Retry is offered only once the dialog has settled.
  window_->DoPopShowAnimation(nullptr, [self = engine::Ref<NetWorkErrorManager>(this),
                                        ok = engine::Ref<engine::Button>(ok), onErrorRetry, lvid] {
    if (!self) return;
    if (ok) ok->AddListener([dialog = self.Get(), onErrorRetry] { dialog->OnRetry(onErrorRetry); });
    LogLoadFailure("load_failed_retry", lvid);
  });
  if (close) {
    close->SetListener(
        [this, onErrorClose = std::move(onErrorClose), lvid = std::move(lvid)] { OnCancel(onErrorClose, lvid); });
  }
}

bool NetWorkErrorManager::IsShowing() const {
  return GetNode()->ActiveInHierarchy() && !(window_ && window_->isHinding);
}

engine::Button* NetWorkErrorManager::ContentButton(std::string_view name) const {
  engine::Node* node = window_->FindContentChild(name);
  engine::Button* button = node ? node->GetComponent<engine::Button>() : nullptr;
  if (!button) engine::Log::Error("network-error dialog has no \"" + std::string(name) + "\" button");
  return button;
}

void NetWorkErrorManager::OnRetry(const Callback& onErrorRetry) {
  MusicController::PlayMusicByName("button", 1, 1);
  window_->DoPopHideAnimation([onErrorRetry] {
    if (onErrorRetry) onErrorRetry();
  });
}

void NetWorkErrorManager::OnCancel(const Callback& onErrorClose, const std::string& lvid) {
  MusicController::PlayMusicByName("button", 1, 1);
  if (window_->isHinding) return;  // a second tap on a closing dialog is no second cancel to count
  window_->DoPopHideAnimation(onErrorClose);
  LogLoadFailure("load_failed_cancel", lvid);
}

}  // namespace game
