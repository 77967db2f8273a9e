/*
 * Turns a horizontal drag into movement of the content node and, on release, into a choice of
 * page. BeginDrag records where finger and content started, Drag places the content relative to
 * that, Update samples its speed once a frame, and EndDrag picks the target from position and
 * speed and starts the snap tween. Positions are local x of the content, which grows more negative
 * with higher pages.
 */
#include "engine/ui/HorizontalPageScroller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"

namespace engine {

std::vector<Node*> HorizontalPageScroller::Pages() const {
  std::vector<Node*> pages;
  if (Node* c = content_.Get())
    for (size_t i = 0; i < c->ChildCount(); ++i) pages.push_back(c->Child(i));
  return pages;
}

int HorizontalPageScroller::PageCount() const { return content_ ? int(content_->ChildCount()) : 0; }

float HorizontalPageScroller::Pitch() const { return GetNode()->RectSize().x * pageStep_; }

float HorizontalPageScroller::PageX(int page) const { return -(Pitch() * page); }

// Both ContentX overloads need the content to be set; callers check that first.
float HorizontalPageScroller::ContentX() const { return content_->LocalPosition().x; }

void HorizontalPageScroller::ContentX(float x) {
  Vec3 p = content_->LocalPosition();
  content_->LocalPosition({x, p.y, 0});
}

void HorizontalPageScroller::PageStep(float step) {
  if (!(step > 0)) {
    Log::Warning(
        Log::Cat("HorizontalPageScroller on ", GetNode() ? GetNode()->Path() : "?", ": page step ", step, " refused"));
    return;
  }
  pageStep_ = step;
}

void HorizontalPageScroller::Start() {
  if (PageCount() == 0) return;
  // Clamped because the starting page comes from the layout and may lie outside the pages that
  // exist.
  currentPage_ = std::clamp(startingPage_, 0, PageCount() - 1);
  ContentX(PageX(currentPage_));
}

bool HorizontalPageScroller::AcceptsDrag(Vec2 d) const { return PageCount() > 0 && MostlyHorizontal(d); }

void HorizontalPageScroller::BeginDrag(Vec2 screen) {
  if (PageCount() == 0) return;
  // The finger takes the content over from any slide or snap that is moving it.
  Runtime::Get().Tweens().Kill(content_.Get());
  dragging_ = true;
  velocity_.value = {};
  pointerStartX_ = screen.x;
  contentStartX_ = lastSampleX_ = ContentX();
}

void HorizontalPageScroller::Drag(Vec2 screen) {
  if (!dragging_ || !content_) return;
  // The content's position is in its parent's units, so the finger's travel is converted to them.
  // Measuring from the start of the drag, not from the last event, keeps errors from adding up.
  float dx = ScreenToLocalDelta(content_->Parent(), {screen.x - pointerStartX_, 0}).x;
  // The last page has the smaller x, hence the min and max for the clamp, which stops the content
  // at the end pages.
  float first = PageX(0), last = PageX(std::max(0, PageCount() - 1));
  ContentX(std::clamp(contentStartX_ + dx, std::min(first, last), std::max(first, last)));
}

void HorizontalPageScroller::EndDrag(Vec2) {
  if (!dragging_ || !content_) return;
  dragging_ = false;
  float pitch = Pitch();
  // A view without width has no pitch to divide by.
  if (!(pitch > 0) || PageCount() == 0) return;
  float at = -ContentX() / pitch;  // fractional page in view
  float speed = velocity_.value.x;
  int target = int(std::lround(at));
  // With a pitch of 1000 the limit is 500 units a second. At x = -1300 (page 1.3) a slow release
  // rounds to page 1, a speed of -800 goes on to page 2, and +800 goes back to page 1.
  if (std::abs(speed) > kFlickPagesPerSecond * pitch)
    target = speed < 0 ? int(std::floor(at)) + 1 : int(std::ceil(at)) - 1;
  target = std::clamp(target, 0, PageCount() - 1);
  DOLocalMoveX(content_.Get(), PageX(target), kSnapSeconds).SetEase(Ease::OutCubic);
  // Returning to the same page still slides into place but is not announced.
  if (target == currentPage_) return;
  // Set before the event, so listeners that ask for the current page get the new one.
  currentPage_ = target;
  OnSelectionPageChanged(target);
}

void HorizontalPageScroller::Update() {
  if (!dragging_ || !content_) return;
  float x = ContentX();
  // Frames in which the finger rests sample zero movement and wear the speed down, so a drag that
  // pauses before release is no flick.
  velocity_.Sample({x - lastSampleX_, 0}, float(Runtime::Get().clock.DeltaTime()));
  lastSampleX_ = x;
}

void HorizontalPageScroller::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  content_ = ctx.Optional(GetNode(), props, "content");
  startingPage_ = layout::Get<int>(props, "startingPage", startingPage_);
  PageStep(layout::Get<float>(props, "pageStep", pageStep_));
}

void HorizontalPageScroller::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["currentPage"] = currentPage_;
  out["startingPage"] = startingPage_;
}

}  // namespace engine
