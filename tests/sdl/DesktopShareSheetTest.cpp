/*
 * Runs the desktop share sheet against a temporary data folder, with a callback standing in for
 * the screen capture. A share cleans the file name, asks the callback to write the picture under
 * the shares folder, and passes the message to the clipboard or, without video, to the log. The
 * fixture records the paths the callback received and the lines logged, and the tests compare both
 * with the returned outcome. Only the clipboard test starts SDL video, and the teardown shuts it
 * down again.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sdl/DesktopShareSheet.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;
using engine::DesktopShareSheet;
using engine::LogLevel;

namespace {

// The last case fixes the order of the steps: leading dots go first and the cut to 64 characters
// comes after. Cutting first would keep 10 dots and 54 letters, and so end with only 54.
TEST(DesktopShareSheetName, KeepsOnlyNamesThatStayInTheSharesFolder) {
  struct Case {
    std::string given, safe;
  } cases[] = {
      {"2026-12-23", "2026-12-23"},
      {"level_7.v2", "level_7.v2"},
      {"../../etc/passwd", "etcpasswd"},
      {"a/b", "ab"},
      {"..", "share"},
      {"", "share"},
      {".hidden", "hidden"},
      {"ñandú 3", "and3"},
      {"/", "share"},
      {std::string(70, 'x'), std::string(64, 'x')},
      {std::string(10, '.') + std::string(64, 'y') + "z", std::string(64, 'y')},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopShareSheet::SafeFileName(c.given), c.safe) << c.given;
}

// A data folder of its own, and a capture that writes a stand-in picture and remembers where.
class DesktopShare : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the same
    // string then holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "lumo-share-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dataDir = pattern;
  }
  void TearDown() override {
    SDL_Quit();
    fs::remove_all(dataDir);
  }

  // The callback keeps a pointer to the fixture, so a sheet must not outlive its test. It records
  // the path before it reports success or failure, so a failed capture leaves an entry as well.
  DesktopShareSheet Sheet(bool captureWorks = true) {
    return DesktopShareSheet(dataDir, [this, captureWorks](const fs::path& file) {
      captured.push_back(file);
      if (captureWorks) std::ofstream(file, std::ios::binary) << "\x89PNG";
      return captureWorks;
    });
  }
  // SDL hands over a buffer that the caller must release with SDL_free, so the text is copied
  // first. A null result reads as an empty string.
  static std::string Clipboard() {
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
  }

  fs::path dataDir;
  std::vector<fs::path> captured;
  LogCapture log;
};

TEST_F(DesktopShare, WritesTheScreenshotUnderSharesWithASafeName) {
  auto sheet = Sheet();
  EXPECT_EQ(sheet.ShareScreenshot("2026-12-23", "¿Qué palabra es?", "Lumo"), engine::ShareOutcome::Saved);
  sheet.ShareScreenshot("../../escape", "m", "");
  fs::path shares = dataDir / "shares";
  EXPECT_EQ(captured, (std::vector<fs::path>{shares / "2026-12-23.png", shares / "escape.png"}));
  EXPECT_TRUE(fs::is_regular_file(shares / "2026-12-23.png"));
  EXPECT_TRUE(log.Has("2026-12-23.png", LogLevel::Info));
  EXPECT_TRUE(log.Has("\"../../escape\" becomes \"escape\"")) << "a changed name is a warning";
  EXPECT_TRUE(log.Has("no clipboard without video; the message: Lumo\n¿Qué palabra es?", LogLevel::Info))
      << "without video the message still shows, in the log";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(DesktopShare, AFailedWriteIsAnErrorLineAndTheMessageStillGoesOut) {
  EXPECT_EQ(Sheet(false).ShareScreenshot("7", "mensaje", ""), engine::ShareOutcome::Failed) << "the game says so";
  EXPECT_TRUE(log.Has("cannot write the screenshot", LogLevel::Error));
  EXPECT_TRUE(log.Has("the message: mensaje", LogLevel::Info));

  // A plain file cannot hold a subfolder, so creating the shares folder beneath it fails whatever
  // the user's permissions are.
  std::ofstream(dataDir / "blocked") << "a file where the data folder should be";
  // The failed capture above left its path here; without clearing it the check for an untouched
  // callback could not pass.
  captured.clear();
  DesktopShareSheet(dataDir / "blocked", [this](const fs::path& file) {
    captured.push_back(file);
    return true;
  }).ShareScreenshot("7", "m", "");
  EXPECT_TRUE(log.Has("cannot create", LogLevel::Error));
  EXPECT_TRUE(captured.empty());
}

TEST_F(DesktopShare, PutsTheSubjectAndTheMessageOnTheClipboard) {
  // The override priority wins over a driver named in the environment, and the dummy driver needs
  // no display.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);  // SDL_Quit clears it
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  auto sheet = Sheet();
  sheet.ShareScreenshot("1", "¿Qué palabra es?", "Lumo");
  EXPECT_EQ(Clipboard(), "Lumo\n¿Qué palabra es?");
  // An empty subject must leave no blank first line, and the second share replaces the text of the
  // first.
  sheet.ShareScreenshot("1", "solo el mensaje", "");
  EXPECT_EQ(Clipboard(), "solo el mensaje");
}

}  // namespace
