/*
 * Checks that typed text, keys and taps share one queue, which Input empties at the next frame in
 * order of arrival. The fixture's listeners append to one list, so a single comparison covers both
 * content and order.
 */
#include <string>
#include <vector>

#include "tests/engine/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

// Records what Input delivers, keys as "<backspace>" and "<enter>", clicks as "<click>".
class UiKeyboard : public UiTest {
 protected:
  UiKeyboard() {
    input().onText.Add([this](const std::string& text) { seen.push_back(text); });
    // Any key other than Backspace is recorded as "<enter>".
    input().onKey.Add([this](Key key) { seen.push_back(key == Key::Backspace ? "<backspace>" : "<enter>"); });
  }

  std::vector<std::string> seen;
};

TEST_F(UiKeyboard, TextAndKeysArriveOnceInTheOrderTheyCameAtTheNextFrame) {
  Build(TapCanvas({ButtonNode("button", {0, 0})}));
  // The click goes into the same list, which shows its place between the keys and the text.
  rt.Find("ui/button")->GetComponent<Button>()->AddListener([this] { seen.push_back("<click>"); });

  input().TypeText("ho");
  input().PressKey(Key::Backspace);
  input().Tap({540, 960});
  input().TypeText("");  // nothing typed, nothing delivered
  input().TypeText("ñé");
  input().PressKey(Key::Enter);
  EXPECT_TRUE(seen.empty()) << "nothing arrives before the frame";
  rt.Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"ho", "<backspace>", "<click>", "ñé", "<enter>"}));
  rt.Frame();
  EXPECT_EQ(seen.size(), 5u) << "delivered once";
}

TEST_F(UiKeyboard, InputQueuedWhileDeliveringWaitsForTheNextFrame) {
  // This listener queues text in the middle of delivery. Holding it back a frame keeps a listener
  // that answers input with input from looping within one frame.
  input().onKey.Add([this](Key) { input().TypeText("again"); });
  input().PressKey(Key::Enter);
  rt.Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"<enter>"}));
  rt.Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"<enter>", "again"}));
}

}  // namespace
