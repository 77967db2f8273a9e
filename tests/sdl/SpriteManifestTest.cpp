/*
 * Checks how a sprite list in JSON is loaded, registered and drawn when parts of it are bad. Each
 * test writes its files into a temporary folder of its own, loads the list from there and counts
 * what was logged. One test goes on from the manifest to the sprite catalogue, the other draws a
 * small scene off screen and reads a pixel back. The catalogue is reached through static calls, so
 * the fixture empties it after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/Layout.h"
#include "engine/sdl/SdlOffscreen.h"
#include "engine/sdl/SpriteManifest.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/SpriteCatalog.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::SpriteManifest;

namespace {

class SpriteManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string that ends in
    // them.
    std::string pattern = (fs::temp_directory_path() / "lumo-sprites-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    fs::remove_all(folder);
    engine::SpriteCatalog::Clear();
  }
  fs::path Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the caller gets the path.
    std::ofstream(folder / name, std::ios::binary) << text;
    return folder / name;
  }

  fs::path folder;
};

TEST_F(SpriteManifestTest, DamagedListsAndEntriesAreSkippedWithAWarning) {
  struct Case {
    const char* name;
    std::string text;
  } damaged[] = {
      {"not JSON", "{\"sprites\": ["},
      {"no list", "{\"pictures\": []}"},
      {"not an object", "[1, 2]"},
  };
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(SpriteManifest::Load(Write("list.json", c.text), folder).Size(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
  LogCapture log;
  EXPECT_EQ(SpriteManifest::Load(folder / "missing.json", folder).Size(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);

  auto list = Write("list.json", R"({"sprites": [
      {"name": "good", "file": "good.png", "size": [64, 32], "border": [4, 5, 6, 7]},
      {"name": "plain", "file": "plain.png", "size": [10, 10]},
      {"name": "no size", "file": "a.png"},
      {"name": "short border", "file": "b.png", "size": [10, 10], "border": [1, 2]},
      {"name": "negative", "file": "c.png", "size": [-10, 10]},
      {"file": "nameless.png", "size": [10, 10]},
      "a string"]})");
  SpriteManifest manifest = SpriteManifest::Load(list, folder);
  EXPECT_EQ(manifest.Size(), 2u);
  // The missing file left one warning in this log, and five entries add one each: no size, a
  // border of two numbers, a negative width, no name, and a string instead of an object.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1 + 5);
  ASSERT_TRUE(manifest.Find("good"));
  EXPECT_EQ(manifest.Find("good")->file, folder / "good.png");

  manifest.Register();
  const engine::SpriteInfo* good = engine::SpriteCatalog::Find("good");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->size, (engine::Vec2{64, 32}));
  EXPECT_EQ(good->border, (engine::SpriteBorder{4, 5, 6, 7}));
  EXPECT_TRUE(engine::SpriteCatalog::Find("plain")->border.IsZero());
}

TEST_F(SpriteManifestTest, ASpriteThatDoesNotDecodeDrawsAsAPlainRectangleAndIsReportedOnce) {
  // The PNG signature is there but no image follows, so the file is found and it is the decoding
  // that fails.
  Write("broken.png", "\x89PNG\r\n\x1a\n but not really");
  auto list = Write("list.json", R"({"sprites": [{"name": "broken", "file": "broken.png", "size": [16, 16]}]})");
  engine::Runtime rt;
  engine::RegisterEngineComponents();
  rt.SetScreen({100, 100});
  engine::Layouts::Build({{"name", "ui"},
                          {"components", {{{"type", "Canvas"}}}},
                          {"children",
                           {{{"name", "tile"},
                             {"stretch", true},
                             {"components", {{{"type", "Image"}, {"sprite", "broken"}, {"color", "#00FF00"}}}}}}}},
                         nullptr);
  engine::SdlOffscreen frame({100, 100}, SpriteManifest::Load(list, folder), folder);
  engine::DrawList draws;
  draws.Build(rt.World());
  // Capturing starts after the load, so only drawing counts; the second draw would show a report
  // repeated per frame.
  LogCapture log;
  frame.Draw(draws);
  frame.Draw(draws);
  SDL_Color centre = frame.Pixel(50, 50);
  EXPECT_EQ(centre.g, 255);
  EXPECT_EQ(centre.r, 0);
  long reports = std::count_if(log.lines.begin(), log.lines.end(),
                               [](auto& line) { return line.text.find("\"broken\"") != std::string::npos; });
  EXPECT_EQ(reports, 1);
}

}  // namespace
