/*
 * Checks the countdown label, whose end is a start time from the preferences plus a fixed length.
 * The end is computed when the component is enabled, and the label is refreshed then and at every
 * 32nd frame. Each test therefore stores the start, activates the node, and afterwards moves the
 * wall clock, the frames or both. Past the end the label stays at zero, and the component may hide
 * its own node.
 */
#include <limits>
#include <string>

#include "SettingsFixture.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Text.h"
#include "game/settings/UICountDown.h"
#include "support/LogCapture.h"

using game::UICountDown;

namespace {

// The tests write the start under this key and the component reads it from there, so both sides
// must use the same name.
constexpr const char* kStartKey = "special_offer_1_cnt_down_start";
// Two days of 86400 seconds, the length of the window in these tests.
constexpr int kTwoDays = 172800;

// A label with its countdown, built inactive so that each test stores the start first.
class UICountDownTest : public SettingsTest {
 protected:
  // The component reads the start when it is enabled. Built active, it would do so before the test
  // had stored one. The "." makes it use the Text on its own node.
  UICountDown* Build(bool dismissSelf) {
    engine::Node* node = engine::Layouts::Build({{"name", "timer"},
                                                 {"active", false},
                                                 {"components",
                                                  {{{"type", "Text"}, {"text", "--:--:--"}},
                                                   {{"type", "UICountDown"},
                                                    {"countdownText", "."},
                                                    {"countdownStartKey", kStartKey},
                                                    {"countdownSeconds", kTwoDays},
                                                    {"dismissSelfCountdownEnd", dismissSelf}}}}},
                                                canvas);
    return node->GetComponent<UICountDown>();
  }
  static void StoreStart(int64_t unixSeconds) { engine::Prefs::Store().SetInt(kStartKey, int(unixSeconds)); }
  static std::string Label(UICountDown* c) { return c->countdownText->GetText(); }
  // Moves the wall clock alone, as time passing between frames does.
  void Jump(int seconds) { rt.clock.AdvanceWall(int64_t{seconds} * engine::Clock::kMicros); }
};

}  // namespace

TEST_F(UICountDownTest, CountsDownToTheEndOfTheWindowAndMayHideThen) {
  for (bool dismissSelf : {false, true}) {
    SCOPED_TRACE(dismissSelf ? "dismissing" : "staying");
    // The first round moved the clock forward, so it is set back to keep the numbers below valid.
    rt.clock.SetUtcNowMicros(kNow * engine::Clock::kMicros);
    // The start lies 172790 s back, so start plus 172800 falls 10 s from now.
    StoreStart(kNow - (kTwoDays - 10));
    UICountDown* countdown = Build(dismissSelf);
    countdown->GetNode()->SetActive(true);
    EXPECT_EQ(Label(countdown), "00:00:10") << "refreshed as soon as it is enabled";
    EXPECT_EQ(countdown->endTimeStamp, kNow + 10);

    Jump(10);
    // The jump alone changes no label. One second of frames is enough to reach the next refresh,
    // at the 32nd frame.
    rt.AdvanceSeconds(1);
    EXPECT_EQ(Label(countdown), "00:00:00");
    EXPECT_EQ(countdown->GetNode()->ActiveSelf(), !dismissSelf);
  }
}

// An unwritten start reads as 0, which puts the end at 172800, two days into 1970. The time left
// is far below zero and is shown as zero, and the node hides as soon as it is enabled.
TEST_F(UICountDownTest, AnUnwrittenStartShowsAnEndedWindow) {
  UICountDown* countdown = Build(true);
  countdown->GetNode()->SetActive(true);
  EXPECT_EQ(Label(countdown), "00:00:00");
  EXPECT_FALSE(countdown->GetNode()->ActiveSelf());
}

TEST_F(UICountDownTest, RefreshesEveryThirtySecondFrame) {
  StoreStart(kNow - kTwoDays + 3600);
  UICountDown* countdown = Build(false);
  countdown->GetNode()->SetActive(true);
  EXPECT_EQ(Label(countdown), "01:00:00");
  // Each round: a minute passes between frames, then 32 frames (0.53 s, so the clock rounds
  // up one more second).
  for (const char* expected : {"00:58:59", "00:57:59"}) {
    std::string before = Label(countdown);
    Jump(60);
    for (int frame = 1; frame < UICountDown::kFramesPerRefresh; ++frame) rt.Frame();
    EXPECT_EQ(Label(countdown), before) << "31 frames later";
    rt.Frame();
    EXPECT_EQ(Label(countdown), expected) << "the 32nd frame";
  }
}

TEST_F(UICountDownTest, TheEndIsTakenOncePerEnable) {
  StoreStart(kNow - kTwoDays + 100);
  UICountDown* countdown = Build(false);
  countdown->GetNode()->SetActive(true);
  StoreStart(kNow);  // a new window written while the label shows the old one
  rt.AdvanceSeconds(1);
  // Still counted from the old end: 100 s less the one second the clock has rounded up to.
  EXPECT_EQ(Label(countdown), "00:01:39");
  countdown->GetNode()->SetActive(false);
  countdown->GetNode()->SetActive(true);
  // Enabling again takes the new start: 172800 s less the second that has passed gives 172799 s.
  EXPECT_EQ(Label(countdown), "47:59:59");
}

TEST_F(UICountDownTest, AStartAtTheEndOfTheIntRangeDoesNotOverflow) {
  engine::Prefs::Store().SetInt(kStartKey, std::numeric_limits<int>::max());
  UICountDown* countdown = Build(true);
  countdown->GetNode()->SetActive(true);
  // 2147483647 + 172800 = 2147656447 no longer fits an int, so the sum has to be made in 64 bits.
  // Wrapped round, the end would lie in the past and the node would hide.
  EXPECT_EQ(countdown->endTimeStamp, int64_t{std::numeric_limits<int>::max()} + kTwoDays);
  EXPECT_TRUE(countdown->GetNode()->ActiveSelf());
}

TEST_F(UICountDownTest, AMissingKeyIsReported) {
  engine::Node* node = engine::Layouts::Build(
      {{"name", "timer"}, {"components", {{{"type", "Text"}}, {{"type", "UICountDown"}, {"countdownText", "."}}}}},
      nullptr);
  LogCapture log;
  // The node was built active, before the capture began. Switching it off and on enables it again
  // while the log is being watched.
  node->SetActive(false);
  node->SetActive(true);
  EXPECT_TRUE(log.Has("has no start key"));
  EXPECT_EQ(node->GetComponent<engine::Text>()->GetText(), "00:00:00");
}
