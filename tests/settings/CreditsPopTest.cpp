/*
 * Opens the credits from the settings pop-up and closes them again, then checks the text of the
 * credits list. Both pop-ups are built from their real layouts in one canvas, and the tests wait
 * out the show and hide times after each step.
 */
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Text.h"
#include "game/settings/CreditsPopController.h"
#include "game/settings/SettingPageController.h"

namespace {

// The real settings and credits pop-ups in the home canvas.
class CreditsPopTest : public DialogsTest {
 protected:
  CreditsPopTest() {
    settings = engine::Layouts::Instantiate("settings_pop", canvas);
    credits = engine::Layouts::Instantiate("credits_pop", canvas);
  }
  std::string ListText() const { return credits->Find("content/list")->GetComponent<engine::Text>()->GetText(); }

  engine::Node* settings = nullptr;
  engine::Node* credits = nullptr;
};

TEST_F(CreditsPopTest, TheSettingsCreditsButtonOpensTheListOverTheSettings) {
  game::SettingPageController::Show();
  rt.AdvanceSeconds(kShown);
  EXPECT_EQ(settings->Find("content/credits/label")->GetComponent<engine::Text>()->GetText(), "Créditos");
  EXPECT_FALSE(credits->ActiveSelf());

  Tap(settings->Find("content/credits"));
  rt.AdvanceSeconds(kShown);
  EXPECT_TRUE(credits->ActiveInHierarchy());
  // Both are active at once: the credits open without closing the settings, which is why closing
  // them needs no reopening.
  EXPECT_TRUE(settings->ActiveInHierarchy());
  // Read before the close button is tapped, so the single sound belongs to the opening tap.
  EXPECT_EQ(Sounds(), std::vector<std::string>{"button"});

  Tap(credits->Find("content/close"));
  rt.AdvanceSeconds(kHidden);
  EXPECT_FALSE(credits->ActiveSelf());
  EXPECT_TRUE(settings->ActiveSelf()) << "closing the credits goes back to the settings";
}

TEST_F(CreditsPopTest, TheListNamesEverySetItsAuthorAndLicence) {
  const std::string text = ListText();
  for (const char* expected : {"Twemoji", "Twitter, Inc", "CC BY 4.0", "Noto Emoji", "Google Inc.", "Apache 2.0",
                               "OpenMoji", "CC BY-SA 4.0", "Fluent Emoji Flat", "Microsoft Corporation", "MIT",
                               "game-icons.net", "Lorc, Delapouite", "CC BY 3.0", "Comfortaa", "SIL OFL 1.1"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  // The loop names what must be credited whatever CreditsText returns; this comparison ties the
  // list on screen to that function.
  EXPECT_EQ(text, game::CreditsText());
}

}  // namespace
