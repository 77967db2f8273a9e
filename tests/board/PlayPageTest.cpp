/*
 * Drives the play header headlessly and checks what Show, Hide and AnnounceDifficulty leave on its
 * nodes, in the notification queue and in the sound history. The fixture builds a canvas,
 * instantiates the header and the banner prefab under it, and hands the live components to the
 * tests. Tests call the page directly and read node state straight away; frames are run where a
 * destruction, a fade or a duplicate header has to settle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <queue>
#include <string>

#include "engine/platform/Services.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/board/PlayPage.h"
#include "game/core/GameManager.h"
#include "game/tasks/TipsManager.h"
#include "support/HeadlessGame.h"

using namespace engine;
using game::GameType;
using game::PlayPage;
using game::TipsManager;
using game::TipType;

namespace {

// The real header and banner prefabs under one canvas.
class PlayPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessGame();
    mixer = RecordSounds();
    rt.SetResourceRoot(LUMO_RESOURCE_DIR);
    canvas = Layouts::Build({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}}, nullptr);
    page = Layouts::Instantiate("play_header", canvas)->GetComponent<PlayPage>();
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use a null
    // page.
    ASSERT_NE(page, nullptr);
    tips = Layouts::Instantiate("notification", canvas)->GetComponent<TipsManager>();
  }
  // The audio service is set through a static call and would outlast the fixture, so it is cleared
  // before the next test starts.
  void TearDown() override { Services::SetAudio(nullptr); }

  Node* Block() const { return page->difficultyDesp; }
  // ActiveSelf ignores the parents: a badge can count as shown while the whole block is hidden, so
  // tests check the block separately.
  bool BadgeShown(const char* name) const { return Block()->Find(name)->ActiveSelf(); }
  std::string Label() const { return Block()->Find("text desp")->GetComponent<Text>()->GetText(); }

  Runtime rt;
  RecordingAudioMixer* mixer = nullptr;
  Node* canvas = nullptr;
  PlayPage* page = nullptr;
  TipsManager* tips = nullptr;
};

struct DifficultyCase {
  const char* difficulty;
  const char* badge;         // nullptr: none
  const char* announcement;  // nullptr: no banner queued
};

}  // namespace

TEST_F(PlayPageTest, MainLevelShowsNumberBadgeAndAnnouncesHardLevels) {
  // The rows share one page with no Hide between them, so each Show also has to switch off the
  // badge of the row before: "normal" after "superhard" must leave all three badges off.
  const DifficultyCase cases[] = {
      {"", "easy", nullptr},
      {"hard", "hard", "hard"},
      {"superhard", "very hard", "very hard"},
      {"normal", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    // std::queue has no clear(), so it is swapped with an empty one. Otherwise the "hard" banner
    // would still be queued when the "superhard" row expects none.
    std::queue<game::Notification>().swap(tips->notificationQueue);
    page->Show(GameType::Main, c.difficulty, "137");
    EXPECT_TRUE(tips->notificationQueue.empty()) << "the banner waits for the board to open";
    PlayPage::AnnounceDifficulty(GameType::Main, c.difficulty);
    EXPECT_TRUE(page->GetNode()->ActiveSelf());
    EXPECT_TRUE(Block()->ActiveSelf());
    EXPECT_EQ(Label(), "137");
    for (const char* badge : {"easy", "hard", "very hard"})
      EXPECT_EQ(BadgeShown(badge), c.badge && std::string(c.badge) == badge) << badge;
    if (c.announcement) {
      // front() on an empty queue is undefined, so the size is asserted before the entry is read.
      ASSERT_EQ(tips->notificationQueue.size(), 1u);
      EXPECT_EQ(tips->notificationQueue.front().tipType, TipType::Level);
      EXPECT_EQ(tips->notificationQueue.front().content, c.announcement);
    } else {
      EXPECT_TRUE(tips->notificationQueue.empty());
    }
  }
}

TEST_F(PlayPageTest, DailyPuzzleHidesTheDifficultyBlockWhateverItsDifficulty) {
  // Leaves "12" in the level label, so that the daily Show after it can be seen not to touch that
  // text.
  page->Show(GameType::Main, "", "12");
  page->Show(GameType::Daily, "superhard", "20240315-2");
  PlayPage::AnnounceDifficulty(GameType::Daily, "superhard");
  EXPECT_TRUE(page->GetNode()->ActiveSelf());
  EXPECT_FALSE(Block()->ActiveSelf());
  EXPECT_EQ(Label(), "12") << "a daily id is never written into the level label";
  EXPECT_TRUE(tips->notificationQueue.empty());
  EXPECT_TRUE(page->dailyTitle->GetNode()->ActiveSelf());
  EXPECT_EQ(page->dailyTitle->GetText(), "Reto del 15 de marzo");

  // The x sits where the month should begin, so no date can be read from the id and the title
  // falls back to the general text.
  page->Show(GameType::Daily, "", "2024x315-2");
  EXPECT_EQ(page->dailyTitle->GetText(), "Reto diario") << "an id without a date still names the challenge";
  page->Show(GameType::Main, "", "13");
  EXPECT_FALSE(page->dailyTitle->GetNode()->ActiveSelf());
}

TEST_F(PlayPageTest, HardLevelWithoutBannerManagerStillShows) {
  Node::Destroy(tips->GetNode());
  // The destruction needs a frame to finish; the assert after it proves that Show really runs
  // without a manager.
  rt.Frame();
  ASSERT_EQ(TipsManager::Instance(), nullptr);
  page->Show(GameType::Main, "hard", "40");
  EXPECT_TRUE(BadgeShown("hard"));
}

TEST_F(PlayPageTest, TheWholeHeaderShowsAtOnceEvenOverAFade) {
  ASSERT_FALSE(page->headers.empty());
  Graphic* strip = page->GetNode()->GetComponent<Image>();
  Color layout = strip->GetColor();
  for (auto* g : page->headers) {
    g->Alpha(0.2f);
    // A fade to 0 over one second that outlived Show would have pulled the alpha well below 1 by
    // the check half a second later.
    engine::DOFade(g, 0, 1);
  }
  page->Show(GameType::Main, "", "1");
  for (auto* g : page->headers) EXPECT_FLOAT_EQ(g->Alpha(), 1);
  rt.AdvanceSeconds(0.5);
  for (auto* g : page->headers) EXPECT_FLOAT_EQ(g->Alpha(), 1) << "no earlier fade goes on";
  EXPECT_FLOAT_EQ(strip->GetColor().r, layout.r) << "the strip keeps its colour";
}

TEST_F(PlayPageTest, HideHidesTheBlockAndTheHeader) {
  page->Show(GameType::Main, "hard", "7");
  page->Hide();
  EXPECT_FALSE(page->GetNode()->ActiveSelf());
  EXPECT_FALSE(Block()->ActiveSelf());
  page->Show(GameType::Main, "hard", "8");
  EXPECT_TRUE(page->GetNode()->ActiveSelf());
  EXPECT_TRUE(Block()->ActiveSelf());
}

TEST_F(PlayPageTest, ReturnButtonPlaysTheTapSoundAndCallsTheLevelFlow) {
  // The click is handled by the level flow, so this test adds the GameManager that the fixture
  // does not create.
  rt.CreateRoot("game manager")->AddComponent<game::GameManager>();
  page->Show(GameType::Main, "", "3");
  page->returnBtn->Click();
  EXPECT_FALSE(page->GetNode()->ActiveSelf()) << "the level flow hid the header";
  ASSERT_EQ(mixer->History().size(), 1u);
  EXPECT_EQ(mixer->History()[0].group, "button");
}

TEST_F(PlayPageTest, SecondHeaderGivesWayAndLeavesItsButtonAlone) {
  Node* copy = Layouts::Instantiate("play_header", canvas);
  // After one frame the copy has lost its PlayPage while its node remains. A listener left on the
  // copy's button would then point to a component that is gone.
  rt.Frame();
  EXPECT_EQ(PlayPage::Instance(), page);
  EXPECT_EQ(copy->GetComponent<PlayPage>(), nullptr);
  EXPECT_TRUE(copy->Find("return btn")->GetComponent<Button>()->onClick.Empty());
}
