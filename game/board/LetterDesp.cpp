/*
 * Animates one tile between shown and hidden with 0.1-second tweens. ClearLetter and Fille each
 * start a group of tweens under its own id, and both of them, like SetData, first stop the two
 * groups, so a new state never competes with an unfinished one. The letter stays stored while the
 * tile is hidden, which lets Fille show it again.
 */
#include "game/board/LetterDesp.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"

namespace game {
namespace {

constexpr float kMove = 0.1f;
// Used both as scale and as alpha.
constexpr float kSmall = 0.1f;

}  // namespace

void LetterDesp::Awake() {
  // The address in the id keeps Kill from stopping another tile's tweens.
  showGroup_ = engine::Log::Cat("tile.show.", this);
  hideGroup_ = engine::Log::Cat("tile.hide.", this);
}

void LetterDesp::stopGroups() {
  auto& tweens = engine::Runtime::Get().Tweens();
  tweens.Kill(showGroup_);
  tweens.Kill(hideGroup_);
}

void LetterDesp::setLook(float scale, float alpha) {
  for (engine::Image* bg : {LetterBg, LetterBgShadow}) {
    if (!bg) continue;
    bg->GetNode()->LocalScale({scale, scale, 1});
    bg->SetColor({1, 1, 1, alpha});
  }
  // The text keeps its own colour and takes only the alpha; it is not scaled here.
  if (letterText) letterText->SetColor({_color.r, _color.g, _color.b, alpha});
}

void LetterDesp::SetData(std::string l, int32_t i) {
  // A hide left running would blank the new letter when it completes.
  stopGroups();
  setLook(1, 1);
  letter = std::move(l);
  index = i;
  filled = true;
  if (letterText) letterText->SetText(letter);
  for (engine::Image* bg : {LetterBg, LetterBgShadow})
    if (bg) bg->GetNode()->SetActive(true);
}

void LetterDesp::ClearLetter() {
  stopGroups();
  setLook(1, 1);
  for (engine::Image* bg : {LetterBg, LetterBgShadow}) {
    if (!bg) continue;
    engine::DOScale(bg->GetNode(), kSmall, kMove).SetEase(engine::Ease::Linear).SetId(hideGroup_);
    engine::DOFade(bg, kSmall, kMove).SetEase(engine::Ease::Linear).SetId(hideGroup_);
  }
  if (letterText) {
    // The fade ends at 0.1, not 0, so this last step is what makes the tile disappear.
    engine::DOFade(letterText, kSmall, kMove).SetEase(engine::Ease::Linear).SetId(hideGroup_).OnComplete([this] {
      letterText->SetText("");
      for (engine::Image* bg : {LetterBg, LetterBgShadow})
        if (bg) bg->GetNode()->SetActive(false);
    });
  }
  filled = false;
}

engine::Sequence LetterDesp::Fille() {
  stopGroups();
  setLook(kSmall, kSmall);
  for (engine::Image* bg : {LetterBg, LetterBgShadow}) {
    if (!bg) continue;
    engine::DOScale(bg->GetNode(), 1, kMove).SetEase(engine::Ease::Linear).SetId(showGroup_);
    engine::DOFade(bg, 1, kMove).SetEase(engine::Ease::Linear).SetId(showGroup_);
    bg->GetNode()->SetActive(true);
  }
  if (letterText) {
    engine::DOFade(letterText, 1, kMove).SetEase(engine::Ease::Linear).SetId(showGroup_);
    // A finished hide has emptied the text, so it is set again from letter.
    letterText->SetText(letter);
  }
  filled = true;
  // The sequence is only a wait as long as the tweens, which run on their own.
  return engine::NewSequence().AppendInterval(kMove);
}

void LetterDesp::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  letterText = ctx.Optional<engine::Text>(GetNode(), props, "letterText");
  LetterBg = ctx.Optional<engine::Image>(GetNode(), props, "LetterBg");
  LetterBgShadow = ctx.Optional<engine::Image>(GetNode(), props, "LetterBgShadow");
}

void LetterDesp::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["letter"] = letter;
  out["filled"] = filled;
  out["index"] = index;
}

}  // namespace game
