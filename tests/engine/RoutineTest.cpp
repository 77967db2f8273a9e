/*
 * Checks how coroutines run on a scene: at once up to their first wait, then from Frame, until
 * they finish or their owner is deactivated. Owner's coroutines record progress in trace or in a
 * counter, and the tests step the clock by hand to see at which frame that happens.
 */
#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

struct Owner : Component {
  std::vector<std::string> trace;
  Routine Child(int n) {
    trace.push_back("child " + std::to_string(n));
    co_await NextFrame{};
    trace.push_back("child done");
  }
  Routine Main() {
    trace.push_back("start");
    co_await WaitSeconds{0.5};
    trace.push_back("after 0.5");
    co_await Child(1);
    trace.push_back("after child");
  }
  Routine Forever(int* ticks) {
    for (;;) {
      ++*ticks;
      co_await NextFrame{};
    }
  }
  Routine Instant(int* count) {
    ++*count;
    co_return;
  }
  Routine ChainOfInstants(int n, int* count) {
    for (int i = 0; i < n; ++i) co_await Instant(count);
  }
};

}  // namespace

TEST(Routine, RunsToFirstWaitThenOnTheSceneClock) {
  Runtime rt;
  rt.clock.SetUtcNowMicros(0);
  auto* owner = rt.CreateRoot("n")->AddComponent<Owner>();
  owner->StartRoutine(owner->Main());
  EXPECT_EQ(owner->trace, (std::vector<std::string>{"start"}));
  for (int i = 0; i < 29; ++i) rt.Frame();
  EXPECT_EQ(owner->trace.size(), 1u) << "29 frames of 1/60 s are short of 0.5 s";
  rt.Frame();
  // Frame 30 reaches 30/60 = 0.5 s. The child starts within that same frame and stops at its own
  // NextFrame.
  EXPECT_EQ(owner->trace, (std::vector<std::string>{"start", "after 0.5", "child 1"}));
  rt.Frame();
  EXPECT_EQ(owner->trace.back(), "after child");
  EXPECT_EQ(rt.routines.Count(), 0u);
}

TEST(Routine, DeactivatedOwnerNeverResumes) {
  Runtime rt;
  Node* node = rt.CreateRoot("n");
  auto* owner = node->AddComponent<Owner>();
  int ticks = 0;
  auto handle = owner->StartRoutine(owner->Forever(&ticks));
  rt.Frame();
  // One tick came from StartRoutine and one from the frame.
  EXPECT_EQ(ticks, 2);
  node->SetActive(false);
  EXPECT_FALSE(handle.Running());
  // Deactivation ended the routine for good; turning the node on again does not revive it.
  node->SetActive(true);
  for (int i = 0; i < 5; ++i) rt.Frame();
  EXPECT_EQ(ticks, 2);
}

TEST(Routine, LongChainOfInstantChildrenDoesNotRecurse) {
  Runtime rt;
  auto* owner = rt.CreateRoot("n")->AddComponent<Owner>();
  int count = 0;
  // No child waits, so the whole chain finishes inside StartRoutine without a frame. If finishing
  // a child resumed its parent through a nested call, 200,000 of them could exhaust the stack.
  owner->StartRoutine(owner->ChainOfInstants(200000, &count));
  EXPECT_EQ(count, 200000);
}
