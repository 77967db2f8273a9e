/*
 * Checks the analytics sink by reading back the JSON lines it writes, one file for events and one
 * for user properties. Each test has a temporary folder named after it, emptied before and after,
 * and a Runtime whose clock is set to a fixed moment so that time stamps can be compared as text.
 * The tests cover value types, appending over several runs, invalid text, and a folder that cannot
 * be created at first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/FileAnalytics.h"
#include "engine/scene/Runtime.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class FileAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("lumo-analytics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted earlier run may have left, since the sink appends and old lines would
    // spoil the counts.
    std::filesystem::remove_all(folder);
    // 2024-05-06T07:08:09.123456Z
    rt.clock.SetUtcNowMicros(1714979289'123456);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Parses each line on its own, so a half-written or joined line throws and fails the test. A
  // file that cannot be opened gives an empty list.
  std::vector<nlohmann::json> Lines(const std::string& file) const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(folder / "analytics" / file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  Runtime rt;
  std::filesystem::path folder;
};

}  // namespace

TEST_F(FileAnalyticsTest, WritesOneLinePerEventWithTypedValuesAsItGoes) {
  FileAnalytics sink(folder / "analytics");
  sink.LogEvent("game_start", {{"levelid", std::string("12")},
                               {"stage", int64_t{12}},
                               {"value", 0.25},
                               {"first", true},
                               {"none", std::monostate{}}});
  // One second in microseconds: the second event reads 07:08:10.123, and the 456 microseconds are
  // cut off in both stamps.
  rt.clock.AdvanceWall(Clock::kMicros);
  sink.LogEvent("inter10", {});

  // Read while the sink is still open: every returned line is already on disk.
  auto lines = Lines("events.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["time"], "2024-05-06T07:08:09.123Z");
  EXPECT_EQ(lines[0]["event"], "game_start");
  const auto& params = lines[0]["params"];
  // The text "12" must stay a string even though it looks like a number, while the int64_t 12
  // becomes a JSON integer.
  EXPECT_TRUE(params["levelid"].is_string());
  EXPECT_EQ(params["stage"], 12);
  EXPECT_TRUE(params["stage"].is_number_integer());
  EXPECT_DOUBLE_EQ(params["value"].get<double>(), 0.25);
  EXPECT_EQ(params["first"], true);
  EXPECT_TRUE(params["none"].is_null());
  EXPECT_EQ(lines[1]["time"], "2024-05-06T07:08:10.123Z");
  EXPECT_TRUE(lines[1]["params"].is_object());
  EXPECT_TRUE(lines[1]["params"].empty());
}

TEST_F(FileAnalyticsTest, UserPropertiesGoToTheirOwnFileAndLaterRunsAppend) {
  {
    FileAnalytics sink(folder / "analytics");
    sink.SetUserProperty("max_level", "7");
  }
  FileAnalytics again(folder / "analytics");
  again.SetUserProperty("Coin_Num", "250");
  // Neither byte is valid here: 0xff never occurs in UTF-8, and 0xc3 starts a two-byte character
  // that does not follow. Both the event name and a value are tried.
  again.LogEvent("bad \xff text", {{"k", std::string("\xc3")}});

  auto properties = Lines("user_properties.jsonl");
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[0]["name"], "max_level");
  EXPECT_EQ(properties[0]["value"], "7");
  EXPECT_EQ(properties[1]["name"], "Coin_Num");
  ASSERT_EQ(Lines("events.jsonl").size(), 1u) << "invalid UTF-8 is replaced, the line is kept";
}

TEST_F(FileAnalyticsTest, AWriteFailureIsOneErrorLineAndTheSinkRecovers) {
  std::filesystem::create_directories(folder);
  // A plain file under the folder's name makes creating the folder fail.
  std::ofstream(folder / "analytics") << "a file where the folder belongs";
  LogCapture log;
  FileAnalytics sink(folder / "analytics");
  sink.LogEvent("a", {});
  sink.LogEvent("b", {});
  sink.SetUserProperty("p", "1");
  EXPECT_TRUE(log.Has("cannot create", LogLevel::Error));
  EXPECT_TRUE(log.Has("events.jsonl", LogLevel::Error));
  // Three in all: one for the folder, one for events.jsonl though both "a" and "b" fail, and one
  // for user_properties.jsonl.
  EXPECT_EQ(log.Count(LogLevel::Error), 3) << "the folder, then once per file however many lines fail";

  std::filesystem::remove(folder / "analytics");
  std::filesystem::create_directories(folder / "analytics");
  // The same sink must try the file again after its failures. Only "c" is found afterwards, so the
  // refused events are dropped and not written late.
  sink.LogEvent("c", {});
  auto lines = Lines("events.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "c");
}
