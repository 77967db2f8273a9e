#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/ui/DrawList.h"

namespace engine {

class Button;
class Component;
class DragHandler;

enum class TapStatus {
  Ok,          // the tap was queued and reaches the node
  Inactive,    // the node is not active in the hierarchy
  Hidden,      // transparent, disabled, zero scale or size, off screen or clipped away
  Blocked,     // another receiver lies on top (TapResult::onTop)
  NoReceiver,  // nothing there receives taps (no raycast target, or its canvas has no tap receiver)
};

// The keys the game acts on by name; what a key types arrives as text instead.
enum class Key { Backspace, Enter };

struct TapResult {
  TapStatus status = TapStatus::Ok;
  Node* onTop = nullptr;  // the receiving node in the way, when blocked
  explicit operator bool() const { return status == TapStatus::Ok; }
};

// Pointer and keyboard input; pointer positions are screen pixels (origin bottom left). Events queue up from the
// front end and are delivered at the start of the next frame. A press goes to the topmost graphic under it that
// receives taps (see DrawList for the order); the nearest Button on that graphic's node or above it clicks when the
// pointer is released close to where it went down. A press that travels further becomes a drag of the nearest
// DragHandler above the pressed graphic that takes the drag's direction, and no longer clicks. Typed text and named
// keys queue with the pointer events, in one order, and go to onText and onKey.
class Input {
 public:
  // Screen pixels a press may travel and still click.
  static constexpr float kDragThreshold = 10;

  // UTF-8, as typed: one event may hold several characters.
  Event<const std::string&> onText;
  Event<Key> onKey;

  void PointerDown(Vec2 screen);
  void PointerMove(Vec2 screen);
  void PointerUp(Vec2 screen);
  // A press and release at one point.
  void Tap(Vec2 screen);
  // Empty text is no input and queues nothing.
  void TypeText(std::string text);
  void PressKey(Key key);
  // Delivers the queued events (called once a frame by the runtime).
  void Process();

  // The node of the graphic a tap at this point reaches, or null.
  Node* HitTest(Vec2 screen);
  // Whether a tap at the node's centre would reach it now.
  TapResult Reach(Node* node);
  // For the headless driver: checks that a tap at the node's centre would reach it and, if so,
  // queues that tap for the next frame.
  TapResult TapNode(Node* node);

 private:
  enum class Kind { Down, Move, Up, Text, Key };
  struct Queued {
    Kind kind;
    Vec2 at;
    std::string text;
    Key key = Key::Backspace;
  };
  const DrawItem* TopReceiver(Vec2 screen);
  void Press(Vec2 at);
  void Move(Vec2 at);
  void Release(Vec2 at);
  void Cancel();
  DragHandler* ActiveDrag() const;

  std::vector<Queued> queue_, delivering_;
  DrawList hits_;
  bool pressed_ = false, travelled_ = false;
  Vec2 pressAt_, lastAt_;
  Ref<Node> pressedNode_;
  Ref<Button> pressedButton_;
  Ref<Component> drag_;
};

}  // namespace engine
