/*
 * Checks how ParseCommandLine turns an argument list into options, or returns nothing and sets an
 * error text. With puts the three input options in front of a test's own arguments, so that a case
 * shows only what it adds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lumo-pack/CommandLine.h"

using namespace pack;

namespace {

const std::vector<std::string> kInputs = {"--levels", "levels", "--art", "levels/art", "--config", "lumo.json"};

std::vector<std::string> With(std::vector<std::string> extra) {
  std::vector<std::string> args = kInputs;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(PackCommandLine, ReadsEveryOptionWithItsDefaults) {
  std::string error;
  auto line = ParseCommandLine(With({"--local-out", "local", "--server-out", "server"}), error);
  ASSERT_TRUE(line) << error;
  // This refers into what line holds, so the checks after the second parse go through
  // line->options again.
  const PackOptions& options = line->options;
  EXPECT_EQ(options.levels, "levels");
  EXPECT_EQ(options.art, "levels/art");
  EXPECT_EQ(options.serverOut, "server");
  EXPECT_EQ(options.localCount, 100);
  EXPECT_GE(options.jobs, 1u);
  EXPECT_FALSE(options.cache);
  EXPECT_TRUE(options.rules.everyId);

  line = ParseCommandLine(With({"--local-out", "local", "--only-local", "--partial", "--cache", "cache", "--jobs", "3",
                                "--local-count", "0"}),
                          error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->options.onlyLocal);
  EXPECT_FALSE(line->options.rules.everyId);
  EXPECT_EQ(line->options.cache, "cache");
  EXPECT_EQ(line->options.jobs, 3u);
  EXPECT_EQ(line->options.localCount, 0);
  EXPECT_TRUE(ParseCommandLine(With({"--check"}), error)) << "a check writes nothing, so needs no output folder";
  // Help must parse even though the input options are absent.
  EXPECT_TRUE(ParseCommandLine({"--help"}, error)->help);
}

TEST(PackCommandLine, RefusesMistakes) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Cases with --check need no output folder, which leaves the mistake under test as the only one.
  // A number must be digits to its end, so 2x is refused, and 1474 is one more than there are main
  // levels.
  const Case kCases[] = {
      {With({"--local-out", "local"}), "--server-out is missing"},
      {With({"--server-out", "server", "--only-local"}), "--local-out is missing"},
      {{"--art", "art", "--config", "c", "--check"}, "--levels is missing"},
      {With({"--check", "--jobs", "0"}), "--jobs needs a whole number from 1 to 256"},
      {With({"--check", "--jobs", "2x"}), "--jobs needs a whole number"},
      {With({"--check", "--local-count", "1474"}), "--local-count needs a whole number of levels, 0 to 1473"},
      {With({"--check", "--local-count", "-1"}), "--local-count needs"},
      {With({"--check", "--cache"}), "--cache needs a value"},
      {With({"--check", "--salt", "x"}), "unknown option: --salt"},
  };
  for (const auto& [args, expected] : kCases) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, error)) << expected;
    // Only the start of the message is compared, so an expected text may stop before the message
    // does.
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
  }
}

}  // namespace
