/*
 * Plays sequences on a simulated clock and checks where their items land, who controls them and
 * which callbacks run. Each test builds its own Runtime, creates tweens through free functions and
 * advances time only by calling frames, so the expected values follow from the frame lengths. The
 * first tests cover layout and timing, the middle ones nesting and refusal, and the later ones
 * completion, loops and callbacks that act on their own group.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TweenHelpers.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"

using namespace engine;
using namespace tween_test;

// In seconds: a takes 0..0.2, the interval runs to 0.3, and c's delay puts it at 0.4..0.6.
// Prepending f and then an interval shifts everything already placed by 0.1 each time, so c ends
// up at 0.6..0.8. Join follows the item placed last, which after a Prepend is the one at the
// front.
TEST(TweenSequence, AppendJoinInsertPrependAndIntervalsPlaceItems) {
  Runtime rt;
  std::map<std::string, std::pair<int64_t, int64_t>> seen;  // start and end, ms
  // The inner callbacks copy name because the reference dies when probe returns, while seen and rt
  // outlive the frames that run them.
  auto probe = [&](const std::string& name, float seconds) {
    return Wait(seconds).OnStart([&, name] { seen[name].first = rt.clock.GameMicros() / 1000; }).OnComplete([&, name] {
      seen[name].second = rt.clock.GameMicros() / 1000;
    });
  };
  int64_t callbackAt = -1, doneAt = -1;
  Sequence s = NewSequence();
  s.Append(probe("a", 0.2f))
      .Join(probe("b", 0.1f))
      .AppendInterval(0.1f)
      .Append(probe("c", 0.2f).SetDelay(0.1f))
      .Join(probe("d", 0.1f))  // with c, after c's delay
      .Insert(0.05f, probe("e", 0.1f))
      .Prepend(probe("f", 0.1f))
      .PrependInterval(0.1f)
      .Join(probe("g", 0.1f))  // with f, which the interval moved
      .AppendCallback([&] { callbackAt = rt.clock.GameMicros() / 1000; });
  s.OnComplete([&] { doneAt = rt.clock.GameMicros() / 1000; });
  EXPECT_FLOAT_EQ(s.Duration(), 0.8f);
  Frames(rt, 20, 50'000);
  using Span = std::pair<int64_t, int64_t>;
  EXPECT_EQ(seen, (std::map<std::string, Span>{
                      {"f", {100, 200}},
                      {"g", {100, 200}},
                      {"a", {200, 400}},
                      {"b", {200, 300}},
                      {"e", {250, 350}},
                      {"c", {600, 800}},
                      {"d", {600, 700}},
                  }));
  EXPECT_EQ(callbackAt, 800);
  EXPECT_EQ(doneAt, 800);
}

// 0.75 s is 750,000 µs. The 44th frame must fall short of it and the 45th must reach it, so this
// holds only while kFrameMicros lies between 16,667 and 17,045.
TEST(TweenSequence, IntervalThenCallbackIsATimerOnWholeMicroseconds) {
  Runtime rt;
  int fired = 0;
  NewSequence().AppendInterval(0.75f).AppendCallback([&] { ++fired; });
  Frames(rt, 44, Runtime::kFrameMicros);
  EXPECT_EQ(fired, 0);
  rt.Frame();
  EXPECT_EQ(fired, 1);
  Frames(rt, 60);
  EXPECT_EQ(fired, 1);
}

TEST(TweenSequence, ChainedMovesOfOnePropertyEachStartWhereThePreviousEnded) {
  Runtime rt;
  Node* node = Root(rt);
  Sequence shake = NewSequence();
  // Start values must be read when each move begins, not when it is created, or all ten would
  // start from 0. At 50 ms a frame a move takes two frames: frame 3 is half-way from -10 to 15,
  // which is 2.5.
  for (float x : {-10, 15, -15, 15, -15, 15, -15, 15, -15, 0})
    shake.Append(DOLocalMoveX(node, x, 0.1f).SetEase(Ease::Linear));
  EXPECT_FLOAT_EQ(shake.Duration(), 1);
  const std::pair<int, float> samples[] = {{1, -5}, {3, 2.5f}, {19, -7.5f}, {20, 0}};
  int frame = 0;
  // The frame counter carries over between samples, so the frame numbers in the table are totals
  // and must ascend.
  for (auto [until, x] : samples) {
    for (; frame < until; ++frame) rt.Frame(50'000);
    EXPECT_NEAR(X(node), x, 1e-3f) << "at frame " << until;
  }
  EXPECT_FALSE(shake.IsActive());
}

TEST(TweenSequence, NestedTweenFollowsItsOwnEaseAndIsControlledOnlyByItsSequence) {
  Runtime rt;
  Node* node = Root(rt);
  Tween move = DOLocalMoveX(node, 100, 1);  // the default OutQuad
  Sequence s = NewSequence();
  s.Append(move);
  // A nested tween no longer counts as active by itself; only the sequence does.
  EXPECT_EQ(rt.Tweens().ActiveCount(), 1);
  Frames(rt, 5);
  EXPECT_NEAR(X(node), 75, 1e-3f);
  EXPECT_EQ(rt.Tweens().Kill(node), 0) << "groups are top-level tweens";
  // The handle of a nested tween stays valid, but killing through it does nothing. Killing the
  // sequence ends the child with it.
  move.Kill();
  EXPECT_TRUE(move.IsActive());
  s.Kill();
  EXPECT_FALSE(move.IsActive());
  Frames(rt, 5);
  EXPECT_NEAR(X(node), 75, 1e-3f);
}

TEST(TweenSequence, RefusesWhatItCannotNestWithALogLine) {
  Runtime rt;
  Node* node = Root(rt);
  std::vector<std::string> warnings;
  int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Warning) warnings.emplace_back(text);
  });
  Tween running = DOScale(node, 2, 0.5f);
  rt.Frame();
  Sequence s = NewSequence();
  // Three refusals in one chain: a tween that has already played a frame, the sequence itself, and
  // an empty handle. The interval added after s was nested is the fourth, and it leaves outer's
  // length at 0.
  s.Append(running).Append(s).Join(Tween{});
  Sequence outer = NewSequence();
  outer.Append(s);
  s.AppendInterval(1);  // s is laid out inside outer now
  Log::RemoveSink(sink);
  EXPECT_EQ(warnings.size(), 4u);
  EXPECT_FLOAT_EQ(outer.Duration(), 0);
  Frames(rt, 5);
  EXPECT_EQ(node->LocalScale().x, 2) << "the refused tween plays on by itself";
}

TEST(TweenSequence, CompleteRunsEachOwedCallbackOnceThroughNestedSequences) {
  Runtime rt;
  Node* node = Root(rt);
  std::vector<std::string> log;
  auto note = [&log](std::string text) { return [&log, text] { log.push_back(text); }; };
  Sequence inner = NewSequence();
  inner.InsertCallback(0.1f, note("inner 0.1"))
      .Append(DOLocalMoveX(node, 100, 0.2f).OnComplete(note("move")))
      .AppendCallback(note("inner end"));
  Sequence outer = NewSequence();
  outer.Append(inner)
      .AppendCallback(note("outer mid"))
      .Append(Wait(0.5f).OnComplete(note("wait")))
      .InsertCallback(0.05f, note("early"));
  outer.OnComplete(note("outer")).OnKill(note("killed"));
  // 0.15 s passes the callbacks at 0.05 and 0.1. The completing kill then owes only the rest, in
  // timeline order, with outer's own OnComplete and OnKill last.
  Frames(rt, 3, 50'000);
  EXPECT_EQ(log, (std::vector<std::string>{"early", "inner 0.1"}));
  outer.Kill(true);
  EXPECT_EQ(log, (std::vector<std::string>{"early", "inner 0.1", "move", "inner end", "outer mid", "wait", "outer",
                                           "killed"}));
  EXPECT_EQ(X(node), 100);
  outer.Complete();
  Frames(rt, 10);
  EXPECT_EQ(log.size(), 8u);
}

TEST(TweenSequence, CompletingAGroupSurvivesACallbackThatKillsAndCompletesIt) {
  Runtime rt;
  Node* node = Root(rt);
  int mid = 0, end = 0, done = 0, moved = 0;
  Sequence s = NewSequence();
  // The callback re-enters the manager while the group is being completed. Neither call may cut
  // the sequence short, run a callback twice or drop the move that shares the id.
  s.Append(DOScale(node, 2, 1)).InsertCallback(0.5f, [&] {
    ++mid;
    rt.Tweens().Kill("group");
    rt.Tweens().Complete("group");
  });
  s.AppendCallback([&] { ++end; });
  s.SetId("group").OnComplete([&] { ++done; });
  DOLocalMoveX(node, 100, 1).SetId("group").OnComplete([&] { ++moved; });
  rt.Frame(kTenth);
  EXPECT_EQ(rt.Tweens().Complete("group"), 2);
  EXPECT_EQ(std::vector<int>({mid, end, done, moved}), std::vector<int>({1, 1, 1, 1}));
  EXPECT_EQ(node->LocalScale().x, 2);
  EXPECT_EQ(X(node), 100);
  EXPECT_EQ(rt.Tweens().ActiveCount(), 0);
}

TEST(TweenSequence, LoopsReplayOrReverseThePass) {
  struct Case {
    LoopType type;
    int loops;
    std::vector<float> xs;             // every half second after the delay
    int startCallbacks, endCallbacks;  // a yoyo crosses its ends once per turn
  };
  // Both rows expect two calls at each end for different reasons. Restart passes both ends in each
  // of its two passes; three yoyo passes touch the start at the beginning and at the second turn,
  // and the end at the first turn and at the finish.
  const Case cases[] = {
      {LoopType::Restart, 2, {50, 100, 50, 100}, 2, 2},
      {LoopType::Yoyo, 3, {50, 100, 50, 0, 50, 100}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type == LoopType::Yoyo ? "yoyo" : "restart");
    Runtime rt;
    Node* node = Root(rt);
    int starts = 0, ends = 0, steps = 0, done = 0;
    Sequence s = NewSequence();
    s.Append(DOLocalMoveX(node, 100, 1).SetEase(Ease::Linear)).AppendCallback([&] { ++ends; }).InsertCallback(0, [&] {
      ++starts;
    });
    // The delay is spent once before the first pass and not again between loops.
    s.SetDelay(0.5f).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++done; });
    Frames(rt, 5);
    EXPECT_EQ(X(node), 0);
    for (float x : c.xs) {
      Frames(rt, 5);
      EXPECT_NEAR(X(node), x, 1e-3f);
    }
    EXPECT_EQ(starts, c.startCallbacks);
    EXPECT_EQ(ends, c.endCallbacks);
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(s.IsActive());
  }
}

TEST(TweenSequence, CompletingAYoyoInItsFirstPassEndsWhereTheLastPassEnds) {
  Runtime rt;
  Node* node = Root(rt);
  int ends = 0, done = 0;
  Sequence s = NewSequence();
  s.Append(DOLocalMoveX(node, 100, 1).SetEase(Ease::Linear)).AppendCallback([&] { ++ends; });
  s.SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++done; });
  Frames(rt, 3);
  // Completing from 0.3 s still has to cross the turn, so the end callback runs once although the
  // node finishes at 0.
  s.Complete();
  EXPECT_EQ(X(node), 0) << "the second pass runs back to the start";
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(done, 1);
}
