/*
 * Tests when the rating prompt may ask, what happens to the answer, and how its state survives
 * restarts and damage. The fixture moves a virtual clock to a day counted from the install, builds
 * the prompt on a folder of its own and attaches a handler that counts questions. A request that
 * is allowed raises the question, and Answer then passes the player's choice to the callback. The
 * state lives in a JSON file, so building the prompt again on the same folder stands for a new
 * start of the game.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/platform/LocalReviewPrompt.h"
#include "engine/scene/Runtime.h"
#include "support/LogCapture.h"

using engine::LocalReviewPrompt;
using engine::ReviewAnswer;
using engine::ReviewLimits;

namespace {

// In seconds, like kInstall and the times the prompt reports.
constexpr int64_t kDay = 24 * 60 * 60;
constexpr int64_t kInstall = 1'767'225'600;  // 2026-01-01 00:00:00 UTC

// A prompt on a data folder of its own, on a virtual clock that starts at the install, with a
// dialog that notes each question.
class LocalReviewPromptTest : public ::testing::Test {
 protected:
  LocalReviewPromptTest() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir = std::filesystem::temp_directory_path() / ("lumo-review-" + std::string(info->name()));
    std::filesystem::remove_all(dataDir);
    // The clock must stand at the install before the first Start, because the prompt takes its
    // first start as the install time.
    At(0);
  }
  ~LocalReviewPromptTest() override { std::filesystem::remove_all(dataDir); }

  // Fractions of a day work: 2.99 is 258336 seconds after the install. The product is about
  // 1.8e15, below 2^53, so a double still holds it to the microsecond.
  void At(double days) { rt.clock.SetUtcNowMicros(int64_t((kInstall + days * kDay) * engine::Clock::kMicros)); }
  // A new start of the game: the prompt reads its state again.
  LocalReviewPrompt& Start(ReviewLimits limits = {3, 30, 3}) {
    prompt.emplace(dataDir, limits);
    prompt->onAsk.Add([this] { ++asked; });
    return *prompt;
  }
  // Requests a rating and answers it as the player would.
  void AskAndAnswer(ReviewAnswer answer) {
    prompt->RequestRating([this](ReviewAnswer a) { answers.push_back(a); });
    // Fails if the request was refused, so a caller must first move the clock to a day when asking
    // is allowed.
    ASSERT_TRUE(prompt->Asking());
    prompt->Answer(answer);
  }
  std::filesystem::path StateFile() const { return dataDir / "review" / "state.json"; }
  void WriteState(const std::string& text) {
    // The folder may not exist yet when a test writes a state before the first Start.
    std::filesystem::create_directories(StateFile().parent_path());
    std::ofstream(StateFile()) << text;
  }

  // Declared before prompt and so destroyed after it: the clock outlives the prompt.
  engine::Runtime rt;
  std::filesystem::path dataDir;
  std::optional<LocalReviewPrompt> prompt;
  int asked = 0;
  std::vector<ReviewAnswer> answers;
};

TEST_F(LocalReviewPromptTest, WaitsForTheDaysAfterInstallAndBetweenPrompts) {
  Start();
  struct Case {
    double day;
    bool may;
  };
  // First prompt at day 3, the second 30 days later.
  for (Case c : {Case{0, false}, Case{2.99, false}, Case{3, true}}) {
    At(c.day);
    EXPECT_EQ(prompt->CanRequestRating(), c.may) << "day " << c.day;
  }
  AskAndAnswer(ReviewAnswer::Postpone);
  // The wait runs from the prompt on day 3, so 3 + 30 makes day 33 the first allowed one. Even a
  // postponed prompt starts it.
  for (Case c : {Case{3, false}, Case{32.99, false}, Case{33, true}}) {
    At(c.day);
    EXPECT_EQ(prompt->CanRequestRating(), c.may) << "day " << c.day;
  }
  EXPECT_EQ(answers, std::vector<ReviewAnswer>{ReviewAnswer::Postpone});
}

TEST_F(LocalReviewPromptTest, AsksAtMostThePromptsOfAYearInAnyYear) {
  // With no wait after the install and ten days between prompts, days 0, 10 and 20 are all
  // allowed, and only the yearly limit can refuse the fourth.
  Start({0, 10, 3});
  for (double day : {0, 10, 20}) {
    At(day);
    AskAndAnswer(ReviewAnswer::Postpone);
  }
  At(364.99);
  EXPECT_FALSE(prompt->CanRequestRating()) << "three prompts within 365 days";
  // The prompt of day 0 is now exactly 365 days old and no longer counts, which leaves two. After
  // the fourth prompt the kept times are days 10, 20 and 365.
  At(365);
  EXPECT_TRUE(prompt->CanRequestRating()) << "the first has left the year";
  AskAndAnswer(ReviewAnswer::Postpone);
  EXPECT_EQ(prompt->PromptTimes().size(), 3u) << "older prompts are forgotten";
}

TEST_F(LocalReviewPromptTest, ARefusedRequestShowsNothingAndNeverAnswers) {
  Start();
  LogCapture log;
  prompt->RequestRating([this](ReviewAnswer a) { answers.push_back(a); });
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(prompt->Asking());
  EXPECT_TRUE(prompt->PromptTimes().empty()) << "a refused request does not count";
  EXPECT_TRUE(log.Has("too soon after install", engine::LogLevel::Info));

  At(3);
  // Day 3 allows the request, and a null callback must be accepted.
  prompt->RequestRating(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(prompt->CanRequestRating()) << "while the question is on screen";
  prompt->Answer(ReviewAnswer::Rate);  // no callback given: still answered
  EXPECT_FALSE(prompt->Asking());
  // A second answer to the same question has no prompt to go to, so it is logged and otherwise
  // ignored.
  prompt->Answer(ReviewAnswer::Rate);
  EXPECT_TRUE(log.Has("no prompt on screen"));
  // The callback of the refused request must not be kept and called by the later answer.
  EXPECT_TRUE(answers.empty());
}

TEST_F(LocalReviewPromptTest, NeedsADialogToAsk) {
  // Built without Start, so nothing listens to onAsk. Both waits are zero, which leaves the
  // missing dialog as the only reason to refuse.
  prompt.emplace(dataDir, ReviewLimits{0, 0, 3});
  EXPECT_FALSE(prompt->CanRequestRating());
  prompt->RequestRating([this](ReviewAnswer a) { answers.push_back(a); });
  EXPECT_FALSE(prompt->Asking());
}

TEST_F(LocalReviewPromptTest, KeepsItsStateAcrossStarts) {
  Start();
  At(3);
  AskAndAnswer(ReviewAnswer::Postpone);
  // The prompt of day 3 blocks up to day 33, so a prompt that remembers it may ask on day 40.
  At(40);
  Start();
  EXPECT_EQ(prompt->FirstSeen(), kInstall) << "the install is not moved by a new start";
  EXPECT_EQ(prompt->PromptTimes(), std::vector<int64_t>{kInstall + 3 * kDay});
  EXPECT_TRUE(prompt->CanRequestRating());

  prompt->DisableRatingRequests();
  EXPECT_FALSE(prompt->CanRequestRating());
  // More than ten years later no wait or yearly limit could still refuse, so the refusal comes
  // from the stored switch alone.
  At(4000);
  Start();
  EXPECT_TRUE(prompt->Disabled());
  EXPECT_FALSE(prompt->CanRequestRating());
  // No temporary file may be left beside the state.
  EXPECT_FALSE(std::filesystem::exists(StateFile().string() + ".tmp"));
}

// The texts go from broken syntax over wrong shapes (no object, no firstSeen, a string among the
// prompts, a number for disabled) to times at the ends of the 64-bit range. One bad field is
// enough to reject the whole state.
TEST_F(LocalReviewPromptTest, ADamagedStateFileIsKeptAsideAndAFreshStateBegins) {
  int n = 0;
  for (std::string text : {"{not json", "[1]", R"({"prompts": []})", R"({"firstSeen": "yesterday"})",
                           R"({"firstSeen": 5, "prompts": [1, "a"]})", R"({"firstSeen": 5, "disabled": 1})",
                           // Times no clock reads: arithmetic on them would overflow.
                           R"({"firstSeen": -9223372036854775808})", R"({"firstSeen": 18446744073709551615})",
                           R"({"firstSeen": 5, "prompts": [-9223372036854775808]})",
                           R"({"firstSeen": 5, "prompts": [9223372036854775807]})"}) {
    WriteState(text);
    At(100);
    LogCapture log;
    Start();
    ++n;
    // Copies from earlier rounds stay in the folder, so the names count up: .damaged, then
    // .damaged-2, up to .damaged-10 for the tenth text.
    std::string aside = StateFile().string() + (n == 1 ? ".damaged" : ".damaged-" + std::to_string(n));
    ASSERT_TRUE(std::filesystem::exists(aside)) << text;
    std::ifstream kept(aside);
    // Compared byte for byte, so the damaged file must be moved aside and not written anew.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text) << "kept as it was";
    EXPECT_TRUE(log.Has("damaged", engine::LogLevel::Error)) << text;
    EXPECT_EQ(prompt->FirstSeen(), kInstall + 100 * kDay) << "the first start is now";
    EXPECT_FALSE(prompt->Disabled());
    // The install counts as day 100 now, so with a wait of three days the earliest prompt would be
    // on day 103.
    EXPECT_FALSE(prompt->CanRequestRating()) << "the days after install run again";
    Start();
    EXPECT_EQ(prompt->FirstSeen(), kInstall + 100 * kDay) << "the fresh state is written whole";
  }
}

// A folder where the state file should be reads as a damaged file; the standard streams would
// throw out of the game reading it.
TEST_F(LocalReviewPromptTest, AFolderForTheStateFileIsKeptAsideAndAFreshStateBegins) {
  std::filesystem::create_directories(StateFile());
  At(100);
  LogCapture log;
  Start();
  EXPECT_TRUE(std::filesystem::is_directory(StateFile().string() + ".damaged"));
  EXPECT_TRUE(log.Has("damaged", engine::LogLevel::Error));
  EXPECT_EQ(prompt->FirstSeen(), kInstall + 100 * kDay);
}

TEST_F(LocalReviewPromptTest, LimitsComeFromTheSettingsAndAWrongOneKeepsItsDefault) {
  engine::Settings settings;
  settings.LoadJson({{"review", {{"daysAfterInstall", 7}, {"coolingOffDays", -1}, {"promptsPerYear", "x"}}}});
  LogCapture log;
  // Each limit is judged alone: the good 7 is kept although its two neighbours are wrong.
  ReviewLimits limits = ReviewLimits::From(settings);
  EXPECT_EQ(limits.daysAfterInstall, 7);
  EXPECT_EQ(limits.coolingOffDays, ReviewLimits{}.coolingOffDays);
  EXPECT_EQ(limits.promptsPerYear, ReviewLimits{}.promptsPerYear);
  EXPECT_TRUE(log.Has("review.coolingOffDays", engine::LogLevel::Error));
  EXPECT_TRUE(log.Has("review.promptsPerYear", engine::LogLevel::Error));

  // Numbers an int cannot hold ("--set review.daysAfterInstall=1e300") are wrong ones too.
  settings.LoadJson({{"review", {{"daysAfterInstall", 1e300}, {"coolingOffDays", 99999999999}}}});
  // The second value, 99999999999, is above the int maximum of 2147483647. A wrong number gives
  // the built-in default, not the 7 that was read before.
  limits = ReviewLimits::From(settings);
  EXPECT_EQ(limits.daysAfterInstall, ReviewLimits{}.daysAfterInstall);
  EXPECT_EQ(limits.coolingOffDays, ReviewLimits{}.coolingOffDays);
}

}  // namespace
