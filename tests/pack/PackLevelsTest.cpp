/*
 * Runs the level packer on a small fixture catalogue and opens what it wrote. SetUp gives every
 * test its own folder, a config file with the salt and a PackOptions, which the test changes
 * before calling PackLevels. Tests that edit the catalogue or its art first switch to a copy. The
 * checks cover names and contents of the packages, the drawn cards, reuse of the picture cache,
 * and that a failed run writes nothing and never logs the salt.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/content/AssetPackage.h"
#include "engine/content/ImageDecoder.h"
#include "engine/core/Md5.h"
#include "support/LogCapture.h"
#include "tools/lumo-pack/PackLevels.h"

using namespace pack;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

const fs::path kFixture = LUMO_TEST_FIXTURES "/levels";
// Goes into the config and into the file names the tests expect, so both must use this one value.
// It has the form the packer demands: eight ASCII letters and digits.
const std::string kSalt = "T3stS4lt";

// A file that can't be opened reads as an empty string, so a missing file shows up as a wrong
// text.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates no folders: the parent must exist, and a failed write isn't reported.
void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  // A folder that doesn't exist counts as empty, so tests can compare contents without asking
  // first.
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename()] = ReadFile(entry.path());
  return files;
}

class PackLevelsTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep tests that run at the same time apart; what an earlier run
    // left under the same name is removed first.
    root_ = fs::path(testing::TempDir()) / ("lumo-pack-" + std::to_string(getpid()) + "-" + test->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The raw string stops before the salt, so the closing quote and braces are added as ordinary
    // text.
    WriteFile(root_ / "lumo.json", R"({"content": {"server": "http://127.0.0.1:8642/", "salt": ")" + kSalt + "\"}}");
    options_.levels = kFixture;
    options_.art = kFixture / "art";
    options_.config = root_ / "lumo.json";
    options_.localOut = root_ / "local";
    options_.serverOut = root_ / "server";
    options_.rules.everyId = false;
    options_.rules.contentRules = false;  // the fixture's few pictures repeat on purpose
    options_.jobs = 4;
  }
  void TearDown() override { fs::remove_all(root_); }

  // A copy of the fixture catalogue that a test may change.
  void UseCatalogueCopy() {
    // Recursive, because the art lies in a subfolder. The options then point to the copy, so edits
    // don't reach the fixture that the other tests read.
    fs::copy(kFixture, root_ / "levels", fs::copy_options::recursive);
    options_.levels = root_ / "levels";
    options_.art = root_ / "levels" / "art";
  }

  fs::path root_;
  PackOptions options_;
};

TEST_F(PackLevelsTest, WritesEachLevelAsAPackageNamedByItsIdAndTheSalt) {
  PackResult result = PackLevels(options_);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.local, 2);
  EXPECT_EQ(result.server, 3);
  // Five levels with four cards each make 20 cards, but they use just 1f431, 1f3e0, 1f577 and the
  // pair 1f431+1f3e0, which counts as a source of its own.
  EXPECT_EQ(result.rasterised, 4) << "each distinct source is drawn once";

  EXPECT_EQ(FilesIn(options_.localOut).size(), 2u);
  EXPECT_EQ(FilesIn(options_.serverOut).size(), 3u);
  struct Expected {
    fs::path folder;
    std::string id, data;
  };
  // The data is compared as exact text, so the order of the keys matters. An empty difficulty is
  // still written, and a level may show one picture twice, as 20229-2 does.
  const Expected kLevels[] = {
      {options_.localOut, "2",
       R"({"id":"2","solution":"ARAÑA","difficulty":"hard","imageid":"1f577,1f3e0,1f431,1f431+1f3e0"})"},
      {options_.serverOut, "101",
       R"({"id":"101","solution":"CASA","difficulty":"superhard","imageid":"1f3e0,1f431+1f3e0,1f577,1f431"})"},
      {options_.serverOut, "20229-2",
       R"({"id":"20229-2","solution":"MIAU","difficulty":"","imageid":"1f431,1f431,1f431+1f3e0,1f577"})"},
  };
  for (const auto& [folder, id, data] : kLevels) {
    // The name is the MD5 of the id with the salt put directly behind it, without a separator:
    // level 101 hashes "101" + kSalt.
    fs::path file = folder / engine::Md5Hex(id + kSalt);
    engine::OpenedPackage opened = engine::AssetPackage::Open(file);
    ASSERT_TRUE(opened) << id << ": " << opened.error;
    // Compared as a list, so the order of the entries is fixed too: the data first, then the
    // pictures.
    EXPECT_EQ(opened.package->EntryNames(), (std::vector<std::string>{"Data", "1", "2", "3", "4"}));
    EXPECT_EQ(opened.package->ReadText("Data").contents, data);
    for (const char* entry : {"1", "2", "3", "4"}) {
      engine::DecodedPicture picture = engine::DecodePicture(opened.package->ReadBytes(entry).contents);
      ASSERT_TRUE(picture) << id << "/" << entry;
      EXPECT_EQ(picture.picture->width, 410);
      EXPECT_EQ(picture.picture->height, 410);
    }
  }
  // The folder's name holds the process id. The packer runs inside this process, so the test can
  // work out the name.
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("lumo-pack-" + std::to_string(getpid()))))
      << "without a cache the run's own picture folder is removed";
}

// The pictures a package holds, decoded.
std::vector<engine::PicturePtr> Pictures(const fs::path& file) {
  // The package is used without a look at the error, so callers first assert that the packing run
  // succeeded.
  engine::OpenedPackage opened = engine::AssetPackage::Open(file);
  std::vector<engine::PicturePtr> pictures;
  for (const char* entry : {"1", "2", "3", "4"}) {
    pictures.push_back(engine::DecodePicture(opened.package->ReadBytes(entry).contents).picture);
  }
  return pictures;
}

// The share of the pixels in the columns [from, to) that differ from the card's own colour, taken
// near its top edge.
double ArtShare(const engine::Picture& picture, int from, int to) {
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &picture.rgba[(y * picture.width + x) * 4];
    // Red ends up in the top byte and alpha in the lowest. Red is widened first, as shifting 0x80
    // or more by 24 doesn't fit a signed 32-bit int.
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  // The middle column, 8 rows down: below the card's edge, and above where the art is expected to
  // begin.
  const uint32_t card = pixel(205, 8);
  int art = 0;
  for (int y = 0; y < picture.height; ++y) {
    // Only fully opaque pixels count, so the transparent corners and the soft rim of the card
    // aren't taken for art.
    for (int x = from; x < to; ++x) art += pixel(x, y) != card && (pixel(x, y) & 0xFF) == 0xFF;
  }
  return double(art) / ((to - from) * picture.height);
}

TEST_F(PackLevelsTest, CardsAreRoundedAndCarryTheirArt) {
  ASSERT_TRUE(PackLevels(options_).ok);
  // Level 1: 1f431, 1f431+1f3e0, 1f3e0, 1f577.
  std::vector<engine::PicturePtr> pictures = Pictures(options_.localOut / engine::Md5Hex("1" + kSalt));
  for (const auto& picture : pictures) {
    EXPECT_EQ(picture->rgba[3], 0) << "the corner lies outside the rounded card";
    // The alpha byte of the pixel in row 205, column 2: (205 * 410 + 2) * 4 + 3 = 336211. Halfway
    // down the side no rounding cuts into the card.
    EXPECT_EQ(picture->rgba[(205 * 410 + 2) * 4 + 3], 0xFF) << "the card reaches the edge";
  }
  EXPECT_GT(ArtShare(*pictures[0], 0, 410), 0.25) << "one piece of art fills most of its card";
  EXPECT_GT(ArtShare(*pictures[1], 0, 205), 0.15) << "the pair's left art";
  EXPECT_GT(ArtShare(*pictures[1], 205, 410), 0.15) << "the pair's right art";
  // The ten columns around the middle must hold no art at all, so comparing with exactly zero is
  // fine.
  EXPECT_EQ(ArtShare(*pictures[1], 200, 210), 0) << "a gap between the pair";
}

TEST_F(PackLevelsTest, OnlyLocalWritesTheGamesOwnPackages) {
  options_.onlyLocal = true;
  // Without server packages the run must not ask for a server folder.
  options_.serverOut.clear();
  PackResult result = PackLevels(options_);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.local, 2);
  EXPECT_EQ(result.server, 0);
  EXPECT_EQ(FilesIn(options_.localOut).size(), 2u);
  EXPECT_FALSE(fs::exists(root_ / "server"));

  options_.onlyLocal = false;
  options_.serverOut = root_ / "server";
  // Level 2 moves from one side to the other, and the total stays at five: 2 + 3 before, 1 + 4
  // now.
  options_.localCount = 1;
  result = PackLevels(options_);
  EXPECT_EQ(result.local, 1);
  EXPECT_EQ(result.server, 4) << "level 2 is a server level at --local-count 1";
  EXPECT_TRUE(fs::exists(options_.serverOut / engine::Md5Hex("2" + kSalt)));
}

TEST_F(PackLevelsTest, SecondRunReusesTheCachedPicturesAndWritesTheSameBytes) {
  options_.cache = root_ / "cache";
  PackResult first = PackLevels(options_);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.rasterised, 4);
  std::map<std::string, std::string> written = FilesIn(options_.serverOut);

  PackResult second = PackLevels(options_);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.rasterised, 0);
  EXPECT_EQ(second.reused, 4);
  // Byte for byte, so nothing that changes from run to run, such as the time of writing, may get
  // into a package.
  EXPECT_EQ(FilesIn(options_.serverOut), written);
  EXPECT_EQ(FilesIn(*options_.cache).size(), 4u) << "no work files are left behind";

  // A damaged picture in the cache is drawn again, and so is one whose art changed.
  std::string damaged = FilesIn(*options_.cache).begin()->first;
  // The file keeps its name and has unusable contents, so the packer must look into a cached
  // picture and not just find it.
  WriteFile(*options_.cache / damaged, "not a picture");
  LogCapture log;
  PackResult third = PackLevels(options_);
  ASSERT_TRUE(third.ok);
  EXPECT_EQ(third.rasterised, 1);
  EXPECT_EQ(third.reused, 3);
  EXPECT_TRUE(log.Has("is damaged"));
  EXPECT_EQ(FilesIn(options_.serverOut), written);
}

TEST_F(PackLevelsTest, ChangedArtIsDrawnAgain) {
  UseCatalogueCopy();
  options_.cache = root_ / "cache";
  ASSERT_TRUE(PackLevels(options_).ok);
  std::string spider = ReadFile(options_.art / "1f577.svg");
  // Swaps the six characters of the first fill=" for a new colour and the start of a data-x
  // attribute, which takes up the old colour. The drawing changes while the file stays
  // well-formed. The art must contain a fill, or replace throws.
  WriteFile(options_.art / "1f577.svg", spider.replace(spider.find("fill=\""), 6, "fill=\"#123456\" data-x=\""));
  PackResult result = PackLevels(options_);
  ASSERT_TRUE(result.ok);
  // The cache goes by the contents of the art and not just its name. The three pictures that don't
  // use the spider are reused.
  EXPECT_EQ(result.rasterised, 1);
  EXPECT_EQ(result.reused, 3);
}

TEST_F(PackLevelsTest, BrokenArtNamesItselfAndWritesNothing) {
  UseCatalogueCopy();
  // The quote of the path data is never closed, so the rasteriser itself fails on the file.
  WriteFile(options_.art / "1f577.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><path d="M0 0 </svg>)");
  LogCapture log;
  EXPECT_FALSE(PackLevels(options_).ok);
  EXPECT_TRUE(log.Has("picture 1f577: rsvg-convert", LogLevel::Error));
  EXPECT_TRUE(log.Has("nothing written", LogLevel::Error));
  // Not even the folders exist, although the other pictures are sound: output may begin only when
  // all pictures are drawn.
  EXPECT_FALSE(fs::exists(options_.localOut));
  EXPECT_FALSE(fs::exists(options_.serverOut));

  // This one is turned down by a different check, whose message names the art and not the
  // rasteriser.
  WriteFile(options_.art / "1f577.svg", "<svg/>");
  EXPECT_FALSE(PackLevels(options_).ok);
  EXPECT_TRUE(log.Has("picture 1f577: art 1f577: no <svg> root element", LogLevel::Error));
}

TEST_F(PackLevelsTest, MissingRasteriserIsAnError) {
  options_.rasterizer = "lumo-no-such-rasteriser";
  LogCapture log;
  EXPECT_FALSE(PackLevels(options_).ok);
  EXPECT_TRUE(log.Has("cannot run lumo-no-such-rasteriser", LogLevel::Error));
  EXPECT_FALSE(fs::exists(options_.localOut));
}

TEST_F(PackLevelsTest, CatalogueErrorWritesNothing) {
  UseCatalogueCopy();
  // The added line becomes the fourth, so the fixture's file must keep its three lines and the
  // line break at its end.
  WriteFile(options_.levels / "daily.tsv",
            ReadFile(options_.levels / "daily.tsv") + "00307-1\tOTRA\t\t1f431 1f431 1f431 1f431\n");
  LogCapture log;
  EXPECT_FALSE(PackLevels(options_).ok);
  EXPECT_TRUE(log.Has("daily.tsv:4: duplicate id '00307-1' (first on line 2)", LogLevel::Error));
  EXPECT_FALSE(fs::exists(options_.localOut));

  // A run that only checks must fail on the same catalogue error.
  options_.check = true;
  EXPECT_FALSE(PackLevels(options_).ok);
}

TEST_F(PackLevelsTest, CheckValidatesAndWritesNothing) {
  options_.check = true;
  EXPECT_TRUE(PackLevels(options_).ok);
  EXPECT_FALSE(fs::exists(options_.localOut));
  EXPECT_FALSE(fs::exists(options_.serverOut));
}

TEST_F(PackLevelsTest, TheSaltNeverReachesTheLog) {
  LogCapture log;
  options_.cache = root_ / "cache";
  ASSERT_TRUE(PackLevels(options_).ok);
  // The second run fails while drawing, so the messages of a good run and of a broken one are both
  // searched.
  UseCatalogueCopy();
  WriteFile(options_.art / "1f577.svg", "<svg>");
  EXPECT_FALSE(PackLevels(options_).ok);
  // Without any lines the loop below would pass and prove nothing.
  ASSERT_FALSE(log.lines.empty());
  for (const auto& line : log.lines) EXPECT_EQ(line.text.find(kSalt), std::string::npos) << line.text;
}

TEST_F(PackLevelsTest, RefusesASaltOfAnotherFormWithoutShowingIt) {
  // Too short, too long, a sign that is neither letter nor digit, a letter outside ASCII, and a
  // number instead of a string. The fourth is 6 + 2 = 8 bytes in UTF-8, so counting bytes alone
  // would let it through.
  const std::string kBadSalts[] = {R"("short1")", R"("T3stS4lt9")", R"("T3st-4lt")", R"("T3stS4\u00f1")", "12345678"};
  for (const std::string& salt : kBadSalts) {
    WriteFile(options_.config, R"({"content": {"salt": )" + salt + "}}");
    LogCapture log;
    EXPECT_FALSE(PackLevels(options_).ok) << salt;
    EXPECT_TRUE(
        log.Has("content.salt in " + options_.config.string() + " must be 8 ASCII letters and digits", LogLevel::Error))
        << salt;
    // Skips the first character, the quote of a quoted salt, and searches for the next four, so
    // that a message showing just part of the value fails as well.
    for (const auto& line : log.lines) EXPECT_EQ(line.text.find(salt.substr(1, 4)), std::string::npos) << line.text;
  }
  // A missing salt has a message of its own, apart from the one for a malformed salt.
  WriteFile(options_.config, R"({"content": {}})");
  LogCapture log;
  EXPECT_FALSE(PackLevels(options_).ok);
  EXPECT_TRUE(log.Has("has no setting content.salt", LogLevel::Error));
  EXPECT_FALSE(fs::exists(options_.localOut));
}

}  // namespace

TEST_F(PackLevelsTest, TheCreditsAndLicenceTextsGoBesideThePackages) {
  UseCatalogueCopy();
  WriteFile(options_.art / "credits.txt", "Dibujos de las pistas\n");
  WriteFile(options_.art / "LICENSE-CC-BY-4.0.txt", "Attribution 4.0 International\n");
  ASSERT_TRUE(PackLevels(options_).ok);
  for (const fs::path& folder : {options_.localOut, options_.serverOut}) {
    EXPECT_EQ(ReadFile(folder / "credits.txt"), "Dibujos de las pistas\n") << folder;
    // The licence text goes into a subfolder, the credits directly beside the packages. The map is
    // compared whole, so no other file may appear among the licences.
    EXPECT_EQ(FilesIn(folder / "licences"),
              (std::map<std::string, std::string>{{"LICENSE-CC-BY-4.0.txt", "Attribution 4.0 International\n"}}))
        << folder;
  }
}
