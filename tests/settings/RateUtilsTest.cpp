/*
 * Drives the rating prompt with scripted answers and checks which address opens and whether
 * further prompts are disabled. The fixture's review service decides if a prompt is allowed and
 * what the player answers; a recording opener catches the address instead of leaving the game.
 */
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "game/settings/RateUtils.h"

using engine::ReviewAnswer;
using game::VESK::RateUtils;

namespace {

using RateTest = DialogsTest;

TEST_F(RateTest, AsksOnlyWhenThePromptAllowsIt) {
  review->allowed = false;
  RateUtils::TryRateUS();
  EXPECT_EQ(review->requests, 0);
  review->allowed = true;
  review->next = ReviewAnswer::Postpone;
  RateUtils::TryRateUS();
  EXPECT_EQ(review->requests, 1);
  EXPECT_TRUE(review->CanRequestRating()) << "a postponed prompt may come again";
}

TEST_F(RateTest, EachAnswerOpensWhatItAsksForAndRateFeedbackAndRefuseEndThePrompts) {
  struct Case {
    ReviewAnswer answer;
    const char* platform;
    std::string opened;  // "" for nothing
    bool disabled;
  };
  const std::vector<Case> cases = {
      {ReviewAnswer::Rate, "iOS", "itms-apps://itunes.apple.com/app/id6450000000?action=write-review", true},
      {ReviewAnswer::Rate, "Android", "market://details?id=com.lumo.palabras", true},
      {ReviewAnswer::Rate, "Linux", "", true},
      {ReviewAnswer::Feedback, "Linux", "mailto:soporte@lumo.example?subject=Comentarios%20y%20sugerencias%2FLumo",
       true},
      {ReviewAnswer::Refuse, "iOS", "", true},
      {ReviewAnswer::Postpone, "Android", "", false},
  };
  for (const Case& c : cases) {
    // A fresh opener per case keeps the count of opened addresses at one; the raw pointer is taken
    // before the move gives the opener away.
    auto opener = std::make_unique<engine::RecordingUrlOpener>();
    urls = opener.get();
    engine::Services::SetUrls(std::move(opener));
    // The case before may have disabled the prompts, which would spoil this one.
    review->disabled = false;
    device.platform = c.platform;
    SetDevice(device);
    review->next = c.answer;
    RateUtils::TryRateUS();

    const auto trace = ::testing::Message() << int(c.answer) << " on " << c.platform;
    if (c.opened.empty()) {
      EXPECT_TRUE(Opened().empty()) << trace;
    } else {
      ASSERT_EQ(Opened().size(), 1u) << trace;
      EXPECT_TRUE(Opened()[0].starts_with(c.opened)) << trace << ": " << Opened()[0];
    }
    EXPECT_EQ(review->disabled, c.disabled) << trace;
  }
}

}  // namespace
