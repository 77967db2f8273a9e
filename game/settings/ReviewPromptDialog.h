#pragma once

#include "engine/core/Event.h"
#include "engine/platform/LocalReviewPrompt.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "game/home/PopWindow.h"

namespace game {

// The local store review prompt's question, "¿Te gusta Lumo?": rate, write feedback, later or no
// thanks. It shows itself when the installed review prompt is a local one that asks, and answers
// it with the player's choice; the back key answers "later".
class ReviewPromptDialog : public engine::Component {
 public:
  PopWindow* window = nullptr;
  engine::Button* rateBtn = nullptr;
  engine::Button* feedbackBtn = nullptr;
  engine::Button* laterBtn = nullptr;
  engine::Button* neverBtn = nullptr;

  void Show();
  bool IsShowing() const;
  void OnRateClick() { answer(engine::ReviewAnswer::Rate); }
  void OnFeedbackClick() { answer(engine::ReviewAnswer::Feedback); }
  void OnLaterClick() { answer(engine::ReviewAnswer::Postpone); }
  void OnNeverClick() { answer(engine::ReviewAnswer::Refuse); }

  std::string_view TypeName() const override { return "ReviewPromptDialog"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The prompt that asked, while it is still the installed one.
  engine::LocalReviewPrompt* prompt() const;
  void answer(engine::ReviewAnswer choice);

  engine::LocalReviewPrompt* prompt_ = nullptr;
  engine::Event<>::Id askId_ = 0;
};

}  // namespace game
