#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class Node;
class Graphic;

enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenCore;
}

// A handle to a tween or a sequence, with the fluent setters of a mainstream tweening library.
// Setters take effect only before the tween starts (after its delay) unless they say otherwise.
// An empty or killed handle is inert.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // loops -1 repeats forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetId(std::string id);
  Tween& SetTarget(const void* target);
  // The end value is taken as an offset from the start value.
  Tween& SetRelative(bool relative = true);
  Tween& OnStart(std::function<void()> callback);
  Tween& OnUpdate(std::function<void()> callback);
  Tween& OnStepComplete(std::function<void()> callback);
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnKill(std::function<void()> callback);

  // Stops where it stands; with complete, first jumps to the end and runs the callbacks still
  // owed (each once). Infinite loops cannot complete: they are only killed.
  void Kill(bool complete = false);
  void Complete();
  void Pause();
  void Play();

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // Seconds of one loop (or of all loops), without the delay; infinite loops count one loop.
  float Duration(bool includeLoops = true) const;
  float Elapsed(bool includeLoops = true) const;

  const std::shared_ptr<detail::TweenCore>& Core() const { return core_; }

 protected:
  std::shared_ptr<detail::TweenCore> core_;
};

// A timeline of tweens, intervals and callbacks. A tween added to a sequence is controlled by
// it and no longer runs on its own.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
  Sequence& Append(Tween tween);
  Sequence& Prepend(Tween tween);
  // Starts together with the last appended (or joined) item.
  Sequence& Join(Tween tween);
  Sequence& Insert(float atSeconds, Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

// Runs every tween of the runtime; they advance once a frame after the updates.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();

  void Update(int64_t deltaMicros);
  // Counts tweens of the target or id (complete: jump to the end and run callbacks first).
  // Only top-level tweens form groups: those inside a sequence go with their sequence.
  int Kill(const void* target, bool complete = false);
  int Kill(const std::string& id, bool complete = false);
  // A string literal would otherwise convert to a target pointer.
  int Kill(const char* id, bool complete = false) { return Kill(std::string(id ? id : ""), complete); }
  int Complete(const void* target);
  int Complete(const std::string& id);
  int Complete(const char* id) { return Complete(std::string(id ? id : "")); }
  void KillAll();
  // Kills silently every tween that animates this node or a component of it (destruction).
  void KillNode(const Node* node);
  // Kills silently the tweens of a target that is being destroyed.
  void KillTarget(const void* target);
  int ActiveCount() const;

  // Internal: registers a new top-level tween.
  void Add(std::shared_ptr<detail::TweenCore> core);

 private:
  using Group = std::vector<std::shared_ptr<detail::TweenCore>>;
  Group Select(const std::function<bool(const detail::TweenCore&)>& match) const;
  static void MarkPending(const Group& group);
  static int KillGroup(const Group& group, bool complete);
  static int CompleteGroup(const Group& group);
  void KillSilently(const void* const* targets, size_t count);

  std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
  std::vector<std::shared_ptr<detail::TweenCore>> added_;
  bool updating_ = false;
};

// Generic tweens: a getter and a setter of a value.
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
// An integer counter from `from` to `to` (each intermediate value rounded), written to set.
Tween ToInt(int from, int to, float duration, std::function<void(int)> set);
// A tween that only waits: for delays that need a completion callback.
Tween Wait(float seconds);
Sequence NewSequence();

// Node shortcuts; their target is the node.
Tween DOLocalMove(Node* node, Vec3 to, float duration);
Tween DOLocalMoveX(Node* node, float x, float duration);
Tween DOLocalMoveY(Node* node, float y, float duration);
Tween DOMove(Node* node, Vec3 worldTo, float duration);
Tween DOAnchorPos(Node* node, Vec2 to, float duration);
Tween DOAnchorPosX(Node* node, float x, float duration);
Tween DOAnchorPosY(Node* node, float y, float duration);
Tween DOScale(Node* node, Vec3 to, float duration);
Tween DOScale(Node* node, float to, float duration);
Tween DORotate(Node* node, float degrees, float duration);
Tween DOSizeDelta(Node* node, Vec2 to, float duration);
// Blendable moves and rotations add their change each frame, so they combine with others.
Tween DOBlendableLocalMoveBy(Node* node, Vec3 by, float duration);
Tween DOBlendableRotateBy(Node* node, float degrees, float duration);
Tween DOPunchScale(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOPunchPosition(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);

// Graphic shortcuts; their target is the graphic.
Tween DOColor(Graphic* graphic, Color to, float duration);
Tween DOFade(Graphic* graphic, float alpha, float duration);

}  // namespace engine
