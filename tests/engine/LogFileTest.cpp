/*
 * Checks that the log file stays within its size limit by moving a full file aside under the
 * suffix ".1". The log is one global object, so the fixture turns its stderr output off for the
 * test, then closes the file and turns the output on again before removing the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

class LogFileTest : public ::testing::Test {
 protected:
  LogFileTest() {
    fs::create_directories(dir);
    engine::Log::SetStderr(false);
  }
  ~LogFileTest() override {
    engine::Log::CloseFile();
    engine::Log::SetStderr(true);
    fs::remove_all(dir);
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path dir = fs::path(testing::TempDir()) / ("lumo-log-" + std::to_string(getpid()));
  fs::path file = dir / "lumo.log";
};

}  // namespace

TEST_F(LogFileTest, AFullFileMovesAsideOnceAndTheLogNeverHoldsMoreThanTwoFiles) {
  ASSERT_TRUE(engine::Log::OpenFile(file, 1000));
  for (int i = 0; i < 100; ++i) engine::Log::Info("line " + std::to_string(i) + std::string(40, '.'));
  engine::Log::CloseFile();
  EXPECT_LE(fs::file_size(file), 1000u);
  EXPECT_LE(fs::file_size(file.string() + ".1"), 1000u);
  EXPECT_FALSE(fs::exists(file.string() + ".2"));
  EXPECT_NE(Read(file).find("[info] line 99...."), std::string::npos) << "the newest lines are in the file";
  EXPECT_EQ(Read(file).find("line 0."), std::string::npos);

  // A file found full at start-up moves aside before the first line.
  std::ofstream(file, std::ios::app) << std::string(2000, 'x') << '\n';
  ASSERT_TRUE(engine::Log::OpenFile(file, 1000));
  engine::Log::Warning("fresh");
  engine::Log::CloseFile();
  EXPECT_EQ(Read(file), "[warning] fresh\n");
  // The old content is moved whole, even though it is larger than the limit of 1000 bytes.
  EXPECT_NE(Read(file.string() + ".1").find(std::string(2000, 'x')), std::string::npos);
}
