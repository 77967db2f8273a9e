/*
 * Holds one slot's expected letter, shown letter and flags, and animates the text to match. Letter
 * and flags change at once while the text follows in tweens, so game logic can read the slot
 * without waiting. Letter tweens run under textGroup_ and error flashes under errorGroup_, so that
 * one kind can be stopped without the other. A slot gets its answer from SetData(), is then filled
 * and cleared, and is freed by Destroy().
 */
#include "game/board/SolutionController.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"

namespace game {
namespace {

constexpr float kMove = 0.1f;
constexpr float kErrorFlash = 0.15f;

engine::TweenManager& Tweens() { return engine::Runtime::Get().Tweens(); }

}  // namespace

void SolutionController::Awake() {
  textGroup_ = engine::Log::Cat("slot.text.", this);
  errorGroup_ = engine::Log::Cat("slot.error.", this);
}

void SolutionController::SetData(std::string s) {
  solution = std::move(s);
  Tweens().Kill(textGroup_);
  // A running error flash of the last level would repaint the text.
  Tweens().Kill(errorGroup_);
  if (!textLoader) return;
  textLoader->GetNode()->LocalScale({1, 1, 1});
  textLoader->SetColor(restingColor());
  textLoader->SetText("");
}

engine::Sequence SolutionController::fillLetter(std::string l, bool fixed) {
  Tweens().Kill(textGroup_);
  // Set before restingColor() is read below, which picks the colour by it.
  isFixed = fixed;
  filled = true;
  letter = std::move(l);
  if (textLoader) {
    engine::Node* text = textLoader->GetNode();
    text->LocalScale({0.1f, 0.1f, 1});
    textLoader->SetColor(restingColor());
    textLoader->SetText(letter);
    engine::DOScale(text, 1, kMove).SetEase(engine::Ease::InOutSine).SetId(textGroup_);
    engine::DOFade(textLoader, 1, kMove).SetEase(engine::Ease::Linear).SetId(textGroup_);
  }
  // The sequence is a bare 0.1 s wait matching the tweens, so callers can chain on it even when
  // the slot has no text.
  return engine::NewSequence().AppendInterval(kMove);
}

void SolutionController::ClearLetter() {
  Tweens().Kill(textGroup_);
  filled = false;
  letter = " ";
  if (!textLoader) return;
  engine::Node* text = textLoader->GetNode();
  text->LocalScale({1, 1, 1});
  // The old letter stays in the text until it has shrunk away. A fillLetter() before that kills
  // the group, so this callback does not touch the new letter.
  engine::DOScale(text, 0, kMove).SetEase(engine::Ease::InSine).SetId(textGroup_).OnComplete([this] {
    textLoader->SetText(letter);
  });
  engine::DOFade(textLoader, 0, kMove).SetEase(engine::Ease::Linear).SetId(textGroup_);
}

void SolutionController::OnError() {
  Tweens().Kill(errorGroup_, true);
  if (!textLoader) return;
  engine::DOColor(textLoader, errorColor, kErrorFlash)
      .SetEase(engine::Ease::Linear)
      .SetId(errorGroup_)
      .OnComplete([this] {
        // A slot that is not fixed stays in the error colour until something such as
        // FadeToOriginState() recolours it; a fixed one returns to its own colour by itself.
        if (!isFixed) return;
        Tweens().Kill(textLoader);
        engine::DOColor(textLoader, fixedColor, kMove).SetEase(engine::Ease::Linear).SetId(errorGroup_);
      });
}

void SolutionController::FadeToOriginState() {
  // An error flash still under way would end in the error colour.
  Tweens().Kill(errorGroup_);
  if (!textLoader) return;
  textLoader->GetNode()->LocalScale({1, 1, 1});
  // Runs in textGroup_, so filling or clearing the slot stops the recolouring.
  engine::DOColor(textLoader, restingColor(), kMove).SetEase(engine::Ease::Linear).SetId(textGroup_);
}

// A freed slot has a space as both letter and solution; without the first test it would count as
// solved.
bool SolutionController::isFilledRight() const { return letter != " " && letter == solution; }

void SolutionController::Destroy() {
  isFixed = false;
  isUsing = false;
  GetNode()->SetActive(false);
  solution = " ";
  letter = " ";
  filled = false;
}

void SolutionController::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  using engine::layout::ToColor;
  textLoader = ctx.Optional<engine::Text>(GetNode(), props, "textLoader");
  if (props.contains("fixedColor")) fixedColor = ToColor(props["fixedColor"], fixedColor);
  if (props.contains("normalColor")) normalColor = ToColor(props["normalColor"], normalColor);
  if (props.contains("errorColor")) errorColor = ToColor(props["errorColor"], errorColor);
}

void SolutionController::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["letter"] = letter;
  out["solution"] = solution;
  out["filled"] = filled;
  out["isFixed"] = isFixed;
  out["index"] = index;
}

}  // namespace game
