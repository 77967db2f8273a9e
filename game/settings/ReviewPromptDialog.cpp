/*
 * Connects a question window to the local review prompt. Load finds the window and the buttons,
 * Awake subscribes to the prompt's ask event, and each button ends in answer, which closes the
 * window and passes the choice back. The prompt can be replaced meanwhile, so later calls reach it
 * through prompt().
 */
#include "game/settings/ReviewPromptDialog.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "game/services/MusicController.h"

namespace game {

void ReviewPromptDialog::Awake() {
  if (!window) {
    engine::Log::Error("review: the prompt dialog has no window; the prompt cannot show");
    // With no window there is no subscription either, so the prompt cannot call Show, which uses
    // window unchecked.
    return;
  }
  auto listen = [](engine::Button* button, auto handler) {
    if (!button) return;
    button->SetListener(handler);
  };
  listen(rateBtn, [this] { OnRateClick(); });
  listen(feedbackBtn, [this] { OnFeedbackClick(); });
  listen(laterBtn, [this] { OnLaterClick(); });
  listen(neverBtn, [this] { OnNeverClick(); });
  prompt_ = engine::LocalReviewPrompt::Installed();
  if (prompt_) askId_ = prompt_->onAsk.Add([this] { Show(); });
}

void ReviewPromptDialog::OnDestroy() {
  auto* local = prompt();
  if (!local) return;
  local->onAsk.Remove(askId_);
  // A question left open would keep the prompt from ever asking again.
  if (local->Asking()) local->Answer(engine::ReviewAnswer::Postpone);
}

engine::LocalReviewPrompt* ReviewPromptDialog::prompt() const {
  // A prompt that has been replaced counts as gone: it is compared, not called.
  return prompt_ && prompt_ == engine::LocalReviewPrompt::Installed() ? prompt_ : nullptr;
}

void ReviewPromptDialog::Show() { window->DoPopShowAnimation(); }

bool ReviewPromptDialog::IsShowing() const { return window && window->GetNode()->ActiveSelf() && !window->isHinding; }

void ReviewPromptDialog::answer(engine::ReviewAnswer choice) {
  // Once the window is hiding, IsShowing is false, so a second click neither plays the sound nor
  // answers again.
  if (!IsShowing()) return;
  MusicController::PlayMusicByName("button", 1, 1);
  window->DoPopHideAnimation();
  if (auto* local = prompt(); local && local->Asking()) local->Answer(choice);
}

void ReviewPromptDialog::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  window = ctx.Optional<PopWindow>(GetNode(), props, "window");
  rateBtn = ctx.Optional<engine::Button>(GetNode(), props, "rateBtn");
  feedbackBtn = ctx.Optional<engine::Button>(GetNode(), props, "feedbackBtn");
  laterBtn = ctx.Optional<engine::Button>(GetNode(), props, "laterBtn");
  neverBtn = ctx.Optional<engine::Button>(GetNode(), props, "neverBtn");
}

}  // namespace game
