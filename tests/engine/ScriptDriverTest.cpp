/*
 * Feeds small text scripts to ScriptDriver and checks exit codes, answers and error messages.
 * SetUp builds a canvas with a labelled button, an inactive one and a stretched overlay, and the
 * commands act on that runtime through node paths. Run leaves the answers in out and the failure
 * in err until the next Run. A script stops at its first failing command with exit code 1.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/automation/ScriptDriver.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/Input.h"
#include "game/services/TimeUtils.h"

using namespace engine;

namespace {

class ScriptDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The component types must be registered before Build, which looks them up by name.
    RegisterEngineComponents();
    // Preferences are global, so a new memory store keeps values set by one test out of the next.
    Prefs::Install(PreferenceStore::InMemory());
    rt.clock.SetUtcNowMicros(0);
    Layouts::Build(nlohmann::json::parse(R"({
      "name": "Canvas", "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
      "children": [
        {"name": "play btn", "size": [300, 120], "components": [{"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "label", "components": [{"type": "Text", "text": "Jugar"}]}]},
        {"name": "hidden", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "overlay", "stretch": true, "components": [{"type": "Image", "alpha": 0.5}]}
      ]})"),
                   nullptr);
    rt.Frame();
  }

  // Runs a script; returns the exit code and keeps the answers.
  int Run(const std::string& script) {
    std::istringstream in(script);
    // Both streams are emptied first, so a search in them sees this script's output and no earlier
    // message.
    out.str("");
    err.str("");
    return driver.Run(in, out, err);
  }

  Runtime rt;
  // Built from rt, so it must stay declared after it: members are constructed in order of
  // declaration.
  ScriptDriver driver{rt};
  std::ostringstream out, err;
};

}  // namespace

TEST_F(ScriptDriverTest, SplitsQuotedArguments) {
  // Two blanks in a row do not make an empty argument, but a quoted "" does, and \" inside quotes
  // stands for a quote. That gives five arguments.
  EXPECT_EQ(ScriptDriver::Split(R"(tap "rewards/vedio btn"  x "" "a \"b\"")"),
            (ScriptDriver::Args{"tap", "rewards/vedio btn", "x", "", "a \"b\""}));
  EXPECT_THROW(ScriptDriver::Split("text \"open"), DriverError);
}

TEST_F(ScriptDriverTest, AnswersOneLinePerCommand) {
  // Five lines, three answers: the comment and the blank line are skipped without output.
  EXPECT_EQ(Run("# a comment\n\ntext \"Canvas/play btn/label\"\nactive Canvas/hidden\nframes 2\n"), 0);
  EXPECT_EQ(out.str(), "Jugar\nfalse\nok\n");
}

TEST_F(ScriptDriverTest, TapsFailWhenInactiveOrBlocked) {
  int clicks = 0;
  rt.Find("Canvas/play btn")->GetComponent<Button>()->AddListener([&] { ++clicks; });
  EXPECT_EQ(Run("tap Canvas/hidden\n"), 1);
  EXPECT_NE(err.str().find("inactive"), std::string::npos);
  // The overlay comes last among the children and so lies on top. Being half transparent does not
  // let the tap through to the button.
  EXPECT_EQ(Run("tap \"Canvas/play btn\"\n"), 1);
  EXPECT_NE(err.str().find("blocked by Canvas/overlay"), std::string::npos) << err.str();
  rt.Find("Canvas/overlay")->SetActive(false);
  EXPECT_EQ(Run("tap \"Canvas/play btn\"\n"), 0);
  // One click for three attempts shows that the two refused taps did not reach the listener.
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScriptDriverTest, PreferencesAndClock) {
  EXPECT_EQ(Run("set-pref coins int 250\nset-pref ratio float 0.5\nset-pref name string \"Ñu ¿sí?\"\n"
                "pref coins\npref ratio\npref name\npref other\nclock set 2026-12-23T23:30:00+01:00\n"),
            0);
  EXPECT_EQ(out.str(), "ok\nok\nok\n250\n0.5\nÑu ¿sí?\nnone\nok\n");
  // The day is the local one: 23:30 at +01:00 is still the 23rd. Half an hour later it is midnight
  // locally, hence the 24th, although UTC is only at 23:00.
  EXPECT_EQ(game::VESK::TimeUtils::GetDateStrToday(), "20261223");
  EXPECT_EQ(Run("clock advance 1800\n"), 0);
  EXPECT_EQ(game::VESK::TimeUtils::GetDateStrToday(), "20261224");
  // The first number is 23:30 read as UTC; less 3600 for the offset it is 22:30, and 1800 more
  // seconds make 23:00.
  EXPECT_EQ(game::VESK::TimeUtils::UTCCurrent(), 1798068600 - 3600 + 1800);
}

TEST_F(ScriptDriverTest, WaitRunsFramesOfTheVirtualClock) {
  int64_t frames = rt.clock.FrameCount();
  EXPECT_EQ(Run("wait 0.5\n"), 0);
  // Half a second at 60 frames a second is 30 frames, however fast the test itself runs.
  EXPECT_EQ(rt.clock.FrameCount() - frames, 30);
}

TEST_F(ScriptDriverTest, ExpectAndErrorsStopTheScriptWithNonZeroExit) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"expect text \"Canvas/play btn/label\" Salir\nframes 1\n", "expected \"Salir\""},
      {"jump\n", "unknown command: jump"},
      {"text Canvas/nowhere\n", "no node at path: Canvas/nowhere"},
      {"set-pref k int 1.5\n", "not a 32-bit int"},
      {"clock set yesterday\n", "not an ISO time"},
      {"wait soon\n", "not a number"},
      {"key escape\n", "unknown key: escape"},
      {"type \"\"\n", "type needs some text"},
      // Numbers the clock or a preference cannot hold.
      {"wait 1e300\n", "wait is at most"},
      {"frames 1e300\n", "frames is at most"},
      {"clock advance -1e300\n", "clock advance must lie between"},
      {"set-pref k float 1e300\n", "a float must lie between"},
      {"set-pref k int 1e300\n", "not a 32-bit int"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Run(c.script), 1) << c.script;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_EQ(out.str().find("ok\n"), std::string::npos) << "stops at the failing line";
  }
  // The driver stays usable after the failed scripts, and an expectation that holds gives exit
  // code 0.
  EXPECT_EQ(Run("expect text \"Canvas/play btn/label\" Jugar\n"), 0);
}

TEST_F(ScriptDriverTest, DumpShowsTheTreeAsJson) {
  // Execute takes a single command and returns its answer directly, without the streams that Run
  // needs.
  auto tree = nlohmann::json::parse(driver.Execute("dump \"Canvas/play btn\""));
  EXPECT_EQ(tree["name"], "play btn");
  EXPECT_EQ(tree["children"][0]["components"][0]["text"], "Jugar");
}

TEST_F(ScriptDriverTest, TypeAndKeyDeliverKeyboardInputFrameByFrame) {
  std::vector<std::string> seen;
  rt.GetInput().onText.Add([&](const std::string& text) { seen.push_back(text); });
  // Anything but Backspace is recorded as "<enter>", which is enough for the two keys sent here.
  rt.GetInput().onKey.Add([&](Key key) { seen.push_back(key == Key::Backspace ? "<backspace>" : "<enter>"); });
  int64_t frames = rt.clock.FrameCount();
  EXPECT_EQ(Run("type \"¡Hola mundo\"\nkey backspace\nkey enter\n"), 0) << err.str();
  EXPECT_EQ(out.str(), "ok\nok\nok\n");
  // The typed text arrives as one event, not letter by letter, and the three commands take one
  // frame each.
  EXPECT_EQ(seen, (std::vector<std::string>{"¡Hola mundo", "<backspace>", "<enter>"}));
  EXPECT_EQ(rt.clock.FrameCount() - frames, 3);
}
