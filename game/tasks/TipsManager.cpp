/*
 * Shows queued records one by one on a single shared banner node. Show only appends to the queue;
 * the routine started in OnEnable takes a record out, hands it to ShowNotify and sleeps
 * kShowSeconds before looking again. ShowNotify starts the tweens that slide the banner in and
 * fade it, plus a timer of the same length that sends it away. Since both kinds of banner reuse
 * the node, each call has to set sprite, group, place and scale anew and stop what the previous
 * banner left running.
 */
#include "game/tasks/TipsManager.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"
#include "game/services/CanvasScreenAutoFix.h"
#include "game/services/MusicController.h"

namespace game {
namespace {

// Offsets from the resting x. With rest at 0 the banner goes 50, -50, 0, taking kSlideStep for
// each leg, so it settles after 0.4 s.
constexpr float kEnterX = 50;
constexpr float kOvershootX = -50;
constexpr float kSlideStep = 0.2f;
constexpr float kFade = 0.3f;
constexpr float kLeave = 0.4f;
// A level's banner lies over the play header, which tells the same difficulty, so that it hides
// none of the pictures, slots or tiles: between the return button (up to 160 from the left edge)
// and the coin counter (from 360 before the right edge), no taller than the header.
constexpr float kOverHeaderScale = 0.7f;
constexpr float kOverHeaderY = 0;
constexpr float kHeaderLeftTaken = 160, kHeaderRightTaken = 360, kBannerWidth = 984;

void AddChildGraphics(const engine::Node* group, std::vector<engine::Graphic*>& out) {
  for (size_t i = 0; i < group->ChildCount(); ++i)
    if (auto* g = group->Child(i)->GetComponent<engine::Graphic>()) out.push_back(g);
}

// One screen width in the canvas's units, so the banner leaves the screen whatever its size.
float ScreenWidthInLayoutUnits() {
  // The ratio stays 1 without a fitter or with a ratio that is not positive, which also avoids
  // dividing by zero. A 1920 wide screen at ratio 1.5 gives 1280 units.
  float ratio = 1;
  if (auto* fit = CanvasScreenAutoFix::instance(); fit && fit->scaleRatio > 0) ratio = fit->scaleRatio;
  return engine::Runtime::Get().Screen().width / ratio;
}

}  // namespace

void TipsManager::Show(TipType tipType, std::string content) { notificationQueue.push({tipType, std::move(content)}); }

void TipsManager::OnEnable() {
  // The queue belongs to the component, so records pushed to one that is not the claimed instance
  // stay unshown.
  if (Instance() == this) StartRoutine(checkHaveNotification());
}

engine::Routine TipsManager::checkHaveNotification() {
  while (true) {
    while (notificationQueue.empty()) co_await engine::NextFrame{};
    // The record leaves the queue before its banner is shown, so a node disabled during the wait
    // does not show it again on resuming.
    Notification next = std::move(notificationQueue.front());
    notificationQueue.pop();
    ShowNotify(next);
    co_await engine::WaitSeconds{kShowSeconds};
  }
}

void TipsManager::ShowNotify(const Notification& notify) {
  engine::Node* node = GetNode();
  for (engine::Node* group : {task, hard, veryhard})
    if (group) group->SetActive(false);
  std::vector<engine::Graphic*> fading;
  if (frame) fading.push_back(frame);
  // The mark stays hidden until the slide-in ends. For a level the callback activates it too, but
  // its parent, the task group, is inactive then.
  engine::Node* right = node->Find("task/right");
  if (right) right->SetActive(false);

  engine::Node* group = nullptr;
  const std::string* background = nullptr;
  if (notify.tipType == TipType::Task) {
    group = task;
    background = &taskBg;
  } else if (notify.content == "hard") {
    group = hard;
    background = &hardBg;
  } else if (notify.content == "very hard") {
    group = veryhard;
    background = &veryHardBg;
  }
  // Without a group the frame keeps its current sprite, and the slide below still runs.
  if (group) {
    if (frame) frame->Sprite(*background);
    group->SetActive(true);
    AddChildGraphics(group, fading);
    engine::Node* label = notify.tipType == TipType::Task ? group->Find("content") : nullptr;
    if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr) text->SetText(notify.content);
  }

  auto& tweens = engine::Runtime::Get().Tweens();
  // The previous banner's exit starts about when this one is shown; left alive, it would pull the
  // node off screen during the new slide.
  tweens.Kill(node);
  // Read once only: a level's banner overwrites y and scale, so a later reading could take the
  // header placement for the task's.
  if (!taskPlacement_) taskPlacement_ = Placement{node->AnchoredPosition().y, node->LocalScale()};
  bool overHeader = notify.tipType == TipType::Level;
  float free = ScreenWidthInLayoutUnits() - kHeaderLeftTaken - kHeaderRightTaken;
  // At 1080 units, 560 are free and the scale is 560 / 984, about 0.57; from about 1209 units up
  // it stays at 0.7. Below 520 the clamp gives 0 instead of a mirrored banner.
  float scale = std::clamp(free / kBannerWidth, 0.f, kOverHeaderScale);
  // Centre of the free span relative to the screen's: at 1280 units it runs from 160 to 920,
  // centre 540, which is 100 left of 640.
  float restX = overHeader ? (kHeaderLeftTaken - kHeaderRightTaken) * 0.5f : 0;
  node->AnchoredPosition({node->AnchoredPosition().x, overHeader ? kOverHeaderY : taskPlacement_->y});
  node->LocalScale(overHeader ? engine::Vec3{scale, scale, 1} : taskPlacement_->scale);
  // Read after the anchored position is set, so that the new y is kept when x is replaced.
  engine::Vec3 at = node->LocalPosition();
  node->LocalPosition({restX + kEnterX, at.y, 0});
  bool chime = notify.tipType == TipType::Task;
  engine::NewSequence()
      .Append(engine::DOLocalMoveX(node, restX + kOvershootX, kSlideStep).SetEase(engine::Ease::Linear))
      .Append(engine::DOLocalMoveX(node, restX, kSlideStep).SetEase(engine::Ease::Linear))
      .AppendCallback([right = engine::Ref<engine::Node>(right), chime] {
        if (auto* mark = right.Get()) mark->SetActive(true);
        if (chime) MusicController::PlayMusicByName("chest collect", 1, 1);
      })
      .SetTarget(node);

  // The layout's colour is kept and only the alpha fades: the banner's dark text would turn
  // white on the cream panel otherwise.
  for (auto* g : fading) {
    // A fade-out of the last banner may still be running on a shared graphic such as the frame and
    // would work against the fade-in.
    tweens.Kill(g);
    g->Alpha(0);
    engine::DOFade(g, 1, kFade).SetEase(engine::Ease::Linear);
  }
  node->SetActive(true);

  float away = -ScreenWidthInLayoutUnits();
  // The list is captured by copy because the local vector is gone when the timer ends.
  engine::Wait(kShowSeconds).SetTarget(node).OnComplete([node, fading, away] {
    for (auto* g : fading) engine::DOFade(g, 0, kFade).SetEase(engine::Ease::Linear);
    engine::DOLocalMoveX(node, away, kLeave).SetEase(engine::Ease::OutSine);
  });
}

void TipsManager::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  using engine::layout::Get;
  // These may be null when the layout leaves them out, which is why ShowNotify tests the frame and
  // the groups before use.
  frame = ctx.Optional<engine::Image>(GetNode(), props, "frame");
  task = ctx.Optional(GetNode(), props, "task");
  hard = ctx.Optional(GetNode(), props, "hard");
  veryhard = ctx.Optional(GetNode(), props, "veryhard");
  taskBg = Get<std::string>(props, "taskBg", taskBg);
  hardBg = Get<std::string>(props, "hardBg", hardBg);
  veryHardBg = Get<std::string>(props, "veryHardBg", veryHardBg);
}

void TipsManager::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  // The banner on display is not counted, as it has already been popped.
  out["pending"] = notificationQueue.size();
}

}  // namespace game
