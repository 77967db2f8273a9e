/*
 * Queues pointer, text and key events and delivers them in Process, where a press becomes either a
 * click or a drag. Press remembers the topmost node and its nearest button; Move gives up the
 * click once the pointer passes the threshold and looks for a drag handler; Release ends the drag
 * or clicks the button. Hit tests rebuild a draw list of their own. Reach and TapNode use the same
 * hit test to tell whether a node can be tapped at its centre, and why not.
 */
#include "engine/ui/Input.h"

#include <cmath>

#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace engine {
namespace {
// Searches from the node upwards, so a label inside a button finds that button. Disabled buttons
// are passed over in favour of one further up.
Button* ClickReceiver(const Node* node) {
  for (const Node* n = node; n; n = n->Parent())
    for (auto& c : n->Components())
      if (auto* b = dynamic_cast<Button*>(c.get()); b && b->IsActiveAndEnabled()) return b;
  return nullptr;
}

Component* DragReceiver(const Node* node, Vec2 screenDelta) {
  for (const Node* n = node; n; n = n->Parent())
    for (auto& c : n->Components())
      if (auto* d = dynamic_cast<DragHandler*>(c.get()); d && c->IsActiveAndEnabled() && d->AcceptsDrag(screenDelta))
        return c.get();
  return nullptr;
}

bool IsWithin(const Node* node, const Node* ancestor) {
  for (const Node* n = node; n; n = n->Parent())
    if (n == ancestor) return true;
  return false;
}

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether the scroll views above the node clip this screen point away.
bool ClippedAway(const Node* node, Vec2 screen) {
  for (const Node* n = node; n; n = n->Parent()) {
    auto* scroll = n->GetComponent<ScrollRect>();
    if (!scroll || !scroll->Enabled()) continue;
    const Node* viewport = scroll->Viewport();
    // Also covers a scroll view without a viewport: IsWithin never matches null, so the viewport
    // is not dereferenced below.
    if (!IsWithin(node, viewport)) continue;
    if (!Rect::Bounds(viewport->LocalToWorld(), viewport->RectMin(), viewport->RectSize()).Contains(screen))
      return true;
  }
  return false;
}

Vec2 Centre(const Node* node) { return node->LocalToWorld().Apply(node->RectMin() + node->RectSize() * 0.5f); }

bool LooksHidden(const Node* node, Vec2 centre) {
  if (auto* g = node->GetComponent<Graphic>(); g && (!g->Enabled() || g->Alpha() <= 0)) return true;
  Vec3 scale = node->LossyScale();
  Vec2 size = node->RectSize();
  if (scale.x == 0 || scale.y == 0 || size.x <= 0 || size.y <= 0) return true;
  ScreenSize screen = Runtime::Get().Screen();
  if (!Rect{{0, 0}, {float(screen.width), float(screen.height)}}.Contains(centre)) return true;
  return ClippedAway(node, centre);
}
}  // namespace

void Input::PointerDown(Vec2 screen) { queue_.push_back({Kind::Down, screen}); }
void Input::PointerMove(Vec2 screen) { queue_.push_back({Kind::Move, screen}); }
void Input::PointerUp(Vec2 screen) { queue_.push_back({Kind::Up, screen}); }
void Input::Tap(Vec2 screen) {
  PointerDown(screen);
  PointerUp(screen);
}
void Input::TypeText(std::string text) {
  if (!text.empty()) queue_.push_back({.kind = Kind::Text, .text = std::move(text)});
}
void Input::PressKey(Key key) { queue_.push_back({.kind = Kind::Key, .key = key}); }

void Input::Process() {
  // Events that handlers queue while these are delivered wait for the next frame.
  delivering_.swap(queue_);
  for (const Queued& e : delivering_) {
    switch (e.kind) {
      case Kind::Down: Press(e.at); break;
      case Kind::Move: Move(e.at); break;
      case Kind::Up: Release(e.at); break;
      case Kind::Text: onText(e.text); break;
      case Kind::Key: onKey(e.key); break;
    }
  }
  delivering_.clear();
}

// The result points into hits_ and is valid until the next hit test rebuilds that list.
const DrawItem* Input::TopReceiver(Vec2 screen) {
  hits_.Build(Runtime::Get().World(), false);
  const auto& items = hits_.Items();
  // Items run from bottom to top, so the search goes backwards and the first match is the
  // uppermost.
  for (size_t i = items.size(); i-- > 0;)
    if (items[i].receivesTaps && items[i].Contains(screen)) return &items[i];
  return nullptr;
}

Node* Input::HitTest(Vec2 screen) {
  const DrawItem* item = TopReceiver(screen);
  return item ? item->node : nullptr;
}

TapResult Input::Reach(Node* node) {
  if (!node || !node->ActiveInHierarchy() || node->IsDestroyed()) return {TapStatus::Inactive};
  Vec2 centre = Centre(node);
  if (LooksHidden(node, centre)) return {TapStatus::Hidden};
  Node* hit = HitTest(centre);
  if (!hit) return {TapStatus::NoReceiver};
  Button* button = ClickReceiver(node);
  // A hit counts when it lands on the node or its descendants, or on something else that clicks
  // the same button. For a label covered by its button's icon, the icon's hit is thus still good.
  if (!IsWithin(hit, node) && !(button && ClickReceiver(hit) == button)) return {TapStatus::Blocked, hit};
  return {TapStatus::Ok};
}

TapResult Input::TapNode(Node* node) {
  TapResult result = Reach(node);
  // This queues the tap; the click itself happens when Process delivers it.
  if (result) Tap(Centre(node));
  return result;
}

// Checked anew on each use, because a handler may be disabled or destroyed in the middle of a
// drag; events are then dropped.
DragHandler* Input::ActiveDrag() const {
  Component* c = drag_.Get();
  return c && c->IsActiveAndEnabled() ? dynamic_cast<DragHandler*>(c) : nullptr;
}

void Input::Press(Vec2 at) {
  // A second press without a release ends the first one, with no click.
  if (pressed_) Cancel();
  const DrawItem* item = TopReceiver(at);
  pressed_ = true;
  travelled_ = false;
  pressAt_ = lastAt_ = at;
  pressedNode_ = item ? item->node : nullptr;
  Button* button = ClickReceiver(pressedNode_.Get());
  pressedButton_ = button;
  if (button) button->pressed_ = true;
}

void Input::Move(Vec2 at) {
  if (!pressed_) return;
  lastAt_ = at;
  if (travelled_) {
    if (DragHandler* d = ActiveDrag()) d->Drag(at);
    return;
  }
  if (Distance(at, pressAt_) <= kDragThreshold) return;
  // From here on the press cannot click, even if no handler takes the drag or the pointer returns
  // to where it started.
  travelled_ = true;
  if (Button* b = pressedButton_.Get()) b->pressed_ = false;
  drag_ = DragReceiver(pressedNode_.Get(), at - pressAt_);
  if (DragHandler* d = ActiveDrag()) {
    // The drag begins at the press point and then jumps to the current one, so the distance
    // covered before the threshold is not lost.
    d->BeginDrag(pressAt_);
    d->Drag(at);
  }
}

void Input::Release(Vec2 at) {
  if (!pressed_) return;
  // The release position counts as movement: a Down and an Up far apart with no Move between them
  // make a drag, not a click.
  Move(at);
  if (DragHandler* d = ActiveDrag()) {
    d->EndDrag(at);
    // Cleared so that Cancel below does not end the same drag a second time.
    drag_ = {};
  }
  Button* button = pressedButton_.Get();
  bool clicks = !travelled_ && button;
  if (clicks) {
    // Tested again because the scene may have changed since the press; the uppermost receiver must
    // still lead to the same button.
    const DrawItem* item = TopReceiver(at);
    clicks = item && ClickReceiver(item->node) == button;
  }
  Cancel();
  // Last, so the listeners see the input at rest and may queue new taps.
  if (clicks) button->Click();
}

void Input::Cancel() {
  // Reached from Press, this ends a drag that got no release, at the last position known.
  if (DragHandler* d = ActiveDrag()) d->EndDrag(lastAt_);
  if (Button* b = pressedButton_.Get()) b->pressed_ = false;
  pressed_ = travelled_ = false;
  pressedNode_ = {};
  pressedButton_ = {};
  drag_ = {};
}

}  // namespace engine
