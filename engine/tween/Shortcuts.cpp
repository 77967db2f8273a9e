/*
 * Makes the tweens callers ask for and hands them to the runtime's manager. The node and graphic
 * shortcuts wrap a getter and a setter in a tweener through OnNode, OnGraphic or Punch, and Bind
 * ties it to the object's life before Register adds it. The To overloads and ToInt skip Bind, so
 * those tweens watch no object. A null object or an empty function gives a plain wait, so callers
 * get a tween they can chain either way.
 */
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/PunchTweener.h"
#include "engine/tween/SequenceCore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

// The manager and the returned handle share one core, so settings chained on the handle reach the
// tween that plays. Without a runtime the handle still holds a core, so chained calls stay valid.
Tween Register(std::shared_ptr<detail::TweenCore> core) {
  if (Runtime::Exists())
    Runtime::Get().Tweens().Add(core);
  else
    Log::Error("tween: made without a runtime; it never plays");
  return Tween(std::move(core));
}

// Callers that pass lambdas must name T, because it can't be deduced from a lambda given for a
// std::function.
template <typename T>
std::shared_ptr<detail::ValueTweener<T>> MakeTweener(std::function<T()> get, std::function<void(T)> set, T end,
                                                     float seconds) {
  auto core = std::make_shared<detail::ValueTweener<T>>(std::move(get), std::move(set), end);
  core->duration = detail::ToMicros(seconds, "duration");
  return core;
}

// The tween's group is the object, and it lives as long as the object does.
template <typename Object>
Tween Bind(std::shared_ptr<detail::TweenCore> core, const Object* object) {
  core->target = object;
  core->life = object->Life();
  // An empty weak pointer counts as expired, so this flag tells a tween with no life to watch from
  // one whose object is gone.
  core->watchesLife = true;
  return Register(std::move(core));
}

// Nothing to animate: the tween still takes its time, so that what waits for it goes on.
Tween Missing(const char* what, float seconds) {
  Log::Warning(Log::Cat("tween: ", what, " has nothing to animate; it only waits"));
  // Wait registers its own tween, so the result must not be registered again.
  return Wait(seconds);
}

// The lambdas keep a plain pointer; the tween checks the watched life before it starts or moves,
// so they aren't called once that life has ended. T comes from `end`.
template <typename T, typename Get, typename Set>
Tween OnNode(const char* what, Node* node, Get get, Set set, T end, float seconds) {
  if (!node) return Missing(what, seconds);
  return Bind(MakeTweener<T>([node, get] { return get(*node); }, [node, set](T v) { set(*node, v); }, end, seconds),
              node);
}

template <typename T, typename Get, typename Set>
Tween OnGraphic(const char* what, Graphic* graphic, Get get, Set set, T end, float seconds) {
  if (!graphic) return Missing(what, seconds);
  return Bind(
      MakeTweener<T>([graphic, get] { return get(*graphic); }, [graphic, set](T v) { set(*graphic, v); }, end, seconds),
      graphic);
}

// Nothing here watches the objects behind the functions, so whatever they touch must stay valid
// for as long as the tween runs.
template <typename T>
Tween Generic(std::function<T()> get, std::function<void(T)> set, T end, float seconds) {
  if (!get || !set) return Missing("To without a getter or setter", seconds);
  return Register(MakeTweener<T>(std::move(get), std::move(set), end, seconds));
}

Vec3 Flat(Vec2 v) { return {v.x, v.y, 0}; }

// The parameter types pick the getter and the setter out of Node's overloads of one name. Each
// step writes the start value plus an offset, so other changes to that value are overwritten.
Tween Punch(const char* what, Node* node, Vec3 (Node::*get)() const, void (Node::*set)(Vec3), Vec3 punch, float seconds,
            int vibrato, float elasticity) {
  if (!node) return Missing(what, seconds);
  return Bind(std::make_shared<detail::PunchTweener>([node, get] { return (node->*get)(); },
                                                     [node, set](Vec3 v) { (node->*set)(v); }, punch, seconds, vibrato,
                                                     elasticity),
              node);
}

}  // namespace

Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return Generic(std::move(get), std::move(set), end, duration);
}

Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  return Generic(std::move(get), std::move(set), end, duration);
}

Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
  return Generic(std::move(get), std::move(set), end, duration);
}

Tween ToInt(int from, int to, float duration, std::function<void(int)> set) {
  if (!set) return Missing("ToInt without a setter", duration);
  // The tween runs on floats and rounds to the nearest whole number, halves away from zero: 2.4
  // sets 2 and 2.5 sets 3.
  return Register(MakeTweener<float>([from] { return float(from); },
                                     [set = std::move(set)](float v) { set(int(std::lround(v))); }, float(to),
                                     duration));
}

Tween Wait(float seconds) {
  auto core = std::make_shared<detail::WaitTweener>();
  core->duration = detail::ToMicros(seconds, "duration");
  return Register(std::move(core));
}

Sequence NewSequence() { return Sequence(Register(std::make_shared<detail::SequenceCore>()).Core()); }

Tween DOLocalMove(Node* node, Vec3 to, float duration) {
  return OnNode(
      "DOLocalMove", node, [](Node& n) { return n.LocalPosition(); }, [](Node& n, Vec3 v) { n.LocalPosition(v); }, to,
      duration);
}

Tween DOLocalMoveX(Node* node, float x, float duration) {
  return OnNode(
      "DOLocalMoveX", node, [](Node& n) { return n.LocalPosition().x; },
      [](Node& n, float v) {
        // The other axes are read afresh at every step, so tweens on X and on Y can run on one
        // node together.
        Vec3 p = n.LocalPosition();
        n.LocalPosition({v, p.y, p.z});
      },
      x, duration);
}

Tween DOLocalMoveY(Node* node, float y, float duration) {
  return OnNode(
      "DOLocalMoveY", node, [](Node& n) { return n.LocalPosition().y; },
      [](Node& n, float v) {
        Vec3 p = n.LocalPosition();
        n.LocalPosition({p.x, v, p.z});
      },
      y, duration);
}

Tween DOMove(Node* node, Vec3 worldTo, float duration) {
  return OnNode(
      "DOMove", node, [](Node& n) { return n.Position(); }, [](Node& n, Vec3 v) { n.Position(v); }, worldTo, duration);
}

// Flat adds a zero z so that the Vec3 tweener can serve, and xy() drops it again.
Tween DOAnchorPos(Node* node, Vec2 to, float duration) {
  return OnNode(
      "DOAnchorPos", node, [](Node& n) { return Flat(n.AnchoredPosition()); },
      [](Node& n, Vec3 v) { n.AnchoredPosition(v.xy()); }, Flat(to), duration);
}

Tween DOAnchorPosX(Node* node, float x, float duration) {
  return OnNode(
      "DOAnchorPosX", node, [](Node& n) { return n.AnchoredPosition().x; },
      [](Node& n, float v) {
        n.AnchoredPosition({v, n.AnchoredPosition().y});
      },
      x, duration);
}

Tween DOAnchorPosY(Node* node, float y, float duration) {
  return OnNode(
      "DOAnchorPosY", node, [](Node& n) { return n.AnchoredPosition().y; },
      [](Node& n, float v) {
        n.AnchoredPosition({n.AnchoredPosition().x, v});
      },
      y, duration);
}

Tween DOScale(Node* node, Vec3 to, float duration) {
  return OnNode(
      "DOScale", node, [](Node& n) { return n.LocalScale(); }, [](Node& n, Vec3 v) { n.LocalScale(v); }, to, duration);
}

Tween DOScale(Node* node, float to, float duration) { return DOScale(node, Vec3{to, to, to}, duration); }

// The angle is a plain number and no shorter way is chosen: a node that reads 350 and is sent to
// 10 has an end 340 below its start.
Tween DORotate(Node* node, float degrees, float duration) {
  return OnNode(
      "DORotate", node, [](Node& n) { return n.LocalRotation(); }, [](Node& n, float v) { n.LocalRotation(v); },
      degrees, duration);
}

Tween DOSizeDelta(Node* node, Vec2 to, float duration) {
  return OnNode(
      "DOSizeDelta", node, [](Node& n) { return Flat(n.SizeDelta()); }, [](Node& n, Vec3 v) { n.SizeDelta(v.xy()); },
      Flat(to), duration);
}

// Blendable tweens run from zero to the change and add each frame's step to the node, so
// several of them (and plain tweens) combine.
Tween DOBlendableLocalMoveBy(Node* node, Vec3 by, float duration) {
  // Shared, because the getter and the setter are separate lambdas that must see the same value.
  // With values 4 and then 7, the setter adds 4 and then 3, so a move made by something else in
  // between is kept.
  auto applied = std::make_shared<Vec3>();
  return OnNode(
      "DOBlendableLocalMoveBy", node, [applied](Node&) { return *applied; },
      [applied](Node& n, Vec3 v) {
        n.LocalPosition(n.LocalPosition() + (v - *applied));
        *applied = v;
      },
      by, duration);
}

Tween DOBlendableRotateBy(Node* node, float degrees, float duration) {
  // The shared float starts at zero, so the first step adds the whole first value; a rewind to 0
  // takes away just what this tween added.
  auto applied = std::make_shared<float>();
  return OnNode(
      "DOBlendableRotateBy", node, [applied](Node&) { return *applied; },
      [applied](Node& n, float v) {
        n.LocalRotation(n.LocalRotation() + (v - *applied));
        *applied = v;
      },
      degrees, duration);
}

Tween DOPunchScale(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Punch("DOPunchScale", node, &Node::LocalScale, &Node::LocalScale, punch, duration, vibrato, elasticity);
}

Tween DOPunchPosition(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Punch("DOPunchPosition", node, &Node::LocalPosition, &Node::LocalPosition, punch, duration, vibrato,
               elasticity);
}

Tween DOColor(Graphic* graphic, Color to, float duration) {
  return OnGraphic(
      "DOColor", graphic, [](Graphic& g) { return g.GetColor(); }, [](Graphic& g, Color c) { g.SetColor(c); }, to,
      duration);
}

// Only Alpha() is read and written here, not the colour as a whole.
Tween DOFade(Graphic* graphic, float alpha, float duration) {
  return OnGraphic(
      "DOFade", graphic, [](Graphic& g) { return g.Alpha(); }, [](Graphic& g, float a) { g.Alpha(a); }, alpha,
      duration);
}

}  // namespace engine
