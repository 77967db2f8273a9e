/*
 * Drives single tweens frame by frame and checks the values they write, the callbacks they run and
 * when their handles go dead. Each test owns a Runtime whose manager updates the tweens inside
 * Frame, so nothing moves between frames unless a tween is completed directly. Beyond plain
 * playback the tests cover delays, loops, group control by target or id, additive and punch
 * tweens, destroyed targets and bad input. Most use linear easing so that the expected value is
 * simply the share of the time played.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TweenHelpers.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"

using namespace engine;
using namespace tween_test;

TEST(Tween, HalfSecondEndsOnTheThirtiethSixtiethOfASecondWithTheDefaultOutQuad) {
  Runtime rt;
  Node* node = Root(rt);
  int completed = 0;
  Tween t = DOLocalMoveX(node, 100, 0.5f).OnComplete([&] { ++completed; });
  Frames(rt, 15, Runtime::kFrameMicros);
  // OutQuad gives 0.75 at half time. The tolerance is wider than elsewhere because 15
  // whole-microsecond frames do not add up to exactly 250,000 µs.
  EXPECT_NEAR(X(node), 75, 0.01f) << "OutQuad at half time";
  Frames(rt, 14, Runtime::kFrameMicros);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(completed, 0);
  rt.Frame();
  EXPECT_EQ(X(node), 100);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  // The handle outlives the tween: it reports inactive but still remembers that the tween
  // completed rather than being killed.
  EXPECT_TRUE(t.IsComplete());
  Frames(rt, 3);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(rt.Tweens().ActiveCount(), 0);
}

TEST(Tween, StartValueIsTakenWhenTheDelayEndsAndTheRestOfThatFrameCounts) {
  Runtime rt;
  Node* node = Root(rt);
  int started = 0;
  DOLocalMoveX(node, 150, 1).SetEase(Ease::Linear).SetDelay(0.25f).OnStart([&] { ++started; });
  Frames(rt, 2);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(X(node), 0);
  node->LocalPosition({50, 0});  // moved by the game before the tween starts
  // The third frame reaches 0.3 s, 0.05 s past the delay. The start is read as 50 only now, so the
  // position is 50 + 100 × 0.05 = 55; a start taken at creation would have given 7.5.
  rt.Frame(kTenth);
  EXPECT_EQ(started, 1);
  EXPECT_NEAR(X(node), 55, 1e-3f) << "starts from 50 and plays the 0.05 s left of the frame";
  Frames(rt, 10);
  EXPECT_EQ(X(node), 150);
  EXPECT_EQ(started, 1);
}

TEST(Tween, RelativeEndlessYoyoBobsAroundWhereItStood) {
  Runtime rt;
  Node* node = Root(rt);
  node->AnchoredPosition({0, 10});
  int steps = 0, completed = 0;
  Tween bob = DOAnchorPosY(node, 20, 1)
                  .SetRelative()
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Yoyo)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completed; });
  // Relative turns the target 20 into 10 + 20 = 30. Samples come every half second, so three
  // passes end at 30, 10 and 30, and each end counts as one step.
  const float expected[] = {20, 30, 20, 10, 20, 30};
  for (float y : expected) {
    Frames(rt, 5);
    EXPECT_NEAR(node->AnchoredPosition().y, y, 1e-3f);
  }
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(completed, 0);
  bob.Complete();
  EXPECT_TRUE(bob.IsActive()) << "endless loops cannot complete";
  // Complete ignores an endless tween because it has no last value to jump to. Kill with
  // completion still removes and counts it, but does not run OnComplete.
  EXPECT_EQ(rt.Tweens().Kill(node, true), 1) << "but a completing kill kills them";
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(bob.IsActive());
}

TEST(Tween, LoopsRestartOrPlayOddLoopsBackwardsOnTheSameCurve) {
  struct Case {
    LoopType type;
    int loops;
    Ease ease;
    float at;  // seconds
    float x;
  };
  const Case cases[] = {
      {LoopType::Restart, 2, Ease::Linear, 1.25f, 25},   {LoopType::Restart, 2, Ease::Linear, 2.0f, 100},
      {LoopType::Yoyo, 2, Ease::Linear, 1.25f, 75},      {LoopType::Yoyo, 2, Ease::Linear, 2.0f, 0},
      {LoopType::Yoyo, 3, Ease::Linear, 2.25f, 25},      {LoopType::Yoyo, 3, Ease::Linear, 3.0f, 100},
      {LoopType::Yoyo, 2, Ease::OutQuad, 1.25f, 93.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loops " << c.loops << " yoyo " << (c.type == LoopType::Yoyo) << " at " << c.at);
    Runtime rt;
    Node* node = Root(rt);
    int steps = 0, completed = 0;
    DOLocalMoveX(node, 100, 1)
        .SetEase(c.ease)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completed; });
    // Adding 0.5 before the cast rounds to the nearest frame count, so 1.25 s becomes five frames
    // of 0.25 s.
    Frames(rt, int(c.at * 4 + 0.5f), 250'000);
    EXPECT_NEAR(X(node), c.x, 1e-3f);
    // A pass lasts one second, so the time in seconds compares directly with the loop count, and
    // its whole part is the number of passes finished: 2.25 gives 2.
    bool ended = c.at >= c.loops;
    EXPECT_EQ(steps, ended ? c.loops : int(c.at));
    EXPECT_EQ(completed, ended ? 1 : 0);
  }
}

TEST(Tween, KillByTargetOrIdStopsWhereTheyStand) {
  Runtime rt;
  Node* a = Root(rt, "a");
  Node* b = Root(rt, "b");
  std::vector<std::string> events;
  DOLocalMoveX(a, 100, 1).SetEase(Ease::Linear).OnComplete([&] { events.push_back("a move done"); });
  DOScale(a, 2, 1).SetEase(Ease::Linear).OnKill([&] { events.push_back("a scale killed"); });
  DOLocalMoveX(b, 100, 1).SetEase(Ease::Linear).SetId("b group");
  Frames(rt, 3);
  EXPECT_EQ(rt.Tweens().Kill(a), 2);
  EXPECT_EQ(rt.Tweens().Kill("b group"), 1);
  // A null target and an empty id match nothing, even though tweens without an id exist. The cast
  // gives the argument a node pointer's type, since Kill also accepts text.
  EXPECT_EQ(rt.Tweens().Kill(static_cast<Node*>(nullptr)), 0);
  EXPECT_EQ(rt.Tweens().Kill(""), 0);
  Frames(rt, 10);
  EXPECT_NEAR(X(a), 30, 1e-3f);
  EXPECT_NEAR(a->LocalScale().x, 1.3f, 1e-3f);
  EXPECT_NEAR(X(b), 30, 1e-3f);
  // Killing leaves the values where they stand and runs OnKill but not OnComplete.
  EXPECT_EQ(events, (std::vector<std::string>{"a scale killed"}));
  EXPECT_EQ(rt.Tweens().ActiveCount(), 0);
}

TEST(Tween, CompleteJumpsToTheEndAndRunsItsCallbacksOnce) {
  Runtime rt;
  Node* node = Root(rt);
  std::vector<std::string> events;
  Tween t = DOLocalMoveX(node, 100, 1)
                .SetDelay(0.5f)
                .SetLoops(2, LoopType::Yoyo)
                .OnStart([&] { events.push_back("start"); })
                .OnComplete([&] { events.push_back("complete"); })
                .OnKill([&] { events.push_back("kill"); });
  // The tween is still inside its delay when it is completed. It therefore never starts: OnStart
  // is not made up for, while OnComplete and OnKill run in that order.
  rt.Frame();
  EXPECT_EQ(rt.Tweens().Complete(node), 1);
  EXPECT_EQ(X(node), 0) << "an even yoyo ends where it started";
  EXPECT_EQ(events, (std::vector<std::string>{"complete", "kill"}));
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(rt.Tweens().Complete(node), 0);
  t.Complete();
  t.Kill(true);
  // Setters on a finished tween are ignored but still return something to chain on, so callers
  // need not check the handle first.
  t.SetEase(Ease::Linear).SetLoops(3).OnComplete([] {});
  Frames(rt, 20);
  EXPECT_EQ(events.size(), 2u);
}

TEST(Tween, CompletingAGroupRunsEveryCallbackOnceWhenOneKillsTheGroupOrStartsAnother) {
  Runtime rt;
  Node* node = Root(rt);
  Graphic* graphic = node->AddComponent<Graphic>();
  int moved = 0, scaled = 0, faded = 0;
  Tween again;
  // This callback kills and completes its own group while Complete(node) is working through it.
  // The other two tweens must still finish exactly once, and the new move, though it has the same
  // target, must not be swept up.
  DOLocalMoveX(node, 100, 1).OnComplete([&] {
    ++moved;
    rt.Tweens().Kill(node);
    rt.Tweens().Complete(node);
    again = DOLocalMoveY(node, 50, 1).SetEase(Ease::Linear);
  });
  DOScale(node, 3, 1).OnComplete([&] { ++scaled; });
  // SetTarget(node) puts the fade in the node's group, which is why Complete(node) counts three.
  DOFade(graphic, 0, 1).SetTarget(node).OnComplete([&] { ++faded; });
  rt.Frame();
  EXPECT_EQ(rt.Tweens().Complete(node), 3);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(faded, 1);
  EXPECT_EQ(X(node), 100);
  EXPECT_EQ(node->LocalScale().y, 3);
  EXPECT_EQ(graphic->Alpha(), 0);
  ASSERT_TRUE(again.IsActive()) << "a tween started by a callback is not part of the group being completed";
  EXPECT_EQ(node->LocalPosition().y, 0);
  rt.Frame(kTenth);
  EXPECT_NEAR(node->LocalPosition().y, 5, 1e-3f);
}

TEST(Tween, CounterWritesRoundedValues) {
  Runtime rt;
  std::vector<int> written;
  ToInt(0, 4, 1, [&](int v) { written.push_back(v); }).SetEase(Ease::Linear);
  Frames(rt, 12);
  // Steps of 0.4 give 0.4, 0.8, 1.2, 1.6, 2.0 and so on, rounded to the nearest integer. The
  // setter runs each frame even when the rounded value repeats, and stops after the tenth.
  EXPECT_EQ(written, (std::vector<int>{0, 1, 1, 2, 2, 2, 3, 3, 4, 4}));
}

TEST(Tween, BlendableMovesAndRotationsAddUp) {
  Runtime rt;
  Node* node = Root(rt);
  node->LocalRotation(300);
  // Each blendable tween adds its own change since the last frame instead of writing an absolute
  // value, so two of them can share one position. The vertical one lasts 3 × 0.25 s: after 0.5 s
  // it is back at 0, and after 0.75 s it rests at -100.
  DOBlendableLocalMoveBy(node, {100, 0}, 1).SetEase(Ease::Linear);
  DOBlendableLocalMoveBy(node, {0, -100}, 0.25f).SetEase(Ease::InOutSine).SetLoops(3, LoopType::Yoyo);
  DOBlendableRotateBy(node, 180, 1).SetEase(Ease::Linear);
  Frames(rt, 5);
  EXPECT_NEAR(X(node), 50, 1e-3f);
  EXPECT_NEAR(node->LocalPosition().y, 0, 1e-3f) << "down and back up";
  Frames(rt, 5);
  EXPECT_NEAR(X(node), 100, 1e-3f);
  EXPECT_NEAR(node->LocalPosition().y, -100, 1e-3f) << "down, up, down";
  EXPECT_NEAR(node->LocalRotation(), 480, 1e-3f) << "a blendable rotation passes 360";
}

TEST(Tween, PunchReachesThePunchFirstAndEndsWhereItStarted) {
  Runtime rt;
  Node* node = Root(rt);
  // 10 × 0.3 s gives three swings of 1/6, 2/6 and 3/6 of the time: to the punch, back past the
  // start by two thirds of it, then home.
  DOPunchScale(node, {0.5f, 0.5f, 0.5f}, 0.3f, 10, 1).SetEase(Ease::Linear);
  // Frame lengths are chosen to stop at telling moments: 0.05 s and 0.15 s are the ends of the
  // first two swings, 0.25 s is inside the third, and 0.3 s is the end.
  rt.Frame(50'000);
  EXPECT_NEAR(node->LocalScale().x, 1.5f, 1e-4f);
  rt.Frame(100'000);
  EXPECT_NEAR(node->LocalScale().y, 1 - 0.5f * 2 / 3, 1e-4f);
  rt.Frame(100'000);
  EXPECT_NEAR(node->LocalScale().z, 1 - 0.5f * 2 / 3 / 3, 1e-4f) << "two thirds of the way home";
  rt.Frame(50'000);
  // The end must be exact, with no rounding left over, or repeated punches would slowly change the
  // scale.
  EXPECT_EQ(node->LocalScale(), (Vec3{1, 1, 1}));
}

TEST(Tween, ShortPunchHasAtLeastTwoSwings) {
  Runtime rt;
  Node* node = Root(rt);
  node->LocalPosition({10, 0});
  // Two swings take 1/3 and 2/3 of the time: out to 10 + 30 = 40 at 0.1 s, then home over 0.2 s,
  // passing 25 half-way.
  DOPunchPosition(node, {30, 0}, 0.3f, 3).SetEase(Ease::Linear);  // 3 × 0.3 s is under one swing
  rt.Frame(100'000);
  EXPECT_NEAR(X(node), 40, 1e-3f);
  rt.Frame(100'000);
  EXPECT_NEAR(X(node), 25, 1e-3f);
  rt.Frame(100'000);
  EXPECT_EQ(X(node), 10);
}

TEST(Tween, ColourTweensEveryChannelFadeOnlyAlpha) {
  Runtime rt;
  Node* node = Root(rt);
  Graphic* fading = node->AddComponent<Graphic>();
  Graphic* tinted = node->AddComponent<Graphic>();
  fading->SetColor({1, 0, 0, 1});
  tinted->SetColor({1, 1, 1, 1});
  DOFade(fading, 0, 1).SetEase(Ease::Linear);
  DOColor(tinted, {0, 0, 1, 0}, 1).SetEase(Ease::Linear);
  Frames(rt, 5);
  // The fade must write alpha alone and leave the other channels as it finds them. A fade that
  // stored the whole colour at its start would bring the red back.
  fading->SetColor({0, 1, 0, fading->Alpha()});  // the game recolours while it fades
  Frames(rt, 5);
  EXPECT_EQ(fading->GetColor(), (Color{0, 1, 0, 0}));
  EXPECT_EQ(tinted->GetColor(), (Color{0, 0, 1, 0}));
}

TEST(Tween, ATweenMadeInACallbackStartsOnTheNextUpdate) {
  Runtime rt;
  Node* node = Root(rt);
  Tween next;
  DOScale(node, 2, 0.1f).OnComplete([&] { next = DOLocalMoveX(node, 100, 1).SetEase(Ease::Linear); });
  // The callback runs during the manager's update, yet the new tween does not share in that frame;
  // its first 0.1 s comes with the next one.
  rt.Frame(kTenth);
  ASSERT_TRUE(next.IsActive());
  EXPECT_EQ(X(node), 0);
  rt.Frame(kTenth);
  EXPECT_NEAR(X(node), 10, 1e-3f);
}

TEST(Tween, DestroyedNodeTakesItsTweensWithoutCallbacks) {
  Runtime rt;
  Node* parent = Root(rt, "parent");
  Node* child = parent->AddChild("child");
  Graphic* graphic = child->AddComponent<Graphic>();
  int callbacks = 0;
  auto count = [&] { ++callbacks; };
  Tween move = DOLocalMoveX(child, 100, 1).OnComplete(count).OnKill(count);
  Tween fade = DOFade(graphic, 0, 1).OnComplete(count).OnKill(count);
  Tween tagged = Wait(1).SetTarget(parent).OnKill(count);
  rt.Frame();
  // Destroying the parent has to reach tweens on a child, on a child's component and on a plain
  // wait that merely names the parent as target. Their callbacks stay silent, OnKill included, and
  // the old handles can still be called without effect.
  Node::Destroy(parent);
  rt.Frame();
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(tagged.IsActive());
  EXPECT_EQ(rt.Tweens().ActiveCount(), 0);
  Frames(rt, 12);
  EXPECT_EQ(callbacks, 0);
  move.Kill(true);
  fade.Complete();
  EXPECT_EQ(callbacks, 0);
}

TEST(Tween, NodeDestroyedFromItsOwnTweensCallbackIsSafe) {
  Runtime rt;
  Node* node = Root(rt);
  Graphic* graphic = node->AddComponent<Graphic>();
  int later = 0;
  // The node goes away during the first update, in the middle of the manager's pass over its
  // tweens. The move then never completes, and the fade behind it never gets an update.
  DOLocalMoveX(node, 100, 1).OnUpdate([&] { rt.DestroyImmediate(node); }).OnComplete([&] { ++later; });
  DOFade(graphic, 0, 1).OnUpdate([&] { ++later; });
  Tween sequence =
      NewSequence().Append(DOScale(node, 2, 1)).AppendCallback([&] { ++later; }).OnComplete([&] { ++later; });
  Frames(rt, 12);
  EXPECT_EQ(rt.Find("n"), nullptr);
  EXPECT_EQ(later, 2) << "only the sequence's own callbacks run on: it has no target";
  EXPECT_FALSE(sequence.IsActive());
}

TEST(Tween, ComponentDestroyedAloneTakesItsTweens) {
  Runtime rt;
  Node* node = Root(rt);
  Graphic* graphic = node->AddComponent<Graphic>();
  Tween fade = DOFade(graphic, 0, 1);
  Tween move = DOLocalMoveX(node, 100, 1);
  rt.Frame();
  // Tweens belong to the object they target: removing the component ends its fade, while the move
  // on the node carries on.
  Component::Destroy(graphic);
  Frames(rt, 2);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_TRUE(move.IsActive());
}

TEST(Tween, PauseHoldsItWherePlayResumes) {
  Runtime rt;
  Node* node = Root(rt);
  Tween t = DOLocalMoveX(node, 100, 1).SetEase(Ease::Linear);
  Frames(rt, 2);
  t.Pause();
  Frames(rt, 5);
  EXPECT_NEAR(X(node), 20, 1e-3f);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  Frames(rt, 3);
  EXPECT_NEAR(X(node), 50, 1e-3f);
  // Elapsed counts only played time, 0.2 s before the pause and 0.3 s after it.
  EXPECT_NEAR(t.Elapsed(), 0.5f, 1e-6f);
}

TEST(Tween, BadInputIsLoggedAndStillEnds) {
  Runtime rt;
  Node* node = Root(rt);
  int warnings = 0, completed = 0;
  int sink = Log::AddSink([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
  // A negative duration and a NaN delay act as zero, and a null target or an empty getter leaves a
  // tween that writes nothing useful but keeps its timing. Each still completes, so code waiting
  // on OnComplete is not left hanging.
  DOScale(node, 2, -1).OnComplete([&] { ++completed; });
  DOLocalMoveX(node, 30, 0.1f).SetDelay(std::nanf("")).OnComplete([&] { ++completed; });
  DOFade(nullptr, 0, 0.1f).OnComplete([&] { ++completed; });
  To(
      std::function<float()>{}, [](float) {}, 1, 0.1f)
      .OnComplete([&] { ++completed; });
  // The sink is removed before any frame runs, so the four warnings must come from the calls that
  // build the tweens.
  Log::RemoveSink(sink);
  EXPECT_EQ(warnings, 4);
  rt.Frame(kTenth);
  EXPECT_EQ(completed, 4);
  EXPECT_EQ(node->LocalScale().x, 2);
  EXPECT_EQ(X(node), 30);
}
