/*
 * Exercises the network-error dialog from Show through a tap on retry or close to the callback
 * that follows. The fixture instantiates the prefab, takes the dialog from the static Instance,
 * and records each callback with the window's state at that moment. A tap only starts the exit;
 * the matching callback comes when the exit has ended, so the tests advance time by kShown and
 * kHidden around their taps. Analytics events are checked beside the callbacks, and the last tests
 * cover a second dialog and one without a window.
 */
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "engine/ui/BackHandler.h"
#include "game/home/PopWindow.h"
#include "game/settings/NetWorkErrorManager.h"
#include "support/LogCapture.h"

using engine::RecordingAnalytics;
using game::NetWorkErrorManager;

namespace {

// The real network-error prefab, with callbacks that count their calls.
class NetWorkErrorTest : public SettingsTest {
 protected:
  // The dialog is fetched through Instance rather than from the instantiated node, so the fixture
  // also relies on the prefab registering itself while it wakes.
  NetWorkErrorTest() {
    engine::Layouts::Instantiate("network_error", canvas);
    dialog = NetWorkErrorManager::Instance();
  }

  engine::Node* Window() const { return dialog->GetNode(); }
  engine::Node* Button(const char* name) const {
    return Window()->GetComponent<game::PopWindow>()->FindContentChild(name);
  }
  // The callbacks store ActiveSelf instead of just counting: an entry of false means the window
  // was hidden before the call, true would mean the call came too early.
  void Show(const std::string& lvid) {
    dialog->Show([this] { retried.push_back(Window()->ActiveSelf()); },
                 [this] { closed.push_back(Window()->ActiveSelf()); }, lvid);
  }
  static RecordingAnalytics::Event Event(const std::string& name, const std::string& lvid) {
    return {name, {{"position", lvid}}};
  }

  NetWorkErrorManager* dialog = nullptr;
  // Whether the window was still active at each call.
  std::vector<bool> retried, closed;
};

}  // namespace

TEST_F(NetWorkErrorTest, StartsHiddenAndShowsOnDemand) {
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(Window()->ActiveSelf());
  EXPECT_FALSE(dialog->IsShowing());
  LogCapture log;
  Show("12");
  EXPECT_TRUE(log.Has("net work error", engine::LogLevel::Info));
  EXPECT_TRUE(Window()->ActiveInHierarchy());
  EXPECT_TRUE(dialog->IsShowing());
}

// The retry event is sent when the entrance settles, not when retry is tapped. Events() hands over
// what was recorded and empties the record, which is why only the cancel is left to compare after
// the tap.
TEST_F(NetWorkErrorTest, CloseReportsBothEventsAndCallsBackOnceHidden) {
  Show("12");
  rt.Frame();
  EXPECT_TRUE(Events().empty()) << "the retry event waits for the entrance";
  rt.AdvanceSeconds(kShown);
  EXPECT_EQ(Events(), (std::vector{Event("load_failed_retry", "12")}));

  Tap(Button("close"));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"button"}));
  EXPECT_EQ(Events(), (std::vector{Event("load_failed_cancel", "12")}));
  EXPECT_FALSE(dialog->IsShowing());
  rt.AdvanceSeconds(0.2);
  EXPECT_TRUE(closed.empty()) << "not before the exit ends";
  // The two steps add up to exactly kHidden, so the pair shows that the callback falls after 0.2
  // seconds and no later than the end of the exit.
  rt.AdvanceSeconds(kHidden - 0.2);
  EXPECT_EQ(closed, (std::vector{false})) << "once, with the window already inactive";
  EXPECT_TRUE(retried.empty());
}

TEST_F(NetWorkErrorTest, CloseWorksDuringTheEntrance) {
  Show("12");
  rt.Frame();
  Tap(Button("close"));
  rt.AdvanceSeconds(kHidden);
  EXPECT_EQ(closed.size(), 1u);
  EXPECT_EQ(Events(), (std::vector{Event("load_failed_cancel", "12")})) << "the entrance never finished";
}

// The two buttons differ during the entrance: close works at once, while ok ignores the tap,
// without even a sound, until the dialog has settled.
TEST_F(NetWorkErrorTest, OkRetriesOnceHiddenWithOnlyTheRetryEvent) {
  Show("7");
  rt.Frame();
  Tap(Button("ok"));
  EXPECT_TRUE(Sounds().empty()) << "retry is offered only once the dialog has settled";
  rt.AdvanceSeconds(kShown);
  // Empties the record of the entrance's retry event, so that the final check sees only what the
  // tap on ok adds.
  Events();

  Tap(Button("ok"));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"button"}));
  rt.AdvanceSeconds(0.2);
  EXPECT_TRUE(retried.empty());
  rt.AdvanceSeconds(kHidden - 0.2);
  EXPECT_EQ(retried, (std::vector{false}));
  EXPECT_TRUE(closed.empty());
  EXPECT_TRUE(Events().empty()) << "no cancel";
}

// The handler calls Show from inside the dialog's own callback. The new handlers have to survive
// the end of that call, or the later close would reach nobody. Two settled entrances give two
// retry events.
TEST_F(NetWorkErrorTest, ARetryMayShowTheDialogAgain) {
  dialog->Show([this] { Show("7"); }, nullptr, "7");
  rt.AdvanceSeconds(kShown);
  Tap(Button("ok"));
  rt.AdvanceSeconds(kHidden + kShown);
  EXPECT_TRUE(dialog->IsShowing());
  EXPECT_EQ(Events(), (std::vector{Event("load_failed_retry", "7"), Event("load_failed_retry", "7")}));
  Tap(Button("close"));
  rt.AdvanceSeconds(kHidden);
  EXPECT_EQ(closed.size(), 1u);
}

// Show overwrites the pair of handlers and the position together: after Show "1" and Show "2",
// close calls only the second handler and reports "2". Passing null replaces a handler as well, so
// nothing of an earlier Show is kept.
TEST_F(NetWorkErrorTest, ASecondShowReplacesBothHandlers) {
  int firstCalls = 0;
  dialog->Show([&] { ++firstCalls; }, [&] { ++firstCalls; }, "1");
  rt.AdvanceSeconds(kShown);
  Show("2");
  rt.AdvanceSeconds(kShown);
  Events();
  Tap(Button("close"));
  rt.AdvanceSeconds(kHidden);
  EXPECT_EQ(closed.size(), 1u);
  EXPECT_EQ(Events(), (std::vector{Event("load_failed_cancel", "2")}));

  // Shown twice within one entrance: the first entrance never settles, so it adds nothing.
  dialog->Show([&] { ++firstCalls; }, nullptr, "3");
  rt.Frame();
  Show("4");
  rt.AdvanceSeconds(kShown);
  EXPECT_EQ(Events(), (std::vector{Event("load_failed_retry", "4")}));
  Tap(Button("ok"));
  rt.AdvanceSeconds(kHidden);
  EXPECT_EQ(retried.size(), 1u);
  EXPECT_EQ(firstCalls, 0);
}

// Both handlers are null, so each button is tapped with nothing to call; the window still has to
// hide, which also readies it for the next round of the loop.
TEST_F(NetWorkErrorTest, MissingCallbacksAreSkipped) {
  for (const char* button : {"ok", "close"}) {
    SCOPED_TRACE(button);
    dialog->Show(nullptr, nullptr, "9");
    rt.AdvanceSeconds(kShown);
    Tap(Button(button));
    rt.AdvanceSeconds(kHidden);
    EXPECT_FALSE(Window()->ActiveSelf());
  }
}

TEST_F(NetWorkErrorTest, TappingCloseTwiceCancelsOnce) {
  Show("12");
  rt.AdvanceSeconds(kShown);
  Events();
  Tap(Button("close"));
  Tap(Button("close"));
  rt.AdvanceSeconds(kHidden);
  EXPECT_EQ(Events(), (std::vector{Event("load_failed_cancel", "12")}));
  EXPECT_EQ(closed.size(), 1u);
}

TEST_F(NetWorkErrorTest, BackKeyClosesTheDialog) {
  Show("12");
  rt.AdvanceSeconds(kShown);
  Events();
  EXPECT_TRUE(engine::BackHandler::GoBack());
  rt.AdvanceSeconds(kHidden);
  EXPECT_EQ(closed.size(), 1u);
  EXPECT_EQ(Events(), (std::vector{Event("load_failed_cancel", "12")}));
}

// The curtain stretches over the canvas at order 250 and takes raycasts itself, so the retry
// arrives only if the dialog sorts above it.
TEST_F(NetWorkErrorTest, TakesTapsAboveTheLoadingCurtain) {
  engine::Layouts::Build({{"name", "curtain"},
                          {"stretch", true},
                          {"components",
                           {{{"type", "Canvas"}, {"overrideSorting", true}, {"sortingOrder", 250}},
                            {{"type", "GraphicRaycaster"}},
                            {{"type", "Image"}}}}},
                         canvas);
  Show("12");
  rt.AdvanceSeconds(kShown);
  Tap(Button("ok"));
  rt.AdvanceSeconds(kHidden);
  EXPECT_EQ(retried.size(), 1u);
}

TEST_F(NetWorkErrorTest, ALaterDialogRemovesItsWholeWindow) {
  // The Ref turns empty when its node is destroyed, which lets the test ask about the copy after
  // the frame; a raw pointer would dangle here. The first dialog stays the instance.
  engine::Ref<engine::Node> copy = engine::Layouts::Instantiate("network_error", canvas);
  rt.Frame();
  EXPECT_FALSE(copy);
  EXPECT_EQ(NetWorkErrorManager::Instance(), dialog);
}

// The layout the layout fuzzer turned up: the second dialog destroys its own node while waking.
TEST_F(NetWorkErrorTest, ALayoutOfTwoDialogsGoesOnceAtTheEndOfTheFrame) {
  auto parsed = engine::Layouts::Parse(
      "two.json", R"({"components":[{"type":"NetWorkErrorManager"},{"type":"NetWorkErrorManager"}]})");
  ASSERT_TRUE(parsed);
  // Build returns null because the node is already marked for destruction when it is finished. The
  // second Frame below would expose a node queued for destruction twice.
  EXPECT_EQ(engine::Layouts::Build(*parsed, nullptr), nullptr) << "nothing to hold past the frame";
  rt.Frame();
  rt.Frame();
  EXPECT_EQ(NetWorkErrorManager::Instance(), dialog);
}

TEST_F(NetWorkErrorTest, WithoutAWindowItLogsAndCloses) {
  LogCapture log;
  engine::Node* bare = engine::Layouts::Build({{"name", "bare"}}, nullptr);
  // Only possible once the prefab's dialog is gone.
  engine::Node::Destroy(Window());
  rt.Frame();
  // The component is added only after the old dialog is gone, since a second one would be removed
  // as a duplicate. From here on the fixture's dialog pointer is dangling, so the test uses lone.
  auto* lone = bare->AddComponent<NetWorkErrorManager>();
  ASSERT_EQ(NetWorkErrorManager::Instance(), lone);
  int closedCalls = 0;
  // No time is advanced before the check, so the close handler has to run inside Show itself:
  // without a window there is no exit to wait for.
  lone->Show(
      nullptr, [&] { ++closedCalls; }, "3");
  EXPECT_TRUE(log.Has("has no PopWindow", engine::LogLevel::Error));
  EXPECT_EQ(closedCalls, 1);
}
