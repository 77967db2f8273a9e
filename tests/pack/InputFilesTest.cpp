/*
 * Damages the packer's inputs one at a time and checks that each fault ends in a logged error and
 * a failed result. The fixture class copies the catalogue and its art into a folder of its own,
 * writes a settings file beside them and points options_ at both. A test then changes that copy,
 * runs PackLevels and looks for the message in a LogCapture created before the run. The last test
 * calls ReadInputFile directly, without a catalogue.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/LogCapture.h"
#include "tools/lumo-pack/InputFile.h"
#include "tools/lumo-pack/PackLevels.h"

using namespace pack;
namespace fs = std::filesystem;

namespace {

const fs::path kFixture = LUMO_TEST_FIXTURES "/levels";

void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A copy of the fixture catalogue with its art and settings, for a test to damage.
class InputFilesTest : public testing::Test {
 public:
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep runs at the same time out of each other's folders.
    // Clearing the folder first removes what a stopped run with the same name left behind.
    root_ = fs::path(testing::TempDir()) / ("lumo-pack-input-" + std::to_string(getpid()) + "-" + test->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::copy(kFixture, root_ / "levels", fs::copy_options::recursive);
    WriteFile(root_ / "lumo.json", R"({"content": {"salt": "T3stS4lt"}})");
    options_.levels = root_ / "levels";
    options_.art = root_ / "levels" / "art";
    options_.config = root_ / "lumo.json";
    options_.localOut = root_ / "local";
    options_.serverOut = root_ / "server";
    options_.rules.everyId = false;
    options_.rules.contentRules = false;  // the fixture's few pictures repeat on purpose
    options_.jobs = 2;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Replaces a file by a folder of the same name.
  void MakeFolder(const fs::path& file) {
    // The file has to go first, since a folder cannot be created where a file stands.
    fs::remove(file);
    fs::create_directories(file / "inside");
  }

  // Public, because the damage functions reach these through an InputFilesTest reference, which
  // the derived test class could not do with protected members.
  fs::path root_;
  PackOptions options_;
};

// Each input that cannot be read is one message naming its path, and the run fails (exit code 1)
// instead of ending in an exception.
TEST_F(InputFilesTest, AnInputThatIsNoReadableFileIsAMessageWithItsPath) {
  struct Case {
    const char* what;
    std::function<void(InputFilesTest&)> damage;
    std::string message;
  };
  const Case kCases[] = {
      {"a catalogue file that is a folder", [](auto& t) { t.MakeFolder(t.root_ / "levels/main.tsv"); },
       "/levels/main.tsv: is a folder, not a file"},
      {"the daily catalogue missing", [](auto& t) { fs::remove(t.root_ / "levels/daily.tsv"); },
       "/levels/daily.tsv: cannot open the file: No such file or directory"},
      {"an art file that is a folder", [](auto& t) { t.MakeFolder(t.root_ / "levels/art/1f577.svg"); },
       "art 1f577: " + root_.string() + "/levels/art/1f577.svg: is a folder, not a file"},
      {"the settings a folder", [](auto& t) { t.MakeFolder(t.root_ / "lumo.json"); },
       "/lumo.json: is a folder, not a file"},
      {"the settings a FIFO",
       [](auto& t) {
         // Opening a FIFO for reading normally waits for a writer, and there is none here. The
         // kind of file must therefore be known before a plain open, or the test would hang.
         fs::remove(t.root_ / "lumo.json");
         ASSERT_EQ(mkfifo((t.root_ / "lumo.json").c_str(), 0600), 0);
       },
       "/lumo.json: is not a regular file"},
      {"the catalogue folder a file", [](auto& t) { t.options_.levels = t.root_ / "levels/main.tsv"; },
       "the catalogue folder " + root_.string() + "/levels/main.tsv does not exist or is not a folder"},
      {"the art folder a file", [](auto& t) { t.options_.art = t.root_ / "lumo.json"; }, "the art folder "},
  };
  for (const auto& [what, damage, message] : kCases) {
    // Each case starts from a fresh copy, and options_ gets back the paths an earlier case
    // changed. The process id and test name do not change, so root_ is the same as when the
    // messages above were built. The framework's own TearDown afterwards finds nothing left to
    // remove.
    SetUp();
    damage(*this);
    LogCapture log;
    PackResult result;
    EXPECT_NO_THROW(result = PackLevels(options_)) << what;
    EXPECT_FALSE(result.ok) << what;
    EXPECT_TRUE(log.Has(message, engine::LogLevel::Error)) << what << ": no line with " << message;
    EXPECT_FALSE(fs::exists(options_.serverOut)) << what << ": nothing written";
    TearDown();
  }
}

TEST_F(InputFilesTest, AByteOrderMarkOrANulIsNamedAsSuch) {
  const std::string main = R"(# Main levels
1	GATO		1f431 1f431+1f3e0 1f3e0 1f577
)";
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case kCases[] = {
      {"\xEF\xBB\xBF" + main, "main.tsv:1: the file starts with a UTF-8 byte-order mark (EF BB BF)"},
      {main + std::string("2\tAR\0A\t\t1f577 1f3e0 1f431 1f431\n", 32), "main.tsv:3: a NUL byte (0x00) at column 5;"},
      // UTF-16 as an editor may save it: a NUL beside every character, on every line.
      {std::string("#\0 \0x\0\n\0a\0\n\0b\0\n\0", 16),
       "main.tsv:1: a NUL byte (0x00) at column 2, and more on 3 other lines"},
  };
  for (const auto& [bytes, message] : kCases) {
    WriteFile(root_ / "levels/main.tsv", bytes);
    // A new capture for each case, so the count of two errors covers this run alone.
    LogCapture log;
    options_.check = true;
    EXPECT_FALSE(PackLevels(options_).ok) << message;
    EXPECT_TRUE(log.Has(message, engine::LogLevel::Error)) << "no line with " << message;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2) << message << ": that fault, and the summary";
  }
  WriteFile(root_ / "levels/main.tsv", main + "2\tARAÑA\thard\t1f577 1f3e0 1f431 1f431+1f3e0\n");
  options_.check = true;
  EXPECT_TRUE(PackLevels(options_).ok) << "the same lines without the fault";

  // The settings are JSON, which the game reads as well: a byte-order mark is taken, a NUL is not.
  WriteFile(root_ / "lumo.json", "\xEF\xBB\xBF{\"content\": {\"salt\": \"T3stS4lt\"}}");
  EXPECT_TRUE(PackLevels(options_).ok) << "settings with a byte-order mark";
  // The first line takes 12 bytes with its line end and the second has 21 before the NUL, which is
  // thus at column 22, and 12 + 21 + 1 gives the length 34.
  WriteFile(root_ / "lumo.json", std::string("{\"content\":\n{\"salt\": \"T3stS4lt\"}}\0", 34));
  LogCapture log;
  EXPECT_FALSE(PackLevels(options_).ok);
  EXPECT_TRUE(log.Has("lumo.json:2: a NUL byte (0x00) at column 22", engine::LogLevel::Error));
}

TEST(InputFile, ReadsARegularFileWhole) {
  fs::path file = fs::path(testing::TempDir()) / ("lumo-input-" + std::to_string(getpid()));
  // The size and the early NUL show that reading stops neither at a NUL nor after a first block.
  // ReadInputFile itself takes a NUL as data.
  std::string bytes(200000, 'c');
  bytes[1] = '\0';
  WriteFile(file, bytes);
  std::string error;
  auto read = ReadInputFile(file, error);
  ASSERT_TRUE(read) << error;
  // Comparing inside EXPECT_TRUE keeps a failure from printing both long strings.
  EXPECT_TRUE(*read == bytes);
  fs::remove(file);
}

}  // namespace
