#include "game/settings/AlertDialog.h"

#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "game/services/MusicController.h"

namespace game {
namespace {

// The alert service while a dialog lives: every alert goes to it.
class DialogAlert : public engine::Alert {
 public:
  explicit DialogAlert(AlertDialog* dialog) : dialog_(dialog), owner_(dialog) {}
  void Show(const std::string& title, const std::string& message) override {
    engine::Log::Info(engine::Log::Cat("alert: ", title, ": ", message));
    // The log line above is written even when the dialog is gone and the alert cannot be shown.
    if (auto* dialog = dialog_.Get()) dialog->Show(title, message);
  }
  bool IsOf(const AlertDialog* dialog) const { return owner_ == dialog; }

 private:
  engine::Ref<AlertDialog> dialog_;
  // Compared only as an address, never dereferenced, so it identifies the dialog whatever dialog_
  // still resolves to.
  const AlertDialog* owner_;
};

}  // namespace

void AlertDialog::Awake() {
  if (!window) {
    engine::Log::Error("alert: the dialog has no window; alerts go to the log");
    return;
  }
  if (okBtn) {
    okBtn->SetListener([this] { OnOkClick(); });
  }
  engine::Services::SetAlert(std::make_unique<DialogAlert>(this));
}

void AlertDialog::OnDestroy() {
  // The service is reset only if it is this dialog's own; one installed since by another dialog or
  // by other code stays.
  auto* installed = dynamic_cast<DialogAlert*>(&engine::Services::Alert());
  if (installed && installed->IsOf(this)) engine::Services::SetAlert(nullptr);
}

void AlertDialog::Show(const std::string& alertTitle, const std::string& alertMessage) {
  queue_.push_back({alertTitle, alertMessage});
  if (queue_.size() == 1) showFirst();
}

void AlertDialog::showFirst() {
  if (title) title->SetText(queue_.front().title);
  if (message) message->SetText(queue_.front().message);
  window->DoPopShowAnimation();
}

void AlertDialog::OnOkClick() {
  // A second tap during the hide animation would otherwise lead to two closed calls and drop an
  // alert nobody has read.
  if (queue_.empty() || closing_) return;
  MusicController::PlayMusicByName("button", 1, 1);
  closing_ = true;
  // The animation may outlast the dialog, so the callback holds a Ref and does nothing once that
  // is empty.
  window->DoPopHideAnimation([self = engine::Ref<AlertDialog>(this)] {
    if (auto* dialog = self.Get()) dialog->closed();
  });
}

void AlertDialog::closed() {
  closing_ = false;
  queue_.pop_front();
  if (!queue_.empty()) showFirst();
}

void AlertDialog::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  window = ctx.Optional<PopWindow>(GetNode(), props, "window");
  title = ctx.Optional<engine::Text>(GetNode(), props, "title");
  message = ctx.Optional<engine::Text>(GetNode(), props, "message");
  okBtn = ctx.Optional<engine::Button>(GetNode(), props, "okBtn");
}

}  // namespace game
