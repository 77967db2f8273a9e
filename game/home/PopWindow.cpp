/*
 * Runs a window's entrance and exit as parallel tweens on its graphics, content node and
 * background. Showing measures the rest scale, puts everything in its start state and then tweens
 * to the end state; hiding first jumps to that end state and tweens away from it. The background's
 * fade sets the moment of completion in both directions. restScale_ multiplies the content's
 * scales throughout, and isHinding keeps a second hide and a refit out while an exit runs.
 */
#include "game/home/PopWindow.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"

namespace game {
namespace {

constexpr float kShowFade = 0.2f;
constexpr float kShowGrow = 0.08888889f;
constexpr float kShowSettle = 0.11111111f;
constexpr float kShowBackground = 0.24444444f;
constexpr float kHideFade = 0.22222222f;
constexpr float kHideGrow = 0.11111111f;
constexpr float kHideShrinkTo = 0.13333334f;
constexpr float kHideShrink = 1.05f;
constexpr float kHideBackground = 0.26666668f;
constexpr float kDimAlpha = 0.8f;
// On a screen wider than tall a window grows until it takes this much of the room's height (or
// width), at most by kWideMaxScale: it reads as large as in a tall window and nothing is clipped.
constexpr float kWideFill = 0.88f;
constexpr float kWideMaxScale = 1.6f;

engine::TweenManager& Tweens() { return engine::Runtime::Get().Tweens(); }

engine::Vec3 Uniform(float scale) { return {scale, scale, scale}; }

// The running tween is killed first, or its next step would overwrite the alpha set here.
void StopAndSetAlpha(engine::Graphic* g, float alpha) {
  Tweens().Kill(g);
  g->Alpha(alpha);
}

}  // namespace

void PopWindow::resetInitialState() {
  for (auto* g : popContentsTweenColor)
    if (g) StopAndSetAlpha(g, 0);
  if (blackBg) {
    Tweens().Kill(blackBg);
    blackBg->SetColor({0, 0, 0, 0});
  }
  if (contentParent) {
    Tweens().Kill(contentParent);
    contentParent->LocalScale(Uniform(1.05f * restScale_));
  }
}

void PopWindow::resetEndState() {
  if (blackBg) {
    Tweens().Kill(blackBg);
    blackBg->SetColor({0, 0, 0, kDimAlpha});
  }
  for (auto* g : popContentsTweenColor)
    if (g) StopAndSetAlpha(g, 1);
  if (contentParent) {
    Tweens().Kill(contentParent);
    contentParent->LocalScale(Uniform(restScale_));
  }
}

// Takes the tighter of the two fits and never shrinks. In a 1920 by 1080 room, content of 800 by
// 700 gives min(950.4 / 700, 1689.6 / 800) = 1.36, while 600 by 500 gives 1.90, held to 1.6. A
// tall screen, a missing parent or an empty size leaves the scale at 1.
void PopWindow::fitToRoom() {
  fittedWide_ = engine::Runtime::Get().Screen().Wide();
  restScale_ = 1;
  engine::Node* room = contentParent ? contentParent->Parent() : nullptr;
  if (!fittedWide_ || !room) return;
  engine::Vec2 size = contentParent->RectSize(), roomSize = room->RectSize();
  if (size.x <= 0 || size.y <= 0) return;
  restScale_ =
      std::clamp(std::min(kWideFill * roomSize.y / size.y, kWideFill * roomSize.x / size.x), 1.0f, kWideMaxScale);
}

void PopWindow::LateUpdate() {
  // Only a change between wide and tall refits, not every resize. A running exit is left alone
  // because its tweens were built with the old rest scale.
  if (engine::Runtime::Get().Screen().Wide() == fittedWide_ || isHinding) return;
  fitToRoom();
  if (contentParent) {
    Tweens().Kill(contentParent);
    contentParent->LocalScale(Uniform(restScale_));
  }
}

void PopWindow::DoPopShowAnimation(Callback beforeShown, Callback onShown) {
  engine::Log::Info("pop windows showing...");
  // Runs before the measuring below, so content it resizes is fitted at its new size.
  if (beforeShown) beforeShown();
  isHinding = false;
  fitToRoom();
  // Needs the rest scale from fitToRoom, and comes before activation so that the window does not
  // appear in its finished state first.
  resetInitialState();
  GetNode()->SetActive(true);
  for (auto* g : popContentsTweenColor)
    if (g) engine::DOFade(g, 1, kShowFade);
  if (contentParent) {
    engine::Node* content = contentParent;
    float rest = restScale_;
    // Growing and settling take about 0.2 s together, so the content is at rest before the
    // background's 0.244 s fade reports onShown.
    engine::DOScale(content, PopMaxScale * rest, kShowGrow).SetEase(engine::Ease::OutQuad).OnComplete([content, rest] {
      engine::DOScale(content, rest, kShowSettle).SetEase(engine::Ease::InSine);
    });
  }
  if (blackBg) {
    engine::DOFade(blackBg, kDimAlpha, kShowBackground).SetEase(engine::Ease::InSine).OnComplete([onShown] {
      if (onShown) onShown();
    });
  } else if (onShown) {
    // Without a background nothing is waited for: onShown runs inside this call, while the content
    // is still moving.
    onShown();
  }
}

void PopWindow::DoPopHideAnimation(Callback onHided) {
  // A hide asked for during a hide is dropped together with its callback.
  if (isHinding) return;
  isHinding = true;
  // A hide may interrupt an entrance; jumping to the end state gives the exit the same starting
  // point either way.
  resetEndState();
  for (auto* g : popContentsTweenColor) {
    if (!g) continue;
    // Read after the reset, so the alpha is 1 and only the colour matters. The fade stops at 0.1
    // and the completion sets 0, all within 0.222 s, before the window deactivates at about 0.267
    // s.
    engine::Color noted = g->GetColor();
    engine::DOFade(g, 0.1f, kHideFade).SetEase(engine::Ease::InSine).OnComplete([g, noted] {
      g->SetColor({noted.r, noted.g, noted.b, 0});
    });
  }
  if (contentParent) {
    engine::Node* content = contentParent;
    float rest = restScale_;
    engine::DOScale(content, PopMaxScale * rest, kHideGrow).SetEase(engine::Ease::OutQuad).OnComplete([content, rest] {
      engine::DOScale(content, kHideShrinkTo * rest, kHideShrink);
    });
  }
  // The weak handle covers a window destroyed during the exit; onHided is then not called. The
  // flag is cleared and the node deactivated before onHided, so that callback may show the window
  // again.
  auto finish = [self = engine::Ref<PopWindow>(this), onHided] {
    PopWindow* window = self.Get();
    if (!window) return;
    window->isHinding = false;
    window->GetNode()->SetActive(false);
    if (onHided) onHided();
  };
  if (blackBg) {
    engine::DOFade(blackBg, 0, kHideBackground).SetEase(engine::Ease::InSine).OnComplete(finish);
  } else {
    // A plain wait that a new show does not stop.
    engine::Wait(kHideBackground).SetTarget(this).OnComplete(finish);
  }
}

engine::Node* PopWindow::FindContentChild(std::string_view contentdName) const {
  if (!contentParent) return nullptr;
  for (size_t i = 0; i < contentParent->ChildCount(); ++i)
    if (contentParent->Child(i)->Name() == contentdName) return contentParent->Child(i);
  return nullptr;
}

engine::Button* PopWindow::ContentButton(std::string_view contentdName) const {
  engine::Node* node = FindContentChild(contentdName);
  auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
  if (!button)
    engine::Log::Warning(
        engine::Log::Cat("pop-up ", GetNode()->Name(), " has no \"", std::string(contentdName), "\" button"));
  return button;
}

void PopWindow::RewireContentButton(std::string_view contentdName, Callback onClick) const {
  if (auto* button = ContentButton(contentdName)) {
    button->SetListener(std::move(onClick));
  }
}

void PopWindow::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  blackBg = ctx.Optional<engine::Graphic>(GetNode(), props, "blackBg");
  contentParent = ctx.Optional(GetNode(), props, "contentParent");
  if (auto it = props.find("popContentsTweenColor"); it != props.end() && it->is_array())
    for (auto& ref : *it)
      popContentsTweenColor.push_back(ref.is_null() ? nullptr : ctx.ResolveComponent<engine::Graphic>(GetNode(), ref));
  // The member's current value is the fallback, so a layout without this key keeps 1.08.
  PopMaxScale = engine::layout::Get<float>(props, "PopMaxScale", PopMaxScale);
}

void PopWindow::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["isHinding"] = isHinding;
}

}  // namespace game
