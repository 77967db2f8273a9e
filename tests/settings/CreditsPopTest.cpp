/*
 * Checks the credits pop-up: how it opens over the settings, and where its text comes from. The
 * fixture puts both prefabs in one canvas, and the first test taps from one to the other and back.
 * The last test calls CreditsText directly while it changes the file that function reads, going
 * from no file to a good one to a damaged one.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "engine/core/Settings.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Text.h"
#include "game/settings/CreditsPopController.h"
#include "game/settings/SettingPageController.h"
#include "support/LogCapture.h"

namespace {

// The real settings and credits pop-ups in the home canvas.
class CreditsPopTest : public DialogsTest {
 protected:
  // Both pop-ups have to exist before the settings page is shown, because its credits button opens
  // the instance already in the canvas.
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
  EXPECT_TRUE(settings->ActiveInHierarchy());
  EXPECT_EQ(Sounds(), std::vector<std::string>{"button"});

  Tap(credits->Find("content/close"));
  rt.AdvanceSeconds(kHidden);
  EXPECT_FALSE(credits->ActiveSelf());
  EXPECT_TRUE(settings->ActiveSelf()) << "closing the credits goes back to the settings";
}

TEST_F(CreditsPopTest, TheListShowsTheCredits) { EXPECT_EQ(ListText(), game::CreditsText()); }

// CreditsText reads the file again on each call, so one process sees all three states: missing
// gives the short list, readable gives the file's exact bytes, damaged gives the short list again.
TEST_F(CreditsPopTest, TheCreditsAreTheFileBesideTheGamesPackagesOrElseTheShortList) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("lumo-credits-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Has to come before the first CreditsText call, which would otherwise look in another folder.
  engine::Settings::Current().Override("content.localDir", dir.string());

  // No file: every set, its authors and licence, in short.
  LogCapture log;
  const std::string fallback = game::CreditsText();
  for (const char* expected : {"Twemoji", "Twitter, Inc", "CC BY 4.0", "Noto Emoji", "Google Inc.", "Apache 2.0",
                               "OpenMoji", "CC BY-SA 4.0", "Fluent Emoji Flat", "Microsoft Corporation", "MIT",
                               "game-icons.net", "Lorc, Delapouite", "CC BY 3.0", "Comfortaa", "SIL OFL 1.1"}) {
    EXPECT_NE(fallback.find(expected), std::string::npos) << expected;
  }
  EXPECT_TRUE(log.Has("credits: cannot use " + (dir / "credits.txt").string()));

  const std::string written = "game-icons.net, de Lorc, Delapouite, Skoll · CC BY 3.0 · https://example\n";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // CreditsText opens the file.
  std::ofstream(dir / "credits.txt", std::ios::binary) << written;
  EXPECT_EQ(game::CreditsText(), written);

  // The explicit length of 7 keeps the zero byte after the six visible characters; built from the
  // bare literal, the string would stop before it and be plain valid text. Opening the stream
  // truncates the good file.
  std::ofstream(dir / "credits.txt", std::ios::binary) << std::string("UTF-16\0", 7);
  EXPECT_EQ(game::CreditsText(), fallback) << "a damaged file is not shown";
  std::filesystem::remove_all(dir);
}

}  // namespace
