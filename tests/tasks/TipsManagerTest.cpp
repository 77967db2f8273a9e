/*
 * Drives the game's notification banner through a headless runtime and checks what a player would
 * see and hear. The tests queue records with Show, advance the clock in small steps, then read the
 * banner's position, sections, picture and recorded sounds. Times add up within a test and a
 * record holds the banner for three seconds, so changing one step shifts the expectations after
 * it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Services.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/services/CanvasScreenAutoFix.h"
#include "game/tasks/TipsManager.h"
#include "support/HeadlessGame.h"

using namespace engine;
using game::TipsManager;
using game::TipType;

namespace {

// A level's banner comes to rest over the header's free middle, between the return button and
// the coin counter.
constexpr float kLevelRestX = -100;

// The real banner prefab, with a distinct background per kind so the test can tell them apart.
class TipsManagerTest : public ::testing::Test {
 protected:
  // The backgrounds are set before a frame runs, so no banner appears with the prefab's own
  // pictures. A null manager is a fatal failure, after which GoogleTest skips the test body, which
  // uses tips unchecked.
  void SetUp() override {
    StartHeadlessGame();
    mixer = RecordSounds();
    rt.SetResourceRoot(LUMO_RESOURCE_DIR);
    Node* canvas = Layouts::Build({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}}, nullptr);
    tips = Layouts::Instantiate("notification", canvas)->GetComponent<TipsManager>();
    ASSERT_NE(tips, nullptr);
    tips->taskBg = "task bg";
    tips->hardBg = "hard bg";
    tips->veryHardBg = "very hard bg";
  }
  void TearDown() override { Services::SetAudio(nullptr); }

  Node* Banner() const { return tips->GetNode(); }
  float X() const { return Banner()->LocalPosition().x; }
  // Reads the section's own flag, so the result does not depend on the banner being active. The
  // path must exist below the banner, as the found node is used unchecked.
  bool Shown(const char* path) const { return Banner()->Find(path)->ActiveSelf(); }
  std::vector<std::string> Sounds() {
    std::vector<std::string> names;
    for (auto& p : mixer->TakePlayed()) names.push_back(p.group);
    return names;
  }

  Runtime rt;
  RecordingAudioMixer* mixer = nullptr;
  TipsManager* tips = nullptr;
};

}  // namespace

TEST_F(TipsManagerTest, QueuedBannersShowOneAfterAnotherThreeSecondsEach) {
  tips->Show(TipType::Task, "Supera 5 niveles");
  tips->Show(TipType::Level, "hard");
  tips->Show(TipType::Level, "very hard");
  EXPECT_EQ(tips->notificationQueue.size(), 3u) << "Show only queues";

  rt.Frame();
  EXPECT_TRUE(Shown("task"));
  EXPECT_FALSE(Shown("hard"));
  EXPECT_EQ(tips->frame->Sprite(), "task bg");
  EXPECT_EQ(Banner()->Find("task/content")->GetComponent<Text>()->GetText(), "Supera 5 niveles");
  EXPECT_EQ(tips->notificationQueue.size(), 2u);

  // 2.9 s falls short of the three-second turn; the next 0.15 s passes it, so at 3.05 s the second
  // record has the banner.
  rt.AdvanceSeconds(2.9);
  EXPECT_TRUE(Shown("task"));
  rt.AdvanceSeconds(0.15);
  EXPECT_FALSE(Shown("task"));
  EXPECT_TRUE(Shown("hard"));
  EXPECT_EQ(tips->frame->Sprite(), "hard bg");
  EXPECT_GT(X(), kLevelRestX) << "the next banner restarts the slide from the right";

  rt.AdvanceSeconds(0.6);
  EXPECT_FLOAT_EQ(X(), kLevelRestX) << "the previous banner's exit no longer moves the shared transform";

  // In all 2.9 + 0.15 + 0.6 + 2.4 = 6.05 s have passed, just beyond the second turn's end at 6 s.
  rt.AdvanceSeconds(2.4);
  EXPECT_FALSE(Shown("hard"));
  EXPECT_TRUE(Shown("veryhard"));
  EXPECT_EQ(tips->frame->Sprite(), "very hard bg");
  EXPECT_TRUE(tips->notificationQueue.empty());
}

TEST_F(TipsManagerTest, EmptyQueuePollsEveryFrame) {
  // Ten idle seconds must not delay the next banner: a single frame after Show takes the record.
  rt.AdvanceSeconds(10);
  float idle = X();
  tips->Show(TipType::Level, "hard");
  EXPECT_FLOAT_EQ(X(), idle) << "nothing moves until the routine takes the record";
  rt.Frame();
  EXPECT_TRUE(tips->notificationQueue.empty());
  EXPECT_TRUE(Shown("hard"));
  EXPECT_GT(X(), kLevelRestX);
}

TEST_F(TipsManagerTest, TaskBannerSlidesInThenMarksAndChimes) {
  tips->Show(TipType::Task, "Usa 3 pistas");
  rt.Frame();
  EXPECT_FALSE(Shown("task/right"));
  rt.AdvanceSeconds(0.19);
  EXPECT_NEAR(X(), -50, 6) << "overshoots to the left first";
  EXPECT_TRUE(Sounds().empty());
  // Now 0.19 + 0.23 = 0.42 s into the turn: the slide is over, and the list must hold exactly one
  // sound.
  rt.AdvanceSeconds(0.23);
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_TRUE(Shown("task/right"));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"chest collect"});
}

TEST_F(TipsManagerTest, LevelBannerIsSilentAndUnknownContentShowsOnlyTheFrame) {
  tips->Show(TipType::Level, "hard");
  // No section matches this content, yet the record takes a turn: at 1 + 2.1 = 3.1 s it has
  // replaced the hard banner.
  tips->Show(TipType::Level, "normal");
  rt.AdvanceSeconds(1);
  EXPECT_TRUE(Shown("hard"));
  EXPECT_TRUE(Sounds().empty());

  rt.AdvanceSeconds(2.1);
  EXPECT_FALSE(Shown("task"));
  EXPECT_FALSE(Shown("hard"));
  EXPECT_FALSE(Shown("veryhard"));
  EXPECT_EQ(tips->frame->Sprite(), "hard bg") << "the frame keeps the picture it had";
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(TipsManagerTest, GraphicsFadeInKeepingTheirColourThenTheBannerLeavesTheScreen) {
  rt.SetScreen({1440, 1920});
  Layouts::Build({{"name", "fit"}, {"components", {{{"type", "CanvasScreenAutoFix"}}}}}, nullptr);
  // The exit distance rests on this: at ratio 1 the 1440-pixel screen is 1440 canvas units wide.
  ASSERT_FLOAT_EQ(game::CanvasScreenAutoFix::instance()->scaleRatio, 1);
  auto* content = Banner()->Find("task/content")->GetComponent<Text>();
  Color ink = content->GetColor();

  tips->Show(TipType::Task, "Consigue 100 monedas");
  rt.Frame();
  EXPECT_LT(tips->frame->Alpha(), 0.1f);
  EXPECT_LT(content->Alpha(), 0.1f);
  rt.AdvanceSeconds(0.3);
  EXPECT_FLOAT_EQ(tips->frame->Alpha(), 1);
  EXPECT_FLOAT_EQ(content->Alpha(), 1);
  EXPECT_FLOAT_EQ(content->GetColor().r, ink.r) << "dark text stays dark on the cream panel";

  // At 0.3 + 2.6 = 2.9 s the turn still runs, so the banner has not begun to leave; by 3.5 s its
  // exit is complete.
  rt.AdvanceSeconds(2.6);
  EXPECT_FLOAT_EQ(X(), 0);
  rt.AdvanceSeconds(0.6);
  EXPECT_FLOAT_EQ(tips->frame->Alpha(), 0);
  EXPECT_FLOAT_EQ(X(), -1440) << "one screen width in canvas units";
}

TEST_F(TipsManagerTest, QueueResumesWhenTheBannerIsActiveAgain) {
  // A record queued while the banner is inactive must wait untouched, then be taken without a
  // second Show.
  Banner()->SetActive(false);
  tips->Show(TipType::Level, "very hard");
  rt.AdvanceSeconds(1);
  EXPECT_EQ(tips->notificationQueue.size(), 1u);
  Banner()->SetActive(true);
  rt.Frame();
  EXPECT_TRUE(tips->notificationQueue.empty());
  EXPECT_TRUE(Shown("veryhard"));
}

TEST_F(TipsManagerTest, SecondManagerGivesWayToTheFirst) {
  Node* copy = Layouts::Instantiate("notification");
  rt.Frame();
  EXPECT_EQ(TipsManager::Instance(), tips);
  EXPECT_EQ(copy->GetComponent<TipsManager>(), nullptr);
}

TEST_F(TipsManagerTest, ALevelBannerLiesOverTheHeaderAndATaskBannerWhereTheLayoutPutsIt) {
  // Both are read before the first Show, because a level banner changes them. The task banner
  // comes second to prove that they are put back.
  const float layoutY = Banner()->AnchoredPosition().y;
  const Vec3 layoutScale = Banner()->LocalScale();
  tips->Show(TipType::Level, "hard");
  tips->Show(TipType::Task, "Supera 5 niveles");
  rt.Frame();
  EXPECT_FLOAT_EQ(Banner()->AnchoredPosition().y, 0) << "from the screen's top edge, above the pictures";
  EXPECT_LT(Banner()->LocalScale().y, layoutScale.y) << "no taller than the header";
  rt.AdvanceSeconds(0.5);
  const Node* frame = tips->frame->GetNode();
  // The left edge is the node's position plus the scaled offset of its rectangle: position 500,
  // RectMin().x -300 and scale 0.8 give 260.
  float left = frame->Position().x + frame->RectMin().x * frame->LossyScale().x;
  float right = left + frame->RectSize().x * frame->LossyScale().x;
  ASSERT_EQ(rt.Screen().width, 1080);
  EXPECT_GE(left, 160) << "clear of the return button";
  EXPECT_LE(right, 1080 - 360) << "clear of the coins";
  rt.AdvanceSeconds(2.55);
  ASSERT_TRUE(Shown("task"));
  EXPECT_FLOAT_EQ(Banner()->AnchoredPosition().y, layoutY);
  EXPECT_EQ(Banner()->LocalScale(), layoutScale);
}
