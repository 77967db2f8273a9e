/*
 * Joins the rating helper, the local review prompt and the real dialog, and answers through its
 * buttons, the back key or the dialog's destruction. Ask starts the request and waits for the
 * entrance; the answer then ends the request and may disable the prompt. The prompt gets a
 * directory of its own, so a test that has to start afresh clears that directory and replaces both
 * the prompt and the dialog.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "engine/platform/LocalReviewPrompt.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/settings/RateUtils.h"
#include "game/settings/ReviewPromptDialog.h"

using engine::ReviewAnswer;

namespace {

// The local review prompt with its real dialog, asked through the rating helper.
class ReviewPromptDialogTest : public DialogsTest {
 protected:
  ReviewPromptDialogTest() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory carries the test's name so that tests do not share state, and it is cleared
    // first because an aborted run may have left files behind.
    dataDir = std::filesystem::temp_directory_path() / ("lumo-review-dialog-" + std::string(info->name()));
    std::filesystem::remove_all(dataDir);
    auto local = std::make_unique<engine::LocalReviewPrompt>(dataDir, engine::ReviewLimits{0, 0, 100});
    // The service takes ownership in the next line, so prompt is valid only until another review
    // service is installed.
    prompt = local.get();
    engine::Services::SetReview(std::move(local));
    root = engine::Layouts::Instantiate("review_prompt");
  }
  ~ReviewPromptDialogTest() override {
    // The service is cleared before its directory is deleted, so the prompt does not outlive the
    // files it was given.
    engine::Services::SetReview(nullptr);
    std::filesystem::remove_all(dataDir);
  }

  void Ask() {
    game::VESK::RateUtils::TryRateUS();
    rt.AdvanceSeconds(kShown);
  }
  engine::Node* Content(const std::string& path) const { return root->Find("window/content/" + path); }
  bool OnScreen() const { return root->Find("window")->ActiveInHierarchy(); }

  std::filesystem::path dataDir;
  engine::LocalReviewPrompt* prompt = nullptr;
  engine::Node* root = nullptr;
};

TEST_F(ReviewPromptDialogTest, AsksInSpanishOnTheTopLayer) {
  EXPECT_FALSE(OnScreen());
  Ask();
  EXPECT_TRUE(OnScreen());
  EXPECT_TRUE(prompt->Asking());
  EXPECT_EQ(Content("title")->GetComponent<engine::Text>()->GetText(), "¿Te gusta Lumo?");
  EXPECT_EQ(root->GetComponent<engine::Canvas>()->SortingOrder(), 600);
}

TEST_F(ReviewPromptDialogTest, EachButtonAnswersAndOnlyLaterLetsThePromptComeAgain) {
  struct Case {
    const char* button;
    bool opensMail, disabled;
  };
  // The order counts: "later" leaves the prompt enabled, so the same dialog can be asked again,
  // while "rate" disables it and has to come last.
  for (Case c : {Case{"later", false, false}, Case{"rate", false, true}}) {
    Ask();
    Tap(Content(c.button));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"button"}) << c.button;
    EXPECT_FALSE(prompt->Asking()) << c.button;
    rt.AdvanceSeconds(kHidden);
    EXPECT_FALSE(OnScreen()) << c.button;
    EXPECT_EQ(prompt->Disabled(), c.disabled) << c.button;
  }
  EXPECT_TRUE(Opened().empty()) << "a desktop has no store page";

  for (Case c : {Case{"feedback", true, true}, Case{"never", false, true}}) {
    // Both of these answers disable the prompt, so each round needs an empty directory, a new
    // prompt and a new dialog. Otherwise the second Ask would show nothing.
    std::filesystem::remove_all(dataDir);
    auto local = std::make_unique<engine::LocalReviewPrompt>(dataDir, engine::ReviewLimits{0, 0, 100});
    prompt = local.get();
    engine::Services::SetReview(std::move(local));
    engine::Node::Destroy(root);
    // Lets the old dialog go before the new one is created.
    rt.Frame();
    root = engine::Layouts::Instantiate("review_prompt");
    // Comparing with the count from before the tap singles out the links opened by this button.
    size_t before = Opened().size();
    Ask();
    Tap(Content(c.button));
    EXPECT_EQ(Opened().size() - before, c.opensMail ? 1u : 0u) << c.button;
    EXPECT_EQ(prompt->Disabled(), c.disabled) << c.button;
  }
}

TEST_F(ReviewPromptDialogTest, TheBackKeyIsLater) {
  Ask();
  ASSERT_TRUE(engine::BackHandler::GoBack());
  rt.AdvanceSeconds(kHidden);
  EXPECT_FALSE(OnScreen());
  EXPECT_FALSE(prompt->Disabled());
  EXPECT_TRUE(prompt->CanRequestRating());
}

// A request must not stay open when its dialog is destroyed. It ends like "later", without
// disabling the prompt, but no new request is possible until there is a dialog to show it.
TEST_F(ReviewPromptDialogTest, ADialogGoneWhileAskingAnswersLater) {
  Ask();
  engine::Node::Destroy(root);
  rt.Frame();
  EXPECT_FALSE(prompt->Asking());
  EXPECT_FALSE(prompt->Disabled());
  EXPECT_FALSE(prompt->CanRequestRating()) << "no dialog is left to ask";
}

}  // namespace
